/*
 * Lets a designer edit the fields of one document kind and their placement on its pages, with a
 * field list and its edit frame beside a canvas in design mode. SetServer comes first and Load
 * second: Load passes the stored server and KindCode on to the list and the canvas, which then
 * read their data. The list's commands mostly run a batch on the server and read the rows again,
 * while the layout commands act on the canvas components, run a batch through work_ or open a side
 * list. The list owns the lookup datasets and lends them to the edit frame's data sources before
 * an edit.
 */
#include "modules/formsmith/layout2/LayoutEditor.h"

#include "modules/formsmith/catalogs/Elements.h"
#include "modules/formsmith/catalogs/LayoutLists.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"
#include "modules/formsmith/pages/Tfr_listpages.h"
#include "modules/formsmith/props/PropsLists.h"

#include "common/documents/ProvidedQuery.h"
#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// The two select texts in EditRecord spell this table out themselves, so a change of name has to
// be made there as well.
constexpr const char* kTable = "cfg_MKUSER_GLOBAL";

// An integer typed into an input box; none for anything else (an empty text included).
std::optional<int> TypedInteger(const std::string& text) {
    // std::stoi stops at the first character that is no digit and reports how many it used, so
    // "12px" uses 2 of 4 and is refused. Leading blanks and a sign are accepted (" -5" gives -5),
    // a trailing blank is not. Text without a number and a value outside the range of int both
    // throw, which ends in the same empty result.
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The batch opened into the dataset under its provider name; failures collected and shown.
void OpenList(TmySQL_Work& work, data::TClientDataSet& ds, const std::string& name,
              const std::string& batch) {
    work.OpenQuery(batch, name, ds);
    if (work.ErrorCount() > 0) work.ShowErrors();
}

bool AskYesNo(const std::string& text) {
    return vcl::MessageDlg(text, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
}

// A side list pointed at the server, loaded and shown in a modal form of its own.
void ShowListModal(vcl::TForm& form, common::Tfr_listSystemModuls& list, remote::TCustomRemoteServer* server) {
    // The server is held twice, by the list and by its SQLWork, and both are set before the load.
    // The list must already sit in the form, since nothing here parents it.
    list.RemoteServer = server;
    list.SQLWork->SetRemoteServer(server);
    list.LoadData();
    form.ShowModal();
}

// A modal form centred on the main form, filled by the list made in it.
void PrepareListForm(vcl::TForm& form, common::Tfr_listSystemModuls& list, const std::string& caption) {
    form.SetCaption(caption);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetClientWidth(640);
    form.SetClientHeight(420);
    list.SetParent(&form);
    list.SetAlign(vcl::alClient);
}

// A pop-up panel of the layout editor: hidden, 480 by 300, centred over the editor.
void PreparePopup(common::TmkS_CustomFormPanel& panel, vcl::TWinControl& editor, const std::string& caption) {
    panel.SetParent(&editor);
    panel.SetVisible(false);
    panel.SetPanelSize(480, 300);
    panel.SetCaption(caption);
    panel.CenterInOwner();
}

void ShowPopup(common::TmkS_CustomFormPanel& panel) {
    // Centred anew at each showing, because the editor may have been resized, or the panel moved,
    // since PreparePopup placed it.
    panel.CenterInOwner();
    panel.SetVisible(true);
    panel.BringToFront();
}

} // namespace

// ---- the edit frame

TfrEditorFieldNew::TfrEditorFieldNew(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Reading the form file creates the components, so it has to come before the lookups by name.
    // The data sources found here get their datasets later, from BindEditor.
    vcl::ReadFormFile(*this, "TfrEditorFieldNew.vfm");
    auto source = [this](const char* name) {
        return vcl::FindAs<vcl::TDataSourceComponent>(*this, name)->SourcePtr();
    };
    dsEdit = source("dsEdit");
    dsPages = source("dsPages");
    dsTypeNorms = source("dsTypeNorms");
    dsTypeElements = source("dsTypeElements");
    dsSprTables = source("dsSprTables");
    dsElements = source("dsElements");
    dsSprFields = source("dsSprFields");
    edName = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edName");
    pmFields = vcl::FindAs<vcl::TPopupMenu>(*this, "pmFields");
    // Wired here because it needs nothing but the edit box; the menu items that work on the rows
    // are wired by the list's constructor. It copies the text of the box, not the name in the
    // grid's current row.
    vcl::FindAs<vcl::TMenuItem>(*this, "miCopyName")->OnClick = [this](vcl::TObject*) {
        vcl::Clipboard().SetAsText(edName->Text());
    };
}

TfrEditorFieldNew::~TfrEditorFieldNew() {
    for (data::TDataSource* ds :
         {dsEdit, dsPages, dsTypeNorms, dsTypeElements, dsSprTables, dsElements, dsSprFields})
        ds->SetDataSet(nullptr);
}

// ---- the field list

Tmk_SeeTableFields::Tmk_SeeTableFields(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), clPages(std::make_unique<data::TClientDataSet>()),
      clTypeNorms(std::make_unique<data::TClientDataSet>()),
      clTypeElements(std::make_unique<data::TClientDataSet>()),
      clSprTables(std::make_unique<data::TClientDataSet>()),
      clSprFields(std::make_unique<data::TClientDataSet>()),
      clElements(std::make_unique<data::TClientDataSet>()) {
    SetName("mk_SeeTableFields");
    LoadProviderName = "clfieldsofdocv2";
    EditProviderName = "cleditfieldv2";
    TableName = kTable;
    KeyFieldName = "IDDDDD";
    SelectKeyField = "IDDDDD";
    SetShowExportButton(true);
    SetShowStatusBar(true);
    // The edit frame also carries the grid's pop-up menu and the miHideSystem check mark that
    // PrepareLoadSQL reads, so it must exist before the first load. Its designed size also gives
    // the size of the edit panel, hence it is made before SetEditPanelSize.
    Editor = new TfrEditorFieldNew(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->SetPopupMenu(Editor->pmFields);
    // The base class's button is redirected to the separate input form of NewField, so pressing it
    // does not go through EditRecord(1).
    RzToolButton1->OnClick = [this](vcl::TObject*) { NewField(); };
    // Binds a menu item, looked up by its name in the form file, to a command without parameters.
    // A renamed item has to be changed in both places.
    auto item = [this](const char* name, void (Tmk_SeeTableFields::*command)()) {
        vcl::FindAs<vcl::TMenuItem>(*Editor, name)->OnClick = [this, command](vcl::TObject*) {
            (this->*command)();
        };
    };
    item("miCopyMissing", &Tmk_SeeTableFields::CopyMissingFields);
    item("miShowSelected", &Tmk_SeeTableFields::ShowSelected);
    item("miSetWidth", &Tmk_SeeTableFields::SetSelectedWidth);
    item("miSelectGroup", &Tmk_SeeTableFields::SelectGroup);
    item("miHideSystem", &Tmk_SeeTableFields::ToggleSystemFields);
    item("miSetDefaultPage", &Tmk_SeeTableFields::SetDefaultPage);
    item("miResetDefaultPage", &Tmk_SeeTableFields::ResetDefaultPage);
    vcl::FindAs<vcl::TButton>(*Editor, "btDefine")->OnClick = [this](vcl::TObject*) { LoadBookFields(); };
    vcl::FindAs<vcl::TButton>(*Editor, "btNorms")->OnClick = [this](vcl::TObject*) { OpenNorms(); };
    vcl::FindAs<vcl::TButton>(*Editor, "btNotes")->OnClick = [this](vcl::TObject*) { OpenNotes(); };
    SetupGrid();
}

Tmk_SeeTableFields::~Tmk_SeeTableFields() {
    // The menu belongs to the edit frame, so the grid drops its pointer while both still exist.
    DBGridEh1->SetPopupMenu(nullptr);
}

void Tmk_SeeTableFields::SetServer(remote::TCustomRemoteServer* server) {
    // Batches run through SQLWork, which has a server pointer of its own. Other code may assign
    // RemoteServer alone, as ShowListModal does for its lists in a separate step, so several
    // methods below copy it to SQLWork again before they run a batch.
    RemoteServer = server;
    SQLWork->SetRemoteServer(server);
}

bool Tmk_SeeTableFields::IsFixedField(const std::string& name) {
    std::string lower = name;
    // Makes the comparison blind to case, so "IDKART" and "idkart" are the same field. The
    // unsigned char parameter matters: std::tolower is undefined for the negative values a plain
    // char can hold in non-Latin text.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "docum_code" || lower == "idkart" || lower == "idglobal_clinic";
}

// The widths of the designed list, a few widened to hold their title's longest word under the real fonts.
void Tmk_SeeTableFields::SetupGrid() {
    struct C {
        const char* field;
        const char* title;
        int width;
    };
    DBGridEh1->ClearColumns();
    // The order here is the order on screen. A "|" in a title puts neighbouring columns with the
    // same left part under one shared heading, so "Тип элемента|X" and "Тип элемента|Y" stand side
    // by side below "Тип элемента"; such columns must stay next to each other. The widths add up
    // to 1154 pixels and are kept in a narrower panel because fitting is off.
    for (const C& c : {C{"HH_LINK", "", 24},
                       {"idPosition", "Поз.", 60},
                       {"HH_NAMEFIELD", "Поле", 120},
                       {"isNotSeeCaption", " ", 24},
                       {"HH_DISCRFIELD", "Описание", 120},
                       {"element_caption", "Группировка", 80},
                       {"namef", "Страница", 80},
                       {"isNotPrint", "Не печатать", 50},
                       {"isSeeAlways", "Всегда показывать", 68},
                       {"idTypeElement", "Тип элемента| ", 60},
                       {"xLeftElement", "Тип элемента|X", 40},
                       {"xTopElement", "Тип элемента|Y", 40},
                       {"xEditWidth", "Тип элемента|Ширина", 43},
                       {"xEditHeight", "Тип элемента|Высота", 42},
                       {"isHaveEdism", "Ед.измерения| ", 18},
                       {"NameEdismLab", "Ед.измерения|Наименование", 80},
                       {"isHaveNorms", "Нормы| ", 18},
                       {"ListNorms", "Нормы|Значения", 60},
                       {"PrimNorms", "Нормы|Примечания", 67},
                       {"FieldType", "Тип данных", 60}}) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetAutoFitColWidth(false);
        if (std::string(c.field) == "HH_LINK") column.SetTitleButton(false);
        // the flags are shown as check boxes
        for (const char* flag :
             {"HH_LINK", "isNotSeeCaption", "isNotPrint", "isSeeAlways", "isHaveEdism", "isHaveNorms"})
            if (std::string(c.field) == flag) column.SetCheckboxes(true);
    }
    common::Tfr_listSystemModuls::SetupGrid();
    // Placed after the base set-up so that this setting has the last word; with fitting on, the
    // grid would stretch or squeeze the widths given above.
    DBGridEh1->SetAutoFitColWidths(false);
}

bool Tmk_SeeTableFields::HidesSystemFields() const {
    // The check mark is itself the state and no second flag exists. ToggleSystemFields flips it
    // and reloads, and the next batch picks it up here.
    return vcl::FindAs<vcl::TMenuItem>(*Editor, "miHideSystem")->Checked();
}

void Tmk_SeeTableFields::PrepareLoadSQL() {
    // The batch is built anew from PageFilter, KindCode and the check mark, so a change to one of
    // them shows up only after another load. An empty PageFilter is sent as null, not as an empty
    // text, because the variable is a uniqueidentifier and an empty text does not convert to one.
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_code nvarchar(10);");
    LoadSQL.Add("declare @isNotSeeSystemFields bit;");
    LoadSQL.Add("declare @idPageDocument uniqueidentifier;");
    LoadSQL.Add(PageFilter.empty() ? std::string("set @idPageDocument=null;")
                                   : "set @idPageDocument=" + TmySQL_Work::Quoted(PageFilter) + ";");
    LoadSQL.Add("set @hh_doc_code=" + TmySQL_Work::Quoted(KindCode) + ";");
    LoadSQL.Add(HidesSystemFields() ? "set @isNotSeeSystemFields=1;" : "set @isNotSeeSystemFields=0;");
    LoadSQL.Add("exec dbo.prsys_cfg_editor_SeeListFieldsOfDocument @hh_doc_code, @isNotSeeSystemFields, "
                "@idPageDocument;");
}

void Tmk_SeeTableFields::LoadData() {
    // The rows come first, then the lookup lists the edit frame chooses from. Two lookups are left
    // out on purpose of timing: the pages are read at the start of an edit by ReloadPages, and the
    // fields of a book on demand by LoadBookFields.
    common::Tfr_listSystemModuls::LoadData();
    SQLWork->SetRemoteServer(RemoteServer);
    OpenList(*SQLWork, *clTypeNorms, "clsptypenorms", "exec dbo.prsys_editor_SeeListTypeNorms;");
    OpenList(*SQLWork, *clTypeElements, "dclTypeElements", "exec dbo.prsys_ListTYpeElement;");
    OpenList(*SQLWork, *clSprTables, "dsclSprTables", "exec dbo.prsys_ListSprTables;");
    OpenList(
        *SQLWork, *clElements, "clfdghSprElements",
        TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(50);",
                            "set @hh_doc_code=" + TmySQL_Work::Quoted(KindCode) + ";",
                            "exec [dbo].[prsys_cfg_editor_Spr_SeeListElementsOfDocument]  @hh_doc_code;"}));
}

