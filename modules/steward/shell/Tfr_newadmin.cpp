// The administration's main window: its menus, the dispatcher of the rights-built items' codes and the
// frame factory.
//
// Codes (DispatchMenuCode):
//   501 Tfr_listUsers  502 Tfr_listgroups (after remembering the group bar's images)  503 Tfr_listprav
//   504 Tfr_listcabs  505 Tfr_uslugiPriceWork  506 Tfr_MaterialsVariant  507 printkit's EditReports
//   508 Tfrm_SpravList  510 TfrEconomicDelta  577 the about box  578, 579 exchanger's LOAD_IMPORT_DATA
//   580 exchanger's LOAD_FORM_OF_VISIBILITY  581 "Выбрать старую форму?": Yes TFrBlankKvoFin, No
//   Tfr_newblanks  582 Tfr_usergraf  583 Tfr_svodstat  584 Tfr_userskid  585 Tfr_userbonus  586 the staff
//   schedule (Tfr_grWork: Tfr_global_conf_conteiner titled "График работы персонала")  587 Tfr_useraction
//   588 Tfr_listshablons  589 Tfr_listshablonsdocum  590 Tfr_mailset  591 the help  592 formsmith's
//   EditorSee  600 Tfr_sinhron_modul  999 closes the window; every other code does nothing.
// Codes 501-508, 510, 581-590 and 600 also show the item's icon and caption in the caption strip.

#include "modules/steward/shell/Tfr_newadmin.h"

#include "common/foundation/MenuCodes.h"

#include "modules/steward/access/AccessScreens.h"
#include "modules/steward/clinics/ClinicScreens.h"
#include "modules/steward/settings/SettingsScreens.h"
#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"
#include "modules/steward/shell/StewardState.h"
#include "modules/steward/shell/TadminMenu.h"

#include "common/admin/TAboutBox.h"
#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/entry/FrameMakers.h"
#include "common/entry/TModuleLibrary.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/TOperator.h"

#include "com/Dispatch.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Help.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace steward {

