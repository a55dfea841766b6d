// The drug reference books: the table of books and the three classes that every book is edited with.

#include "modules/clientcards/documents/DrugBooks.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

#include <exception>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Builds the edit and list screens of seven reference books from one table of specifications, so a
// book's columns, editors, batches and look-ups are data rather than code. A list frame takes its
// specification by reference, creates the matching edit panel and binds the panel's fields.
// Loading sends the book's list batch. Editing refreshes the look-ups, fetches one row by key
// through the base frame and leaves the dataset in insert or edit state. The edit panel and the
// list frame share the panel's data source, and the look-up editors depend on sources that the
// list frame holds.
constexpr const char* kUnits = "exec [dbo].[prsys_drg_list_edism];";
// Every book has this column: it is shown in each grid, bound to each panel's check box and set to
// false on a new row. A table added here therefore needs a field of this name.
constexpr const char* kClosed = "is_closed";

// The entries must stand in the order of TDrugBook, because DrugBookSpec uses the enum value as
// the index and does not look at the Book member. An editor's Lookup is likewise a position in its
// own entry's Lookups: in LinkTara, the editor "Тара" has 1 and so takes the second batch, while
// "Ед.измерения" has 0 and takes the units.
const std::vector<TDrugBookSpec>& Books() {
    // Built on the first call and kept until the program ends, so the references to entries that
    // the list frames hold stay valid.
    static const std::vector<TDrugBookSpec> books = {
        {TDrugBook::Edism, "drg_list_edism", "id_ed", "exec [dbo].[prsys_drg_list_edism];",
         {{"name_ed", "Наименование единицы измерения", 250, false}, {kClosed, "Закрыто", 80, false}}, 450, 150, {},
         "name_ed", "Наименование", 10, 10, 300, {}, 40, "Список единиц измерения"},
        {TDrugBook::Tara, "drg_list_tara", "id_tara", "exec [dbo].[prsys_drg_list_tara];",
         {{"name_tara", "Наименование тары", 250, false}, {kClosed, "Закрыто", 80, false}}, 450, 150, {}, "name_tara",
         "Наименование", 10, 10, 300, {}, 40, "Список единиц тары"},
        {TDrugBook::Materials, "drg_list_materials", "id_name_material", "exec [dbo].[prsys_drg_list_materials];",
         {{"rus_name_np", "Русское наименование", 250, false},
          {"eng_name_np", "Английское наименование", 250, false},
          {kClosed, "Закрыто", 80, false}},
         450, 250, {}, "rus_name_np", "Русское наименование", 10, 10, 300,
         {{"Английское наименование ", 10, 40, 300, "eng_name_np", -1, "", ""}}, 80, "Список препаратов"},
        {TDrugBook::DosageRatio, "drg_dosage_ratio", "id_dosage_ratio", "exec [dbo].[prsys_drg_list_dosage_ratio];",
         {{"name_ratio", "Наименование варианта отношения", 250, false}, {kClosed, "Закрыто", 80, false}}, 450, 250,
         {{"dscfvgdwasx1", kUnits}}, "", "", 0, 0, 0,
         {{"Числитель ед.изм.", 10, 10, 300, "id_ed_top", 0, "id_ed", "name_ed"},
          {"Знаменатель ед.изм.", 10, 40, 300, "id_ed_bottom", 0, "id_ed", "name_ed"}},
         70, "Список дозировка отношений ед.изм."},
        {TDrugBook::DosageVariants, "drg_dosage_variants", "id_dosage_variant",
         "exec [dbo].[prsys_drg_list_dosage_variants];",
         {{"name_ratio", "Наименование варианта дозировки", 150, true},
          {"value_dosage", "Количество", 80, true},
          {kClosed, "Закрыто", 80, false}},
         450, 250, {{"dscwasx1", "exec [dbo].[prsys_drg_list_dosage_ratio];"}}, "value_dosage", "Значение", 10, 40, 300,
         {{"Наименование отношения", 10, 10, 150, "id_dosage_ration", 0, "id_dosage_ratio", "name_ratio"}}, 70,
         "Варианты дозировок"},
        {TDrugBook::LinkTara, "drg_link_tara", "id_link_tara", "exec [dbo].[prsys_drg_list_link_tara];",
         {{"name_tara", "Наименование тары", 180, false},
          {"name_ed", "Ед.измерения", 120, false},
          {"count_ed", "Количество", 80, false},
          {kClosed, "Закрыто", 80, false}},
         450, 250, {{"dscfvgdwasx1", kUnits}, {"dscfx1", "exec [dbo].[prsys_drg_list_tara];"}}, "count_ed",
         "Объем - количество", 10, 70, 80,
         {{"Тара", 10, 10, 150, "id_tara", 1, "id_tara", "name_tara"},
          {"Ед.измерения", 10, 40, 150, "id_ed", 0, "id_ed", "name_ed"}},
         100, "Список вариантов фасовки тары"},
        {TDrugBook::MaterialDosageForms, "drg_material_dosage_forms", "id_link_material_dosage_form",
         "exec dbo.prsys_drg_list_material_dosage_forms;",
         {{"name_material", "Препарат", 200, false},
          {"name_dosage_variant", "дозировка", 150, false},
          {"name_link_tara", "форма выпуска", 150, false},
          {kClosed, "Закрыто| ", 24, false},
          {"dt_closed", "Закрыто|Дата", 80, false}},
         450, 250,
         {{"dsclfdcfg", "exec dbo.prsys_drg_spr_materials;"},
          {"dsclfghbh", "select * from [dbo].[v_drg_dosage_variants];"},
          {"dscdcfghyu", "select * from [dbo].[v_drg_link_tara];"}},
         "", "", 0, 0, 0,
         {{"Наименование", 10, 10, 250, "id_name_material", 0, "id_name_material", "name_material"},
          {"Дозировка", 10, 40, 250, "id_dosage_variant", 1, "id_dosage_variant", "name_dosage_variant"},
          {"Тара", 10, 70, 250, "id_link_tara", 2, "id_link_tara", "name_link_tara"}},
         100, "Препараты - дозировки - формы выпуска"},
    };
    return books;
}

