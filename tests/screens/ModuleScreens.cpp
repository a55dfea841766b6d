// Paints the shell's bar with the administration's, the reception's, the stock's and the cash desk's window
// under it, as the shell opens them from its bar, with the Qt renderer on the off-screen platform and the
// real fonts, and saves each picture as it would stand on a 1280 x 800 screen: steward-window.png,
// frontdesk-window.png, storeroom-window.png and till-window.png in the folder given as the first
// argument. The
// application server runs in-process on loopback over a copy of the reference database (also as the
// stock server, its second class) with an administrator ("admin" / "demo", every window and right
// granted), clinic 1 with three cabinets and a call of today, and two stocks with a few documents; the
// stock's picture shows the documents of the main stock.
//   module_screens OUTPUT_DIR

#include "outside/seekhost/TcoSeekHost.h"
#include "outside/shell/TShellSession.h"
#include "outside/shell/TfrmShell.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"

#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/rights/TmkDBTree.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/EventLoop.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "remote/ActivationRegistry.h"
#include "remote/RemoteHost.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace {

void Pump() {
    for (int i = 0; i < 5; ++i) {
        os::EventLoop::Main().RunUntilIdle();
        QApplication::processEvents();
    }
}

// The module's window (the first shown form of the class) painted with the bar above it.
bool SavePicture(outside::TfrmShell& shell, const std::string& windowClass, const std::filesystem::path& file) {
    Pump();
    vcl::TCustomForm* window = nullptr;
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (vcl::Screen->Forms(i)->ClassName() == windowClass && vcl::Screen->Forms(i)->Visible())
            window = vcl::Screen->Forms(i);
    if (!window) {
        std::cerr << "module_screens: no " << windowClass << " window\n";
        return false;
    }
    QImage picture(vcl::Screen->Width(), vcl::Screen->Height(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (vcl::TCustomForm* form : {static_cast<vcl::TCustomForm*>(&shell), window}) {
        QWidget* widget = qt::detail::WindowOf(form);
        if (!widget) continue;
        const QImage image = widget->grab().toImage();
        const auto info = form->GetMinMaxInfo();
        const bool maximised = form->WindowState() == vcl::wsMaximized;
        painter.drawImage(maximised ? info.ptMaxPosition.X : form->Left(),
                          maximised ? info.ptMaxPosition.Y : form->Top(), image);
    }
    painter.end();
    return picture.save(QString::fromStdString(file.string()));
}

vcl::TComponent* FindUnder(vcl::TComponent& root, const std::function<bool(vcl::TComponent&)>& match) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        vcl::TComponent* c = root.Components(i);
        if (match(*c)) return c;
        if (auto* inner = FindUnder(*c, match)) return inner;
    }
    return nullptr;
}

