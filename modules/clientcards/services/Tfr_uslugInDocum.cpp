/*
 * Runs the services tab of a document: it loads the services and materials, paints their marks,
 * and carries out adding, editing, deleting, copying from a bill and in-place changes. Commands
 * arrive from buttons, keys and the mouse, pass checks of rights, bills and UDS, mostly answered
 * by the server, and end in a batch followed by RefreshData. The document row comes from
 * document_, the current line from clClientServices. The server and Login must be set before
 * ApplyRights or any right is checked, because the user's group is asked for by login and then
 * cached.
 */
#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "modules/clientcards/services/Tfr_EditCurrentService.h"

#include "modules/clientcards/services/Tfr_EditServDataNew.h"
#include "modules/clientcards/services/Tfr_listBillsOfClienta.h"
#include "modules/clientcards/services/Tfrm_smallList.h"
#include "modules/clientcards/services/TmkUDSPanel.h"

#include "common/frames/MarkSquares.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <set>
#include <span>

namespace clientcards {

namespace {
// A mark cell: its background, then its mark at the top left (none for -1).
void DrawMarkCell(vcl::TCanvas& canvas, const vcl::TImageList& marks, const vcl::TRect& rect, int image,
                  vcl::TColor background) {
    // The whole cell is filled first, since the mark covers only part of it. An image number
    // beyond the list is skipped like -1, so the background is still painted.
    canvas.Brush().SetColor(background);
    canvas.FillRect(rect);
    if (image >= 0 && image < marks.Count()) marks.Draw(canvas, rect.Left, rect.Top, image);
}
} // namespace

using common::TmySQL_Work;

namespace {

// Rights of the tab's commands and columns.
constexpr const char* kRightBill = "{4E6B965A-42E1-4ACF-B827-52012E6A4646}";
// Used in two places: for column 3 of the services grid and for the column CodeServicesFull of the
// service picker.
constexpr const char* kRightStatus = "{8875365F-DDD5-4EC1-BBE7-4C79AC35B678}";
constexpr const char* kRightName = "{FE563952-B1D9-40EA-AFCD-3125DA6B9F17}";
constexpr const char* kRightAccount = "{E827D6ED-BBC0-42B9-9363-BAECAAFA8DDF}";
constexpr const char* kRightAdd = "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}";
constexpr const char* kRightEdit = "{79E5654E-1EA7-4B3F-AEE4-FAE51BAF288D}";
constexpr const char* kRightDelete = "{1EE2E6E2-1A73-44A0-B8EB-7981EE4AC538}";
constexpr const char* kRightDiscount = "{C962E41A-FB87-4072-A9D9-8E703D56C11D}";
// Lets the column Otvet be changed in place even on a line that already has a bill; see
// ShowInlineEditor.
constexpr const char* kRightBilledOtvet = "{C31E0589-A996-4087-8293-FFF5671A2921}";
// Menu parameters.
constexpr const char* kParamReceiptGroup = "FD7E0BFC-97D4-4C2A-AE16-0B2EC9A7BA08";
constexpr const char* kParamKkmGroup = "5C1CA78A-ECC9-4248-960D-726D012CAA30";
// When this parameter is on, AddService does not ask whether the document already has a bill.
constexpr const char* kParamAddToBilled = "4B024EE2-2D20-4CAE-822F-9A35D0443069";
// The loyalty service is in use (system configuration).
constexpr const char* kParamUds = "F2B448C8-CF55-4959-A70C-FFB3EE4F8C1A";

constexpr const char* kHasBill =
    "В данном документе уже имеется счет!. Вначале его расформируйте или добавляйте услуги в новый документ!";
constexpr const char* kEditBilled = "Редактирование услуги, вошедшей в счет запрещено!";
constexpr const char* kDeleteBilled = "Удаление услуги, вошедшей в счет запрещено!";

// One colour ties the status bar panel to the cells of lines with useUDSCanSpis set.
constexpr vcl::TColor kUdsColour = vcl::RGB(250, 203, 241);

// A column missing from the result and a null value both count as false, so a procedure that does
// not return one of the flags costs a mark but raises no error.
bool FieldTrue(data::TDataSet& ds, const char* name) {
    auto* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

} // namespace

// Maps the event names found in the form file to methods, so a key here must match the name in the
// file letter by letter. The table is built on the first call and shared by all instances.
const vcl::TMethodTable<Tfr_uslugInDocum>& Tfr_uslugInDocum::Methods() {
    static const vcl::TMethodTable<Tfr_uslugInDocum> table{
        {"RzToolButton2Click", &Tfr_uslugInDocum::RzToolButton2Click},
        {"btnAddClick", &Tfr_uslugInDocum::btnAddClick},
        {"btnEditClick", &Tfr_uslugInDocum::btnEditClick},
        {"btnDeleteClick", &Tfr_uslugInDocum::btnDeleteClick},
        {"btnCopyFromClick", &Tfr_uslugInDocum::btnCopyFromClick},
        {"btnWriteOffClick", &Tfr_uslugInDocum::btnWriteOffClick},
        {"DBGridEh1DblClick", &Tfr_uslugInDocum::DBGridEh1DblClick},
        {"DBGridEh1KeyUp", &Tfr_uslugInDocum::DBGridEh1KeyUp},
        {"DBGridEh1MouseUp", &Tfr_uslugInDocum::DBGridEh1MouseUp},
        {"DBGridEh2DblClick", &Tfr_uslugInDocum::DBGridEh2DblClick},
        {"miReturnClick", &Tfr_uslugInDocum::miReturnClick},
        {"N23Click", &Tfr_uslugInDocum::N23Click},
        {"N15Click", &Tfr_uslugInDocum::N15Click},
        {"N18Click", &Tfr_uslugInDocum::N18Click},
        {"N19Click", &Tfr_uslugInDocum::N19Click},
        {"N17Click", &Tfr_uslugInDocum::N17Click},
        {"N13Click", &Tfr_uslugInDocum::N13Click},
        {"N12Click", &Tfr_uslugInDocum::N12Click},
        {"N6Click", &Tfr_uslugInDocum::N6Click},
        {"N21Click", &Tfr_uslugInDocum::N21Click},
        {"N5Click", &Tfr_uslugInDocum::N5Click},
        {"N4Click", &Tfr_uslugInDocum::N4Click},
        {"N9Click", &Tfr_uslugInDocum::N9Click},
        {"N10Click", &Tfr_uslugInDocum::N10Click},
        {"miClearClick", &Tfr_uslugInDocum::miClearClick}};
    return table;
}

Tfr_uslugInDocum::Tfr_uslugInDocum(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file creates the controls, so it has to be read before any of the lookups below.
    vcl::ReadFormFile(*this, "Tfr_uslugInDocum.vfm", Methods());
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    RzToolButton2 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    btnAdd = vcl::FindAs<vcl::TRzToolButton>(*this, "btnAdd");
    btnEdit = vcl::FindAs<vcl::TRzToolButton>(*this, "btnEdit");
    btnDelete = vcl::FindAs<vcl::TRzToolButton>(*this, "btnDelete");
    btnUDS = vcl::FindAs<vcl::TRzToolButton>(*this, "btnUDS");
    btnSkidka = vcl::FindAs<vcl::TRzToolButton>(*this, "btnSkidka");
    btnBill = vcl::FindAs<vcl::TRzToolButton>(*this, "btnBill");
    btnCopyFrom = vcl::FindAs<vcl::TRzToolButton>(*this, "btnCopyFrom");
    rzCalcBalance = vcl::FindAs<vcl::TRzToolButton>(*this, "rzCalcBalance");
    btnWriteOff = vcl::FindAs<vcl::TRzToolButton>(*this, "btnWriteOff");
    StatusBar1 = vcl::FindAs<vcl::TStatusBar>(*this, "StatusBar1");
    pnlEditor = vcl::FindAs<vcl::TRzPanel>(*this, "pnlEditor");
    pmServices = vcl::FindAs<vcl::TPopupMenu>(*this, "pmServices");
    miReturn = vcl::FindAs<vcl::TMenuItem>(*this, "miReturn");
    pmMaterials = vcl::FindAs<vcl::TPopupMenu>(*this, "pmMaterials");
    // The datasets belong to components that were read from the form file; these pointers must not
    // be deleted and last as long as the components do.
    clClientServices = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clClientServices")->DataSet();
    clAllMaterials = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAllMaterials")->DataSet();
    DBGridEh1->SetPopupMenu(pmServices);
    pmBill = vcl::FindAs<vcl::TPopupMenu>(*this, "pmBill");
    pmSkidka = vcl::FindAs<vcl::TPopupMenu>(*this, "pmSkidka");
    N15 = vcl::FindAs<vcl::TMenuItem>(*this, "N15");
    N17 = vcl::FindAs<vcl::TMenuItem>(*this, "N17");
    N13 = vcl::FindAs<vcl::TMenuItem>(*this, "N13");
    N12 = vcl::FindAs<vcl::TMenuItem>(*this, "N12");
    N23 = vcl::FindAs<vcl::TMenuItem>(*this, "N23");
    N6 = vcl::FindAs<vcl::TMenuItem>(*this, "N6");
    N21 = vcl::FindAs<vcl::TMenuItem>(*this, "N21");
    NSepKkm = vcl::FindAs<vcl::TMenuItem>(*this, "NSepKkm");
    N5 = vcl::FindAs<vcl::TMenuItem>(*this, "N5");
    N4 = vcl::FindAs<vcl::TMenuItem>(*this, "N4");
    NSepReceipt = vcl::FindAs<vcl::TMenuItem>(*this, "NSepReceipt");
    N9 = vcl::FindAs<vcl::TMenuItem>(*this, "N9");
    N10 = vcl::FindAs<vcl::TMenuItem>(*this, "N10");
    pmUDS = vcl::FindAs<vcl::TPopupMenu>(*this, "pmUDS");
    N18 = vcl::FindAs<vcl::TMenuItem>(*this, "N18");
    N19 = vcl::FindAs<vcl::TMenuItem>(*this, "N19");

    // The in-place editor is created in code and put into the panel from the form file, 18 pixels
    // down. It is kept for the life of the frame and reused for each line; only the panel is shown
    // and hidden.
    EditServData = new Tfr_EditServDataNew(this);
    EditServData->SetParent(pnlEditor);
    EditServData->SetTop(18);
    worker_ = new TmySQL_Work(this);
    StatusBar1->Panel(2)->SetText("нет карты");
    UDSPanel = new TmkUDSPanel(this);
    UDSPanel->SetParent(this);
    UDSPanel->SetVisible(false);
    // Applying UDS from outside takes the same path as the menu item, but without a sender.
    OnApplyUDS = [this] { N18Click(nullptr); };

    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        // This event can change only the background, so the image number is dropped here; the mark
        // itself is painted in OnDrawColumnCell. The stripe follows the record number: record 1
        // counts as odd, record 2 as even.
        int image = -1;
        ServicesCellParams(*column, image, background, clClientServices->RecNo() % 2 == 1);
    };
    DBGridEh2->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        int image = -1;
        MaterialsCellParams(*column, image, background);
    };
    // colours as $BBGGRR
    static const vcl::TColor serviceColours[] = {vcl::TColor(0x008000), vcl::TColor(0xC000C0), vcl::TColor(0x00C0FF),
                                                 vcl::TColor(0xC08000), vcl::TColor(0x808080), vcl::TColor(0x404040),
                                                 vcl::TColor(0x0000C0)};
    // The position in the array is the image number MaterialsCellParams returns, so entries must
    // not be reordered. The bytes run blue, green, red: 0x00C0FF is red 255, green 192, blue 0.
    // The same holds for the array above and ServicesCellParams.
    static const vcl::TColor materialColours[] = {vcl::TColor(0x008000), vcl::TColor(0x0000C0), vcl::TColor(0x00C0FF),
                                                  vcl::TColor(0xC08000)};
    // Makes a list of 16 by 16 images, one square for each colour in the given order. The frame
    // owns the list and frees it.
    const auto marks = [this](std::span<const vcl::TColor> colours) {
        auto* list = new vcl::TImageList(this);
        list->SetWidth(16);
        list->SetHeight(16);
        common::AddMarkSquares(*list, colours);
        return list;
    };
    ServiceMarks = marks(serviceColours);
    MaterialMarks = marks(materialColours);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        // Columns painted as a mark instead of text. A new mark column needs an entry here as well
        // as a branch in ServicesCellParams; without it the grid would draw the field's value.
        static const std::set<std::string> markColumns = {"SGS", "SGS_uds", "SGSkkm", "SGSstatus",
                                                          "SGSm", "SGSs", "SGScalc"};
        if (!column || !markColumns.count(column->FieldName())) {
            DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
            return;
        }
        int image = -1;
        // Starts from the colour the grid has already chosen, because ServicesCellParams leaves
        // the background untouched when there are no rows.
        vcl::TColor background = DBGridEh1->Canvas().Brush().Color();
        ServicesCellParams(*column, image, background, clClientServices->RecNo() % 2 == 1);
        DrawMarkCell(DBGridEh1->Canvas(), *ServiceMarks, rect, image, background);
    };
    DBGridEh2->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        if (!column || (column->FieldName() != "SGS" && column->FieldName() != "SSS" && column->FieldName() != "SKS")) {
            DBGridEh2->DefaultDrawColumnCell(rect, dataCol, column, state);
            return;
        }
        int image = -1;
        // The initial colour matters for rows whose kind is neither 1 nor 2: MaterialsCellParams
        // sets none for them.
        vcl::TColor background = DBGridEh2->Canvas().Brush().Color();
        MaterialsCellParams(*column, image, background);
        DrawMarkCell(DBGridEh2->Canvas(), *MaterialMarks, rect, image, background);
    };
}