// A closed list, a list without rows, a null and an empty text all come back as "", so callers
// cannot tell them apart. EditRecord takes an empty name as nothing to edit, and SetDefaultPage
// takes an empty page as no filter.
std::string Tmk_SeeTableFields::CurrentValue(const char* field) const {
    std::string value;
    common::Quietly([&] {
        if (clLoadData->Active() && !clLoadData->IsEmpty() && !clLoadData->FieldByName(field).IsNull())
            value = clLoadData->FieldByName(field).AsString();
    });
    return value;
}

// Runs at the start of both adding and editing, so pages changed in the page editor since the list
// was loaded appear among the choices.
void Tmk_SeeTableFields::ReloadPages() {
    SQLWork->SetRemoteServer(RemoteServer);
    OpenList(*SQLWork, *clPages, "cledsfwxdcvb",
             TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(50);",
                                 "set @hh_doc_code=" + TmySQL_Work::Quoted(KindCode) + ";",
                                 "exec  [dbo].[prsys_SeeAllPagesOfDocument] @hh_doc_code;"}));
}

void Tmk_SeeTableFields::BindEditor() {
    // The frame owns the data sources and the list owns the datasets; what passes here are plain
    // pointers. EditRecord calls this before the base class opens the edit query, so the controls
    // are attached by the time rows arrive.
    Editor->dsEdit->SetDataSet(clEditData);
    Editor->dsPages->SetDataSet(clPages.get());
    Editor->dsTypeNorms->SetDataSet(clTypeNorms.get());
    Editor->dsTypeElements->SetDataSet(clTypeElements.get());
    Editor->dsSprTables->SetDataSet(clSprTables.get());
    Editor->dsElements->SetDataSet(clElements.get());
    Editor->dsSprFields->SetDataSet(clSprFields.get());
}