namespace {

// Tfr_svodstat.cpp registers its maker under this same text, so the two must change together.
constexpr const char* kFrameFamily = "steward";

// The frame factory's class names; a maker key other than the name where the factory makes another class.
const std::map<std::string, std::string>& FactoryNames() {
    // The key is the class name the dispatcher asks for, the value the key its maker is registered
    // under. Code 586, for example, asks for "Tfr_grWork" and gets the maker of
    // "Tfr_global_conf_conteiner". A name missing here opens nothing even when a maker for it is
    // registered, because CreateFrameByClassName returns first.
    static const std::map<std::string, std::string> names = {
        {"Tfr_listUsers", "Tfr_listUsers"},
        {"Tfr_listcabs", "Tfr_listcabs"},
        {"TfrEconomicDelta", "TfrEconomicDelta"},
        {"Tfr_sinhron_modul", "Tfr_sinhron_modul"},
        {"Tfr_listgroups", "Tfr_listgroups"},
        {"Tfr_listprav", "Tfr_listprav"},
        {"Tfr_uslugiPriceWork", "Tfr_uslugiPriceWork"},
        {"Tfr_MaterialsVariant", "Tfr_MaterialsVariant"},
        {"Tfrm_SpravList", "Tfrm_SpravList"},
        {"TFrBlankKvoFin", "TFrBlankKvoFin"},
        {"Tfr_newblanks", "Tfr_newblanks"},
        {"Tfr_usergraf", "Tfr_usergraf"},
        {"Tfr_grWork", "Tfr_global_conf_conteiner"},
        {"Tfr_svodstat", "Tfr_svodstat"},
        {"Tfr_userskid", "Tfr_userskid"},
        {"Tfr_userbonus", "Tfr_userbonus"},
        {"Tfr_useraction", "Tfr_useraction"},
        {"Tfr_listshablons", "Tfr_listshablons"},
        {"Tfr_listshablonsdocum", "Tfr_listshablonsdocum"},
        {"Tfr_mailset", "Tfr_mailset"},
    };
    return names;
}

// The frame names of the codes that open a frame.
const std::map<int, std::string>& CodeFrames() {
    // RunCode looks here before its switch, so a code listed in both places would never reach its
    // case. Code 581 stays out because it has to ask which of two frames to open.
    static const std::map<int, std::string> frames = {
        {501, "Tfr_listUsers"},    {502, "Tfr_listgroups"},        {503, "Tfr_listprav"},
        {504, "Tfr_listcabs"},     {505, "Tfr_uslugiPriceWork"},   {506, "Tfr_MaterialsVariant"},
        {508, "Tfrm_SpravList"},   {510, "TfrEconomicDelta"},      {582, "Tfr_usergraf"},
        {583, "Tfr_svodstat"},     {584, "Tfr_userskid"},          {585, "Tfr_userbonus"},
        {586, "Tfr_grWork"},       {587, "Tfr_useraction"},        {588, "Tfr_listshablons"},
        {589, "Tfr_listshablonsdocum"}, {590, "Tfr_mailset"},      {600, "Tfr_sinhron_modul"},
    };
    return frames;
}

// Wider than the frame codes: 507 opens no frame here yet sets the strip, while 577-580 and 591
// leave the strip as it was.
bool ShowsCaptionStrip(int code) {
    return (code >= 501 && code <= 508) || code == 510 || (code >= 581 && code <= 590) || code == 600;
}

// printkit stays loaded once loaded (its reports editor may keep windows).
std::unique_ptr<common::TModuleLibrary>& PrintKit() {
    // The static pointer keeps the library until the program or this library ends. It stays empty
    // after a failed open, so the next call tries again.
    static std::unique_ptr<common::TModuleLibrary> lib;
    return lib;
}

void EditReports(common::Server server) {
    auto& lib = PrintKit();
    if (!lib) lib = common::TModuleLibrary::Open("printkit", false);
    // A missing library or function ends the call without a message, unlike the exchanger and
    // formsmith calls below; only an exception is shown.
    if (!lib) return;
    auto f = lib->Function<common::TSeePriceUslug>("EditReports", false);
    if (!f) return;
    try {
        f(vcl::Application->Handle(), server);
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Exception error: ") + e.what());
    }
}

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// exchanger's two imports (application handle, server); the library is freed afterwards.
void CallExchanger(const std::string& function, common::Server server) {
    // lib is local, so the library is released on each way out, and f must not be kept beyond this
    // function. A handler below ends before lib is destroyed, so an exception raised inside the
    // library is dealt with while its code is still loaded.
    auto lib = common::TModuleLibrary::Open("exchanger", false);
    if (!lib) {
        ErrorBox("Библиотека exchanger.dll отсутствует!");
        return;
    }
    auto f = lib->Function<common::TSeePriceUslug>(function, false);
    if (!f) {
        ErrorBox("Процедура " + function + " в библиотеки exchanger.dll отсутствует!");
        return;
    }
    try {
        f(vcl::Application->Handle(), server);
    } catch (const std::exception&) {
        ErrorBox("Ошибка в выполнении процедуры " + function + ".");
    }
}

// formsmith's designer (application handle, server, login, password); freed afterwards.
void CallEditorSee(common::Server server, const std::string& login, const std::string& password) {
    auto lib = common::TModuleLibrary::Open("formsmith", false);
    if (!lib) {
        ErrorBox("Библиотека formsmith.dll отсутствует!");
        return;
    }
    auto f = lib->Function<common::TModalEntry>("EditorSee", false);
    if (!f) {
        ErrorBox("Процедура EditorSee в библиотеки formsmith.dll отсутствует!");
        return;
    }
    // l and p own the texts that the entry receives as bare pointers. Those pointers end with this
    // function, so the entry has to be done with them, or have copied them, when it returns.
    const std::string l = common::ToEntryText(login), p = common::ToEntryText(password);
    try {
        f(vcl::Application->Handle(), server, l.c_str(), p.c_str());
    } catch (const std::exception&) {
        ErrorBox("Ошибка в выполнении процедуры EditorSee в библиотеке formsmith.dll.");
    }
}

} // namespace

void ShowModuleHelp() {
    const std::filesystem::path exe = vcl::Application->ExeName();
    // The file has to be set before the two calls below, which work on the current help file. The
    // path is built from the program's folder, so the working directory doesn't matter.
    vcl::SetApplicationHelpFile((exe.parent_path() / "cvtad1.hlp").string());
    vcl::HelpContents();
    vcl::HelpJump("TKvo_AdminModul");
}

const vcl::TMethodTable<Tfr_newadmin>& Tfr_newadmin::Methods() {
    // ReadFormFile gets this table to connect handler names in the form file with methods. A
    // handler named there needs its entry here under the same text.
    static const vcl::TMethodTable<Tfr_newadmin> table{{"FormKeyDown", &Tfr_newadmin::FormKeyDown}};
    return table;
}