// The stock window's documents page of the catalogue, the main stock chosen in its tree.
void ShowStockDocuments() {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
        vcl::TCustomForm* window = vcl::Screen->Forms(i);
        if (window->ClassName() != "Tfrm_stock") continue;
        auto* catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(
            FindUnder(*window, [](vcl::TComponent& c) { return c.ClassName() == "Tfr_listKartsCATALOG"; }));
        if (!catalogue) return;
        for (auto* n = catalogue->Menu().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == "Документы складов") catalogue->Menu().SetSelected(n);
        catalogue->OpenSelectedNode();
        auto* tree = dynamic_cast<common::TmkDBTree*>(
            FindUnder(*window, [](vcl::TComponent& c) { return c.Name() == "TreeStocks"; }));
        if (!tree) return;
        for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == "Основной склад") tree->SetSelected(n);
        if (tree->OnClick) tree->OnClick(tree);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: module_screens OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(out);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!qt::InstallRenderer(argc, argv)) return 1;
    const auto root = std::filesystem::temp_directory_path() / ("module_screens_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    int result = 0;
    {
        os::ScopedDataRoot scoped(root);
        auto cd = pelmora::testing::MakeServerData();
        ado::TADOConnection db;
        db.SetConnectionString(cd.ConnectionString);
        db.Open();
        auto exec = [&](const std::string& sql) {
            ado::TADOQuery q;
            q.SetConnection(&db);
            q.SQL().SetText(sql);
            q.ExecSQL();
        };
        exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR, NameDoc) values (N'admin', N'demo', 42, N'Администратор')");
        exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) "
             "values (newid(), dbo.getClinicID(), 1, 42, N'admin', N'Администратор')");
        exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "(newid(), 1, N'Терапия', 1, dbo.getClinicID()), (newid(), 2, N'Хирургия', 1, dbo.getClinicID()), "
             "(newid(), 3, N'Процедурный', 1, dbo.getClinicID())");
        // the stocks: the main stock and the pharmacy under the clinic's root, suppliers, and this year's
        // receipts and a transfer of the main stock
        exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values "
             "(dbo.getClinicID(), 1, null, N'Склад', 0), (dbo.getClinicID(), 2, 1, N'Основной склад', 0), "
             "(dbo.getClinicID(), 3, 1, N'Аптека', 0)");
        exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, idglobal_Clinic, gl_id_postav) values "
             "(1, N'ООО \"Медснаб\"', dbo.getClinicID(), newid()), (2, N'ВетФарм', dbo.getClinicID(), newid())");
        exec("exec dbo.prsys_admin_stock_save_period_data '20260101 00:00:00', '20261231 23:59:59'");
        exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, OSNOVANIE, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM, seeUchet) values "
             "(N'1-11-20260112-000001', newid(), dbo.getClinicID(), '20260112 10:15:00', N'Пр-1-11-20260112-000001', "
             "N'Счёт 118', 1, 1, 2, 1, 1, N'True'), "
             "(N'1-11-20260203-000002', newid(), dbo.getClinicID(), '20260203 09:40:00', N'Пр-1-11-20260203-000002', "
             "N'Счёт 7/02', 1, 1, 2, 2, 1, N'False'), "
             "(N'1-11-20260310-000003', newid(), dbo.getClinicID(), '20260310 16:05:00', N'Пр-1-11-20260310-000003', "
             "N'Накладная 41', 1, 1, 2, 1, 0, N'False')");
        exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, PRICE_INPUT, "
             "VALUE_TAX, ID_PPP, ID_PSTOCK, REST, idglobal_clinic) select 0, ID_DOCUM, 1, 1, 10, 125, 20, 0, 2, 10, "
             "idglobal_clinic from dbo.AA_D_STOCKDOCUMS");
        {
            os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
            reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
            reg.WriteInteger("IDF", 1);
        }
        auto state = std::make_shared<pelmora::ServerState>();
        const std::string key = "module-screens-key";
        remote::HostOptions o;
        o.installationKey = key;
        o.timerThread = false;
        o.listen.push_back({"127.0.0.1", 0, ""});
        auto host = std::make_unique<remote::RemoteHost>(o);
        host->AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
        host->AddClass(pelmora::TPelmoServer::StockClassInfoFor(state));
        // the reception's search tab runs on the client-search server over the same database
        host->AddClass(outside::TcoSeekHost::ClassInfoFor(outside::TQueryHostModule::EmbeddedConnectionString(
            "clinic", (os::MapPath("C:\\CORVALT\\DATA") / "clinic.db").string())));
        host->Start();
        remote::ActivationRegistry::Default().Register(pelmora::PelmoActivationEntry(host->Bound().at(0)));
        remote::ActivationRegistry::Default().Register(pelmora::StockActivationEntry(host->Bound().at(0)));
        remote::ActivationRegistry::Default().Register(outside::TcoSeekHost::ActivationEntryAt(host->Bound().at(0)));
        std::ofstream(os::MapPath("C:\\CORVALT\\SERVER\\install.key")) << key << '\n';

        vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
        vcl::TDialogScript script; // nothing is expected to ask
        script.SetAcceptPlainMessages(true);
        outside::TShellSession session;
        if (!session.LogIn("", "admin", "demo")) {
            std::cerr << "module_screens: " << session.Error() << "\n";
            result = 1;
        } else {
            auto shell = std::make_unique<outside::TfrmShell>(nullptr, session);
            shell->Show();
            if (!shell->Modules().Open("steward") || !SavePicture(*shell, "Tfr_newadmin", out / "steward-window.png"))
                result = 1;
            if (!shell->Modules().Open("frontdesk") ||
                !SavePicture(*shell, "Tfrm_Reseption", out / "frontdesk-window.png"))
                result = 1;
            if (shell->Modules().Open("storeroom")) {
                Pump();
                ShowStockDocuments();
            }
            if (!shell->Modules().IsLoaded("storeroom") ||
                !SavePicture(*shell, "Tfrm_stock", out / "storeroom-window.png"))
                result = 1;
            if (!shell->Modules().Open("till") || !SavePicture(*shell, "Tfr_kassa", out / "till-window.png"))
                result = 1;
            shell->Leave();
            shell.reset();
        }
        if (!script.Problems().empty()) std::cerr << "module_screens: " << script.Problems() << "\n";
        host.reset();
        db.Close();
    }
    std::filesystem::remove_all(root);
    return result;
}