// Mode 1 adds, 2 edits and 3 deletes; another value changes nothing. Adding is handled first
// because it needs no current row, while the other two stop when there is none.
void Tmk_SeeTableFields::EditRecord(int mode) {
    if (mode == 1) {
        ReloadPages();
        // The key is made before the row exists. Selecting by this fresh GUID finds no record and
        // so yields just the columns of the table, and the row appended below then carries the
        // same GUID as its key together with the kind code.
        const std::string id = SQLWork->NewGUID();
        EditSQL.Clear();
        EditSQL.Add("declare @iddddd uniqueidentifier;");
        EditSQL.Add("set @iddddd=" + TmySQL_Work::Quoted(id) + ";");
        EditSQL.Add("select * from cfg_MKUSER_GLOBAL");
        EditSQL.Add("where iddddd=@iddddd");
        BindEditor();
        common::Tfr_listSystemModuls::EditRecord(1);
        SQLWork->TableName = kTable;
        SQLWork->SetDefaultDataSet(clEditData);
        // The same edit box serves both modes and editing locks it, so adding has to unlock it
        // again.
        Editor->edName->SetEnabled(true);
        // If the base call left the dataset closed, there is nothing to append to.
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("hh_doc_code").SetAsString(KindCode);
        clEditData->FieldByName("iddddd").SetAsString(id);
        return;
    }
    const std::string field = CurrentValue("HH_NAMEFIELD");
    // Guards editing and deleting alike: the three fixed fields stay in the list but can be
    // neither changed nor removed from here.
    if (field.empty() || IsFixedField(field)) return;
    if (mode == 2) {
        const std::string id = CurrentValue("IDDDDD");
        ReloadPages();
        // The name stays locked for an existing field because the delete batch, the norms and the
        // notes all identify a field by its name and kind code, not by IDDDDD.
        Editor->edName->SetEnabled(false);
        EditSQL.Clear();
        EditSQL.Add("declare @iddddd uniqueidentifier;");
        EditSQL.Add("set @iddddd=" + TmySQL_Work::Quoted(id) + ";");
        EditSQL.Add(
            "select *, dbo.replsysFn_getListNormsOfField(hh_doc_Code, HH_NAMEFIELD) as ListNorms from "
            "cfg_MKUSER_GLOBAL");
        EditSQL.Add("where iddddd=@iddddd");
        BindEditor();
        common::Tfr_listSystemModuls::EditRecord(2);
        SQLWork->TableName = kTable;
        SQLWork->SetDefaultDataSet(clEditData);
        // The row may have been deleted on the server after the list was loaded; the query then
        // returns nothing and there is no record to put into edit state.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        if (!AskYesNo("Вы действительно хотите удалить поле?")) return;
        SQLWork->SetRemoteServer(RemoteServer);
        // Cleared so that the check below reports this batch and not leftovers from an earlier
        // one. The list is reloaded after a failure too, and so shows what the server really
        // holds.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(
            TmySQL_Work::Lines({"declare @FieldName nvarchar(150);", "declare @hh_doc_Code  nvarchar(50);",
                                "set @FieldName=" + TmySQL_Work::Quoted(field) + ";",
                                "set @hh_doc_Code=" + TmySQL_Work::Quoted(KindCode) + ";",
                                "exec dbo.prsys_editor_dellFieldFromLab2Document @FieldName,@hh_doc_Code;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        RefreshData();
    }
}

void Tmk_SeeTableFields::GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                           vcl::TColor& background, unsigned state) {
    common::Quietly([&] {
        auto* ds = DBGridEh1->DataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) return;
        // A row of type 36 is coloured in each of its cells. The next test comes later and
        // therefore wins in the HH_LINK cell: a type 36 row with HH_SPR filled has the reference
        // colour there and the key colour elsewhere. The base class runs last, receives the same
        // colour by reference and may still change it.
        if (ds->FieldByName("HH_TYPE").AsInteger() == 36) background = kKeyTypeColor;
        if (column && column->FieldName() == "HH_LINK" && !ds->FieldByName("HH_SPR").IsNull())
            background = kReferenceColor;
    });
    common::Tfr_listSystemModuls::GridGetCellParams(sender, column, font, background, state);
}