Tfr_uslugInDocum::~Tfr_uslugInDocum() = default;

void Tfr_uslugInDocum::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    worker_->SetRemoteServer(server);
    // The cached group came from the previous server, so the next check of a right has to ask
    // again.
    groupRead_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Fields of the document row and the current line

std::string Tfr_uslugInDocum::DocText(const char* field) const {
    // The document source may be unset or have no dataset yet; both cases read as an empty text,
    // the same as a missing or null field.
    if (!document_ || !document_->DataSet()) return {};
    auto* f = document_->DataSet()->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// For building batches: a null or missing field becomes the bare word NULL and anything else a
// quoted literal, so the procedures can tell "no value" from an empty string, which DocText
// cannot.
std::string Tfr_uslugInDocum::DocLiteral(const char* field) const {
    return DocFieldNull(field) ? std::string("NULL") : TmySQL_Work::Quoted(DocText(field));
}

bool Tfr_uslugInDocum::DocFieldNull(const char* field) const {
    // No document counts as null too. PickerGridKeyUp relies on this: once the test for IDDoctor
    // has passed, document_ and its dataset are known to exist.
    if (!document_ || !document_->DataSet()) return true;
    auto* f = document_->DataSet()->FindField(field);
    return !f || f->IsNull();
}

bool Tfr_uslugInDocum::DocInserting() const {
    return document_ && document_->DataSet() &&
           document_->DataSet()->State() == data::TDataSetState::dsInsert;
}

std::string Tfr_uslugInDocum::LineText(const char* field) const {
    // Reads the line on which the services grid stands; with no line the result is empty instead
    // of an exception.
    if (!clClientServices->Active() || clClientServices->IsEmpty()) return {};
    auto* f = clClientServices->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

bool Tfr_uslugInDocum::LineNull(const char* field) const {
    if (!clClientServices->Active() || clClientServices->IsEmpty()) return true;
    // Unlike LineText, this raises when the column is missing from the result, since FieldByName
    // does not return null. EditService catches that for its first check.
    return clClientServices->FieldByName(field).IsNull();
}

// Takes the first field of the first row as the answer. An error, no row, no field, a null or a
// value that is not a boolean gives the fallback, so the caller decides by it which way an
// unanswered question goes.
bool Tfr_uslugInDocum::ReadBool(const std::string& batch, const std::string& name, bool fallback,
                                bool showErrors) {
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, name, ds);
    if (showErrors) worker_->ShowErrors();
    if (worker_->ErrorCount() > 0 || !ds.Active() || ds.IsEmpty() || ds.FieldCount() == 0 ||
        ds.Fields()[0].IsNull())
        return fallback;
    try {
        return ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

void Tfr_uslugInDocum::ShowRefusal(const std::string& text, bool error) {
    vcl::MessageDlg(text, error ? vcl::mtError : vcl::mtWarning, vcl::mbOK);
}

// ---------------------------------------------------------------------------------------------------
// Loads

void Tfr_uslugInDocum::LoadClientServices() {
    // The panel turns pink when the loyalty service is in use and is set back to white otherwise,
    // so a changed setting shows at the next load.
    StatusBar1->Panel(2)->SetColor(worker_->GetSystemConfigParam(kParamUds) ? kUdsColour : vcl::clWhite);
    clClientServices->Close();
    worker_->OpenQuery("exec dbo.prsys_karta_document_ListClientServices " + DocLiteral("docum_code") + "," +
                           DocLiteral("idglobal_clinic"),
                       "clservaasee", *clClientServices);
    worker_->ShowErrors();
    {
        // The client's id is looked up along with the services because PickerGridKeyUp sends it as
        // @ID_CLIENTA; services can therefore be added only after this load.
        data::TClientDataSet ds;
        worker_->OpenQuery("select dbo.repl_fn_getClientID(" + DocLiteral("IDKART_P") + "," +
                               DocLiteral("idglobal_clinic") + ") as ID_CLIENT",
                           "clCodClienta", ds);
        if (ds.Active() && !ds.IsEmpty()) clientId_ = ds.FieldByName("ID_CLIENT").AsString();
        ds.Close();
    }
    SetUDSWriteOffState(CanWriteOffUDSPoints());
    // The two menu groups are read anew at each load. The separators are switched together with
    // their items, so a hidden group leaves no stray line in the menu.
    receiptGroupVisible_ = GetMenuParamBool(kParamReceiptGroup);
    kkmGroupVisible_ = GetMenuParamBool(kParamKkmGroup);
    for (auto* item : {NSepReceipt, N9, N10})
        item->SetVisible(receiptGroupVisible_);
    for (auto* item : {NSepKkm, N5, N4})
        item->SetVisible(kkmGroupVisible_);
}

void Tfr_uslugInDocum::LoadAllMaterials() {
    clAllMaterials->Close();
    // The clinic here is found by the server's own function getClinicID, not taken from the
    // document row as in LoadClientServices.
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
                            "set @idglobal_Clinic=dbo.getClinicID();",
                            "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
                            "exec dbo.pr_cl_tab_select_repl_aa_aa_client_materials @docum_code, "
                            "@idglobal_Clinic;"}),
        "clAllMaterials", *clAllMaterials);
    worker_->ShowErrors();
}