// server_ starts at the window's own connection, so it is never null while the window is in use.
// This relies on ownServer_ being declared before server_ in the class, since members are
// initialised in that order.
Tfr_newadmin::Tfr_newadmin(vcl::TComponent* owner)
    : vcl::TForm(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    RegisterAccessScreens(); // the users screen's makers, unless a maker stands for them
    RegisterClinicScreens();
    RegisterSettingsScreens();
    vcl::ReadFormFile(*this, "Tfr_newadmin.vfm", Methods());
    using vcl::FindAs;
    // These lookups have to follow ReadFormFile, which creates the components they search for by
    // name.
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzPanel4 = FindAs<vcl::TRzPanel>(*this, "RzPanel4");
    RzPlaceFraim = FindAs<vcl::TRzPanel>(*this, "RzPlaceFraim");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    Image1 = FindAs<vcl::TImage>(*this, "Image1");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    RzGroupBar1->SetImages(ImageList1);
    ItemDrawer1 = new common::TItemDrawer(this);
    ItemDrawer1->SetMenus({"MainMenu1"});
    // Index 5 is the sixth picture, hence the test for more than 5; with a shorter list the window
    // keeps the icon it has.
    if (ImageList1->Count() > 5) ImageList1->GetBitmap(5, Icon().Bitmap());
    // The menu frame is only placed here. Its items come with LoadModuleMenu, which needs the
    // server, login and password that the entry sets after construction, and which also changes
    // the module number to 11.
    moduleMenu_ = new TadminMenu(RzPlaceFraim);
    moduleMenu_->SetAlign(vcl::alClient);
    moduleMenu_->ModuleNumber = 1;
    DoCreate();
}

Tfr_newadmin::~Tfr_newadmin() {
    // An entry whose frame was already freed elsewhere gives null, and deleting null does nothing.
    // The frames and the menu go here, in the body, because ownServer_ is destroyed only after it:
    // a frame still holding that connection never outlives it.
    for (auto& f : dispatched_) delete f.get();
    dispatched_.clear();
    delete moduleMenu_;
    moduleMenu_ = nullptr;
    server_ = nullptr;
}

void Tfr_newadmin::SetServer(remote::TCustomRemoteServer* server) {
    // Null doesn't clear the server but goes back to the window's own connection, so the other
    // methods use server_ without a test.
    server_ = server ? server : ownServer_.get();
}

void Tfr_newadmin::BindMenuItems() {
    // The handler captures this, so it is valid only as long as the window lives.
    common::BindCodedMenuItems(*this, [this](vcl::TObject* sender) { DispatchMenuCode(sender); });
}

// Hands over the values as they are now. SetServer and a new Login or Password don't reach the
// menu frame until this is called again, so it belongs after them; LoadMenu comes last because it
// works with what was set above it.
void Tfr_newadmin::LoadModuleMenu() {
    moduleMenu_->SetRemoteServer(server_);
    moduleMenu_->ModuleNumber = 11;
    moduleMenu_->Operator().SetRemoteServer(server_);
    moduleMenu_->Operator().Login = Login;
    moduleMenu_->Operator().Password = Password;
    moduleMenu_->RememberedImages = Admin().RememberedImages;
    moduleMenu_->LoadMenu();
}

void Tfr_newadmin::WMGetMinMaxInfo(vcl::TMinMaxInfo& info) {
    const vcl::TRect area = vcl::Screen->WorkAreaRect();
    // With a work area whose bottom is 1040 and a TopOffset of 80, the maximised window starts at
    // y = 80 and is 960 high, ending exactly at 1040 and leaving the shell's bar visible.
    info.ptMaxPosition = {0, TopOffset};
    info.ptMaxSize = {area.Right, area.Bottom - TopOffset};
}

void Tfr_newadmin::FormKeyDown(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F1) ShowModuleHelp();
}

void Tfr_newadmin::ShowCaptionStrip(const std::string& caption, int imageIndex) {
    // An index outside the list, such as -1 for an item with no picture, leaves the previous
    // picture standing, while the caption below changes regardless.
    if (imageIndex >= 0 && imageIndex < ImageList1->Count()) ImageList1->GetBitmap(imageIndex, Image1->Picture().Bitmap());
    RzLabel1->SetCaption(caption);
}

// The frames and the form designer read login, password and group from the shared Admin() state,
// not from the window. As several windows can share that state, each dispatch refills it with this
// window's values before RunCode uses them. An exception from the server call ends the dispatch
// with the login, the strip and the frames unchanged.
void Tfr_newadmin::DispatchMenuCode(vcl::TObject* Sender) {
    auto& state = Admin();
    {
        rtl::Variant group;
        // The server procedure returns the group through its second argument, so group is read
        // only after the call.
        server_->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
        state.AdminGroupId = group.AsInteger();
    }
    state.AdminLogin = Login;
    state.AdminPassword = Password;
    const common::TMenuChoice choice = common::MenuChoiceOf(Sender).value_or(common::TMenuChoice{});
    const int code = choice.Code;
    const std::string& caption = choice.Caption;
    const int image = choice.Image;
    if (ShowsCaptionStrip(code)) ShowCaptionStrip(caption, image);
    // Has to happen before RunCode, since the context of Tfr_listgroups takes its images from the
    // state. The menu frame gets them too, because LoadModuleMenu copied whatever was remembered
    // at the time it ran, and its own item 111002 uses that copy.
    if (code == 502) {
        state.RememberedImages = RzGroupBar1->Images();
        moduleMenu_->RememberedImages = state.RememberedImages;
    }
    RunCode(code);
}

