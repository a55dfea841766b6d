// corvalt: the client shell.
//
//   corvalt [--root DIR] [--modules DIR] [--server COMPUTER]
//
// Shows the log-in window (the server's computer, the login, the password), then the bar across the top
// of the screen with one button per module library in the module folder (default: the "lib" folder
// beside the program's folder). Needs a screen: without one it says so and ends.

#include "common/foundation/ButtonPictures.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "outside/shell/TShellSession.h"
#include "outside/shell/TfrmLogin.h"
#include "outside/shell/TfrmShell.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#ifdef CORVALT_WITH_QT
#include "qt/QtApp.h"
#endif
#ifdef CORVALT_WITH_WEB
#include "web/QtWebEngine.h"
#endif

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // the screen first, before any control exists; it keeps the arguments it does not take
    bool screen = false;
#ifdef CORVALT_WITH_QT
    screen = qt::InstallRenderer(argc, argv);
#endif
    common::InstallButtonPictures();
    std::string server;
    bool serverGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            os::SetDataRoot(argv[++i]);
        } else if (a == "--modules" && i + 1 < argc) {
            os::SetModuleFolder(argv[++i]);
        } else if (a == "--server" && i + 1 < argc) {
            server = argv[++i];
            serverGiven = true;
        } else if (a != "--headless") {
            std::cerr << "usage: corvalt [--root DIR] [--modules DIR] [--server COMPUTER]\n";
            return 2;
        }
    }
    if (!screen) {
        std::cerr << "corvalt: no screen (set DISPLAY or WAYLAND_DISPLAY on a machine with a display)\n";
        return 1;
    }
#ifdef CORVALT_WITH_WEB
    // the documents' browser views (none as root: Chromium's sandbox cannot run there; the views say so)
    web::InstallProgramEngine();
#endif
    try {
        vcl::Application->SetTitle("Корвалт");
        vcl::Application->SetExeName(os::ProgramPath().string());
        outside::TShellSession session;
        {
            outside::TfrmLogin login(nullptr);
            login.edServer->SetText(serverGiven ? server : outside::TShellSession::DefaultServer());
            login.OnLogIn = [&session](const std::string& s, const std::string& l, const std::string& p,
                                       std::string& reason) {
                if (session.LogIn(s, l, p)) return true;
                reason = session.Error();
                return false;
            };
            if (login.ShowModal() != vcl::mrOk) return 0;
        }
        auto* shell = new outside::TfrmShell(vcl::Application, session);
        vcl::Application->RegisterForm(shell);
        shell->Show();
        vcl::Application->Run();
        shell->Leave();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "corvalt: " << e.what() << '\n';
        return 1;
    }
}