void Tfr_uslugInDocum::RefreshData() {
    // The current line is kept by its number, because the reload replaces the rows. Reading the
    // number may raise, and then 0 means that no position is restored.
    int row = 0;
    try {
        row = clClientServices->Active() ? clClientServices->RecNo() : 0;
    } catch (const rtl::Exception&) {
        row = 0;
    }
    LoadClientServices();
    LoadAllMaterials();
    try {
        // After a deletion the number may lie past the end, for instance 7 with 6 lines left; if
        // the dataset refuses it, the cursor stays where the load put it.
        if (row > 0 && clClientServices->Active()) clClientServices->SetRecNo(row);
    } catch (const rtl::Exception&) {
    }
}

int Tfr_uslugInDocum::GetUserIdByLogin(const std::string& login) {
    data::TClientDataSet ds;
    worker_->OpenQuery("select id from mkuser where mklog=" + TmySQL_Work::Quoted(login), "cluidgetee", ds);
    // An unknown login, a failed query and a null id all give 0, so callers must treat 0 as "no
    // user".
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

int Tfr_uslugInDocum::GetDoctorIdByLogin(const std::string& login) {
    data::TClientDataSet ds;
    worker_->OpenQuery("select iddoctor from mkuser where mklog=" + TmySQL_Work::Quoted(login), "cluidgetee",
                       ds);
    // Here 0 also covers a user who exists but has no doctor assigned.
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

bool Tfr_uslugInDocum::CheckRight(const std::string& guid) {
    // The group is asked for once and reused, since many checks follow each other. ApplyRights and
    // SetRemoteServer clear the flag; a change of Login by itself does not.
    if (!groupRead_) {
        // the group of the login, as the server keeps it (the user row's id is not a group)
        rtl::Variant group;
        server_->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
        // The server fills the variant through the reference. If it leaves the variant empty or
        // null, the group becomes -1.
        userGroup_ = group.IsEmpty() || group.IsNull() ? -1 : group.AsInteger();
        groupRead_ = true;
        // CheckButGroup is given only the right, so the worker must know the group before it is
        // called.
        worker_->UserGroupId = std::to_string(userGroup_);
    }
    return worker_->CheckButGroup(guid);
}

void Tfr_uslugInDocum::ApplyRights() {
    // Forces the group to be read again in case Login has changed. The first check below fetches
    // it and the other seven use the cached value.
    groupRead_ = false;
    btnBill->SetEnabled(CheckRight(kRightBill));
    // Columns are addressed by position, so reordering the columns in the form file would hide the
    // wrong ones.
    DBGridEh1->Columns(3).SetVisible(CheckRight(kRightStatus));
    DBGridEh1->Columns(5).SetVisible(CheckRight(kRightName));
    DBGridEh1->Columns(6).SetVisible(CheckRight(kRightAccount));
    btnAdd->SetEnabled(CheckRight(kRightAdd));
    btnEdit->SetEnabled(CheckRight(kRightEdit));
    btnDelete->SetEnabled(CheckRight(kRightDelete));
    btnSkidka->SetEnabled(CheckRight(kRightDiscount));
}

bool Tfr_uslugInDocum::GetMenuParamBool(const std::string& guid) {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idmenu_param uniqueidentifier;",
                                           "set @idmenu_param=" + TmySQL_Work::Quoted(guid) + ";",
                                           "select dbo.fn_recept_seeButtonsOfGroup(@idmenu_param);"}),
                       "dsclsdef", ds);
    // A failed or empty answer counts as "off": the menu group it controls stays hidden, and
    // adding to a billed document stays forbidden.
    if (worker_->ErrorCount() > 0 || !ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return false;
    // The value is compared as text so that both forms of a bit are accepted: "1" and " True" give
    // true, "0" and "false" give false.
    const std::string v = rtl::LowerCase(rtl::Trim(ds.Fields()[0].AsString()));
    return v == "1" || v == "true";
}