// The caption, the editor right of it without a unit label, at the position given.
void Place(common::Tmks_CustomEdit& editor, const std::string& caption, int left, int top, int width) {
    // May be called again on an editor already placed: BuildFrom does so to relabel and move the
    // name editor that CreateEditors made.
    editor.SetShowUnit(false);
    editor.SetCaption(caption);
    editor.SetEditWidth(width);
    editor.SetLayout(2);
    editor.Arrange();
    editor.SetLeft(left);
    editor.SetTop(top);
}

// The labelled editor's data field and its inner editor's.
void BindField(common::Tmks_CustomEdit& editor, const std::string& field) {
    editor.SetDataField(field);
    // An inner editor that is no data-aware control fails the cast and is skipped; the labelled
    // editor still keeps the field name.
    if (auto* link = dynamic_cast<vcl::TDBControlLink*>(editor.Editor())) link->SetDataField(field);
}

// Sets the source on the inner editor only. A null source detaches it, which FreeEditors relies on
// before deleting.
void BindSource(common::Tmks_CustomEdit& editor, data::TDataSource* source) {
    if (auto* link = dynamic_cast<vcl::TDBControlLink*>(editor.Editor())) link->SetDataSource(source);
}

} // namespace

// A value outside the enum makes at() throw std::out_of_range instead of reading past the table.
const TDrugBookSpec& DrugBookSpec(TDrugBook book) {
    return Books().at(static_cast<std::size_t>(book));
}

// ---- edit panels

Tdrg_edit_simple_data::Tdrg_edit_simple_data(vcl::TWinControl* owner)
    : common::TmkS_CustomPanel(owner), source_(std::make_unique<data::TDataSource>()) {
    InitDefaults();
    CaptionLabel()->SetVisible(false);
    // A virtual call from a constructor runs this class's version, so an override in a derived
    // panel is not reached here. Derived panels add their editors through BuildFrom, once the two
    // base editors exist.
    CreateEditors();
}

Tdrg_edit_simple_data::~Tdrg_edit_simple_data() {
    // Runs before source_ is destroyed, as members go after the destructor's body; the editors are
    // thus detached and deleted while their data source still exists.
    FreeEditors();
}

// Makes the two editors that all the panels share, with a default layout that BuildFrom then
// adjusts. They get their source here but no field; the fields come later through SetNameField and
// SetClosedField.
void Tdrg_edit_simple_data::CreateEditors() {
    nameEditor_ = new common::Tmks_DBEdit(this);
    nameEditor_->SetName("edName");
    Place(*nameEditor_, "Наименование", 10, 10, 300);
    BindSource(*nameEditor_, source_.get());
    closedEditor_ = new common::Tmks_DBCheckBox(this);
    closedEditor_->SetName("chClosed");
    Place(*closedEditor_, "Закрыто", 10, 40, 20);
    BindSource(*closedEditor_, source_.get());
}

