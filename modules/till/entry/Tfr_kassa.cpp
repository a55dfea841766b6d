// The cash register module's main window (Tfr_kassa.h).

#include "modules/till/entry/Tfr_kassa.h"

#include "modules/till/entry/TillState.h"

#include "common/foundation/MenuCodes.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/Help.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <filesystem>

namespace till {

namespace {
// Builds the cash module's window around one catalogue control and feeds it the current user and
// connection. The constructor loads the form file, looks up its components and places the
// catalogue; the entries then set the login, password and server, may call CheckUserLock, and call
// SetupCatalogue last, since it passes on what the earlier steps stored. A menu click copies the
// user into the shared Till() state.
constexpr int kModuleNumber = 10;
constexpr int kIconImage = 12;

// The group comes back through the by-reference second argument, not as the call's result. Each
// use is a new server call.
int UserGroupOf(remote::TCustomRemoteServer& server, const std::string& login) {
    rtl::Variant group;
    server.AppServer()->Call("GetUserGroup", {login, com::ByRef(group)});
    return group.AsInteger();
}
} // namespace

void ShowModuleHelp() {
    const std::filesystem::path exe = vcl::Application->ExeName();
    vcl::SetApplicationHelpFile((exe.parent_path() / "cvtad1.hlp").string());
    vcl::HelpContents();
    vcl::HelpJump("TKvo_AdminModul");
}

const vcl::TMethodTable<Tfr_kassa>& Tfr_kassa::Methods() {
    static const vcl::TMethodTable<Tfr_kassa> table{{"FormKeyUp", &Tfr_kassa::FormKeyUp}};
    return table;
}

Tfr_kassa::Tfr_kassa(vcl::TComponent* owner)
    : vcl::TForm(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    // The form file has to be read first: it creates the components that the FindAs calls below
    // look up by name.
    vcl::ReadFormFile(*this, "Tfr_kassa.vfm", Methods());
    using vcl::FindAs;
    RzBackground2 = FindAs<vcl::TRzBackground>(*this, "RzBackground2");
    RzBackground3 = FindAs<vcl::TRzBackground>(*this, "RzBackground3");
    rzPlaceFrame = FindAs<vcl::TRzPanel>(*this, "rzPlaceFrame");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    ItemDrawer1 = new common::TItemDrawer(this);
    ItemDrawer1->SetMenus({"MainMenu1"});
    // Index 12 needs at least 13 images; with fewer the window keeps the icon it has.
    if (ImageList1->Count() > kIconImage) ImageList1->GetBitmap(kIconImage, Icon().Bitmap());
    // Removes controls the form file may have put on the panel. It must run before the catalogue
    // is created, as it would delete the catalogue too.
    ClearPlace();
    catalogue_ = new common::Tfr_listKartsCATALOG(rzPlaceFrame);
    catalogue_->Build = common::TCatalogueBuild::Till;
    catalogue_->SetParent(rzPlaceFrame);
    catalogue_->SetAlign(vcl::alClient);
    DoCreate();
}

Tfr_kassa::~Tfr_kassa() {
    // The catalogue is freed through its own pointer while its parent panel still exists;
    // ClearPlace then frees whatever else is left there.
    delete catalogue_;
    catalogue_ = nullptr;
    ClearPlace();
    server_ = nullptr;
}

void Tfr_kassa::SetServer(remote::TCustomRemoteServer* server) {
    // A null server brings back the window's own placeholder connection, so server_ stays non-null
    // until the destructor.
    server_ = server ? server : ownServer_.get();
}

void Tfr_kassa::ClearPlace() {
    while (rzPlaceFrame->ControlCount() > 0) delete rzPlaceFrame->Controls(rzPlaceFrame->ControlCount() - 1);
}

bool Tfr_kassa::CheckUserLock() {
    data::TClientDataSet ds;
    ds.SetProviderName("dsclGetUserPar");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select id, IDDoctor, NameDoc, Lock, HaveDopusk from mkuser where mklog=:mklog and mkpas=:mkpas");
    ds.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(Login);
    ds.Params().CreateParam(data::TFieldType::ftWideString, "mkpas").SetAsString(Password);
    ds.Open();
    // With no matching row the method returns before reading fields, so UserId, DoctorId, UserName
    // and Admission keep their previous values.
    if (ds.IsEmpty()) {
        Locked = true;
        return Locked;
    }
    UserId = ds.FieldByName("id").AsInteger();
    DoctorId = ds.FieldByName("IDDoctor").AsInteger();
    UserName = ds.FieldByName("NameDoc").AsString();
    Locked = ds.FieldByName("Lock").AsBoolean();
    Admission = ds.FieldByName("HaveDopusk").AsBoolean();
    return Locked;
}

// Login, Password and server_ must already be set. DoctorId is 0 unless CheckUserLock has read it.
// A failed group request leaves by exception before the menu is loaded.
void Tfr_kassa::SetupCatalogue() {
    auto& c = *catalogue_;
    c.SetRemoteServer(server_);
    c.Login = Login;
    c.Password = Password;
    c.GroupId = UserGroupOf(*server_, Login);
    c.DoctorId = DoctorId;
    c.LoadMenu(kModuleNumber);
}

void Tfr_kassa::BindMenuHandlers() {
    common::BindCodedMenuItems(*this, [this](vcl::TObject* sender) { MenuItemClick(sender); });
}

void Tfr_kassa::MenuItemClick(vcl::TObject*) {
    auto& state = Till();
    // The group is requested first, so if the server call throws, the stored login and password
    // are not changed.
    state.GroupId = UserGroupOf(*server_, Login);
    state.Login = Login;
    state.Password = Password;
}

void Tfr_kassa::SetWindowTop() {
    SetTop(TopOffset);
}

void Tfr_kassa::WMGetMinMaxInfo(vcl::TMinMaxInfo& info) {
    const vcl::TRect area = vcl::Screen->WorkAreaRect();
    info.ptMaxPosition = {0, TopOffset};
    // The height is cut by the same offset that moves the window down. With a work area bottom of
    // 1040 and an offset of 60, the window starts at 60 and is 980 high, so it ends at 1040 and
    // not below the screen.
    info.ptMaxSize = {area.Right, area.Bottom - TopOffset};
}

void Tfr_kassa::FormKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F1) ShowModuleHelp();
}

} // namespace till
