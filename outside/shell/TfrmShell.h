#pragma once
// The shell's bar across the top of the screen: one button per module library present in the module
// folder, in the fixed order of ShellModules(), and a menu with the modal entries of those libraries.
// A button shows its module below the bar (TModuleHost::Open with the bar's height); closing the bar
// closes every loaded module and logs out.

#include "outside/shell/TModuleHost.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TButton;
class TMainMenu;
class TMenuItem;
} // namespace vcl

namespace outside {

class TShellSession;

class TfrmShell : public vcl::TForm {
public:
    // The window's caption and frame (25 + 3), the menu (20) and a row of 30-pixel buttons with 4 pixels
    // above and below them.
    static constexpr int kBarHeight = 86;

    // The session must outlive the form.
    TfrmShell(vcl::TComponent* owner, TShellSession& session);
    ~TfrmShell() override;

    TModuleHost& Modules() { return *modules_; }
    // The bar's button of a library; null when the library is not on the bar.
    vcl::TButton* ButtonOf(const std::string& library) const;
    // The menu item of a library's modal entry; null when there is none.
    vcl::TMenuItem* MenuItemOf(const std::string& library, const std::string& entry) const;
    vcl::TMainMenu* mmShell;

    // Closes the modules and the session (also run by the destructor and when the form closes).
    void Leave();

private:
    TShellSession& session_;
    std::unique_ptr<TModuleHost> modules_;
    std::vector<std::pair<std::string, vcl::TButton*>> buttons_;
    std::vector<std::pair<std::string, vcl::TMenuItem*>> entries_;
};

} // namespace outside