// Each editor is detached from its data source before it is deleted. A second call does nothing,
// because the list is emptied and the two base pointers are nulled.
void Tdrg_edit_simple_data::FreeEditors() {
    for (common::Tmks_CustomEdit* editor : editors_) {
        BindSource(*editor, nullptr);
        // Look-ups have a second link, to a list source held by the list frame and not by this
        // panel, so it is cut separately.
        if (auto* lookup = dynamic_cast<common::Tmks_DBLookUpEdit*>(editor)) lookup->LookUp()->SetListSource(nullptr);
        delete editor;
    }
    editors_.clear();
    for (common::Tmks_CustomEdit* editor : {static_cast<common::Tmks_CustomEdit*>(closedEditor_),
                                            static_cast<common::Tmks_CustomEdit*>(nameEditor_)}) {
        if (!editor) continue;
        BindSource(*editor, nullptr);
        delete editor;
    }
    closedEditor_ = nullptr;
    nameEditor_ = nullptr;
}

// Copies the panel's bevels as they are at the time of the call; a later change of the panel's
// bevels needs another call. Both base editors must exist.
void Tdrg_edit_simple_data::ApplyBorders() {
    auto apply = [this](common::Tmks_CustomEdit* editor) {
        editor->SetBevelInner(BevelInner());
        editor->SetBevelOuter(BevelOuter());
    };
    apply(nameEditor_);
    apply(closedEditor_);
    for (common::Tmks_CustomEdit* editor : editors_) apply(editor);
}

// The stored name starts empty, so an empty field on a fresh panel binds nothing. The name is
// stored before the bind, so passing the same name again is a no-op whether or not the bind
// succeeded.
void Tdrg_edit_simple_data::SetNameField(const std::string& field) {
    if (field == nameField_) return;
    nameField_ = field;
    common::Quietly([&] { BindField(*nameEditor_, field); });
}

void Tdrg_edit_simple_data::SetClosedField(const std::string& field) {
    if (field == closedField_) return;
    closedField_ = field;
    common::Quietly([&] { BindField(*closedEditor_, field); });
}

// An index outside the added editors is ignored. fields_ runs parallel to editors_, one remembered
// name per editor, and the name and "Закрыто" editors are not counted.
void Tdrg_edit_simple_data::SetEditorField(int index, const std::string& field) {
    if (index < 0 || index >= static_cast<int>(editors_.size())) return;
    if (fields_[static_cast<std::size_t>(index)] == field) return;
    fields_[static_cast<std::size_t>(index)] = field;
    common::Quietly([&] { BindField(*editors_[static_cast<std::size_t>(index)], field); });
}

// Meant to run once, from a derived constructor, since each call appends the specification's
// editors again. Their order becomes the index used by SetEditorField and by the list frame, so
// reordering a book's Editors also changes what setters such as SetUnitField (index 1) address.
void Tdrg_edit_simple_data::BuildFrom(const TDrugBookSpec& spec) {
    // The specification marks a missing name by an empty string, not by null, as the pointer is
    // dereferenced. The editor is only hidden, so NameEditor() and ApplyBorders still have an
    // object to work on.
    if (*spec.NameField == '\0') {
        nameEditor_->SetVisible(false);
    } else {
        Place(*nameEditor_, spec.NameCaption, spec.NameLeft, spec.NameTop, spec.NameWidth);
    }
    // A negative top would hide the check box; the present books all give 40 or more.
    if (spec.ClosedTop < 0)
        closedEditor_->SetVisible(false);
    else
        closedEditor_->SetTop(spec.ClosedTop);
    for (const TDrugEditor& e : spec.Editors) {
        common::Tmks_CustomEdit* editor = nullptr;
        // Index 0 is a valid look-up, hence the test for >= 0; only a negative value, as for the
        // English name of a drug, gives a text editor. EditRecord casts on the strength of this
        // same test.
        if (e.Lookup >= 0)
            editor = new common::Tmks_DBLookUpEdit(this);
        else
            editor = new common::Tmks_DBEdit(this);
        Place(*editor, e.Caption, e.Left, e.Top, e.Width);
        BindSource(*editor, source_.get());
        editors_.push_back(editor);
        // Keeps fields_ as long as editors_; the empty name means that no field is bound yet.
        fields_.emplace_back();
    }
}

