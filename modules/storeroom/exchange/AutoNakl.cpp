// The import of a supplier's invoice from a spreadsheet (AutoNakl.h).

#include "modules/storeroom/exchange/AutoNakl.h"

#include "modules/storeroom/exchange/Tfr_SeePOstavCheck.h"
#include "modules/storeroom/goods/Tfrm_spmat.h"
#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

using common::TmySQL_Work;

namespace {

constexpr const char* kLibrary = "sheetimport";

// The library stays loaded once loaded: the newest handle is kept until the process ends.
void KeepLoaded(std::unique_ptr<common::TModuleLibrary> library) {
    // The assignment destroys the handle object kept before, and only after RunImport has opened
    // the new one, so the two overlap.
    static std::unique_ptr<common::TModuleLibrary> kept;
    kept = std::move(library);
}

// Only these four characters count as blank. Any other character, a no-break space included,
// belongs to the token being read.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct LegalForm {
    const char* Full;
    const char* Short;
};
// The full forms are compared exactly, letter case included. None of them begins another, so the
// order of the rows does not change the result.
constexpr LegalForm kLegalForms[] = {{"Общество с ограниченной ответственностью", "ООО"},
                                     {"Открытое акционерное общество", "ОАО"},
                                     {"Закрытое акционерное общество", "ЗАО"}};

// A text of blanks counts as empty here, unlike in LineLinked, which tests for null alone.
bool Empty(const data::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

} // namespace

// ---- the supplier's text

SupplierText ParseSupplierText(const std::string& text) {
    // Example: "Общество с ограниченной ответственностью Ромашка, ИНН: 1234567890, КПП" gives the
    // name "Общество с ограниченной ответственностью Ромашка", the short name "ООО Ромашка" and
    // the number "1234567890".
    SupplierText out;
    const std::string marker = "ИНН";
    // The first occurrence divides the text: all before it can only become the name, and the
    // number is looked for only after it.
    const auto at = text.find(marker);
    if (at == std::string::npos) return out;
    // the name: before "ИНН" without the separator that closes it
    std::string name = rtl::Trim(text.substr(0, at));
    while (!name.empty() && (name.back() == ',' || name.back() == ';')) name = rtl::Trim(name.substr(0, name.size() - 1));
    out.Name = name;
    // the number: the token after "ИНН" (past blanks, a colon or "№"), up to a blank, a comma or a semicolon
    std::size_t p = at + marker.size();
    // The sign may take several bytes, so it is matched as a string and skipped by its own length,
    // while the other separators are tested as single characters.
    const std::string numberSign = "№";
    // The separators may come in any order and number. In "ИНН : № 123" the loop passes the
    // blanks, the colon and the sign and stops at "1".
    while (p < text.size()) {
        if (IsBlank(text[p]) || text[p] == ':') {
            ++p;
        } else if (text.compare(p, numberSign.size(), numberSign) == 0) {
            p += numberSign.size();
        } else {
            break;
        }
    }
    // When the text ends right after the marker, p equals the text's size. The token is then
    // empty, and substr at that position is still valid.
    std::size_t end = p;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != ',' && text[end] != ';') ++end;
    out.Number = rtl::Copy(text.substr(p, end - p), 1, 10);
    // the short name: the legal form that opens the name, abbreviated
    for (const auto& form : kLegalForms) {
        // A name shorter than the form compares as different, so no length check is needed.
        // ShortName stays empty when no form opens the name, which includes a name already written
        // as "ООО Ромашка".
        const std::string full = form.Full;
        if (name.compare(0, full.size(), full) == 0) {
            out.ShortName = std::string(form.Short) + " " + rtl::Trim(name.substr(full.size()));
            break;
        }
    }
    return out;
}

// ---- the layout question

const vcl::TMethodTable<Tfr_kind_variantsAutoNakld>& Tfr_kind_variantsAutoNakld::Methods() {
    // The table pairs the handler names with the methods and is handed to ReadFormFile. Renaming a
    // handler means changing its text here and in the form file together. It is built once, on the
    // first call.
    static const vcl::TMethodTable<Tfr_kind_variantsAutoNakld> table{
        {"btnOkClick", &Tfr_kind_variantsAutoNakld::btnOkClick},
        {"btnCancelClick", &Tfr_kind_variantsAutoNakld::btnCancelClick}};
    return table;
}