void Tmk_SeeTableFields::NewField() {
    {
        // The form lives on the stack and owns the input frame, so the inner block ends both
        // before the list is reloaded. The kind code and the server are set before Prepare.
        vcl::TForm form(nullptr);
        form.SetCaption("Ввод нового поля");
        form.SetPosition(vcl::poMainFormCenter);
        auto* input = new Tfr_inputfield(&form);
        input->SetRemoteServer(RemoteServer);
        input->KindCode = KindCode;
        input->Prepare();
        input->SetNameEditable(true);
        form.SetClientWidth(input->Width());
        form.SetClientHeight(input->Height());
        form.ShowModal();
    }
    // The modal result is not looked at: the list is read again after a cancel as well.
    RefreshData();
}

void Tmk_SeeTableFields::LoadBookFields() {
    // Takes the book code from the row being edited, so a choice not yet saved counts. Nothing
    // here follows later changes of hh_spr; the field list matches a new book after the button is
    // pressed again. With a null code the batch still runs, with an empty text.
    std::string code;
    common::Quietly([&] {
        if (clEditData->Active() && !clEditData->FieldByName("hh_spr").IsNull())
            code = clEditData->FieldByName("hh_spr").AsString();
    });
    SQLWork->SetRemoteServer(RemoteServer);
    OpenList(*SQLWork, *clSprFields, "dsclTabFieldsSee",
             TmySQL_Work::Lines({"declare @TabCode nvarchar(150);",
                                 "set @TabCode=" + TmySQL_Work::Quoted(code) + ";",
                                 "exec dbo.prsys_editor_getListFieldsOfSprTableBySprCode @TabCode;"}));
}