Tdrg_edit_edism::Tdrg_edit_edism(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::Edism));
}
Tdrg_edit_tara::Tdrg_edit_tara(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::Tara));
}
Tdrg_edit_materials::Tdrg_edit_materials(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::Materials));
}
Tdrg_edit_dosage_ratio::Tdrg_edit_dosage_ratio(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::DosageRatio));
}
Tdrg_edit_dosage_variants::Tdrg_edit_dosage_variants(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::DosageVariants));
}
Tdrg_edit_link_tara::Tdrg_edit_link_tara(vcl::TWinControl* owner) : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::LinkTara));
}
Tdrg_edit_material_dosage_form::Tdrg_edit_material_dosage_form(vcl::TWinControl* owner)
    : Tdrg_edit_simple_data(owner) {
    BuildFrom(DrugBookSpec(TDrugBook::MaterialDosageForms));
}

namespace {

// A new book needs a case here as well as an enum value and a table entry. Null is returned only
// for a value outside the enum, which the list frame never gets to, as DrugBookSpec throws first.
Tdrg_edit_simple_data* MakeEditPanel(TDrugBook book, vcl::TWinControl* owner) {
    switch (book) {
    case TDrugBook::Edism: return new Tdrg_edit_edism(owner);
    case TDrugBook::Tara: return new Tdrg_edit_tara(owner);
    case TDrugBook::Materials: return new Tdrg_edit_materials(owner);
    case TDrugBook::DosageRatio: return new Tdrg_edit_dosage_ratio(owner);
    case TDrugBook::DosageVariants: return new Tdrg_edit_dosage_variants(owner);
    case TDrugBook::LinkTara: return new Tdrg_edit_link_tara(owner);
    case TDrugBook::MaterialDosageForms: return new Tdrg_edit_material_dosage_form(owner);
    }
    return nullptr;
}

} // namespace

// ---- list frames

Tdrg_list_book::Tdrg_list_book(vcl::TWinControl* owner, TDrugBook book)
    : common::Tfr_listSystemModuls(owner), spec_(DrugBookSpec(book)) {
    // The prefix is added to the full table name, so the units book gives
    // "drg_list_drg_list_edism".
    SetName(std::string("drg_list_") + spec_.Table);
    LoadProviderName = "clDrgList";
    EditProviderName = "clDrgEdit";
    // One dataset and one source per look-up, at the same index as in the specification. The
    // datasets are held by pointer, so they stay at their address when the vector grows and the
    // sources' links remain good.
    for (std::size_t i = 0; i < spec_.Lookups.size(); ++i) {
        lookups_.push_back(std::make_unique<data::TClientDataSet>());
        lookupSources_.push_back(std::make_unique<data::TDataSource>(lookups_.back().get()));
    }
    editPanel_ = MakeEditPanel(book, rzEditPanel);
    editPanel_->SetParent(rzEditPanel);
    editPanel_->SetAlign(vcl::alClient);
    editPanel_->SetBevelInner(vcl::bvNone);
    editPanel_->SetBevelOuter(vcl::bvNone);
    // Must follow the two bevel calls, because it hands the panel's current bevels on to the
    // editors.
    editPanel_->ApplyBorders();
    if (*spec_.NameField) editPanel_->SetNameField(spec_.NameField);
    editPanel_->SetClosedField(kClosed);
    for (std::size_t i = 0; i < spec_.Editors.size(); ++i)
        editPanel_->SetEditorField(static_cast<int>(i), spec_.Editors[i].Field);
    SetEditPanelSize(spec_.EditWidth, spec_.EditHeight);
    // Called from the constructor, this resolves to the version below, not to an override in a
    // class derived from this one.
    SetupGrid();
}

Tdrg_list_book::~Tdrg_list_book() {
    // Called while the frame's members still exist. They then go in reverse order of declaration,
    // so each look-up source is destroyed before the dataset it points to.
    Destroying();
}

void Tdrg_list_book::SetupGrid() {
    // The columns are added only to an empty grid, so repeated calls do not double them; the base
    // set-up runs each time.
    if (DBGridEh1->ColumnCount() == 0) {
        DBGridEh1->SetAutoFitColWidths(true);
        for (const TDrugColumn& c : spec_.Columns) {
            auto& column = DBGridEh1->AddColumn(c.Field);
            column.SetTitleCaption(c.Title);
            column.SetWidth(c.Width);
            column.SetTitleButton(true);
            column.SetAutoFitColWidth(!c.Fixed);
        }
    }
    Tfr_listSystemModuls::SetupGrid();
}