// The form file is read first because the controls looked up by name below come from it. The
// owner, when it is a form, serves three times: it takes the frame's size, becomes its parent and
// later receives the modal result.
Tfr_kind_variantsAutoNakld::Tfr_kind_variantsAutoNakld(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_kind_variantsAutoNakld.vfm", Methods());
    rgKind = vcl::FindAs<vcl::TRadioGroup>(*this, "rgKind");
    btnOk = vcl::FindAs<vcl::TRzButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TRzButton>(*this, "btnCancel");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The form takes the frame's size before the frame is aligned to the client area. After
        // the alignment the frame follows the form, and its designed size would be lost.
        form->SetClientWidth(Width());
        form->SetClientHeight(Height());
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

void Tfr_kind_variantsAutoNakld::btnOkClick(vcl::TObject*) {
    auto* form = dynamic_cast<vcl::TCustomForm*>(Owner());
    // Without a chosen layout the window stays open, because no modal result is set. An mrOk
    // answer therefore comes with an index of 0 or more.
    if (rgKind->ItemIndex() < 0) {
        vcl::MessageDlg("Выберите вывод данных для импорта!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (form) form->SetModalResult(vcl::mrOk);
}

void Tfr_kind_variantsAutoNakld::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

// The form lives on the stack and owns the frame, so both are gone when the function returns. That
// is why the index is read in the return statement itself and no pointer to the frame is handed
// out.
int AskImportKind(vcl::TComponent* owner) {
    vcl::TForm form(owner);
    form.SetName("frmKindVariantsAutoNakld");
    form.SetCaption("Выбор режима импорта данных");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poScreenCenter);
    auto* frame = new Tfr_kind_variantsAutoNakld(&form);
    if (form.ShowModal() != vcl::mrOk) return -1;
    return frame->rgKind->ItemIndex();
}

// ---- the link of an invoice's names

const vcl::TMethodTable<Tfr_LinkForm>& Tfr_LinkForm::Methods() {
    static const vcl::TMethodTable<Tfr_LinkForm> table{
        {"btnSaveClick", &Tfr_LinkForm::btnSaveClick},     {"btnCancelClick", &Tfr_LinkForm::btnCancelClick},
        {"edSearchChange", &Tfr_LinkForm::edSearchChange}, {"btnSpMatClick", &Tfr_LinkForm::btnSpMatClick},
        {"btnAddMatClick", &Tfr_LinkForm::btnAddMatClick}};
    return table;
}

// The frame starts on a connection of its own, so server_ is never null after construction. The
// caller normally replaces it through SetServer before LoadLink.
Tfr_LinkForm::Tfr_LinkForm(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    vcl::ReadFormFile(*this, "Tfr_LinkForm.vfm", Methods());
    using vcl::FindAs;
    clLinkDTD = &FindAs<vcl::TClientDataSetComponent>(*this, "clLinkDTD")->DataSet();
    clListVarMat = &FindAs<vcl::TClientDataSetComponent>(*this, "clListVarMat")->DataSet();
    clspmattam = &FindAs<vcl::TClientDataSetComponent>(*this, "clspmattam")->DataSet();
    clspedde = &FindAs<vcl::TClientDataSetComponent>(*this, "clspedde")->DataSet();
    lbMatNaklValue = FindAs<vcl::TLabel>(*this, "lbMatNaklValue");
    lbEdNaklValue = FindAs<vcl::TLabel>(*this, "lbEdNaklValue");
    cbMaterial = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbMaterial");
    cbEdism = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbEdism");
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    grFound = FindAs<vcl::TDBGridEh>(*this, "grFound");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    cbMaterial->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsspmattam")->Source());
    cbMaterial->SetKeyField("ID_SVC_MATERIALS");
    cbMaterial->SetListField("NameMaterial");
    // the units' table names its unit N_EDISM
    cbEdism->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsspedde")->Source());
    cbEdism->SetKeyField("ID_E");
    cbEdism->SetListField("N_EDISM");
    grFound->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ChooseFound();
    };
    // The grid asks for the colours with the row being drawn as the current record, which is what
    // FoundRowColour reads. A result of -1 leaves the grid's own background.
    grFound->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& bg,
                                      vcl::TGridDrawState) {
        const int colour = FoundRowColour();
        if (colour >= 0) bg = static_cast<vcl::TColor>(colour);
    };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Установление синонимов");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // SQLWork must exist before SetServer, which passes the connection on to it.
    SQLWork = new TmySQL_Work(this);
    SetServer(ownServer_.get());
}