// ---------------------------------------------------------------------------------------------------
// Checks

bool Tfr_uslugInDocum::CountServicesToPay() {
    // The code is kept in the member documCode_ and not only used for this query.
    documCode_ = DocText("DOCUM_CODE");
    int count = 0;
    {
        data::TClientDataSet ds;
        worker_->OpenQuery("select dbo.fn_GetCountFreeServices(" + TmySQL_Work::Quoted(documCode_) + ")",
                           "clcnusFree", ds);
        // Without a readable answer the count stays 0, so the status bar shows 0 and the method
        // reports that nothing is to be paid.
        if (ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull()) count = ds.Fields()[0].AsInteger();
    }
    StatusBar1->Panel(0)->SetText("Число позиций услуг к оплате: " + std::to_string(count));
    return count != 0;
}

bool Tfr_uslugInDocum::HasBillInDocument() {
    // The fallback is true: if the server cannot answer, the document is treated as billed and
    // changes are refused. The errors are not shown here.
    return ReadBool(
        TmySQL_Work::Lines({"declare @docum_code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                            "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
                            "set @idglobal_Clinic=" + DocLiteral("idglobal_clinic") + ";",
                            "select dbo.fnsys_Check_BillInDocument(@docum_code,@idglobal_Clinic);"}),
        "dsfgvbx7jd89s", true, false);
}

bool Tfr_uslugInDocum::IsPassedThroughUDS() {
    // The procedure answers through an output parameter, so the batch selects the variable at the
    // end to turn it into a row ReadBool can read. A null there, or an error, counts as not passed
    // through UDS.
    return ReadBool(
        TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                            "declare @isHaveUDS bit;", "set @docum_Code=" + DocLiteral("DOCUM_CODE") + ";",
                            "set @idglobal_Clinic=" + DocLiteral("idglobal_clinic") + ";",
                            "exec dbo.prsys_uds_checkUDSinDocument @docum_Code,@idglobal_Clinic,"
                            "@isHaveUDS=@isHaveUDS output;",
                            "select @isHaveUDS;"}),
        "dsfgcxsdvr", false, false);
}