void Tdrg_list_book::PrepareLoadSQL() {
    // Clearing first keeps a reload from sending the batch twice.
    LoadSQL.Clear();
    LoadSQL.Add(spec_.ListBatch);
}

// Runs at each edit, so rows added to another book since the last edit can be chosen. Errors are
// shown after each batch, before the next one opens.
void Tdrg_list_book::LoadLookups() {
    SQLWork->SetRemoteServer(RemoteServer);
    for (std::size_t i = 0; i < spec_.Lookups.size(); ++i) {
        SQLWork->OpenQuery(spec_.Lookups[i].Batch, spec_.Lookups[i].Name, *lookups_[i]);
        SQLWork->ShowErrors();
    }
}

// Modes other than 1 and 2 are ignored, and mode 2 also needs a loaded list with a current row.
// The key, the batch and the editors' links are prepared first; then the base method is called,
// and the row is put into insert or edit state last.
void Tdrg_list_book::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return;
    if (mode == 2 && (!clLoadData->Active() || clLoadData->IsEmpty())) return;
    LoadLookups();
    EditSQL.Clear();
    TableName = spec_.Table;
    KeyFieldName = spec_.Key;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->TableName = spec_.Table;
    SQLWork->SetDefaultDataSet(clEditData);
    // A new row gets its key here, before anything is fetched, so the batch below has the same
    // form in both modes.
    editKey_ = mode == 1 ? SQLWork->NewGUID() : clLoadData->FieldByName(spec_.Key).AsString();
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey=" + TmySQL_Work::Quoted(editKey_) + ";");
    // The procedure's name is derived from the table: for the packaging units it is
    // pr_cl_tab_sel_drg_list_tara.
    EditSQL.Add(std::string("exec [dbo].[pr_cl_tab_sel_") + spec_.Table + "] @idkey;");
    editPanel_->DataSource()->SetDataSet(clEditData);
    for (std::size_t i = 0; i < spec_.Editors.size(); ++i) {
        const TDrugEditor& e = spec_.Editors[i];
        if (e.Lookup < 0) continue;
        // The static cast holds because BuildFrom made a look-up editor for exactly those entries
        // whose Lookup is not negative, and in the same order.
        auto* lookup = static_cast<common::Tmks_DBLookUpEdit*>(editPanel_->Editors()[i]);
        // The row's field and the list's key may have different names. In the unit ratios, the
        // numerator stores id_ed_top, which is matched against id_ed in the list of units and
        // shown as name_ed.
        lookup->SetDataField(e.Field);
        lookup->LookUp()->SetDataSource(editPanel_->DataSource());
        lookup->LookUp()->SetListSource(lookupSources_[static_cast<std::size_t>(e.Lookup)].get());
        lookup->SetKeyFieldNames(e.KeyField);
        lookup->SetListFieldNames(e.ListField);
    }
    Tfr_listSystemModuls::EditRecord(mode);
    // If the base method left the dataset closed, there is no row to append or edit.
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The appended row must carry the key generated above, the one that EditKey() reports.
        clEditData->FieldByName(spec_.Key).SetAsString(editKey_);
        clEditData->FieldByName(kClosed).SetAsBoolean(false);
    } else {
        clEditData->Edit();
    }
}

// ---- pop-up panels

Tdrg_panel_book::Tdrg_panel_book(vcl::TWinControl* owner, TDrugBook book)
    : Tdrg_panel_book(owner, DrugBookSpec(book).PanelCaption) {
    // The delegated constructor has already run, so the chrome and caption are in place when the
    // list is made on Form().
    SetList(new Tdrg_list_book(Form(), book));
}

Tdrg_panel_book::Tdrg_panel_book(vcl::TWinControl* owner, const std::string& caption)
    : common::TmkS_CustomFormPanel(owner) {
    SetCaption(caption);
}

// The list belongs to the chrome, which the panel owns.
Tdrg_panel_book::~Tdrg_panel_book() = default;

// The list must not be null and is expected to have been created on Form(), which owns it; list_
// is a plain pointer, and nothing is deleted through it.
void Tdrg_panel_book::SetList(common::Tfr_listSystemModuls* list) {
    list_ = list;
    list_->SetParent(Form());
    list_->SetAlign(vcl::alClient);
}

} // namespace clientcards