Tfr_LinkForm::~Tfr_LinkForm() = default;

// The pointer is borrowed: the caller keeps the connection alive as long as the frame uses it. It
// is also kept in server_ because the material pickers opened from here need the same connection.
void Tfr_LinkForm::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    SQLWork->SetRemoteServer(server);
}

// MaterialName, EdismName and the server must be set before this call. The link is looked up by
// both names together, so one material name with two unit names has two separate link rows.
void Tfr_LinkForm::LoadLink() {
    lbMatNaklValue->SetCaption(MaterialName);
    lbEdNaklValue->SetCaption(EdismName);
    SQLWork->OpenQuery("SELECT * FROM dbo.AA_TT_NAKLLINKS WHERE MaterialNKLname= " + TmySQL_Work::QuotedN(MaterialName) +
                           " AND  EdNKLName=" + TmySQL_Work::QuotedN(EdismName),
                       "clLinkDTD", *clLinkDTD);
    // A query that failed leaves the data set closed, and the field accesses below need it open.
    if (!clLinkDTD->Active()) {
        SQLWork->ShowErrors();
        return;
    }
    if (clLinkDTD->IsEmpty()) {
        // Posting puts the new row only into the client's data set. It reaches the table when Save
        // applies the updates, so closing the window without saving leaves no half-filled link
        // behind.
        clLinkDTD->Append();
        clLinkDTD->FieldByName("MaterialNKLname").SetAsString(MaterialName);
        clLinkDTD->FieldByName("EdNKLName").SetAsString(EdismName);
        clLinkDTD->Post();
    }
    // A row just appended has no material either, so it takes this path as well as a stored row
    // that was never completed.
    if (clLinkDTD->FieldByName("ID_SVC_MATERIALS").IsNull()) {
        edSearch->SetText(MaterialName);
        // Setting the text above may already have run the search through edSearchChange. The test
        // for an open list keeps the same query from running twice.
        if (clListVarMat->Active() == false) Search(MaterialName);
    }
    LoadLookups();
}

void Tfr_LinkForm::LoadLookups() {
    SQLWork->OpenQuery("select * from svc_materials", "clspmattam", *clspmattam);
    SQLWork->OpenQuery("select * from dbo.AA_D_EDISMLIST", "clspedde", *clspedde);
}

// The text is tried as the beginning of a code first and as any part of a name only when no code
// matches. For "12" the patterns are "12%" and then "%12%". A blank text leaves the present list
// untouched.
void Tfr_LinkForm::Search(const std::string& text) {
    const std::string t = rtl::Trim(text);
    if (t.empty()) return;
    const std::string base = "select * from VV_SVC_MATERIALS_COMB WHERE SSEE=1";
    SQLWork->OpenQuery(base + " AND CodeMaterial like " + TmySQL_Work::QuotedN(t + "%") + " ORDER BY CodeMaterial ",
                       "clListVarMat", *clListVarMat);
    // A first query that failed falls through to the search by name just as an empty one does.
    if (clListVarMat->Active() && !clListVarMat->IsEmpty()) return;
    SQLWork->OpenQuery(base + " AND NameMaterial like " + TmySQL_Work::QuotedN("%" + t + "%") + " ORDER BY NameMaterial ",
                       "clListVarMat", *clListVarMat);
}

