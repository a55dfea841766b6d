// The cards under control.

#include "common/reception/Tfr_controlKarts.h"

#include "common/entry/ClientCards.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TmkCheckList.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// The open controls: those without an end date or ending later than now.
constexpr const char* kOpenControl = "(A1.dtend is NULL or A1.dtend>getdate())";

} // namespace

// Binds the handler names written in the form file to the methods. The names are matched as text,
// so renaming a handler here without changing the form file breaks the binding. The table is built
// once, on the first call.
const vcl::TMethodTable<Tfr_controlKarts>& Tfr_controlKarts::Methods() {
    static const vcl::TMethodTable<Tfr_controlKarts> table{
        {"DBGridEh1DblClick", &Tfr_controlKarts::DBGridEh1DblClick},
        {"RzButton1Click", &Tfr_controlKarts::RzButton1Click},
        {"RzBackground10MouseDown", &Tfr_controlKarts::RzBackground10MouseDown},
        {"N1Click", &Tfr_controlKarts::N1Click}};
    return table;
}

Tfr_controlKarts::Tfr_controlKarts(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()), worker_(std::make_unique<TmySQL_Work>(nullptr)) {
    // The form file has to be read first, since the FindAs calls below look up the components it
    // creates.
    vcl::ReadFormFile(*this, "Tfr_controlKarts.vfm", Methods());
    using vcl::FindAs;
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    rzPanelOtdel = FindAs<vcl::TRzPanel>(*this, "rzPanelOtdel");
    RzBackground10 = FindAs<vcl::TRzBackground>(*this, "RzBackground10");
    LeftMP = FindAs<vcl::TRzPanel>(*this, "LeftMP");
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    PopupMenu1 = FindAs<vcl::TPopupMenu>(*this, "PopupMenu1");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    clContrKTSComponent_ = FindAs<vcl::TClientDataSetComponent>(*this, "clContrKTS");
    dsclContrKTS = FindAs<vcl::TDataSourceComponent>(*this, "dsclContrKTS");
    // An owner that is not a window control leaves the frame without a parent; the host then has
    // to set one itself.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    // The two lists are built on LeftMP and RzPanel1, so both panels must have been found by now.
    DepartmentList = new TmkCheckList(LeftMP);
    DepartmentList->SetName("DepartmentList");
    ClinicList = new TmkCheckList(RzPanel1);
    ClinicList->SetName("ClinicList");
    worker_->SetRemoteServer(remoteServer_);
}

Tfr_controlKarts::~Tfr_controlKarts() {
    // Marks the frame and the components it owns as being destroyed before the members are
    // released.
    Destroying();
    remoteServer_ = nullptr; // the host's connection is not the frame's to free
}

data::TClientDataSet& Tfr_controlKarts::clContrKTS() {
    return clContrKTSComponent_->DataSet();
}

void Tfr_controlKarts::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // A null server switches back to the frame's own unconnected connection, so the pointer stays
    // usable until the destructor. The worker gets the same pointer, which keeps the two from
    // drifting apart.
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

void Tfr_controlKarts::LoadFilterLists() {
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider("clexdfwesdas");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclexdfwesdas");
    // Both lists are read through one data set and one provider. The set is still open from the
    // first list when the second starts, so it is closed before the command text changes. A query
    // without rows adds nothing.
    auto read = [&ds](const std::string& sql, TmkCheckList& list, const char* key, const char* caption) {
        ds.Close();
        ds.SetCommandText(sql);
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next())
            list.AddItem(ds.FieldByName(key).AsString(), ds.FieldByName(caption).AsString(), false);
    };
    read("select namefilial, idglobal_clinic from [dbo].[repl_fn_tab_listClinic]()", *ClinicList, "idglobal_clinic",
         "namefilial");
    read("select name_otdel, id_otdel from [dbo].[xum_sp_otdel] order by name_otdel", *DepartmentList, "id_otdel",
         "name_otdel");
    ds.Close();
}

// The left joins keep a control in the list even when its author, department, clinic or
// responsible person is not found; those columns are then NULL. The condition is appended after
// "and" without brackets of its own, so one containing OR must bring them. For example,
// "A1.id_otdel in (3)" gives "where (A1.dtend is NULL or A1.dtend>getdate()) and A1.id_otdel in
// (3)".
std::string Tfr_controlKarts::ControlsQuery(const std::string& condition) {
    return TmySQL_Work::Lines(
        {"select dbo.repl_fn_getPETInfo(A1.idkarta, A1.idglobal_clinic) as PetInfo,",
         "  B1.NameDoc as Avtor, A1.DTbeg, A1.prichina_put, A1.comments, A1.Dtrec,",
         "  C1.name_otdel, D1.namefilial, B2.NameDoc as Otvet,",
         "  A1.idkontrol, A1.idglobal_Clinic, A1.idkarta",
         "from [dbo].[xum_petkontrols] A1",
         "left join dbo.repl_mkuser B1 on B1.idglobal_Clinic=A1.idavtor_global_clinic and B1.iddoctor=A1.idavtor",
         "left join dbo.xum_sp_otdel C1 on C1.id_otdel=A1.id_otdel",
         "left join [dbo].[repl_fn_tab_listClinic]() D1 on D1.idglobal_clinic=A1.idglobal_clinic",
         "left join dbo.repl_mkuser B2 on B2.idglobal_Clinic=A1.idotvet_global_clinic and B2.iddoctor=A1.idotvet",
         std::string("where ") + kOpenControl + (condition.empty() ? "" : " and " + condition),
         "order by A1.Dtrec desc"});
}