bool Tfr_uslugInDocum::CanOperateService() {
    // With no current line the answer is no, without a trip to the server. The key handlers depend
    // on this for an empty list.
    if (LineNull("gl_IND_SERVICES")) return false;
    // The fallback is false, so a line that could not be checked cannot be changed. Errors are
    // shown here, because the user would otherwise get only the refusal about the bill.
    return ReadBool(
        TmySQL_Work::Lines({"declare @gl_id_service uniqueidentifier;",
                            "set @gl_id_service=" + TmySQL_Work::Quoted(LineText("gl_IND_SERVICES")) + ";",
                            "exec dbo.prsys_check_services_for_operation @gl_id_service;"}),
        "dsfdcfghjgd", false, true);
}

// ---------------------------------------------------------------------------------------------------
// Add, edit, delete

void Tfr_uslugInDocum::AddService() {
    // The parameter is asked first, and the search for a bill is skipped when it allows adding to
    // billed documents.
    if (!GetMenuParamBool(kParamAddToBilled) && HasBillInDocument()) {
        ShowRefusal(kHasBill);
        return;
    }
    if (IsPassedThroughUDS()) {
        ShowRefusal("Услуги прошли через UDS, чтобы добавить новые сделайте UDS возврат!");
        return;
    }
    std::unique_ptr<Tfrm_smallList> picker(new Tfrm_smallList(this));
    // PickerGridKeyUp reads the chosen service through this pointer, which is set only while the
    // window exists.
    picker_ = picker.get();
    picker->SetRemoteServer(server_);
    picker->DBGridEh1->OnKeyUp = [this](vcl::TObject* sender, int& key, vcl::TShiftState shift) {
        PickerGridKeyUp(sender, key, shift);
    };
    // Failures while preparing the picker do not stop it from opening. They are gathered, numbered
    // by step, and shown in one message after it closes; if both steps fail, the message has a
    // line starting with "1:" and one starting with "2:".
    std::vector<std::string> errors;
    try {
        if (auto* code = picker->DBGridEh1->FindColumn("CodeServicesFull"))
            code->SetVisible(CheckRight(kRightStatus));
    } catch (const rtl::Exception& e) {
        errors.push_back("1: " + e.Message());
    }
    try {
        picker->LoadAll();
    } catch (const rtl::Exception& e) {
        errors.push_back("2: " + e.Message());
    }
    picker->DBGridEh1->SetSelectedIndex(2);
    picker->SetPosition(vcl::poMainFormCenter);
    picker->ShowModal();
    // Cleared before the picker is destroyed, so a late key event finds null and not a dead
    // window.
    picker_ = nullptr;
    picker.reset();
    if (!errors.empty()) {
        std::string text;
        for (const auto& e : errors)
            text += (text.empty() ? "" : "\r\n") + e;
        vcl::ShowMessage(text);
    }
}

void Tfr_uslugInDocum::PickerGridKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (!picker_) return;
    if (Key == vcl::VK_RETURN) {
        // The doctor's id is required by the procedure and read as an integer below. The picker
        // stays open, so after the message nothing is lost.
        if (DocFieldNull("IDDoctor")) {
            vcl::ShowMessage("Не указан доктор в документе...");
            return;
        }
        auto& list = *picker_->clList;
        if (!list.Active() || list.IsEmpty()) return;
        // The document and doctor come from the document row, the service from the picker's
        // current row and the client from the last load of the services. The variables that carry
        // quoted text are declared with fixed lengths, so the server would cut longer values.
        worker_->ExecSQLCollect(TmySQL_Work::Lines(
            {"Declare @UsLog varchar(150)", "Declare @IDUser int ", "Declare @ID_CLIENTA varchar(13) ",
             "Declare @DOCUM_CODE varchar(19) ", "Declare @IDDoctor int", "Declare @ID_SERVICE int  ",
             "Declare @idglobal_Clinic uniqueidentifier;", "set @UsLog=" + TmySQL_Work::Quoted(Login),
             "set @ID_CLIENTA=" + TmySQL_Work::Quoted(clientId_),
             "set @DOCUM_CODE=" + DocLiteral("DOCUM_CODE"),
             "set @ID_SERVICE=" + std::to_string(list.FieldByName("ID_SVC_SERVICES").AsInteger()),
             "set @IDDoctor=" + std::to_string(document_->DataSet()->FieldByName("IDDoctor").AsInteger()),
             " select @IDUser=IDDoctor from mkuser ", " where mklog=@UsLog ",
             "set @idglobal_Clinic=" + TmySQL_Work::Quoted(worker_->GetClinicID()),
             "EXEC [dbo].[repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST] @ID_CLIENTA, @DOCUM_CODE, "
             "@ID_SERVICE, "
             "@IDDoctor, @IDUser, @idglobal_Clinic;"}));
        worker_->ShowErrors();
        // The lists behind the picker are reloaded at once, so each Enter shows its result while
        // the picker stays open for the next service. The footers come last, because they are
        // computed from the reloaded rows.
        RefreshData();
        CountServicesToPay();
        DBGridEh1->RecalcFooters();
    } else if (Key == vcl::VK_ESCAPE) {
        // Escape goes back to the search field instead of closing the window. Setting the focus
        // may raise if the field cannot take it at that moment, and then the key has no effect.
        try {
            picker_->edSearch->SetFocus();
        } catch (const rtl::Exception&) {
        }
    }
}