// This changes the link row on the client only; Save sends it. Nothing happens without a found
// row, without a material in it or before LoadLink has opened the link.
void Tfr_LinkForm::ChooseFound() {
    if (!clListVarMat->Active() || clListVarMat->IsEmpty() || !clLinkDTD->Active()) return;
    const auto& material = clListVarMat->FieldByName("ID_SVC_MATERIALS");
    if (material.IsNull()) return;
    clLinkDTD->Edit();
    clLinkDTD->FieldByName("ID_SVC_MATERIALS").SetAsInteger(material.AsInteger());
    const auto& unit = clListVarMat->FieldByName("ID_EDISM");
    // A found row without a unit clears the link's unit. Leaving it would join the new material to
    // the unit of the one chosen before.
    if (unit.IsNull())
        clLinkDTD->FieldByName("ID_EDISM").Clear();
    else
        clLinkDTD->FieldByName("ID_EDISM").SetAsInteger(unit.AsInteger());
    // The factor is reset along with the material, since a factor entered for another material or
    // unit need not hold for this one.
    clLinkDTD->FieldByName("KOF").SetAsFloat(1);
    clLinkDTD->Post();
}

// Returns true also when there was nothing to send, since ApplyUpdates then reports no errors.
bool Tfr_LinkForm::Save() {
    if (!clLinkDTD->Active()) return false;
    // ApplyUpdates sends posted changes only, so a row still being edited is posted first or its
    // last values would stay behind.
    if (clLinkDTD->State() == data::TDataSetState::dsEdit || clLinkDTD->State() == data::TDataSetState::dsInsert)
        clLinkDTD->Post();
    // The argument 0 allows no errors: the first refused row stops the update. The result is the
    // number of errors, and on a refusal the last change is taken back so that it does not wait in
    // the change log for the next attempt.
    if (clLinkDTD->ApplyUpdates(0) > 0) {
        clLinkDTD->UndoLastChange(true);
        return false;
    }
    return true;
}

void Tfr_LinkForm::btnSaveClick(vcl::TObject*) {
    Save();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_LinkForm::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

void Tfr_LinkForm::edSearchChange(vcl::TObject*) {
    if (!rtl::Trim(edSearch->Text()).empty()) Search(edSearch->Text());
}

// Both the found list and the material look-up are read again, because the catalogue window may
// have changed the materials they show. Search is called with the text still in edSearch.
void Tfr_LinkForm::Reread() {
    try {
        Search(edSearch->Text());
        SQLWork->OpenQuery("select * from svc_materials", "clspmattam", *clspmattam);
    } catch (const rtl::Exception&) {
        // the lists stay as they were
    }
}

// The picker's own selection is not taken over. It serves to look through and edit the catalogue,
// and the link is still chosen from the found list, which is read again afterwards.
void Tfr_LinkForm::btnSpMatClick(vcl::TObject*) {
    Tfrm_spmat picker(this);
    picker.SetServer(server_);
    picker.ListKind = 1;
    picker.FlatList = true;
    picker.Load();
    picker.edSearch->SetText(edSearch->Text());
    picker.ShowModal();
    Reread();
}

// The new material starts with the name from the invoice, not with the text in edSearch. Reread
// searches by edSearch, so a material whose name does not match that text will not appear until
// the search is changed.
void Tfr_LinkForm::btnAddMatClick(vcl::TObject*) {
    Tfrm_spmat picker(this);
    picker.SetServer(server_);
    picker.ListKind = 1;
    picker.FlatList = true;
    picker.Load();
    picker.NewMaterialWithName(MaterialName);
    Reread();
}

// The order of the tests decides: a row with isauto set is blue even when it has no
// id_svc_materials_comb. A missing isauto column counts as not set, while a missing
// id_svc_materials_comb column makes the row orange.
int Tfr_LinkForm::FoundRowColour() const {
    if (!clListVarMat->Active() || clListVarMat->IsEmpty()) return -1;
    const auto* isauto = clListVarMat->FindField("isauto");
    if (isauto && !isauto->IsNull() && isauto->AsBoolean()) return static_cast<int>(vcl::RGB(134, 149, 249));
    const auto* comb = clListVarMat->FindField("id_svc_materials_comb");
    if (!comb || comb->IsNull()) return static_cast<int>(vcl::RGB(255, 128, 0));
    return -1;
}

// ---- the import screen

const vcl::TMethodTable<Tfr_autonakl>& Tfr_autonakl::Methods() {
    static const vcl::TMethodTable<Tfr_autonakl> table{
        {"btnCreateClick", &Tfr_autonakl::btnCreateClick},
        {"btnManualClick", &Tfr_autonakl::btnManualClick},
        {"miRemoveUnlinkedClick", &Tfr_autonakl::miRemoveUnlinkedClick}};
    return table;
}

// As in Tfr_LinkForm, the controls come from the form file, the owner's size is set before the
// alignment, and SQLWork is made before SetServer uses it.
Tfr_autonakl::Tfr_autonakl(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    vcl::ReadFormFile(*this, "Tfr_autonakl.vfm", Methods());
    using vcl::FindAs;
    clMainDatNK = &FindAs<vcl::TClientDataSetComponent>(*this, "clMainDatNK")->DataSet();
    clDetDataNK = &FindAs<vcl::TClientDataSetComponent>(*this, "clDetDataNK")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    btnCreate = FindAs<vcl::TRzButton>(*this, "btnCreate");
    btnManual = FindAs<vcl::TRzButton>(*this, "btnManual");
    miRemoveUnlinked = FindAs<vcl::TMenuItem>(*this, "miRemoveUnlinked");
    miSupplierName = FindAs<vcl::TMenuItem>(*this, "miSupplierName");
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) OpenLinkForm();
        if (key == vcl::VK_DELETE) DeleteLine();
    };
    // Drawing depends on the record the grid has made current for the row. A linked line is green
    // in all columns. In an unlinked one only the number, name and unit columns turn red and the
    // others stay white.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& bg,
                                        vcl::TGridDrawState) {
        if (!column || !clDetDataNK->Active() || clDetDataNK->IsEmpty()) return;
        if (LineLinked()) {
            bg = vcl::RGB(205, 251, 183);
            return;
        }
        const std::string& f = column->FieldName();
        bg = (f == "vNPP" || f == "myNameMat" || f == "myED") ? vcl::RGB(255, 0, 0) : vcl::RGB(255, 255, 255);
    };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 15);
        form->SetClientHeight(Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Импорт накладной из Excel");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
    SetServer(ownServer_.get());
}

