/*
 * Runs four database lists of the layout editor and the frames that edit their rows: field notes,
 * species ages, reference books and a book's columns. PrepareLoadSQL writes a list's T-SQL batch;
 * the notes and the columns lists put their own fields into it, so those have to be set before
 * LoadData. To edit a row, EditRecord takes its key from clLoadData or makes a new one, fills
 * EditSQL and attaches the editor's data sources, and only then calls the base class; the insert
 * or edit state comes last. Reference books are created and dropped by server procedures instead.
 */
#include "modules/formsmith/catalogs/LayoutLists.h"
#include "modules/formsmith/catalogs/ListColumns.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Encoding.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using catalogs::Columns;
using catalogs::RowValue;
using common::TmySQL_Work;

namespace {

// The name has to be that of a data source component in the form file, so ReadFormFile must have
// run on the frame first.
data::TDataSource* SourceOf(vcl::TComponent& frame, const char* name) {
    return vcl::FindAs<vcl::TDataSourceComponent>(frame, name)->SourcePtr();
}

// The edit frame fills the list's edit panel.
template <class Frame> Frame* DockEditor(common::Tfr_listSystemModuls& list) {
    // The list owns the frame. The panel takes the frame's size from the form file before client
    // alignment ties the frame to the panel; the other way round that size would be lost.
    auto* editor = new Frame(&list);
    list.SetEditPanelSize(editor->Width(), editor->Height());
    editor->SetParent(list.rzEditPanel);
    editor->SetAlign(vcl::alClient);
    return editor;
}

} // namespace

// Reads the form file first, as both data sources are then looked up by name. The owning list's
// EditRecord attaches clEditData and the species set to them each time the editor opens.
TSpeciesEditFrame::TSpeciesEditFrame(vcl::TComponent* owner, const char* formFile) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, formFile);
    dsMainData = SourceOf(*this, "dsMainData");
    dsVids = SourceOf(*this, "dsVids");
}

TSpeciesEditFrame::~TSpeciesEditFrame() {
    dsMainData->SetDataSet(nullptr);
    dsVids->SetDataSet(nullptr);
}

Tfr_editUserSprav::Tfr_editUserSprav(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editUserSprav.vfm");
    dsMainData = SourceOf(*this, "dsMainData");
}

Tfr_editUserSprav::~Tfr_editUserSprav() {
    dsMainData->SetDataSet(nullptr);
}

// ---- the notes of a field

Tmk_ListPrimech::Tmk_ListPrimech(vcl::TWinControl* owner, const std::string& kindCode, const std::string& fieldName)
    : common::Tfr_listSystemModuls(owner), KindCode(kindCode), FieldName(fieldName),
      species_(std::make_unique<data::TClientDataSet>()) {
    SetName("mk_ListPrimech");
    LoadProviderName = "cllistpokprim";
    EditProviderName = "cleditpokprim";
    TableName = "cfg_lab_normpokprim";
    KeyFieldName = "idnormpokprim";
    Editor = DockEditor<Tfr_EditPokPrim>(*this);
    // DockEditor has just sized the panel to the frame; this overrides it with 600 by 400, and the
    // client-aligned frame follows. Centring comes last because it depends on the final size.
    SetEditPanelSize(600, 400);
    CenterEditPanel();
    // In a constructor a virtual call goes no further down than the class being built, so the base
    // class could not make this call for its descendants; each list makes it itself.
    SetupGrid();
}

// species_ is destroyed right after this body, while the editor is a component owned by the list
// and may still be alive then. Its data sources are detached first, or they would point at a
// destroyed data set.
Tmk_ListPrimech::~Tmk_ListPrimech() {
    Editor->dsMainData->SetDataSet(nullptr);
    Editor->dsVids->SetDataSet(nullptr);
}