void Tfr_uslugInDocum::EditService() {
    // The checks run from the document to the line: a bill in the document, a line selected, a
    // bill on the line, UDS, and last the server's word on this service. The first one that fails
    // ends the edit.
    if (HasBillInDocument()) {
        ShowRefusal(kHasBill);
        return;
    }
    // The keys are copied out before anything else happens, so the editor below keeps working with
    // the same line.
    std::string gl;
    int ind = 0;
    try {
        if (LineNull("gl_IND_SERVICES")) return;
        gl = LineText("gl_IND_SERVICES");
        ind = clClientServices->FieldByName("IND_SERVICES").AsInteger();
    } catch (const rtl::Exception& e) {
        ShowRefusal(e.Message(), true);
        return;
    }
    if (!LineNull("IDBILL")) {
        ShowRefusal("Редактирование услуги, включенной в счет запрещено!");
        return;
    }
    if (IsPassedThroughUDS()) {
        ShowRefusal("Услуги прошли через UDS, чтобы редактировать сделайте UDS возврат!");
        return;
    }
    {
        data::TClientDataSet ds;
        // The same procedure as in CanOperateService, but asked directly so that the outcomes can
        // be told apart: an error is shown and ends the edit, while no row, a null or false is
        // reported as a service already in a bill.
        worker_->OpenQuery(
            TmySQL_Work::Lines({"declare @gl_id_service uniqueidentifier;",
                                "set @gl_id_service=" + TmySQL_Work::Quoted(gl) + ";",
                                "exec dbo.prsys_check_services_for_operation @gl_id_service;"}),
            "dsfcfgh", ds);
        worker_->ShowErrors();
        if (worker_->ErrorCount() > 0) return;
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull() || !ds.Fields()[0].AsBoolean()) {
            ShowRefusal("Услуга вошла в счет!", true);
            return;
        }
    }
    {
        // The form is local and owns the editor frame, so both go at the end of this block, before
        // the lists are reloaded.
        vcl::TForm form(nullptr);
        form.SetName("frmEditCurrentService");
        form.SetCaption("Редактирование услуги. Ввод материалов");
        form.SetPosition(vcl::poMainFormCenter);
        auto* editor = new Tfr_EditCurrentService(&form);
        editor->SetRemoteServer(server_);
        editor->IdGlobalClinic = worker_->GetClinicID();
        editor->GlIndServices = gl;
        editor->IndServices = ind;
        // The sums stay hidden unless the right is confirmed; an exception during the check counts
        // as no right.
        bool sums = false;
        try {
            sums = CheckRight("{0E7CF9FC-78BA-42B0-B304-5FF5A3E457F1}");
        } catch (const rtl::Exception&) {
        }
        editor->pnlSums->SetVisible(sums);
        // Has to come before the lines below, because OverallInput depends on the service that was
        // loaded.
        editor->LoadService();
        const bool discounts = btnSkidka->Enabled();
        // Discounts need the right behind btnSkidka and are entered either overall or in parts.
        // With the right and overall input on, only rgOverall is enabled; with overall input off,
        // all three controls are; without the right, none.
        editor->rzBtnSetSkidMats->SetEnabled(discounts && !editor->OverallInput());
        editor->rgWorks->SetEnabled(discounts && !editor->OverallInput());
        editor->rgOverall->SetEnabled(discounts);
        form.ShowModal();
    }
    // The list is reloaded however the editor was closed.
    RefreshData();
}

void Tfr_uslugInDocum::DeleteService() {
    if (HasBillInDocument()) {
        ShowRefusal("В данном документе уже имеется счет!.");
        return;
    }
    // A line still being edited or inserted is not deleted: the reload throws the unsaved changes
    // away, and the user has to give the command again.
    if (clClientServices->State() == data::TDataSetState::dsEdit ||
        clClientServices->State() == data::TDataSetState::dsInsert) {
        RefreshData();
        return;
    }
    if (IsPassedThroughUDS()) {
        ShowRefusal("Услуги прошли через UDS, чтобы удалить, вначале сделайте UDS возврат!");
        return;
    }
    if (vcl::MessageDlg("Удалить текущую услугу?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
        // Each entry declares and sets one variable, so the pair can serve as the head of the
        // delete batch and also stand alone for the clipboard.
        const std::string lines[] = {"declare @gl_ind_services uniqueidentifier; set @gl_ind_services=" +
                                         TmySQL_Work::Quoted(LineText("gl_ind_services")) + ";",
                                     "declare @idglobal_Clinic uniqueidentifier; set @idglobal_Clinic=" +
                                         TmySQL_Work::Quoted(worker_->GetClinicID()) + ";"};
        // The line's own bill is tested once more after the question, and only a line without one
        // goes to the delete procedure.
        if (LineNull("IDBILL")) {
            vcl::Screen->SetCursor(vcl::crHourGlass);
            // Old errors are removed first, so the count after the call speaks of this batch
            // alone.
            worker_->Errors().Clear();
            worker_->ExecSQLCollect(TmySQL_Work::Lines(
                {lines[0], lines[1],
                 "exec dbo.prsys_kartadocum_dellService @gl_IND_SERVICES,@idglobal_Clinic;"}));
            if (worker_->ErrorCount() > 0) ShowRefusal(worker_->GetErrorText(), true);
            vcl::Screen->SetCursor(vcl::crDefault);
        } else {
            vcl::Clipboard().SetAsText(TmySQL_Work::Lines({lines[0], lines[1]}));
            ShowRefusal("Операция не возможна, т.к. услуга вошла в  счет!");
        }
    }
    // Runs after a deletion, after a refusal and also when the question was answered with no.
    RefreshData();
}

void Tfr_uslugInDocum::CopyFromBill() {
    vcl::TForm form(nullptr);
    form.SetCaption("Выберите счет откуда копировать услуги");
    form.SetBorderStyle(vcl::bsToolWindow);
    // The form owns this frame, and the frame closes the form by setting its modal result, which
    // is what ShowModal returns below.
    auto* bills = new Tfr_listBillsOfClienta(&form);
    bills->SetRemoteServer(server_);
    bills->DocumCode = DocText("docum_code");
    // A document without a doctor passes 0. The test also covers a missing document, so the
    // dataset is touched only when it exists.
    bills->IdDoctor =
        DocFieldNull("IDDoctor") ? 0 : document_->DataSet()->FieldByName("IDDoctor").AsInteger();
    bills->IdGlobalClinic = DocText("idglobal_clinic");
    bills->LoadBills();
    form.SetPosition(vcl::poMainFormCenter);
    // Only OK means that services were copied; after a cancel the lists are still up to date.
    if (form.ShowModal() == vcl::mrOk) RefreshData();
}

// ---------------------------------------------------------------------------------------------------
// The in-place editor

void Tfr_uslugInDocum::ShowInlineEditor(const std::string& fieldName) {
    // Just two columns can be edited in place; a click on any other is ignored without a message.
    const bool count = fieldName == "SERVICE_COUNT";
    const bool otvet = fieldName == "Otvet";
    if (!count && !otvet) return;
    if (LineNull("gl_IND_SERVICES")) return;
    // On a billed line the count is closed to everyone, and the responsible person is open only
    // with the special right. The right is asked for only when it matters, that is, for Otvet on a
    // line with a bill.
    if (!LineNull("IDBILL") && !(otvet && CheckRight(kRightBilledOtvet))) return;
    // The panel must be visible before one of its controls can take the focus further down.
    pnlEditor->SetVisible(true);
    auto& ed = *EditServData;
    ed.SetParamCaption(count ? "Количество" : "Ответственный");
    auto toSave = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN || key == vcl::VK_ESCAPE) EditServData->btnSave->Click();
    };
    ed.edValue->OnKeyDown = toSave;
    ed.cbUser->OnKeyDown = toSave;
    // The editor finds its line by these two keys, so they are set before LoadLine. They are
    // copied for each opening because the same editor serves every line.
    ed.IdGlobalClinic = LineText("idglobal_clinic");
    ed.GlIndServices = LineText("gl_IND_SERVICES");
    ed.btnSave->OnClick = [this](vcl::TObject* s) { InlineEditorSave(s); };
    ed.btnCancel->OnClick = [this](vcl::TObject* s) { InlineEditorCancel(s); };
    ed.SetRemoteServer(server_);
    ed.LoadLine();
    ed.LoadUsers();
    if (count) {
        // Both input controls share one place and exactly one of them is shown. The chosen one is
        // made visible before SetFocus, as a hidden control cannot take the focus.
        ed.edValue->SetDataField("SERVICE_COUNT");
        ed.edValue->SetVisible(true);
        ed.cbUser->SetVisible(false);
        ed.edValue->SetFocus();
        ed.edValue->SelectAll();
    } else {
        // The combo box is moved onto the place of the value field, so the panel looks the same
        // for both columns.
        ed.cbUser->SetLeft(ed.edValue->Left());
        ed.cbUser->SetTop(ed.edValue->Top());
        ed.cbUser->SetVisible(true);
        ed.edValue->SetVisible(false);
        ed.cbUser->SetDataField("IDDoctor");
        ed.cbUser->SetFocus();
    }
}