Tfr_autonakl::~Tfr_autonakl() = default;

void Tfr_autonakl::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    SQLWork->SetRemoteServer(server);
}

// Does nothing when no error was collected, so it can be called after a statement without a test,
// as EvaluateLinks and RegisterSupplier do.
void Tfr_autonakl::ShowFailure() {
    if (SQLWork->ErrorCount() == 0) return;
    vcl::Application->ShowException(rtl::Exception(SQLWork->GetErrorText()));
}

// Only null counts as missing: a stored 0 in any of the three fields passes. With no lines the
// answer is false.
bool Tfr_autonakl::LineLinked() const {
    if (!clDetDataNK->Active() || clDetDataNK->IsEmpty()) return false;
    for (const char* name : {"ID_SVC_MATERIALS", "ID_EDISM", "KOF"})
        if (clDetDataNK->FieldByName(name).IsNull()) return false;
    return true;
}

// The steps depend on each other: RunImport sets IdInvoice and has the rows written, RefreshList
// reads the header by that id, and RegisterSupplier takes the supplier's text from the header just
// read.
void Tfr_autonakl::ImportInvoice() {
    const int kind = AskImportKind(this);
    ImportKind = kind;
    // AskImportKind gives -1 when the question is cancelled, so nothing is imported and ImportKind
    // keeps that -1.
    if (kind != 0 && kind != 1) return;
    if (!RunImport(1)) return;
    RefreshList();
    RegisterSupplier();
}

// The invoice id is made by the server and handed to the library, which writes its rows under it.
// IdInvoice is thus the only thread between the library's work and the queries that read the
// result back.
bool Tfr_autonakl::RunImport(int mode) {
    data::TClientDataSet id;
    SQLWork->OpenQuery("select newid()", "clNewIdInvoice", id);
    if (!id.Active() || id.IsEmpty()) {
        ShowFailure();
        return false;
    }
    IdInvoice = id.Fields()[0].AsString();
    auto library = common::TModuleLibrary::Open(kLibrary, false);
    if (!library) {
        vcl::ShowMessage("Ошибка осн.ст.: Невозможно загрузить библиотеку sheetimport.dll");
        return false;
    }
    // The function is fetched before the handle is moved away, since the local pointer is empty
    // after the move. KeepLoaded must in turn come before the call and the return, or the handle
    // would be destroyed with this scope.
    auto load = library->Function<common::TLoadXLSDataToTempTable>("LoadXLSDataToTempTable", false);
    KeepLoaded(std::move(library));
    if (!load) return false;
    // The text has to be held in a variable until the call is over, because the library receives a
    // bare pointer into it.
    const std::string text = common::ToEntryText(IdInvoice);
    // An exception from the library becomes a message and a false result, so the callers neither
    // read the invoice nor register its supplier.
    try {
        load(vcl::Application->Handle(), mode, 1, IdStock, ImportKind, server_, text.c_str());
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Ошибка : ") + e.what());
        return false;
    }
    return true;
}