// The field of the edited row, else the current row's.
std::string Tmk_SeeTableFields::EditedField() const {
    std::string field;
    common::Quietly([&] {
        if (clEditData->Active() && !clEditData->IsEmpty() &&
            !clEditData->FieldByName("hh_namefield").IsNull())
            field = clEditData->FieldByName("hh_namefield").AsString();
    });
    return field.empty() ? CurrentValue("HH_NAMEFIELD") : field;
}

void Tmk_SeeTableFields::OpenNorms() {
    vcl::TForm form(nullptr);
    form.SetCaption("Настройка референтных значений норм показателя");
    // This list gets its server, kind and field through the constructor and is loaded directly, so
    // it does not pass through ShowListModal. The form owns it and frees it on return.
    auto* list = new Tmk_ListNormsTypeA(&form, RemoteServer, KindCode, EditedField(), true);
    list->LoadData();
    form.ShowModal();
}

void Tmk_SeeTableFields::OpenNotes() {
    vcl::TForm form(nullptr);
    auto* list = new Tmk_ListPrimech(&form, KindCode, EditedField());
    PrepareListForm(form, *list, "Настройка примечаний к показателю");
    ShowListModal(form, *list, RemoteServer);
}

void Tmk_SeeTableFields::CopyMissingFields() {
    std::string text;
    common::Quietly([&] {
        if (!clLoadData->Active()) return;
        // The scan moves the cursor of the very dataset the grid shows, so the position is
        // remembered and put back. Rows with hh_link false become column lines: fields A and B
        // give "A nvarchar(50)," and "B nvarchar(50)," on separate lines, the last comma included.
        // The type is the same for each field, whatever its own type is.
        const int at = clLoadData->RecNo();
        for (clLoadData->First(); !clLoadData->Eof(); clLoadData->Next())
            if (!clLoadData->FieldByName("hh_link").AsBoolean())
                text += clLoadData->FieldByName("HH_NAMEFIELD").AsString() + " nvarchar(50),\r\n";
        if (at > 0) clLoadData->SetRecNo(at);
    });
    vcl::Clipboard().SetAsText(text);
}