void Tfr_uslugInDocum::InlineEditorSave(vcl::TObject*) {
    // The line is saved before the panel closes, and the reload then brings the stored values and
    // the sums into the grid.
    EditServData->SaveLine();
    pnlEditor->SetVisible(false);
    RefreshData();
}

void Tfr_uslugInDocum::InlineEditorCancel(vcl::TObject*) {
    // Nothing was written, so the lists need no reload.
    pnlEditor->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------------
// Keys and commands

void Tfr_uslugInDocum::ServicesKey(int key, vcl::TShiftState shift) {
    // Says whether there is a line to act on; F2 uses it to choose between editing and adding.
    const bool hasRows = clClientServices->Active() && !clClientServices->IsEmpty();
    if (key == vcl::VK_INSERT) {
        if (CheckRight(kRightAdd))
            AddService();
        else
            ShowRefusal("У вас нет прав доступа к данной операции");
    } else if (key == vcl::VK_F2 || (key == vcl::VK_RETURN && shift == vcl::ssShift)) {
        // Shift must be the only modifier for Enter to count as edit. On an empty list the same
        // keys add a service instead, provided the user has the right to add; with lines present
        // but no right to edit, nothing happens.
        if (hasRows && CheckRight(kRightEdit)) {
            if (CanOperateService())
                EditService();
            else
                ShowRefusal(kEditBilled);
        } else if (!hasRows && CheckRight(kRightAdd)) {
            AddService();
        }
    } else if (key == vcl::VK_DELETE) {
        // Unlike Insert, a missing right is passed over without a message here.
        if (CheckRight(kRightDelete)) {
            if (CanOperateService())
                DeleteService();
            else
                ShowRefusal(kDeleteBilled);
        }
    } else if (key == vcl::VK_F3) {
        // The check answers no for an empty list as well, so the discount is never fitted without
        // a current line.
        if (CanOperateService()) FitDiscountToBillSum();
    }
}

void Tfr_uslugInDocum::RzToolButton2Click(vcl::TObject*) {
    RefreshData();
}

void Tfr_uslugInDocum::btnAddClick(vcl::TObject*) {
    // A document still being inserted is not stored yet, and the services are attached to it on
    // the server by its code.
    if (DocInserting())
        ShowRefusal("Ввод услуг запрещен, так как вы не сохранили документ!", true);
    else
        AddService();
}

void Tfr_uslugInDocum::btnEditClick(vcl::TObject*) {
    if (CanOperateService())
        EditService();
    else
        ShowRefusal(kEditBilled);
}

void Tfr_uslugInDocum::btnDeleteClick(vcl::TObject*) {
    // DeleteService repeats this check because the Delete key reaches it without passing through
    // here. An empty list ends quietly before the check of the line, which would otherwise refuse
    // with a message about a bill.
    if (HasBillInDocument()) {
        ShowRefusal(kHasBill);
        return;
    }
    if (!clClientServices->Active() || clClientServices->IsEmpty()) return;
    if (CanOperateService())
        DeleteService();
    else
        ShowRefusal(kDeleteBilled);
}

void Tfr_uslugInDocum::btnCopyFromClick(vcl::TObject*) {
    CopyFromBill();
}

void Tfr_uslugInDocum::btnWriteOffClick(vcl::TObject*) {
    WriteOffMaterials();
}

void Tfr_uslugInDocum::DBGridEh1DblClick(vcl::TObject* sender) {
    // Goes through the button's handler, so a billed line is refused in the same way.
    btnEditClick(sender);
}

void Tfr_uslugInDocum::DBGridEh1KeyUp(vcl::TObject*, int& Key, vcl::TShiftState Shift) {
    ServicesKey(Key, Shift);
}

void Tfr_uslugInDocum::DBGridEh1MouseUp(vcl::TObject*, vcl::TMouseButton Button, vcl::TShiftState, int X,
                                        int Y) {
    // The in-place editor opens on the right button only; the left one stays free for choosing
    // lines and for the double click.
    if (Button != vcl::mbRight) return;
    int column = -1, row = -1;
    bool title = false;
    // A click outside the cells or left of the first data column gives no usable column index, and
    // Columns must not be called with a negative one.
    if (!DBGridEh1->MouseToCell(X, Y, column, row, title) || column < 0) return;
    ShowInlineEditor(DBGridEh1->Columns(column).FieldName());
}

void Tfr_uslugInDocum::DBGridEh2DblClick(vcl::TObject*) {
    if (auto* column = DBGridEh2->SelectedField()) MaterialsDoubleClick(column->FieldName());
}

void Tfr_uslugInDocum::MaterialsDoubleClick(const std::string& fieldName) {
    // Only the column dntSpis reacts to a double click, and only on a row with an ID_SRV_SERV_MAT,
    // which is the key sent to the procedure.
    if (fieldName != "dntSpis" || !clAllMaterials->Active() || clAllMaterials->IsEmpty()) return;
    auto& id = clAllMaterials->FieldByName("ID_SRV_SERV_MAT");
    if (id.IsNull()) return;
    const double delta = clAllMaterials->FieldByName("DELTA_COUNT").AsFloat();
    const double real = clAllMaterials->FieldByName("REAL_COUNT").AsFloat();
    // The change is allowed only when the two counts are equal and not zero: 3 and 3 goes on,
    // while 0 and 0 or 3 and 5 stop here. The comparison is exact, without a tolerance.
    if (delta == 0 || delta != real) return;
    // The provider has to exist before the dataset runs its command; the dataset addresses it by
    // the same name with "ds" in front.
    worker_->MakeProvider("clexmeCHG");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclexmeCHG");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("EXEC dbo.pr_changeSpisanieMaterialaPrisnak " + std::to_string(id.AsInteger()));
    ds.Execute();
    // The services do not depend on this mark in the code here, so reloading the materials is
    // enough.
    LoadAllMaterials();
}

void Tfr_uslugInDocum::ClearFreeMaterials() {
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @docum_code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
         "set @docum_code=" + DocLiteral("DOCUM_CODE") + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "exec dbo.prsys_karta_document_dellFreeMaterials @docum_code,@idglobal_clinic;"}));
    worker_->ShowErrors();
    // Both lists are read again, keeping the service line, even if the batch failed and its errors
    // were shown.
    RefreshData();
}