// Works for a new import and for a stored invoice alike, as it needs only IdInvoice and the
// server. The first failing query is shown and ends the refresh.
void Tfr_autonakl::RefreshList() {
    const std::string id = TmySQL_Work::Quoted(IdInvoice);
    SQLWork->OpenQuery("select * from VV_AA_TT_NAKDET where idn=" + id + " ORDER BY vNPP ", "clDetDataNK", *clDetDataNK);
    if (SQLWork->ErrorCount() > 0) return ShowFailure();
    SQLWork->OpenQuery("select * from AA_TT_NAKLIST where idn=" + id, "clMainDatNK", *clMainDatNK);
    if (SQLWork->ErrorCount() > 0) return ShowFailure();
    // an invoice whose receipt is made is not converted again
    btnCreate->SetEnabled(!clMainDatNK->IsEmpty() && clMainDatNK->FieldByName("ID_DOCUM").IsNull());
    EvaluateLinks();
}

// The procedure takes the whole invoice, not one line, so a link made for one pair of names can
// show on other lines too. What it changes is in the database, hence the second reading of the
// lines.
void Tfr_autonakl::EvaluateLinks() {
    SQLWork->ExecSQL("EXEC dbo.pr_mkrt_TT_DETNAKLSEE " + TmySQL_Work::Quoted(IdInvoice));
    if (SQLWork->ErrorCount() > 0) return ShowFailure();
    SQLWork->OpenQuery("select * from VV_AA_TT_NAKDET where idn=" + TmySQL_Work::Quoted(IdInvoice) + " ORDER BY vNPP ",
                       "clDetDataNK", *clDetDataNK);
    ShowFailure();
}

// Must follow RefreshList, which opens the header. Without a header row the text is empty, and the
// procedure is still called with empty names and number.
void Tfr_autonakl::RegisterSupplier() {
    const std::string text =
        clMainDatNK->Active() && !clMainDatNK->IsEmpty() ? clMainDatNK->FieldByName("txPostav").AsString() : "";
    const SupplierText s = ParseSupplierText(text);
    SQLWork->ExecSQL("EXEC dbo.fn_ins_newPostav " + TmySQL_Work::QuotedN(s.Name) + "," +
                     TmySQL_Work::QuotedN(s.ShortName) + "," + TmySQL_Work::QuotedN(s.Number) + "," +
                     TmySQL_Work::Quoted(IdInvoice));
    ShowFailure();
}

// The names are set before LoadLink because it searches by them. They are trimmed, so blanks
// around a name in the spreadsheet do not make a separate link.
void Tfr_autonakl::OpenLinkForm() {
    if (!clDetDataNK->Active() || clDetDataNK->IsEmpty()) return;
    vcl::TForm form(this);
    auto* link = new Tfr_LinkForm(&form);
    link->SetServer(server_);
    link->MaterialName = rtl::Trim(clDetDataNK->FieldByName("vNameMat").AsString());
    link->EdismName = rtl::Trim(clDetDataNK->FieldByName("vED").AsString());
    link->LoadLink();
    form.ShowModal();
    // The links are evaluated however the window was closed; its modal result is not looked at.
    EvaluateLinks();
}