void Tmk_SeeTableFields::ShowSelected() {
    // The keys are IDDDDD values, as set by SelectKeyField, so the message shows identifiers and
    // not field names.
    std::string text = "Выбрано:" + std::to_string(SelectedKeys.Count()) + "\r\n";
    for (int i = 0; i < SelectedKeys.Count(); ++i)
        text += SelectedKeys[i] + "\r\n";
    vcl::ShowMessage(text);
}

void Tmk_SeeTableFields::SetSelectedWidth() {
    if (!AskYesNo("Установить всем элементам одну ширину ?")) return;
    std::string answer = "200";
    if (!vcl::InputQuery("Ширина эдлементов", "Значение:", answer)) return;
    // An answer such as "200px" ends the command silently before any batch is run. After a valid
    // number there is one batch per selected key; with nothing selected the loop is skipped and
    // the list is merely reloaded.
    const std::optional<int> width = TypedInteger(answer);
    if (!width) return;
    SQLWork->SetRemoteServer(RemoteServer);
    for (int i = 0; i < SelectedKeys.Count(); ++i)
        SQLWork->ExecSQLCollect(
            TmySQL_Work::Lines({"declare @iddddd uniqueidentifier;", "declare @new_Width int;",
                                "set @iddddd=" + TmySQL_Work::Quoted(SelectedKeys[i]) + ";",
                                "set @new_Width=" + std::to_string(*width) + ";",
                                "exec dbo.prsys_editor_set_with_element @iddddd,@new_Width;"}));
    RefreshData();
}

void Tmk_SeeTableFields::SelectGroup() {
    // Read before the scan, because the scan moves the current row that CurrentValue looks at.
    const std::string group = CurrentValue("id_element");
    common::Quietly([&] {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
        const int at = clLoadData->RecNo();
        for (clLoadData->First(); !clLoadData->Eof(); clLoadData->Next()) {
            auto& element = clLoadData->FieldByName("id_element");
            // A null group counts as an empty one, so starting from a row without a group selects
            // the rows without a group. Keys are added to the existing selection and duplicates
            // skipped: with A selected and A, B, C in the group, the result is A, B, C.
            const std::string value = element.IsNull() ? std::string() : element.AsString();
            const std::string id = clLoadData->FieldByName("IDDDDD").AsString();
            if (value == group && SelectedKeys.IndexOf(id) < 0) SelectedKeys.Add(id);
        }
        clLoadData->SetRecNo(at);
    });
    RefreshData();
}

void Tmk_SeeTableFields::ToggleSystemFields() {
    auto* item = vcl::FindAs<vcl::TMenuItem>(*Editor, "miHideSystem");
    item->SetChecked(!item->Checked());
    RefreshData();
}

void Tmk_SeeTableFields::SetDefaultPage() {
    // The filter is held in this object and reaches the server through PrepareLoadSQL. A current
    // row without a page gives an empty filter, which has the same effect as ResetDefaultPage.
    PageFilter = CurrentValue("idPageDocument");
    RefreshData();
}

void Tmk_SeeTableFields::ResetDefaultPage() {
    PageFilter.clear();
    RefreshData();
}

// ---- the layout editor