// Shared by the first load and the filter, which differ in provider name and condition. The set is
// closed before its provider is changed, and the provider is made before the set refers to it as
// "ds" plus its name.
void Tfr_controlKarts::OpenControls(const std::string& provider, const std::string& condition) {
    auto& ds = clContrKTS();
    ds.Close();
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider(provider);
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("ds" + provider);
    // By this point the set is closed, so without the right to see controls the grid stays empty
    // instead of keeping earlier rows.
    if (!CanControl) return;
    ds.SetCommandText(ControlsQuery(condition));
    ds.Open();
}

void Tfr_controlKarts::LoadControlledCards() {
    LoadFilterLists();
    OpenControls("clContrKTS", {});
}

// A list without checks adds no condition, so nothing checked gives the full list of open
// controls. Departments "3,5" alone give "A1.id_otdel in (3,5)"; with clinics checked too, " AND "
// joins the parts and a control must match both. The key texts go between the brackets unchanged,
// so GetCheckedKeys has to return ready SQL lists.
void Tfr_controlKarts::ApplyFilter() {
    const std::string departments = DepartmentList->GetCheckedKeys();
    const std::string clinics = ClinicList->GetCheckedKeys();
    std::string condition;
    if (!departments.empty()) condition = "A1.id_otdel in (" + departments + ")";
    if (!clinics.empty()) {
        if (!condition.empty()) condition += " AND ";
        condition += "A1.idglobal_clinic in (" + clinics + ")";
    }
    OpenControls("clContrKTSr", condition);
}

bool Tfr_controlKarts::OpenCard(int code) {
    auto& ds = clContrKTS();
    // The field reads below need a current row; a closed or empty set, as without CanControl,
    // returns false before the card module is called.
    if (!ds.Active() || ds.IsEmpty()) return false;
    return SeeClientCardGlobal(Login, Password, ds.FieldByName("idkarta").AsString(), CardOpenCode(code),
                               ds.FieldByName("idglobal_clinic").AsString(), "", remoteServer_);
}

// Works from the grid's current row but reads into a data set of its own, so the grid's rows and
// position stay as they are. The row's own control is left out by its idkontrol, and ended
// controls by the same condition as in the main list.
void Tfr_controlKarts::ShowOtherControls() {
    auto& rows = clContrKTS();
    if (!rows.Active() || rows.IsEmpty()) return;
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider("clContrKTSo");
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclContrKTSo");
    ds.SetCommandText(TmySQL_Work::Lines(
        {"select B2.NameDoc as Otvet, C1.name_otdel, A1.DTbeg",
         "from [dbo].[xum_petkontrols] A1",
         "left join dbo.xum_sp_otdel C1 on C1.id_otdel=A1.id_otdel",
         "left join dbo.repl_mkuser B2 on B2.idglobal_Clinic=A1.idotvet_global_clinic and B2.iddoctor=A1.idotvet",
         "where A1.idkarta=" + rtl::QuotedStr(rows.FieldByName("idkarta").AsString()) +
             " and A1.idglobal_clinic=" + rtl::QuotedStr(rows.FieldByName("idglobal_clinic").AsString()) +
             " and A1.idkontrol<>" + rtl::QuotedStr(rows.FieldByName("idkontrol").AsString()) + " and " +
             kOpenControl,
         "order by A1.DTbeg"}));
    ds.Open();
    std::string text;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // The line break goes before each row but the first, so the message has no empty line at
        // its end. A row with a start date reads "Otvet (name_otdel), с dd.mm.yyyy"; without one
        // it ends at the bracket.
        if (!text.empty()) text += "\r\n";
        text += ds.FieldByName("Otvet").AsString() + " (" + ds.FieldByName("name_otdel").AsString() + ")";
        if (!ds.FieldByName("DTbeg").IsNull())
            text += ", с " + rtl::FormatDateTime("dd.mm.yyyy", ds.FieldByName("DTbeg").AsDateTime());
    }
    ds.Close();
    vcl::ShowMessage(text.empty() ? "Карта больше ни у кого не находится на контроле" : text);
}

void Tfr_controlKarts::DBGridEh1DblClick(vcl::TObject*) {
    OpenCard(3);
}

void Tfr_controlKarts::RzButton1Click(vcl::TObject*) {
    ApplyFilter();
}

void Tfr_controlKarts::RzBackground10MouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int,
                                                int) {
    // Pressing the button gives the mouse to the control under it. Releasing that capture lets the
    // system's own move loop take over, and the panel then follows the mouse until the button is
    // let go.
    if (button != vcl::mbLeft) return;
    vcl::ReleaseCapture();
    rzPanelOtdel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfr_controlKarts::N1Click(vcl::TObject*) {
    ShowOtherControls();
}

} // namespace common