// The line goes from the table at once, and the list is read again to show it. A line without an
// iddet cannot be addressed and is left alone.
void Tfr_autonakl::DeleteLine() {
    if (!clDetDataNK->Active() || clDetDataNK->IsEmpty() || Empty(clDetDataNK->FieldByName("iddet"))) return;
    if (vcl::MessageDlg("Удалить данную позицию?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    SQLWork->ExecSQL("DELETE FROM dbo.AA_TT_NAKDET WHERE iddet=" +
                     TmySQL_Work::Quoted(clDetDataNK->FieldByName("iddet").AsString()));
    SQLWork->OpenQuery("select * from VV_AA_TT_NAKDET where idn=" + TmySQL_Work::Quoted(IdInvoice) + " ORDER BY vNPP ",
                       "clDetDataNK", *clDetDataNK);
}

// No updates are applied, so the lines stay in the table and return with the next query.
// CreateReceipt passes only the invoice id, so this removal is not known to the conversion.
void Tfr_autonakl::RemoveUnlinked() {
    if (!clDetDataNK->Active()) return;
    clDetDataNK->First();
    while (!clDetDataNK->Eof()) {
        if (LineLinked())
            clDetDataNK->Next();
        else
            clDetDataNK->Delete();
    }
    clDetDataNK->First();
}

// Only a key that cannot be opened gives the default 1. An exception while reading the value
// passes to the caller, and CreateReceipt then makes no receipt.
int Tfr_autonakl::ReadFilialNumber() {
    os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 1;
    return registry.ReadInteger("IDF");
}

// The branch number is read first, so a failure there stops the work before the database is
// touched.
void Tfr_autonakl::CreateReceipt() {
    int filial = 1;
    try {
        filial = ReadFilialNumber();
    } catch (const std::exception& e) {
        vcl::Application->ShowException(e);
        return;
    }
    SQLWork->ExecSQL(" EXEC  dbo.pr_ConvertAutoNAKLAD_ToStockPrihod " + TmySQL_Work::Quoted(IdInvoice) + ", " +
                     std::to_string(filial));
    if (SQLWork->ErrorCount() > 0) return ShowFailure();
    // The header is read again because ID_DOCUM tells whether the receipt exists. Once it is
    // filled the button is disabled.
    SQLWork->OpenQuery("select * from AA_TT_NAKLIST where idn=" + TmySQL_Work::Quoted(IdInvoice), "clMainDatNK",
                       *clMainDatNK);
    btnCreate->SetEnabled(clMainDatNK->Active() && !clMainDatNK->IsEmpty() &&
                          clMainDatNK->FieldByName("ID_DOCUM").IsNull());
}

void Tfr_autonakl::btnCreateClick(vcl::TObject*) { CreateReceipt(); }

// The layout is not asked here: RunImport passes ImportKind as the last import left it, or -1 when
// there was none.
void Tfr_autonakl::btnManualClick(vcl::TObject*) {
    if (!RunImport(0)) return;
    // the lines shown are those of the invoice the conversion would make
    RefreshList();
    RegisterSupplier();
}

void Tfr_autonakl::miRemoveUnlinkedClick(vcl::TObject*) { RemoveUnlinked(); }

// ---- the maker

void RegisterSheetInvoiceScreens() {
    // The server and the stock are set before the import starts because RunImport hands both to
    // the library. With an empty key the layout question opens inside the maker, before the frame
    // is returned. With a key the stored invoice is only shown, and its supplier is not registered
    // again.
    common::RegisterFrameMaker(kStockFamily, "Tfr_autonakl",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_autonakl(&parent);
                                   frame->SetServer(c.Server);
                                   frame->IdStock = c.RunCode;
                                   if (c.TableKey.empty()) {
                                       frame->ImportInvoice();
                                   } else {
                                       frame->IdInvoice = c.TableKey;
                                       frame->RefreshList();
                                   }
                                   return frame;
                               });
    // the documents grid's TORG-12: the stock clinic in the table key, the document's code in the title
    common::RegisterFrameMaker(kStockFamily, "Tfr_SeePOstavCheck",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* frame = new Tfr_SeePOstavCheck(&parent);
                                   frame->SetParent(&parent);
                                   frame->SetServer(c.Server);
                                   frame->CreateMainSchema();
                                   frame->IdGlobalClinic = c.TableKey;
                                   frame->DocumCode = c.Title;
                                   frame->LoadOrgsAndAddresses();
                                   return frame;
                               });
}

} // namespace storeroom