Tfr_NewEditorDocsVer2v::Tfr_NewEditorDocsVer2v(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_NewEditorDocsVer2v.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    ContentArea = vcl::FindAs<vcl::TRzPanel>(*this, "ContentArea");
    FieldsPanel = vcl::FindAs<vcl::TRzPanel>(*this, "FieldsPanel");
    // The list is owned by its host panel and goes with it. The canvas below is likewise owned by
    // ContentArea, while the two pop-up panels belong to the editor itself.
    FieldList = new Tmk_SeeTableFields(vcl::FindAs<vcl::TRzPanel>(*this, "FieldsHost"));
    FieldList->SetParent(vcl::FindAs<vcl::TRzPanel>(*this, "FieldsHost"));
    FieldList->SetAlign(vcl::alClient);
    Canvas = new common::Tmkrt_CatalogEditDocumenta(ContentArea);
    Canvas->SetParent(ContentArea);
    Canvas->SetAlign(vcl::alClient);
    Canvas->SetColor(vcl::clRed);
    Canvas->DesignMode = true;
    AgesPanel = new TPanel_SprAgesOfVids(this);
    PreparePopup(*AgesPanel, *this, "Справочник вид - возраст");
    ElementsPanel = new TPanel_SeeElements(this);
    // The caption is read once, at construction; a later change of the editor's caption does not
    // reach this title.
    PreparePopup(*ElementsPanel, *this, "Справочник список " + Caption() + " элементов");

    auto button = [this](const char* name, void (Tfr_NewEditorDocsVer2v::*command)()) {
        vcl::FindAs<vcl::TRzToolButton>(*this, name)->OnClick = [this, command](vcl::TObject*) {
            (this->*command)();
        };
    };
    button("btSaveLayout", &Tfr_NewEditorDocsVer2v::SaveLayout);
    button("btFieldList", &Tfr_NewEditorDocsVer2v::ShowFieldList);
    button("btVisible", &Tfr_NewEditorDocsVer2v::ToggleVisible);
    button("btAlignRight", &Tfr_NewEditorDocsVer2v::AlignRight);
    button("btColumn", &Tfr_NewEditorDocsVer2v::StackColumn);
    button("btEditWidth", &Tfr_NewEditorDocsVer2v::SetEditWidth);
    button("btStructure", &Tfr_NewEditorDocsVer2v::RefreshStructure);
    button("btSystemQueries", &Tfr_NewEditorDocsVer2v::RunSystemQueries);
    button("btPages", &Tfr_NewEditorDocsVer2v::EditPages);
    button("btBooks", &Tfr_NewEditorDocsVer2v::ShowBooks);
    button("btAges", &Tfr_NewEditorDocsVer2v::ShowAgesEditor);
    button("btVertical", &Tfr_NewEditorDocsVer2v::ArrangeVertically);
    button("btElements", &Tfr_NewEditorDocsVer2v::ShowElements);
    auto* header = vcl::FindAs<vcl::TRzPanel>(*this, "FieldsHeader");
    // Moves the panel as if by a window title bar. The mouse press has given the capture to the
    // pressed control, and Windows can start its own move loop only after that is released. The
    // label needs the same handler because a press on it does not reach the header panel beneath.
    auto drag = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        common::Quietly([&] {
            vcl::ReleaseCapture();
            FieldsPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        });
    };
    header->OnMouseDown = drag;
    vcl::FindAs<vcl::TRzLabel>(*this, "lbFieldsHeader")->OnMouseDown = drag;
    vcl::FindAs<vcl::TRzPanel>(*this, "FieldsBottom")->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton,
                                                                            vcl::TShiftState, int, int) {
        // The same release of the capture, but followed by the system's sizing loop for the bottom
        // right corner.
        common::Quietly([&] {
            vcl::ReleaseCapture();
            FieldsPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_SIZE_BOTTOMRIGHT, 0);
        });
    };
    vcl::FindAs<vcl::TImage>(*this, "imgCloseFields")->OnClick = [this](vcl::TObject*) {
        // Hiding keeps the list with its rows, selection and page filter, and ShowFieldList brings
        // it back without a reload.
        FieldsPanel->SetVisible(false);
    };
}

Tfr_NewEditorDocsVer2v::~Tfr_NewEditorDocsVer2v() = default;

void Tfr_NewEditorDocsVer2v::SetServer(remote::TCustomRemoteServer* server) {
    // Loads nothing. The stored pointer is what Load and the side lists use later, so a new server
    // has to come through here and not be set on the parts alone.
    server_ = server;
    work_->SetRemoteServer(server);
    FieldList->SetServer(server);
    Canvas->Worker().SetRemoteServer(server);
}

void Tfr_NewEditorDocsVer2v::Load() {
    // The kind code must be in place before LoadData, which builds its batch from it. After a
    // change of KindCode this has to run again: the batches below read KindCode directly and would
    // otherwise work on another kind than the one on screen.
    FieldList->KindCode = KindCode;
    FieldList->SetServer(server_);
    FieldList->LoadData();
    Canvas->Worker().SetRemoteServer(server_);
    Canvas->HhDocCode = KindCode;
    Canvas->LoadPages();
}

void Tfr_NewEditorDocsVer2v::SaveLayout() {
    Canvas->SaveLayout();
}

void Tfr_NewEditorDocsVer2v::ShowFieldList() {
    FieldsPanel->SetVisible(true);
    FieldsPanel->BringToFront();
}

void Tfr_NewEditorDocsVer2v::ToggleVisible() {
    // Negates the state the components report, so there is no flag in the editor to keep in step.
    Canvas->Components().SetVisible(!Canvas->Components().Visible());
}

