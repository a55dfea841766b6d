// Under the real fonts the stock's screens show their captions whole: the main window with each of its
// screens (from libstoreroom.so, as the shell shows it), the document editor of each kind and the small
// windows the screens open.

#include "StoreroomFixture.h"

#include "modules/storeroom/documents/Tfr_datacontrol.h"
#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/entry/Tfrm_ListStokov.h"
#include "modules/storeroom/refdata/StockPieces.h"
#include "modules/storeroom/refdata/Suppliers.h"
#include "modules/storeroom/refdata/UniversalTree.h"
#include "modules/storeroom/refdata/Units.h"
#include "modules/storeroom/stocks/StockRacks.h"
#include "modules/storeroom/stocks/Tfr_editStockName.h"
#include "modules/storeroom/stocks/Tfr_inventSetup.h"

#include "common/foundation/LeftMenu.h"
#include "common/reception/Tfr_listKartsCATALOG.h"
#include "common/rights/TmkDBTree.h"

#include "textfit/TextFit.h"

#include "vcl/VendorClasses.h"

namespace {

// Opens the stock's windows under real fonts and fails with a description of the captions that are
// cut. SetUp seeds the rows that the screens later load, and each test brings a window to the
// state a user would see before handing its root to Cut. Modal windows hold up the code that opens
// them, so their checks run in handlers registered on the dialog script beforehand. The tests that
// use a script end by asking it for problems.
class ScreensFitTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("exec dbo.prsys_admin_stock_save_period_data '20260101 00:00:00', '20261231 23:59:59'");
        // The document is dated 10 January 2026, inside the period passed just above, and its
        // ID_PSTOCK of 2 is the stock that the editors and the racks use below.
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_POSTAV, SOST_DOCUM) values (N'11-20260110-000001', newid(), " + c +
             ", '20260110 10:00:00', N'Пр-11-20260110-000001', 1, 1, 2, 1, 1)");
        // ID_POSTAV 1 is the id that the supplier's card loads; the long full name gives the
        // supplier screens a realistic text.
        Exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, N_POSTAV_L, INN, KPP, idglobal_Clinic) values (1, "
             "N'ООО \"Медснаб\"', N'Общество с ограниченной ответственностью \"Медснаб\"', N'7701234567', "
             "N'770101001', " + c + ")");
        // A fixed screen, with a work area of the same size, keeps the layout independent of the
        // machine running the test.
        vcl::Screen->SetSize(1280, 800, {0, 0, 1280, 800});
    }
    // A component of that name anywhere under root.
    static vcl::TComponent* Find(vcl::TComponent& root, const std::string& name) {
        // Depth first: a component is tested before its own children, so the first match in that
        // order wins. The root's own name is not tested.
        for (int i = 0; i < root.ComponentCount(); ++i) {
            vcl::TComponent* c = root.Components(i);
            if (c->Name() == name) return c;
            if (auto* inner = Find(*c, name)) return inner;
        }
        return nullptr;
    }
    // An empty result means nothing is cut; otherwise the text names the failure in the test's
    // output.
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
    // A frame in a window of the size its opener gives it.
    template <class F> F& InWindow(vcl::TForm& window, int width, int height) {
        window.SetBounds(0, 0, width, height);
        // The window owns the frame, so the returned reference is good only while the window
        // lives.
        auto* frame = new F(&window);
        frame->SetParent(&window);
        frame->SetAlign(vcl::alClient);
        window.Show();
        return *frame;
    }
};

