#pragma once
// Tfr_neweditor: the designer's main window ("Модуль Редактор Форм"), made by EditorSee (modal, freed
// after) and by LoadNM_Modul (the resident window under the shell's bar, FormsmithState.h).
//
// Layout (Tfr_neweditor.vfm): a 10-pixel band at the top and at the bottom, the grey client panel with the
// group box (colour 3552822, 5-pixel borders) whose panel RzPlaceFraim holds the module menu frame
// (TMenuOfEditor, created by the constructor, module 1 until PrepareMenu makes it 12). Timer1 asks the
// server's clock once a second and drops the answer (any error is ignored); F1 released on the window
// opens "mkmrasp.hlp" beside the program at the topic "raspismain". Maximised, the window stays below the
// shell's bar (TopOffset); the icon is image 12 of ImageList1.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TMainMenu;
class TRzPanel;
class TTimer;
} // namespace vcl

namespace formsmith {

class TMenuOfEditor;

class Tfr_neweditor : public vcl::TForm {
public:
    explicit Tfr_neweditor(vcl::TComponent* owner);
    ~Tfr_neweditor() override;

    std::string Login, Password;
    int ShellValue1 = 0, ShellValue2 = 0; // LoadNM_Modul's first two integers, kept only
    int TopOffset = 0;                    // the shell's bar; 0 for the modal entry
    std::intptr_t ShellHandle = 0;
    // The shell's connection (never freed); a placeholder of the window's own until set.
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TMenuOfEditor* MenuFrame() const { return menuFrame_; }

    // The menu frame gets the server, module 12, the operator's server, login and password, then loads
    // the rows of module 12.
    void PrepareMenu();
    void ApplyTopOffset();
    void WMGetMinMaxInfo(vcl::TMinMaxInfo& info) override;
    void Timer1Timer(vcl::TObject* Sender);
    static void ShowHelp();

    // designed components
    vcl::TRzPanel* RzPlaceFraim = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TTimer* Timer1 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_neweditor>& Methods();
    void FormKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    TMenuOfEditor* menuFrame_ = nullptr;
};

} // namespace formsmith