void Tfr_NewEditorDocsVer2v::AlignRight() {
    std::string answer;
    if (!vcl::InputQuery("Введите смещение слева", "Значение:", answer)) return;
    // Zero is a valid offset here, unlike in SetEditWidth; an empty or non-numeric answer leaves
    // the page alone.
    if (const std::optional<int> x = TypedInteger(answer))
        Canvas->Components().AlignRight(Canvas->CurrentPageId(), *x);
}

void Tfr_NewEditorDocsVer2v::StackColumn() {
    Canvas->Components().StackColumn(20, 10);
}

void Tfr_NewEditorDocsVer2v::SetEditWidth() {
    std::string answer = "0";
    if (!vcl::InputQuery("Введите ширину поля ввода", "Значение:", answer)) return;
    const std::optional<int> width = TypedInteger(answer);
    // The box opens with "0", and 0 means no change, so confirming it untouched alters nothing,
    // while "150" sets that width on the current page.
    if (width && *width != 0) Canvas->Components().SetEditWidthOnPage(Canvas->CurrentPageId(), *width);
}

void Tfr_NewEditorDocsVer2v::RefreshStructure() {
    // Errors are cleared first so that the message covers this run alone. Neither the list nor the
    // canvas is reloaded here, so what the procedure changes appears after the next load.
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @hh_doc_code nvarchar(30);", "set @hh_doc_code=" + TmySQL_Work::Quoted(KindCode) + ";",
         "exec [dbo].[pr_InsertNewFieldOfTableDocument] @hh_doc_code;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_NewEditorDocsVer2v::RunSystemQueries() {
    if (!AskYesNo("Вы собираетесь переформировать все служебные процедуры, связанные с данным документом?"))
        return;
    work_->Errors().Clear();
    // The four procedures share one declared variable and go to the server as a single batch, in
    // this order.
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @hh_doc_code nvarchar(150);", "set  @hh_doc_code=" + TmySQL_Work::Quoted(KindCode) + ";",
         "exec [dbo].[pr_cl_editor_select_procedures_hh_doc_code] @hh_doc_code;",
         "exec [dbo].[pr_cl_editor_update_procedures_hh_doc_code] @hh_doc_code;",
         "exec  [dbo].[pr_cl_editor_insert_procedures_hh_doc_code] @hh_doc_code;",
         "exec [dbo].[prsys_editor_create_Format2Function_JSON] @hh_doc_code;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_NewEditorDocsVer2v::EditPages() {
    vcl::TForm form(nullptr);
    auto* pages = new Tfr_listpages(&form);
    pages->SetParent(&form);
    pages->SetAlign(vcl::alClient);
    form.SetClientWidth(pages->Width());
    form.SetClientHeight(pages->Height());
    form.SetPosition(vcl::poMainFormCenter);
    // The server and the root must be set before LoadTree. The tree is found by PageRoot and not
    // by KindCode, so the caller has to keep the two matching. Closing the form does not reload
    // the canvas.
    pages->SetRemoteServer(server_);
    pages->PageRoot = PageRoot;
    pages->LoadTree();
    form.ShowModal();
}

void Tfr_NewEditorDocsVer2v::ShowBooks() {
    vcl::TForm form(nullptr);
    auto* books = new Tmk_SeeListSpravochniks(&form);
    PrepareListForm(form, *books, "Список конфигурационных справочников");
    ShowListModal(form, *books, server_);
}

void Tfr_NewEditorDocsVer2v::ShowAgesEditor() {
    ShowPopup(*AgesPanel);
    // The panel is made once and kept, and its list gets the server here, at each opening, before
    // the refresh.
    AgesPanel->List->RemoteServer = server_;
    AgesPanel->List->SQLWork->SetRemoteServer(server_);
    AgesPanel->List->RefreshData();
}

void Tfr_NewEditorDocsVer2v::ShowElements() {
    Tmk_SeeElements& elements = *ElementsPanel->List;
    // The panel outlives a change of kind, so the code is handed over at each opening; otherwise
    // the elements of the earlier kind would be loaded.
    elements.KindCode = KindCode;
    elements.RemoteServer = server_;
    elements.SQLWork->SetRemoteServer(server_);
    elements.LoadData();
    ShowPopup(*ElementsPanel);
}

void Tfr_NewEditorDocsVer2v::ArrangeVertically() {
    // The question precedes any change, and with No the components stay where they were placed.
    if (AskYesNo("Установить согласно порядковому номеру элемента?"))
        Canvas->Components().ArrangeByPosition();
}

} // namespace formsmith