// The main window as the shell docks it, and the general window with each of its screens; the documents
// of a stock chosen in the tree.
TEST_F(ScreensFitTest, TheMainWindowAndItsScreens) {
    textfit::RealFonts fonts;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    LoadNM("admin", 40);
    ASSERT_TRUE(Window());
    EXPECT_EQ(Cut(*Window()), "") << "docked";
    // the documents page of the docked window's catalogue
    auto* catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(Find(*Window(), "fr_listKartsCATALOG"));
    // When the name finds nothing, or a component of another type, the window's direct children
    // are searched by type instead.
    if (!catalogue)
        for (int i = 0; i < Window()->ComponentCount() && !catalogue; ++i)
            catalogue = dynamic_cast<common::Tfr_listKartsCATALOG*>(Window()->Components(i));
    ASSERT_TRUE(catalogue);
    for (auto* n = catalogue->Menu().Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == "Документы складов") catalogue->Menu().SetSelected(n);
    catalogue->OpenSelectedNode();
    EXPECT_EQ(Cut(*Window()), "") << "docked documents";
    // The catalogue belongs to the docked window, so it must not be used past this point.
    Call<common::TCloseNM_Modul>("CloseNM_Modul");
    bool shown = false;
    script.OnModal("Tfrm_stock", [&](vcl::TCustomForm& window) {
        // Set inside the handler, so that a window which never opens fails the test instead of
        // passing unchecked.
        shown = true;
        // ASSERT_TRUE leaves the handler early. The destructor sets the modal result on that path
        // too; without it the window would stay open and Modal would not return.
        struct Close {
            vcl::TCustomForm& window;
            ~Close() { window.SetModalResult(vcl::mrOk); }
        } close{window};
        EXPECT_EQ(Cut(window), "");
        for (int code : {301, 321, 322, 323, 324, 325}) {
            SCOPED_TRACE(code);
            auto* item = MenuItemOf(window, code);
            ASSERT_TRUE(item);
            item->Click();
            if (code == 301) {
                auto* tree = dynamic_cast<common::TmkDBTree*>(Find(window, "TreeStocks"));
                ASSERT_TRUE(tree);
                for (auto* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
                    if (n->Text() == "Основной склад") tree->SetSelected(n);
                // The handler is called by hand, with the tree as sender, so that the chosen stock
                // is handled as after a click before the captions are measured.
                tree->OnClick(tree);
            }
            EXPECT_EQ(Cut(window), "");
        }
    });
    Modal("SeeScladMain", "admin");
    EXPECT_TRUE(shown);
    EXPECT_EQ(script.Problems(), "");
}

// The editor of each kind of document.
TEST_F(ScreensFitTest, TheDocumentEditorOfEachKind) {
    textfit::RealFonts fonts;
    for (const auto& kind : storeroom::StockKinds()) {
        SCOPED_TRACE(kind.Title);
        // A fresh editor for each kind, so nothing carries over from the kind before.
        storeroom::Tfrm_mkdocum editor(nullptr);
        editor.SetConnection(&connection);
        editor.TypeDoc = kind.Class;
        editor.SubTypeDoc = kind.Kind;
        editor.OpenMode = 1;
        editor.StockId = 2;
        editor.ClinicId = editor.CurrentClinicId = kClinic;
        // Kind, mode, stock and clinic are all set before this call, and the window is shown only
        // after it.
        editor.SET_MAIN_PROPERTES_OF_DOCUMENT();
        editor.Show();
        EXPECT_EQ(Cut(editor), "");
        // A kind whose captions fit but which writes to the log still fails.
        EXPECT_EQ(editor.LogLines(), std::vector<std::string>{});
    }
}

// The small windows: the stock chooser, the period, the unit and name editors, the stock's name, the
// inventory settings, the racks, the quantity to write off, the reference tables, the suppliers and a
// supplier's card.
TEST_F(ScreensFitTest, TheSmallWindows) {
    textfit::RealFonts fonts;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    {
        storeroom::Tfrm_ListStokov chooser(nullptr);
        chooser.Show();
        EXPECT_EQ(Cut(chooser), "") << "stock chooser";
    }
    {
        storeroom::Tfrm_spis spis(nullptr);
        spis.Show();
        EXPECT_EQ(Cut(spis), "") << "write-off quantity";
    }
    // The tag carries only the frame's type, so no frame is built to pass it. The window is
    // already shown when prepare loads the data, and the captions are measured after that.
    auto check = [&](auto tag, int width, int height, const char* what, auto&& prepare) {
        using Frame = typename decltype(tag)::type;
        vcl::TForm window(nullptr);
        auto& frame = InWindow<Frame>(window, width, height);
        prepare(frame);
        EXPECT_EQ(Cut(window), "") << what;
    };
    auto nothing = [](auto&) {};
    check(std::type_identity<storeroom::Tfr_datacontrol>{}, 420, 220, "period", nothing);
    check(std::type_identity<storeroom::Tfr_edEdism>{}, 420, 200, "unit", [&](storeroom::Tfr_edEdism& f) {
        f.SetServer(&connection);
        f.ClinicId = kClinic;
        f.Load(1);
    });
    check(std::type_identity<storeroom::Tfr_EditUniversalCaption>{}, 420, 160, "caption", nothing);
    check(std::type_identity<storeroom::Tfr_editStockName>{}, 460, 200, "stock name", nothing);
    check(std::type_identity<storeroom::Tfr_inventSetup>{}, 520, 360, "inventory settings", nothing);
    // the racks of a stock, with the edit panel of a new rack
    Exec("insert into dbo.repl_stock_stels (id_stockStel, id_Stock, idglobal_clinic, PosNomber, Name_stockStel) "
         "values (newid(), 2, '" + std::string(kClinic) + "', 1, N'Стеллаж у окна')");
    // Registered before ShowRacksOfStock, whose window it answers. The captions are measured
    // twice: with the list alone, then with the edit panel open.
    script.OnModal("TForm", [&](vcl::TCustomForm& window) {
        EXPECT_EQ(Cut(window), "") << "racks";
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* racks = dynamic_cast<storeroom::TmkSee_ListStells*>(window.Components(i))) racks->EditRecord(1);
        EXPECT_EQ(Cut(window), "") << "new rack";
        // The checks above are EXPECTs, which do not return early, so this line is reached without
        // a guard like the main window's.
        window.SetModalResult(vcl::mrCancel);
    });
    storeroom::ShowRacksOfStock(nullptr, &connection, kClinic, 2, "Основной склад - Клиника");
    check(std::type_identity<storeroom::Tfrm_sprav>{}, 900, 560, "suppliers table", [&](storeroom::Tfrm_sprav& f) {
        f.SetServer(&connection);
        f.LoadTable("AA_D_POSTAVLIST");
    });
    check(std::type_identity<storeroom::Tfr_List_POstav_edit>{}, 1000, 600, "suppliers",
          [&](storeroom::Tfr_List_POstav_edit& f) {
              f.SetServer(&connection);
              f.Clinic = kClinic;
              f.LoadSuppliers();
          });
    check(std::type_identity<storeroom::Tfr_karta_postavshika>{}, 1000, 640, "supplier card",
          [&](storeroom::Tfr_karta_postavshika& f) {
              f.SetServer(&connection);
              // The supplier seeded in SetUp; the id and the clinic must be set before LoadCard.
              f.SupplierId = 1;
              f.Clinic = kClinic;
              f.LoadCard();
          });
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