void Tmk_ListPrimech::SetupGrid() {
    // The first entry reads: 150 wide, a clickable title, and a width kept out of the grid's
    // automatic fitting. Columns clears the grid first, so calling SetupGrid again does not double
    // the columns.
    Columns(*DBGridEh1, {{"Vid_name", "Вид животного", 150, true, true}, {"textprim", "Текст примечания", 180, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_ListPrimech::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_code nvarchar(10);");
    LoadSQL.Add("declare @hh_namefield nvarchar(100);");
    // T-SQL cuts a longer string silently when it is assigned to a variable, so a kind code has to
    // fit into 10 characters and a field name into 100.
    LoadSQL.Add("set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";");
    LoadSQL.Add("set @hh_namefield=" + TmySQL_Work::QuotedN(FieldName) + ";");
    LoadSQL.Add("exec dbo.prsys_listSpr_lab_normpokprim @hh_doc_code,@hh_namefield;");
}

// Delete is left to the base class. New and edit share one path that selects the row by key: a
// fresh GUID for a new note, the current row's idnormpokprim for an edit. With no current row an
// edit stops before any query.
void Tmk_ListPrimech::EditRecord(int mode) {
    if (mode == 3) {
        common::Tfr_listSystemModuls::EditRecord(3);
        return;
    }
    if (mode != 1 && mode != 2) return;
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string key = mode == 1 ? SQLWork->NewGUID() : RowValue(*clLoadData, "idnormpokprim");
    if (key.empty()) return;
    // The species are read again on each opening, so a species added meanwhile can be chosen. An
    // error here is shown but does not stop the editing.
    species_->Close();
    SQLWork->OpenQuery("exec dbo.prsys_seeListVids;", "clpvids", *species_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    EditSQL.Clear();
    EditSQL.Add("declare @idnormpokprim uniqueidentifier;");
    EditSQL.Add("set @idnormpokprim=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec dbo.pr_cl_tab_sel_cfg_lab_normpokprim @idnormpokprim;");
    Editor->dsMainData->SetDataSet(clEditData);
    Editor->dsVids->SetDataSet(species_.get());
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The row gets the same key the query was built with, plus the kind and field that
        // PrepareLoadSQL sends, which tie the note to this list.
        clEditData->FieldByName("idnormpokprim").SetAsString(key);
        clEditData->FieldByName("hh_doc_Code").SetAsString(KindCode);
        clEditData->FieldByName("hh_namefield").SetAsString(FieldName);
    } else if (!clEditData->IsEmpty()) {
        clEditData->Edit();
    }
}

// ---- the ages of the species

Tmkrt_SprAgesOfVids::Tmkrt_SprAgesOfVids(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), species_(std::make_unique<data::TClientDataSet>()) {
    SetName("mkrt_SprAgesOfVids");
    LoadProviderName = "cllistpetsages";
    EditProviderName = "cleditpetsages";
    TableName = "xum_sp_petsages";
    KeyFieldName = "idage";
    Editor = DockEditor<Tfr_EditAgeVid>(*this);
    SetShowExportButton(true);
    RzToolButton3->SetEnabled(false); // ages are not deleted
    pmBook = new vcl::TPopupMenu(this);
    for (const char* caption : {"Экспорт справочника", "Импорт справочника"}) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(caption);
        pmBook->Items()->Add(item);
    }
    DBGridEh1->SetPopupMenu(pmBook);
    SetupGrid();
}

Tmkrt_SprAgesOfVids::~Tmkrt_SprAgesOfVids() {
    Editor->dsMainData->SetDataSet(nullptr);
    Editor->dsVids->SetDataSet(nullptr);
}

void Tmkrt_SprAgesOfVids::SetupGrid() {
    // In EhLib titles the text before the bar is a shared heading, so the two day columns stand
    // together under one.
    Columns(*DBGridEh1, {{"Vid_name", "Вид животного", 150, false, true},
                         {"NameAge", "Наименование возраста", 150, false, false},
                         {"startDays", "Диапазон|Начало", 80, false, true},
                         {"stopDays", "Диапазон|Окончание", 80, false, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_SprAgesOfVids::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_listSprAgesOfVids;");
}

// Follows the same steps as the notes list, but mode 3 returns at once, so a delete never reaches
// the base class from here. A new age is given only its key; the other fields start unfilled.
void Tmkrt_SprAgesOfVids::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // no delete
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string key = mode == 1 ? SQLWork->NewGUID() : RowValue(*clLoadData, "idage");
    if (key.empty()) return;
    species_->Close();
    SQLWork->OpenQuery("exec dbo.prsys_seeListVids;", "dsclspVipdfgs", *species_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    EditSQL.Clear();
    EditSQL.Add("declare @idage uniqueidentifier;");
    EditSQL.Add("set @idage=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec dbo.prsys_sel_xum_sp_petsages @idage;");
    Editor->dsMainData->SetDataSet(clEditData);
    Editor->dsVids->SetDataSet(species_.get());
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        clEditData->FieldByName("idage").SetAsString(key);
    } else if (!clEditData->IsEmpty()) {
        clEditData->Edit();
    }
}

TPanel_SprAgesOfVids::TPanel_SprAgesOfVids(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    List = new Tmkrt_SprAgesOfVids(Form());
    List->SetAlign(vcl::alClient);
}

// ---- the configuration reference books and their columns

Tmk_SeeListFieldsOfSpravochnik::Tmk_SeeListFieldsOfSpravochnik(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mk_SeeListFieldsOfSpravochnik");
    LoadProviderName = "clsprfields";
    catalogs::HideEditing(*this);
    SetupGrid();
}

void Tmk_SeeListFieldsOfSpravochnik::SetupGrid() {
    Columns(*DBGridEh1, {{"SS_FIELD", "Поле", 150, false, false},
                         {"SS_RUS", "Описание", 150, false, false},
                         {"Visible", "Видимость", 70, false, false},
                         {"WIDTH", "Ширина", 50, false, false},
                         {"Track", "Позиция", 50, false, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_SeeListFieldsOfSpravochnik::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @ss_name nvarchar(150);");
    // BookTable starts empty; OpenFields sets it before the load.
    LoadSQL.Add("set @ss_name=" + TmySQL_Work::QuotedN(BookTable) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_SeeListUsercfgSpravFields @ss_name;");
}

Tmk_SeeListSpravochniks::Tmk_SeeListSpravochniks(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_SeeListSpravochniks");
    LoadProviderName = "cllistusercfgsprav";
    EditProviderName = "cleditusercfgsprav";
    TableName = "cfg_AA_SS_TABLES";
    KeyFieldName = "SS_NAME";
    Editor = DockEditor<Tfr_editUserSprav>(*this);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenFields(); };
}

void Tmk_SeeListSpravochniks::SetupGrid() {
    Columns(*DBGridEh1, {{"SS_DISCR", "Описание справочника", 150, true, true},
                         {"SS_NAME", "Таблица", 80, true, true},
                         {"SPR_CODE", "Код справочника", 110, true, true},
                         {"IDPR", "Признак", 50, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_SeeListSpravochniks::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_editor_SeeListUsercfgSprav;");
}

// Chooses between three separate flows. Only the edit goes through the base class; creating and
// dropping a book are single server calls, after which the list is reloaded.
void Tmk_SeeListSpravochniks::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1) {
        const std::string caption = vcl::InputBox("Введите название справочника кратко", "Справочник:", "");
        // Characters are counted, not UTF-8 bytes: 41 Cyrillic letters take 82 bytes and still
        // pass. Cancel returns the empty default, so its length of 0 sends nothing. The upper
        // limit stays below the 50 characters of @newCaptionSprav, so the caption is not cut
        // there.
        const std::size_t length = rtl::Utf8Length(caption);
        if (length >= 1 && length <= static_cast<std::size_t>(kMaxCaption)) {
            // Cleared so that the count checked after the call speaks of this call alone.
            SQLWork->Errors().Clear();
            SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @newCaptionSprav nvarchar(50);",
                                                 "set @newCaptionSprav=" + TmySQL_Work::QuotedN(caption) + ";",
                                                 "exec dbo.prsys_editor_addNewUserSpravochnik  @newCaptionSprav;"}));
            if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        }
        common::Quietly([&] { RefreshData(); });
        return;
    }
    if (mode == 2) {
        const std::string name = RowValue(*clLoadData, "SS_NAME");
        if (name.empty()) return;
        EditSQL.Clear();
        EditSQL.Add("declare @ss_name nvarchar(150);");
        EditSQL.Add("set @ss_name=" + TmySQL_Work::QuotedN(name) + ";");
        EditSQL.Add("select * from [dbo].[cfg_AA_SS_TABLES] ");
        EditSQL.Add("where ss_name=@ss_name");
        Editor->dsMainData->SetDataSet(clEditData);
        for (const char* box : {"edName", "edCode"}) vcl::FindAs<vcl::TControl>(*Editor, box)->SetEnabled(false);
        common::Tfr_listSystemModuls::EditRecord(2);
        SQLWork->TableName = TableName;
        SQLWork->SetDefaultDataSet(clEditData);
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
        return;
    }
    if (mode != 3) return;
    // The drop procedure takes the numeric code, not the table name, so a row without a code is
    // left alone before the question is asked.
    const std::string code = RowValue(*clLoadData, "SPR_CODE");
    if (code.empty()) return;
    // the book's table goes with it: asked first
    if (vcl::MessageDlg("Удалить справочник \"" + RowValue(*clLoadData, "SS_DISCR") + "\" вместе с его таблицей " +
                            RowValue(*clLoadData, "SS_NAME") + "?",
                        vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    SQLWork->Errors().Clear();
    // The code goes into the batch unquoted, so it is turned into a number and back: "0012"
    // becomes 12, and text with no leading number throws before anything is sent.
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @spr_code int;",
                                         "set @spr_code=" + std::to_string(std::stoll(code)) + ";",
                                         "exec dbo.prsys_dropUserSpr @spr_code;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    common::Quietly([&] { RefreshData(); });
}

void Tmk_SeeListSpravochniks::OpenFields() {
    const std::string name = RowValue(*clLoadData, "SS_NAME");
    if (name.empty()) return;
    // The form lives on the stack and ShowModal returns only once it is closed, so the list it
    // owns is gone when this method ends.
    vcl::TForm form(this);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetCaption("Список полей таблицы " + name);
    form.SetClientWidth(560);
    form.SetClientHeight(400);
    auto* fields = new Tmk_SeeListFieldsOfSpravochnik(&form);
    fields->SetParent(&form);
    fields->SetAlign(vcl::alClient);
    // The new list has its own server, SQLWork and book name. They are set before LoadData, and
    // the load runs before ShowModal, so the columns are there when the form appears.
    fields->RemoteServer = RemoteServer;
    fields->SQLWork->SetRemoteServer(RemoteServer);
    fields->BookTable = name;
    fields->LoadData();
    form.ShowModal();
}

} // namespace formsmith