void Tfr_uslugInDocum::miReturnClick(vcl::TObject*) {
    vcl::ShowMessage("Возврат неоказанной услуги");
}
void Tfr_uslugInDocum::miClearClick(vcl::TObject*) {
    ClearFreeMaterials();
}

// ---------------------------------------------------------------------------------------------------
// Painting

void Tfr_uslugInDocum::ServicesCellParams(vcl::TColumnEh& column, int& imageIndex, vcl::TColor& background,
                                          bool oddRow) {
    // Set before the first return, so the caller always gets a defined image number, while the
    // background may come back unchanged.
    imageIndex = -1;
    auto& ds = *clClientServices;
    if (!ds.Active() || ds.IsEmpty()) return;
    const std::string& f = column.FieldName();
    const bool itogo = f == "ITOGO";
    // The stripe is the base colour and later branches may replace it. On record 1 a common cell
    // is white and ITOGO pale yellow; on record 2 they are grey and a stronger yellow.
    background = oddRow ? (itogo ? vcl::RGB(253, 254, 214) : vcl::clWhite)
                        : (itogo ? vcl::RGB(255, 248, 179) : vcl::RGB(235, 235, 233));
    if (f == "SGS") {
        auto* bill = ds.FindField("IDBILL");
        // A bill number of 0 counts as no bill here, as does null.
        if (bill && !bill->IsNull() && bill->AsInteger() > 0) imageIndex = 0;
        if (FieldTrue(ds, "nw_newFormat")) background = vcl::RGB(210, 255, 187);
    } else if (f == "SGS_uds") {
        if (auto* u = ds.FindField("iduds_uuid"); u && !u->IsNull()) imageIndex = 1;
    } else if (f == "SGSm") {
        if (FieldTrue(ds, "isHaveMat")) imageIndex = 2;
        // The blue background belongs to the column and is set whether or not the line has a mark;
        // the same goes for SGSs.
        background = vcl::RGB(63, 126, 187);
    } else if (f == "SGSs") {
        if (FieldTrue(ds, "isHaveServ")) imageIndex = 3;
        background = vcl::RGB(63, 126, 187);
    } else if (f == "SGScalc") {
        // The test is reversed: the mark appears when the flag is false, null or missing.
        if (!FieldTrue(ds, "nw_is_SkidkaOnAllInput")) imageIndex = 4;
    } else if (f == "SGSkkm") {
        if (FieldTrue(ds, "isFormGroupService")) imageIndex = 5;
    } else if (f == "SGSstatus") {
        if (FieldTrue(ds, "isHaveStatus")) imageIndex = 6;
    }
    // Comes last so that it wins over the stripe for these two columns.
    if ((f == "SGS_uds" || f == "NameServices") && FieldTrue(ds, "useUDSCanSpis")) background = kUdsColour;
}

void Tfr_uslugInDocum::MaterialsCellParams(vcl::TColumnEh& column, int& imageIndex, vcl::TColor& background) {
    imageIndex = -1;
    auto& ds = *clAllMaterials;
    if (!ds.Active() || ds.IsEmpty()) return;
    const std::string& f = column.FieldName();
    // A row without a kind is taken as 0 and gets neither a mark nor a colour of its own.
    const int kind = ds.FieldByName("KindStroki").IsNull() ? 0 : ds.FieldByName("KindStroki").AsInteger();
    if (kind == 1) {
        background = vcl::clWhite;
        if (f == "SGS" && FieldTrue(ds, "TER_ENABLE")) imageIndex = 0;
        if (f == "SSS") {
            const double delta = ds.FieldByName("DELTA_COUNT").AsFloat();
            const double real = ds.FieldByName("REAL_COUNT").AsFloat();
            // With a real count of 5, a delta of 0 gives mark 1, a delta of 2 gives mark 2, and a
            // delta of 5 gives none. Zero is tested first, so two zero counts also give mark 1.
            if (delta == 0)
                imageIndex = 1;
            else if (delta != real)
                imageIndex = 2;
        }
        if (f == "NameMaterial" && !FieldTrue(ds, "isReal")) background = vcl::RGB(249, 149, 147);
    } else if (kind == 2) {
        // Rows of the second kind are yellow across all columns, and their only mark is in SKS.
        background = vcl::clYellow;
        if (f == "SKS") imageIndex = 3;
    }
}

} // namespace clientcards