void Tfr_newadmin::RunCode(int code) {
    auto& state = Admin();
    // The frame codes are settled by the table; the switch holds only codes that do something else
    // or must ask first.
    if (auto it = CodeFrames().find(code); it != CodeFrames().end()) {
        CreateFrameByClassName(*RzPlaceFraim, it->second, server_);
        return;
    }
    switch (code) {
    case 507:
        EditReports(server_);
        break;
    case 577: {
        common::TAboutBox box(this, server_);
        box.SetPosition(vcl::poMainFormCenter);
        box.ShowModal();
        break;
    }
    case 578:
    case 579:
        CallExchanger("LOAD_IMPORT_DATA", server_);
        break;
    case 580:
        CallExchanger("LOAD_FORM_OF_VISIBILITY", server_);
        break;
    case 581:
        // Any answer other than Yes opens the new form, so the question can't be used to cancel.
        // The earlier frame stays until the answer is given.
        if (vcl::MessageDlg("Выбрать старую форму?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
            CreateFrameByClassName(*RzPlaceFraim, "TFrBlankKvoFin", server_);
        else
            CreateFrameByClassName(*RzPlaceFraim, "Tfr_newblanks", server_);
        break;
    case 591:
        ShowModuleHelp();
        break;
    case 592:
        CallEditorSee(server_, state.AdminLogin, state.AdminPassword);
        break;
    case 999:
        Close();
        break;
    default:
        break;
    }
}

std::vector<vcl::TControl*> Tfr_newadmin::DispatchedFrames() const {
    std::vector<vcl::TControl*> out;
    // A frame freed by someone else leaves an empty reference in the list, which is skipped here.
    for (const auto& f : dispatched_)
        if (f.get()) out.push_back(f.get());
    return out;
}

// The earlier frame is freed before the name is looked up, so a name that can't be opened still
// clears it. As each call empties dispatched_ and then adds one frame at most, the list never
// holds more than one.
void Tfr_newadmin::CreateFrameByClassName(vcl::TWinControl& panel, const std::string& className,
                                          remote::TCustomRemoteServer* server) {
    for (auto& f : dispatched_) delete f.get();
    dispatched_.clear();
    auto it = FactoryNames().find(className);
    if (it == FactoryNames().end()) return;
    auto& state = Admin();
    vcl::TControl* frame = nullptr;
    if (className == "Tfr_uslugiPriceWork") {
        // Same order as in TadminMenu's price list: server and Start, then the operator's server
        // and login, then LoadDoctorByLogin, and the rights last. Only the source of the login
        // differs, here the shared state.
        auto* price = new Tfr_uslugiPriceWork(&panel);
        price->SetServer(server);
        price->Start();
        price->Operator().SetRemoteServer(server);
        price->Operator().Login = state.AdminLogin;
        price->Operator().Password = state.AdminPassword;
        price->Operator().LoadDoctorByLogin();
        price->ApplyRights();
        frame = price;
    } else if (className == "Tfr_MaterialsVariant") {
        auto* materials = new common::Tfr_MaterialsVariant(&panel);
        materials->SetParent(&panel);
        materials->SetAlign(vcl::alClient);
        materials->SetServer(server);
        materials->LoadMaterials();
        frame = materials;
    } else if (auto maker = common::FindFrameMaker(kFrameFamily, it->second)) {
        common::TFrameContext context;
        context.Server = server;
        context.Login = state.AdminLogin;
        context.Password = state.AdminPassword;
        context.GroupId = state.AdminGroupId;
        context.Host = this;
        // Title and Images are set for one class each; a class that needs more data from the
        // dispatcher gets its own line here.
        if (className == "Tfr_grWork") context.Title = "График работы персонала";
        if (className == "Tfr_listgroups") context.Images = state.RememberedImages;
        frame = maker(panel, context);
    }
    if (!frame) return;
    // Remembered before it is shown, so if a step below throws, the next call or the destructor
    // still frees the frame.
    dispatched_.push_back(frame);
    frame->SetAlign(vcl::alClient);
    // The module menu frame fills the same RzPlaceFraim, also with alClient. Without this the new
    // frame could lie hidden behind it.
    frame->BringToFront();
    frame->Show();
}

} // namespace steward
