/*
 * Main window of the designer: it hosts the module menu and holds the server connection and login
 * that the menu works with. The caller sets the server, Login and Password first and then calls
 * PrepareMenu, which hands them on and loads the menu. A timer calls the server regularly, and F1
 * opens the help.
 */
#include "modules/formsmith/entry/Tfr_neweditor.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "common/reception/TOperator.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Help.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <filesystem>

namespace formsmith {

// Links handler names used in the form file to methods; a new handler named there needs a row
// here.
const vcl::TMethodTable<Tfr_neweditor>& Tfr_neweditor::Methods() {
    static const vcl::TMethodTable<Tfr_neweditor> table{{"FormKeyUp", &Tfr_neweditor::FormKeyUp},
                                                        {"Timer1Timer", &Tfr_neweditor::Timer1Timer}};
    return table;
}

Tfr_neweditor::Tfr_neweditor(vcl::TComponent* owner)
    : vcl::TForm(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    vcl::ReadFormFile(*this, "Tfr_neweditor.vfm", Methods());
    using vcl::FindAs;
    RzPlaceFraim = FindAs<vcl::TRzPanel>(*this, "RzPlaceFraim");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    MainMenu1 = FindAs<vcl::TMainMenu>(*this, "MainMenu1");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    // Index 12 exists only when the list holds at least 13 images.
    if (ImageList1->Count() > 12) ImageList1->GetBitmap(12, Icon().Bitmap());
    menuFrame_ = new TMenuOfEditor(RzPlaceFraim);
    menuFrame_->SetAlign(vcl::alClient);
    DoCreate();
}

// The timer stops first so that no tick uses the server during teardown. The menu is deleted here,
// while the window's own connection, which it may be using, still exists.
Tfr_neweditor::~Tfr_neweditor() {
    Timer1->SetEnabled(false);
    delete menuFrame_;
    menuFrame_ = nullptr;
    server_ = nullptr;
}

// Null selects the window's own connection. The menu sees a change only at the next PrepareMenu.
void Tfr_neweditor::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server ? server : ownServer_.get();
}

void Tfr_neweditor::PrepareMenu() {
    menuFrame_->SetRemoteServer(server_);
    menuFrame_->ModuleNumber = 12;
    auto& op = menuFrame_->Operator();
    op.SetRemoteServer(server_);
    op.Login = Login;
    op.Password = Password;
    menuFrame_->LoadMenu();
}

void Tfr_neweditor::ApplyTopOffset() {
    SetTop(TopOffset);
}

// With a work area of 1920 by 1040 and TopOffset 60, the maximised window sits at (0, 60) and
// measures 1920 by 980.
void Tfr_neweditor::WMGetMinMaxInfo(vcl::TMinMaxInfo& info) {
    info.ptMaxPosition = {0, TopOffset};
    info.ptMaxSize = {vcl::Screen->WorkAreaWidth(), vcl::Screen->WorkAreaHeight() - TopOffset};
}

void Tfr_neweditor::Timer1Timer(vcl::TObject*) {
    try {
        rtl::Variant now;
        server_->AppServer()->Call("GetSystemDT", {com::ByRef(now)});
    } catch (...) {
        // the clock only keeps the connection busy
    }
}

void Tfr_neweditor::ShowHelp() {
    const std::filesystem::path exe = vcl::Application->ExeName();
    // The help file is looked for beside the executable, not in the current directory.
    vcl::SetApplicationHelpFile((exe.parent_path() / "mkmrasp.hlp").string());
    vcl::HelpContents();
    vcl::HelpJump("raspismain");
}

void Tfr_neweditor::FormKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F1) ShowHelp();
}

} // namespace formsmith
