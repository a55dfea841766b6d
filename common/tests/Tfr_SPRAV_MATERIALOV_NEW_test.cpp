// The materials catalogue over the real server in-process on a copy of the reference database: the
// loads as a table of layouts, switches and filter; the colour rules; the column switches; the find; the
// keys and the two selections with their pane; the key list of the commands over a selection and the
// database's reading of it; a subclass that replaces both grid operations; the group commands.

#include "common/catalog/MaterialCodes.h"
#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/FormPanel.h"
#include "common/frames/TCheckDataList.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/PaintedPictures.h"

#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "rtl/Base64.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using common::Tfr_SPRAV_MATERIALOV_NEW;

// Braces and upper case matter: the filter checks compare the key as text, so the batch must hold
// exactly this spelling.
constexpr const char* kRetail = "{CA7E0000-0000-4000-8000-0000000000A1}";    // "Розница"
constexpr const char* kWholesale = "{CA7E0000-0000-4000-8000-0000000000A2}"; // "Опт"
// Owner of the rows that must never show up: group 9509, material 9519, which repeats the code
// B-1, and link 9609.
constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}";
// the links' global keys
constexpr const char* kBandagePiece = "{1A000000-0000-4000-8000-000000000001}";
constexpr const char* kBandagePack = "{1A000000-0000-4000-8000-000000000002}"; // ended yesterday
constexpr const char* kSyringe = "{1A000000-0000-4000-8000-000000000003}";     // price 0, mark-up, shop
constexpr const char* kSyringeArc = "{1A000000-0000-4000-8000-000000000004}";  // no category

// Seeds a small catalogue for one clinic and a frame that has loaded nothing yet, so that each
// test sets layout, switches and filter before its first load. Tests then act through controls,
// menu items and keys, and look at three things: the rows of the list, the batch texts recorded by
// the connection's proxy, and values read back by a separate query. Many checks use the list's
// current row, which Rows moves and GoTo sets. Groups have ids from 9500, materials from 9510 and
// links from 9601.
class MaterialsCatalogueTest : public common::testing::ExecutorTest {
protected:
    // Owner of the frame; resetting the form destroys the frame too, so the two members are always
    // replaced together.
    std::unique_ptr<vcl::TForm> form;
    Tfr_SPRAV_MATERIALOV_NEW* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница'), ('" + kWholesale + "', N'Опт')");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (91, N'шт'), (92, N'уп')");
        // The frame logs in as matcat, and the commands are later expected to send this user's 77
        // as the author.
        Exec("insert into dbo.mkuser (mklog, IDDOCTOR, NameDoc) values (N'matcat', 77, N'Иванова')");
        // Group rows, marked by Kind 0. Бинты lies under Перевязка and Шприцы stands at the top,
        // so the tree has both a nested and a plain group.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, ID_SVC_MATERIALS_P, "
             "idglobal_clinic, "
             "gl_id_svc_materials) values (9500, N'Перевязка', 0, NULL, " +
             c +
             ", NEWID()), "
             "(9501, N'Бинты', 0, 9500, " +
             c + ", NEWID()), (9502, N'Шприцы', 0, NULL, " + c +
             ", NEWID()), "
             "(9509, N'Чужая', 0, NULL, '" +
             kOtherClinic + "', NEWID())");
        // The four materials of the tests' clinic get fixed global keys because the selection
        // tests compare them. Вата sits directly in a top group and receives no link below, which
        // makes it the case of a material without links. Шприц д'Арк carries the marking,
        // prescription and closed flags all at once.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, Kind, "
             "ID_SVC_MATERIALS_P, "
             "idglobal_clinic, gl_id_svc_materials, isMarking, isRecept, isClose) values "
             "(9510, N'Бинт стерильный', N'B-1', 1, 9501, " +
             c +
             ", '{2B000000-0000-4000-8000-000000009510}', 0, 0, 0), "
             "(9511, N'Вата', N'V-1', 1, 9500, " +
             c +
             ", '{2B000000-0000-4000-8000-000000009511}', 0, 0, 0), "
             "(9512, N'Шприц 2 мл', N'S-2', 1, 9502, " +
             c +
             ", '{2B000000-0000-4000-8000-000000009512}', 0, 0, 0), "
             "(9513, N'Шприц д''Арк', N'S-9', 1, 9502, " +
             c +
             ", '{2B000000-0000-4000-8000-000000009513}', 1, 1, 1), "
             "(9519, N'Бинт чужой', N'B-1', 1, 9509, '" +
             kOtherClinic + "', NEWID(), 0, 0, 0)");
        // Counted from the current date, so that the second link of Бинт стерильный has ended on
        // whatever day the tests run.
        const std::string yesterday = rtl::FormatDateTime("yyyymmdd", rtl::IncDay(rtl::Date(), -1));
        // Material 9510 gets two links, one in force and one ended, which lets a test tell
        // counting materials from counting links. The price of 0 on 9603 is there for the switch
        // that hides zero prices, and the missing category on 9604 for the command that fills
        // empty ones.
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, "
             "idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS, idCategor, isauto, isinet, DTEND, idAvtor) values "
             "(9601, 9510, 91, " +
             c + ", '" + kBandagePiece + "', 35, '" + kRetail +
             "', 0, 0, NULL, 77), "
             "(9602, 9510, 92, " +
             c + ", '" + kBandagePack + "', 300, '" + kWholesale + "', 0, 0, '" + yesterday +
             "', NULL), "
             "(9603, 9512, 91, " +
             c + ", '" + kSyringe + "', 0, '" + kRetail +
             "', 1, 1, NULL, NULL), "
             "(9604, 9513, 91, " +
             c + ", '" + kSyringeArc +
             "', 20, NULL, 0, 0, NULL, NULL), "
             "(9609, 9519, 91, '" +
             kOtherClinic + "', NEWID(), 5, NULL, 0, 0, NULL, NULL)");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_SPRAV_MATERIALOV_NEW(form.get());
        frame->SetServer(&connection);
        frame->ClinicId = kClinic;
        frame->Login = "matcat";
        // Starts the log afresh, so that what a test finds in it comes from its own actions.
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        // The frame has to go while the connection it holds is still there, so the form is reset
        // before the base tears down.
        form.reset();
        ExecutorTest::TearDown();
    }
    data::TClientDataSet& List() { return frame->List(); }
    // "name/unit" of every row, in list order ("name/" for a material without links).
    std::vector<std::string> Rows() {
        std::vector<std::string> v;
        auto& ds = List();
        if (!ds.Active()) return v;
        // The walk ends past the last row, so a test calls GoTo after Rows and before anything
        // that needs a current row.
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName("NameMaterial").AsString() + "/" +
                        ds.FieldByName("NameEdism").AsString());
        return v;
    }
    // Finds a row by the text that Rows builds, because the name alone is not enough: Бинт
    // стерильный has a link in шт and another in уп. FAIL leaves this helper but not the test,
    // which is marked as failed and runs on with the cursor at the end.
    void GoTo(const std::string& row) {
        auto& ds = List();
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("NameMaterial").AsString() + "/" + ds.FieldByName("NameEdism").AsString() ==
                row)
                return;
        FAIL() << "no row " << row;
    }
    // Returns null when no node has the caption, which the group tests use as proof that a group
    // is gone. Look a node up again after a command instead of keeping the pointer, since the
    // command may refill the tree.
    vcl::TTreeNode* Node(const std::string& caption) {
        for (vcl::TTreeNode* n = frame->GroupsTree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == caption) return n;
        return nullptr;
    }
    // Loads explicitly after the selection, as no click on the tree takes place.
    void SelectNode(const std::string& caption) {
        vcl::TTreeNode* n = Node(caption);
        ASSERT_NE(n, nullptr) << caption;
        frame->GroupsTree->SetSelected(n);
        frame->LoadMaterials();
    }
    // Goes by caption and not by index, since the panel has its own order. A caption that is not
    // in the list ticks nothing and reports nothing, and the case "applied with no tick" counts on
    // that.
    void Tick(const std::string& category) {
        auto& items = frame->Categories->CheckItems();
        for (int i = 0; i < items.Count(); ++i)
            if (items[i].Caption == category) frame->Categories->SetChecked(i, true);
    }
    // An empty log gives an empty string, because back() on an empty vector is undefined.
    std::string LastCommand() const {
        return connection.proxy->commandTexts.empty() ? std::string() : connection.proxy->commandTexts.back();
    }
    // Reads the stored value past the frame's list. Meant for queries that yield exactly one row,
    // such as counts and lookups by id, since the first field is read without a test for
    // emptiness.
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clMatCatProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() ? ds.Fields()[0].AsString() : std::string();
    }
    // The by-value parameter gives each call its own variable: the grid's key handlers take the
    // key by reference and may change it.
    void KeyUp(int key, vcl::TShiftState shift) { frame->Grid->KeyUp(key, shift); }
};

TEST_F(MaterialsCatalogueTest, AFreshFrameShowsTheFlatListWithItsColumnsAndTheListBatch) {
    EXPECT_TRUE(frame->ListMode());
    EXPECT_TRUE(frame->pnFind->Visible());
    EXPECT_FALSE(frame->pnSplit->Visible());
    EXPECT_FALSE(List().Active()) << "nothing is loaded until the opener asks";
    // Ends the test on a wrong count, because the columns are then read by index.
    ASSERT_EQ(frame->Grid->ColumnCount(), 24);
    EXPECT_EQ(frame->Grid->FrozenCols(), 8);
    EXPECT_EQ(frame->Grid->Columns(7).FieldName(), "NameMaterial");
    EXPECT_EQ(frame->Grid->Columns(7).Title().Caption, "Материал|Наименование");
    EXPECT_EQ(frame->Grid->VertScrollBarMode(), vcl::sbAlwaysShowEh);
    // The two fixed-price columns are the ones hidden at the start, matching a switch that begins
    // in the off state.
    for (int i = 0; i < frame->Grid->ColumnCount(); ++i) {
        const std::string& f = frame->Grid->Columns(i).FieldName();
        EXPECT_EQ(frame->Grid->Columns(i).Visible(), f != "isFixPrice" && f != "FixPrice") << f;
    }

    frame->LoadMaterials();
    const std::string c = kClinic;
    // Compared as a whole, line breaks included, so that a change in the order of the variables or
    // in a default shows up. The defaults are: active links only, materials without links hidden,
    // zero prices shown, fixed prices off and no filter.
    EXPECT_EQ(LastCommand(),
              "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @seeOnlyActive bit;\r\ndeclare "
              "@isSetFilter bit;\r\n"
              "declare @Filter nvarchar(max);\r\ndeclare @seeFixPrice bit;\r\ndeclare @isSeeNonZeroPosition "
              "bit;\r\n"
              "declare @isHaveLink bit;\r\nset @idglobal_Clinic='" +
                  c +
                  "'\r\nset @seeOnlyActive=1;\r\n"
                  "set @isSeeNonZeroPosition=0;\r\nset @isHaveLink=1;\r\nset @seeFixPrice=0;\r\nset "
                  "@isSetFilter=0;\r\n"
                  "set @Filter=NULL;\r\nexec dbo.prsys_stock_seeListMaterialovInClinic "
                  "@idglobal_Clinic,@seeOnlyActive, "
                  "@isSetFilter, @Filter, @seeFixPrice, @isSeeNonZeroPosition, @isHaveLink;\r\n");
    EXPECT_EQ(frame->LastLoadBatch(), LastCommand());
    EXPECT_EQ(frame->spMode->Text(), "Режим список");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Бинт стерильный/шт", "Шприц 2 мл/шт", "Шприц д'Арк/шт"}))
        << "the ended link, the material without links and the other clinic's are not listed";
    // Rows has just left the cursor at the end, and the getters below read the current row.
    GoTo("Бинт стерильный/шт");
    EXPECT_EQ(frame->CurrentMaterialId(), 9510);
    EXPECT_EQ(frame->CurrentMaterialGuid(), "{2B000000-0000-4000-8000-000000009510}");
    EXPECT_EQ(frame->CurrentUnitId(), 91);
    EXPECT_EQ(frame->CurrentUnitName(), "шт");
    EXPECT_EQ(List().FieldByName("NameCategor").AsString(), "Розница");
    EXPECT_EQ(List().FieldByName("Avtor").AsString(), "Иванова");
    EXPECT_EQ(List().FieldByName("NameGroup").AsString(), "Бинты");

    // a double click on the mode pane copies the last load batch
    vcl::Clipboard().SetAsText("the user's own");
    frame->StatusBar->MouseDown(vcl::mbLeft, vcl::ssDouble,
                                frame->StatusBar->PanelRect(frame->spMode->Index()).Left + 2, 2);
    // The clipboard held other text a moment ago, so equality means that the double click did the
    // copying.
    EXPECT_EQ(vcl::Clipboard().AsText(), frame->LastLoadBatch());
}

// Each case runs in a new frame, so no switch carries over from the case before. The order is that
// of a user: layout, switches, filter, then the load.
TEST_F(MaterialsCatalogueTest, LoadsFollowTheLayoutTheSwitchesAndTheFilter) {
    struct Case {
        const char* name;
        const char* group;                 // tree mode with this node; nullptr: the list
        std::vector<const char*> switches; // "Настройки" items clicked
        // An empty vector skips the filter panel altogether; any entry opens the panel and presses
        // the button, even if the entry matches no category.
        std::vector<const char*> ticks;    // categories ticked, then "Применить"
        std::vector<std::string> rows;
        std::vector<const char*> lines; // lines the batch holds
    };
    // The switches are toggles, so clicking one that starts checked turns it off: "only active
    // links" goes to 0 and brings in the ended уп link. In the filter lines the outer quotes
    // delimit the literal and each doubled quote stands for one, so the variable holds the key in
    // single quotes. The retail case also lets in materials without links, yet Вата stays out,
    // because without a link it has no category to match.
    const std::vector<Case> cases = {
        {"all links",
         nullptr,
         {"Показывать только активные связки"},
         {},
         {"Бинт стерильный/уп", "Бинт стерильный/шт", "Шприц 2 мл/шт", "Шприц д'Арк/шт"},
         {"set @seeOnlyActive=0;"}},
        {"with materials without links",
         nullptr,
         {"Скрыть материалы без связок"},
         {},
         {"Бинт стерильный/шт", "Вата/", "Шприц 2 мл/шт", "Шприц д'Арк/шт"},
         {"set @isHaveLink=0;"}},
        {"no zero prices",
         nullptr,
         {"Скрывать материалы с нулевой стоимостью"},
         {},
         {"Бинт стерильный/шт", "Шприц д'Арк/шт"},
         {"set @isSeeNonZeroPosition=1;"}},
        {"retail only",
         nullptr,
         {"Скрыть материалы без связок"},
         {"Розница"},
         {"Бинт стерильный/шт", "Шприц 2 мл/шт"},
         {"set @isSetFilter=1;", "set @Filter='''{CA7E0000-0000-4000-8000-0000000000A1}''';"}},
        {"applied with no tick",
         nullptr,
         {},
         {""},
         {"Бинт стерильный/шт", "Шприц 2 мл/шт", "Шприц д'Арк/шт"},
         {"set @isSetFilter=1;", "set @Filter=NULL;"}},
        {"fixed prices",
         nullptr,
         {"Показать фиксированные цены"},
         {},
         {"Бинт стерильный/шт", "Шприц 2 мл/шт", "Шприц д'Арк/шт"},
         {"set @seeFixPrice=1;"}},
        {"a group",
         "Шприцы",
         {},
         {},
         {"Шприц 2 мл/шт", "Шприц д'Арк/шт"},
         {"declare @id_group_p int;", "exec dbo.prsys_stock_seeListMaterialovInClinicByIdGroup"}},
        {"a group of a material without links",
         "Перевязка",
         {"Скрыть материалы без связок"},
         {},
         {"Вата/"},
         {"set @isHaveLink=0;"}},
        {"a group by wholesale",
         "Бинты",
         {"Показывать только активные связки"},
         {"Опт"},
         {"Бинт стерильный/уп"},
         {"set @Filter='''{CA7E0000-0000-4000-8000-0000000000A2}''';"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Destroys the previous frame with its form, so the pointer is set again at once and the
        // server and clinic are handed over anew.
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_SPRAV_MATERIALOV_NEW(form.get());
        frame->SetServer(&connection);
        frame->ClinicId = kClinic;
        if (k.group) frame->ToggleLayout();
        for (const char* s : k.switches)
            frame->GridMenuItem(std::string("Настройки|") + s)->Click();
        if (!k.ticks.empty()) {
            frame->ShowFilterPanel();
            for (const char* t : k.ticks)
                Tick(t);
            frame->btnApplyFilter->Click();
        }
        if (k.group)
            SelectNode(k.group);
        else
            frame->LoadMaterials();
        EXPECT_EQ(Rows(), k.rows);
        // Searching with the line break in front makes the text match only at the start of a line
        // of the batch.
        for (const char* line : k.lines)
            EXPECT_NE(frame->LastLoadBatch().find(std::string("\r\n") + line), std::string::npos) << line;
        if (k.group) {
            EXPECT_EQ(frame->lbCaption->Caption(), k.group);
            EXPECT_EQ(frame->spMode->Text(), "Режим дерево");
        }
    }
}

TEST_F(MaterialsCatalogueTest, TreeModeListsTheWholeCatalogueUntilANodeIsChosenAndEmptiesTheFindBox) {
    // Never searched for: it is there to show that switching the layout clears the box.
    frame->edFind->SetText("Шприц");
    frame->ToggleLayout();
    EXPECT_FALSE(frame->ListMode());
    EXPECT_EQ(frame->edFind->Text(), "") << "the next refresh loads instead of finding";
    EXPECT_FALSE(frame->pnFind->Visible());
    std::vector<std::string> nodes;
    for (vcl::TTreeNode* n = frame->GroupsTree->Items().GetFirstNode(); n; n = n->GetNext())
        nodes.push_back(std::string(n->Level(), ' ') + n->Text());
    EXPECT_EQ(nodes, (std::vector<std::string>{"Перевязка", " Бинты", "Шприцы"}))
        << "the other clinic's group is not shown";
    // No node is selected yet, so the tree layout falls back to the whole list with its three
    // links in force.
    frame->LoadMaterials();
    EXPECT_EQ(frame->lbCaption->Caption(), "Весь список");
    EXPECT_EQ(Rows().size(), 3u);
    SelectNode("Бинты");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Бинт стерильный/шт"}));
    frame->RefreshKeepingPosition();
    // The node is still selected and the find box empty, so the refresh repeats the load of the
    // group and not that of the whole list.
    EXPECT_NE(LastCommand().find("ByIdGroup"), std::string::npos);
    frame->ToggleLayout();
    EXPECT_TRUE(frame->ListMode());
    EXPECT_EQ(Rows().size(), 3u) << "entering list mode loads";
}

TEST_F(MaterialsCatalogueTest, TheColourRulesInTheirOrder) {
    // Turning both switches off brings in the ended link and Вата. The clicks load the list
    // themselves, so GoTo can follow without a call of LoadMaterials.
    frame->GridMenuItem("Настройки|Показывать только активные связки")->Click();
    frame->GridMenuItem("Настройки|Скрыть материалы без связок")->Click();
    const vcl::TColor white = vcl::clWhite;
    struct Case {
        const char* row;
        int mode;
        bool selected;
        vcl::TColor color;
    };
    // The cases fix the precedence. An ended link keeps its colour even when selected; a selection
    // comes next and covers both the colour of a missing link and that of an automatic one; a row
    // that meets no rule returns the background it was given.
    const std::vector<Case> cases = {
        {"Бинт стерильный/шт", 0, false, white},
        {"Вата/", 0, false, Tfr_SPRAV_MATERIALOV_NEW::kNoLinkColor},
        {"Вата/", 0, true, Tfr_SPRAV_MATERIALOV_NEW::kMaterialSelectedColor},
        {"Шприц 2 мл/шт", 0, false, Tfr_SPRAV_MATERIALOV_NEW::kAutoColor},
        {"Шприц 2 мл/шт", 1, true, Tfr_SPRAV_MATERIALOV_NEW::kLinkSelectedColor},
        {"Шприц 2 мл/шт", 0, true, Tfr_SPRAV_MATERIALOV_NEW::kMaterialSelectedColor},
        {"Бинт стерильный/уп", 1, false, Tfr_SPRAV_MATERIALOV_NEW::kEndedColor},
        {"Бинт стерильный/уп", 1, true, Tfr_SPRAV_MATERIALOV_NEW::kEndedColor},
        {"Бинт стерильный/уп", 0, true, Tfr_SPRAV_MATERIALOV_NEW::kEndedColor},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.row) + " mode " + std::to_string(k.mode) +
                     (k.selected ? " selected" : ""));
        // Selections outlast a change of mode and a move of the cursor, so each case clears them
        // first. ToggleCurrentRow then works on the row GoTo reached and on the set that belongs
        // to the mode, which is why both come before it.
        frame->ClearSelection();
        frame->SetSelectionMode(k.mode);
        GoTo(k.row);
        if (k.selected) frame->ToggleCurrentRow();
        EXPECT_EQ(frame->RowColor(white), k.color);
    }
    // a link of a selected material is coloured in materials mode only
    frame->ClearSelection();
    frame->SetSelectionMode(0);
    GoTo("Бинт стерильный/шт");
    frame->ToggleCurrentRow();
    frame->SetSelectionMode(1);
    // The material is still selected, but link mode looks at the links' own set, which is empty.
    EXPECT_EQ(frame->RowColor(white), white);
}

TEST_F(MaterialsCatalogueTest, CellPicturesSitAtTheirOffsets) {
    frame->LoadMaterials();
    // A single picture starts 9 pixels left of and above the centre: 112 - 9 = 103 and 55 - 9 =
    // 46. The marking and prescription pair starts one pixel inside the corner instead, at 101 and
    // 41, with the second picture 20 pixels further right at 121.
    const vcl::TRect cell{100, 40, 124, 70}; // centre 112, 55
    GoTo("Шприц 2 мл/шт");
    using P = common::MaterialCellPicture;
    // Compares position by position, so the order counts too: marking has to come before
    // prescription.
    auto same = [](const std::vector<P>& a, const std::vector<P>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].image != b[i].image || a[i].left != b[i].left || a[i].top != b[i].top) return false;
        return true;
    };
    EXPECT_TRUE(same(frame->CellPictures("SGS2", cell), {{Tfr_SPRAV_MATERIALOV_NEW::kPicInet, 103, 46}}));
    EXPECT_TRUE(same(frame->CellPictures("SGS3", cell), {{Tfr_SPRAV_MATERIALOV_NEW::kPicAuto, 103, 46}}));
    EXPECT_TRUE(frame->CellPictures("SGS_Close", cell).empty());
    EXPECT_TRUE(frame->CellPictures("SGSisMarking", cell).empty());
    GoTo("Шприц д'Арк/шт");
    EXPECT_TRUE(
        same(frame->CellPictures("SGS_Close", cell), {{Tfr_SPRAV_MATERIALOV_NEW::kPicClosed, 103, 46}}));
    EXPECT_TRUE(
        same(frame->CellPictures("SGSisMarking", cell), {{Tfr_SPRAV_MATERIALOV_NEW::kPicMarking, 101, 41},
                                                         {Tfr_SPRAV_MATERIALOV_NEW::kPicRecept, 121, 41}}))
        << "marking and prescription side by side";
    // This material's link has isinet 0, so the shop column stays empty, and a plain text column
    // has no pictures at all.
    EXPECT_TRUE(frame->CellPictures("SGS2", cell).empty());
    EXPECT_TRUE(frame->CellPictures("NameMaterial", cell).empty());
}

TEST_F(MaterialsCatalogueTest, ThePaintedGridShowsItsCellsAndItsPicturesAsColouredSquares) {
    frame->LoadMaterials();
    // Sized before painting, to give the picture columns and the three rows room to be drawn.
    form->SetBounds(0, 0, 1800, 1000);
    const auto ops = frame->Grid->PaintToOps();
    std::vector<std::string> texts;
    // Operations without lines are skipped, as front() on an empty vector is undefined.
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::DrawText && !op.Lines.empty()) texts.push_back(op.Lines.front());
    for (const char* text : {"Бинт стерильный", "Шприц д'Арк", "S-2", "шт"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "the cell text " << text;
    std::vector<vcl::TColor> shown = common::testing::PaintedPictureCentres(ops);
    std::sort(shown.begin(), shown.end());
    // Red goes into the low byte and blue into the third, the reverse of the usual hex notation:
    // rgb(40, 110, 220) becomes 0xDC6E28.
    auto rgb = [](int r, int g, int b) { return static_cast<vcl::TColor>(r | (g << 8) | (b << 16)); };
    // Five squares from two rows; Бинт стерильный has no flag set and adds none. Both lists are
    // sorted before the comparison, since the order of painting does not matter here.
    std::vector<vcl::TColor> expected = {
        rgb(40, 110, 220), rgb(150, 60, 200), // the syringe: shop, mark-up
                                              // the other syringe: closed, marking, prescription
        rgb(128, 128, 128), rgb(30, 160, 60), rgb(220, 40, 40)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << "no picture drawn as nothing (clNone)";
}

TEST_F(MaterialsCatalogueTest, ColumnSwitchesTwiceComeBackToTheStart) {
    auto visible = [&] {
        std::vector<bool> v;
        for (int i = 0; i < frame->Grid->ColumnCount(); ++i)
            v.push_back(frame->Grid->Columns(i).Visible());
        return v;
    };
    const std::vector<bool> start = visible();
    // Each caption is paired with the columns it governs. An item may govern one column or two,
    // and both of a pair must move together.
    const std::vector<std::pair<const char*, std::vector<std::string>>> switches = {
        {"Показывать код группы", {"ID_SVC_MATERIALS_COMB"}},
        {"Показывать Id Материала", {"ID_SVC_MATERIALS"}},
        {"Показывать период действия", {"dtbeg", "dtend"}},
        {"Показывать информацию по изменениям", {"Avtor", "DTLastChange"}},
        {"Показать фиксированные цены", {"isFixPrice", "FixPrice"}},
    };
    for (const auto& [caption, fields] : switches) {
        SCOPED_TRACE(caption);
        vcl::TMenuItem* item = frame->GridMenuItem(std::string("Настройки|") + caption);
        ASSERT_NE(item, nullptr);
        // Taken from the item and not assumed, so the same steps serve items that start checked
        // and items that start unchecked.
        const bool wasChecked = item->Checked();
        item->Click();
        EXPECT_NE(item->Checked(), wasChecked);
        // After one click the visibility must equal the new check mark: if the item was checked,
        // its columns are now hidden, and the other way round.
        for (const std::string& f : fields)
            EXPECT_NE(frame->Grid->FindColumn(f)->Visible(), wasChecked == false ? false : true) << f;
        // NameEdism belongs to none of the switches and must stay as it was.
        EXPECT_TRUE(frame->Grid->FindColumn("NameEdism")->Visible());
        item->Click();
        // Compares every column and not just the pair, so a side effect on another column would
        // show.
        EXPECT_EQ(visible(), start);
    }
    EXPECT_FALSE(frame->ShowFixedPrices());
    EXPECT_NE(LastCommand().find("set @seeFixPrice=0;"), std::string::npos) << "the switch reloads the list";
}

TEST_F(MaterialsCatalogueTest, FindTakesTheTextAsItIsCutTo250AndLeavesTheClipboard) {
    vcl::Clipboard().SetAsText("the user's own");
    frame->LoadMaterials();
    const std::string loadBatch = frame->LastLoadBatch();
    frame->edFind->SetText("д'Арк");
    int key = vcl::VK_RETURN;
    frame->edFind->KeyUp(key, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Шприц д'Арк/шт"}));
    // The quote is doubled inside the literal, so the procedure receives д'Арк just as it was
    // typed.
    EXPECT_NE(LastCommand().find("set @WhatFind='д''Арк'\r\n"), std::string::npos);
    EXPECT_NE(
        LastCommand().find("exec dbo.prsys_stock_seeListMaterialovInClinicFind @WhatFind,@idglobal_Clinic, "
                           "@seeOnlyActive, @isSetFilter,@Filter, @seeFixPrice, @isSeeNonZeroPosition, "
                           "@isHaveLink;"),
        std::string::npos);
    EXPECT_EQ(vcl::Clipboard().AsText(), "the user's own");
    EXPECT_EQ(frame->LastLoadBatch(), loadBatch) << "a find is not the last load batch";

    frame->edFind->SetText("S-");
    frame->FindMaterials();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Шприц 2 мл/шт", "Шприц д'Арк/шт"}))
        << "a code begins with the text";

    // The letter ж takes two bytes in UTF-8, so 260 of them make 520 bytes. Cut to 250 characters,
    // 500 bytes remain; a cut at 250 bytes would leave just 125 letters and fail the check.
    std::string longText;
    for (int i = 0; i < 260; ++i)
        longText += "ж";
    frame->edFind->SetText(longText);
    frame->FindMaterials();
    EXPECT_NE(LastCommand().find("set @WhatFind='" + longText.substr(0, 500) + "'\r\n"), std::string::npos)
        << "250 characters (500 bytes)";
    EXPECT_TRUE(Rows().empty());

    // a refresh finds while the box holds text; an empty box loads
    frame->edFind->SetText("Бинт");
    // The box decides: with text in it the refresh goes to the find procedure, and no load is sent
    // last.
    frame->RefreshKeepingPosition();
    EXPECT_NE(LastCommand().find("Find"), std::string::npos);
    frame->edFind->SetText("");
    // Set again, because KeyUp takes the key by reference and may have changed it.
    key = vcl::VK_RETURN;
    frame->edFind->KeyUp(key, 0);
    // A find does not touch the stored load batch, so the two being equal shows that Enter ran a
    // load this time.
    EXPECT_EQ(LastCommand(), frame->LastLoadBatch());
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(MaterialsCatalogueTest, TheFilterPanelListsCategoriesUntickedAndStaysAppliedOnceApplied) {
    frame->ShowFilterPanel();
    EXPECT_TRUE(frame->FilterPanel->Visible());
    EXPECT_EQ(frame->FilterPanel->Caption(), "Категории цен. Фильтр");
    ASSERT_EQ(frame->Categories->CheckItems().Count(), 2);
    // Опт was seeded second but is listed first, so the position in the panel is not the order of
    // insertion.
    EXPECT_EQ(frame->Categories->CheckItems()[0].Caption, "Опт");
    Tick("Розница");
    // The button loads the list as well: the rows are read below with no other call between.
    frame->btnApplyFilter->Click();
    EXPECT_TRUE(frame->FilterApplied());
    EXPECT_TRUE(frame->FilterPanel->Visible()) << "the panel stays open";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Бинт стерильный/шт", "Шприц 2 мл/шт"}));
    // reopened: every tick lost, the next load sends no keys but is still filtered
    frame->ShowFilterPanel();
    EXPECT_FALSE(frame->Categories->Checked(0));
    EXPECT_FALSE(frame->Categories->Checked(1));
    // The filter is still in force although its ticks are gone, so the flag stays 1 while the key
    // list is NULL.
    frame->LoadMaterials();
    EXPECT_NE(LastCommand().find("set @isSetFilter=1;\r\nset @Filter=NULL;"), std::string::npos);
    frame->edFind->SetText("Шприц");
    frame->FindMaterials();
    // The find batch puts the fixed-price line between the filter flag and the keys, whereas the
    // load batch sets those two one after the other. The text checked above would therefore not be
    // found here.
    EXPECT_NE(LastCommand().find("set @isSetFilter=1;\r\nset @seeFixPrice=0;\r\nset @Filter=NULL;"),
              std::string::npos);
}

// The modifiers are compared as a whole and not tested bit by bit: Shift+Ctrl+Enter does contain
// Shift and still must not toggle. Enter answers to Shift and the left button to Ctrl, and
// swapping the two does nothing.
TEST_F(MaterialsCatalogueTest, KeysAndClicksToggleOnlyWithExactlyShiftOrCtrl) {
    frame->GridMenuItem("Настройки|Показывать только активные связки")->Click();
    // One positioning serves all the cases, since toggling leaves the cursor where it is.
    GoTo("Бинт стерильный/шт");
    struct Case {
        const char* name;
        bool key; // Enter, else a mouse release
        // Has no effect in the cases where key is true.
        vcl::TMouseButton button;
        vcl::TShiftState shift;
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"Shift+Enter", true, vcl::mbLeft, vcl::ssShift, true},
        {"Shift+Ctrl+Enter", true, vcl::mbLeft, vcl::ssShift | vcl::ssCtrl, false},
        {"Enter", true, vcl::mbLeft, 0, false},
        {"Ctrl+Enter", true, vcl::mbLeft, vcl::ssCtrl, false},
        {"Ctrl+left", false, vcl::mbLeft, vcl::ssCtrl, true},
        {"Ctrl+right", false, vcl::mbRight, vcl::ssCtrl, false},
        {"Ctrl+Shift+left", false, vcl::mbLeft, vcl::ssCtrl | vcl::ssShift, false},
        {"left", false, vcl::mbLeft, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from an empty set, so a size of 1 can only come from its own key or
        // click.
        frame->ClearSelection();
        if (k.key)
            KeyUp(vcl::VK_RETURN, k.shift);
        else
            frame->Grid->OnMouseUp(frame->Grid, k.button, k.shift, 10, 10);
        EXPECT_EQ(frame->SelectedMaterials().size(), k.toggles ? 1u : 0u);
    }
    // a second toggle takes the row out again
    frame->ClearSelection();
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    EXPECT_TRUE(frame->SelectedMaterials().empty());
}

TEST_F(MaterialsCatalogueTest, TwoSelectionsTheirModesAndThePane) {
    frame->GridMenuItem("Настройки|Показывать только активные связки")->Click();
    EXPECT_EQ(frame->spSelection->Text(), "Мат. Выбрано: 0");
    EXPECT_EQ(frame->PaneFillColor(), Tfr_SPRAV_MATERIALOV_NEW::kMaterialsEmptyColor);
    EXPECT_FALSE(frame->PaneBlinking());
    // Ctrl+click and "Выбор всех" record the same two fields
    GoTo("Бинт стерильный/уп");
    frame->Grid->OnMouseUp(frame->Grid, vcl::mbLeft, vcl::ssCtrl, 5, 5);
    // The list holds four rows: 9510 twice, 9512 and 9513. Material 9510 was already picked by the
    // click, and selecting all must neither add it again nor toggle it out, which leaves three.
    frame->GridMenuItem("Выбор|Выбор всех")->Click();
    ASSERT_EQ(frame->SelectedMaterials().size(), 3u) << "two links of one material count once";
    EXPECT_EQ(frame->SelectedMaterials()[0].id, 9510);
    EXPECT_EQ(frame->SelectedMaterials()[0].guid, "{2B000000-0000-4000-8000-000000009510}");
    EXPECT_EQ(frame->SelectedMaterials()[2].guid, "{2B000000-0000-4000-8000-000000009513}");
    EXPECT_TRUE(frame->SelectedLinks().empty());
    EXPECT_EQ(frame->spSelection->Text(), "Мат. Выбрано: 3");
    EXPECT_EQ(frame->PaneFillColor(), Tfr_SPRAV_MATERIALOV_NEW::kMaterialSelectedColor);
    EXPECT_TRUE(frame->PaneBlinking());
    // What is enabled follows the mode: assigning a group works on materials and closing works on
    // links, so the two swap below when the mode changes. The marking item stays available in link
    // mode.
    EXPECT_TRUE(frame->GridMenuItem("С Выбранными...|Назначить выбранным группу")->Enabled());
    EXPECT_FALSE(frame->GridMenuItem("С Выбранными...|Закрыть связки")->Enabled());

    // link mode keeps the materials and counts its own set
    frame->GridMenuItem("Вкл. Выбор связок")->Click();
    EXPECT_EQ(frame->SelectionMode(), 1);
    EXPECT_TRUE(frame->GridMenuItem("Вкл. Выбор связок")->Checked());
    EXPECT_NE(frame->GridMenuItem("Выбор связок материалов"), nullptr);
    // Both of these captions must be found in link mode, while the paths under "С Выбранными..."
    // used below keep working.
    EXPECT_NE(frame->GridMenuItem("С выбранными связками материалов..."), nullptr);
    EXPECT_FALSE(frame->GridMenuItem("С Выбранными...|Назначить выбранным группу")->Enabled());
    EXPECT_TRUE(frame->GridMenuItem("С Выбранными...|Закрыть связки")->Enabled());
    EXPECT_TRUE(frame->GridMenuItem("С Выбранными...|Установить признак маркировки")->Enabled());
    // Zero although three materials are selected: in link mode the pane counts the links' set.
    EXPECT_EQ(frame->spSelection->Text(), "Связ. Выбрано: 0");
    EXPECT_EQ(frame->PaneFillColor(), Tfr_SPRAV_MATERIALOV_NEW::kLinksEmptyColor);
    GoTo("Шприц 2 мл/шт");
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    // A link is recorded by its global key as text, braces included, and not by its numeric id.
    EXPECT_EQ(frame->SelectedLinks(), (std::vector<std::string>{kSyringe}));
    EXPECT_EQ(frame->spSelection->Text(), "Связ. Выбрано: 1");
    EXPECT_EQ(frame->PaneFillColor(), Tfr_SPRAV_MATERIALOV_NEW::kLinkSelectedColor);
    // loads keep both sets
    frame->LoadMaterials();
    EXPECT_EQ(frame->SelectedLinks().size(), 1u);
    // a double click on the pane switches back
    frame->StatusBar->MouseDown(vcl::mbLeft, vcl::ssDouble,
                                frame->StatusBar->PanelRect(frame->spSelection->Index()).Left + 2, 2);
    EXPECT_EQ(frame->SelectionMode(), 0);
    // The three materials are back unchanged, whatever was picked in link mode in between.
    EXPECT_EQ(frame->spSelection->Text(), "Мат. Выбрано: 3");
    // the pane's "Отменить выбор" empties both
    frame->PaneMenuItem("Отменить выбор")->Click();
    EXPECT_TRUE(frame->SelectedMaterials().empty());
    EXPECT_TRUE(frame->SelectedLinks().empty());
    EXPECT_FALSE(frame->PaneBlinking());
    EXPECT_FALSE(frame->PaneMenuItem("Показать выбранные")->Enabled()) << "inert items are disabled";
    EXPECT_FALSE(frame->GridMenuItem("Выбор|Инвертировать выбор")->Enabled());
}

TEST_F(MaterialsCatalogueTest, ThePaneBlinksRedUnderTheClock) {
    frame->LoadMaterials();
    // With this clock the test moves time forward itself, so the half seconds are stepped through
    // and not waited for.
    os::FakeClock clock;
    // The replaced clock is kept because it has to be installed again at the end: the fake one is
    // a local variable, and the installed pointer would outlive it. The checks in between do not
    // stop the test, so a failed one still reaches that line.
    os::Clock* previous = os::InstallClock(&clock);
    GoTo("Бинт стерильный/шт");
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    EXPECT_EQ(frame->spSelection->Color(), Tfr_SPRAV_MATERIALOV_NEW::kMaterialSelectedColor);
    // The colour changes every 500 ms: the fill at first, red after one step, the fill again after
    // two.
    clock.AdvanceMs(500);
    EXPECT_EQ(frame->spSelection->Color(), Tfr_SPRAV_MATERIALOV_NEW::kBlinkColor);
    clock.AdvanceMs(500);
    EXPECT_EQ(frame->spSelection->Color(), Tfr_SPRAV_MATERIALOV_NEW::kMaterialSelectedColor);
    frame->ClearSelection();
    // Three steps of 500 ms, an odd number on purpose: had the blinking gone on from the fill
    // colour, the pane would be red at this moment.
    clock.AdvanceMs(1500);
    EXPECT_EQ(frame->spSelection->Color(), Tfr_SPRAV_MATERIALOV_NEW::kMaterialsEmptyColor)
        << "an empty set does not blink";
    os::InstallClock(previous);
}

TEST(MaterialCodes, TheKeyListOfTwoKeysAndItsBase64) {
    const std::string json = common::MaterialCodesJson({"{2B000000-0000-4000-8000-000000009510}", "7"});
    // Braces are stripped from a global key, while a plain id goes through as it is. Each key ends
    // with a line break, and the comma stands at the start of the next line.
    EXPECT_EQ(json, "{\"codes\" : [\"2B000000-0000-4000-8000-000000009510\"\r\n,\"7\"\r\n]}\r\n");
    const std::string line = common::MaterialCodesLine({"{2B000000-0000-4000-8000-000000009510}", "7"});
    ASSERT_EQ(line.rfind("set @q_JSON='", 0), 0u);
    // The text in front of the Base64 is 13 characters long, so the cut starts at 13. The 15 taken
    // off the length are those 13 plus the two characters that close the line.
    const std::string b64 = line.substr(13, line.size() - 15);
    EXPECT_EQ(b64, rtl::EncodeBase64Mime(json));
    // The JSON is 62 bytes long and 76 Base64 characters hold 57, so two keys are already enough
    // to reach the break. The literal therefore runs over two lines, and the decoding below has to
    // cope with that.
    EXPECT_EQ(b64.find("\r\n"), 76u) << "a line break after 76 characters";
    EXPECT_EQ(rtl::DecodeBase64(b64), json);
    EXPECT_EQ(common::MaterialCodesJson({}), "{\"codes\" : []}\r\n");
    // The same separators as in the key list, but without the quotes and the JSON around them; the
    // group picker receives its ids in this form.
    EXPECT_EQ(common::MaterialIdLines({"5", "6", "7"}), "5\r\n,6\r\n,7\r\n");
}

TEST_F(MaterialsCatalogueTest, CommandsOverTheSelectionReachTheDatabaseThroughTheKeyList) {
    frame->LoadMaterials();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // nothing selected: the marking question is asked, nothing sent
    script.Answer("Установить признак маркировки выбранным?", vcl::mrYes);
    // The size of the log is compared before and after the click, so a command of any kind would
    // be noticed.
    const std::size_t sent = connection.proxy->commandTexts.size();
    frame->GridMenuItem("С Выбранными...|Установить признак маркировки")->Click();
    EXPECT_EQ(connection.proxy->commandTexts.size(), sent);
    GoTo("Бинт стерильный/шт");
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    GoTo("Шприц 2 мл/шт");
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    script.Answer("Установить признак маркировки выбранным?", vcl::mrYes);
    frame->GridMenuItem("С Выбранными...|Установить признак маркировки")->Click();
    // The marking batch is the last but one, as one more command follows it before the click
    // returns.
    const std::string marking = connection.proxy->commandTexts.at(connection.proxy->commandTexts.size() - 2);
    // The key list names the materials by numeric id, in the order in which the two rows were
    // selected.
    EXPECT_NE(marking.find(common::MaterialCodesLine({"9510", "9512"})), std::string::npos);
    EXPECT_NE(marking.find("set @idAvtor=77;"), std::string::npos);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where isMarking = 1"), "3")
        << "and the one marked before";
    // The cast makes the compared text a plain 1, whatever form a bit field would take as a
    // string.
    EXPECT_EQ(Value("select cast(isMarking as int) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9512"),
              "1");
    frame->GridMenuItem("С Выбранными...|Установить признак рецептурного")->Click(); // asks nothing
    EXPECT_EQ(
        Value(
            "select count(*) from dbo.SVC_MATERIALS where isRecept = 1 and ID_SVC_MATERIALS in (9510, 9512)"),
        "2");

    // the marking group goes by the materials' global keys, and after the link mode too
    Exec("insert into dbo.cfg_mark_groups (id_mark_group, name_mark_group) values "
         "('{3C000000-0000-4000-8000-000000000001}', N'Лекарства')");
    // From here on the links' set is the one in force, and it is still empty. The command below
    // must take the two selected materials all the same.
    frame->SetSelectionMode(1);
    // The choosers are replaceable functions that return the chosen value, so no window opens
    // during the test.
    frame->ChooseMarkGroup = [](Tfr_SPRAV_MATERIALOV_NEW&) {
        return std::string("{3C000000-0000-4000-8000-000000000001}");
    };
    frame->GridMenuItem("С Выбранными...|Назначить группу маркированных товаров")->Click();
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where id_mark_group = "
                    "'{3C000000-0000-4000-8000-000000000001}'"),
              "2");
    // links: the tax and the closing on a date
    GoTo("Шприц 2 мл/шт");
    // Puts the first link into the links' set. Up to now just materials were selected, and the tax
    // and closing commands work on links.
    KeyUp(vcl::VK_RETURN, vcl::ssShift);
    frame->ChooseTax = [](Tfr_SPRAV_MATERIALOV_NEW&) { return 5; };
    frame->GridMenuItem("С Выбранными...|Назначить НДС")->Click();
    EXPECT_EQ(
        Value(
            "select id_LIBFPTR_PARAM_TAX_TYPE from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9603"),
        "5");
    EXPECT_EQ(Value("select idAvtor from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIAL_COMB = 9603"), "77");
    // Ends the test if the link is not found, because the field read next belongs to the current
    // row.
    ASSERT_TRUE(frame->List().Locate("ID_SVC_MATERIALS_COMB", rtl::Variant(9603)));
    EXPECT_EQ(frame->List().FieldByName("text_LIBFPTR_PARAM_TAX_TYPE").AsString(), "НДС 20%")
        << "the list names it";
    frame->CloseLinksFromPanel(rtl::EncodeDate(2026, 3, 1));
    // Style 112 gives yyyymmdd, so the expected text does not depend on the server's date format.
    EXPECT_EQ(Value("select CONVERT(varchar(8), DTEND, 112) from dbo.SVC_MATERIAL_COMB where "
                    "ID_SVC_MATERIAL_COMB = 9603"),
              "20260301");
    // The two are 9603, closed just now, and 9602, which was seeded as ended yesterday.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where DTEND is not null"), "2")
        << "only the selected";
    // Opening sets DTEND back to NULL. The link needs no new selection, since it stayed in the set
    // through the closing.
    frame->GridMenuItem("С Выбранными...|Открыть связки")->Click();
    EXPECT_EQ(
        Value(
            "select count(*) from dbo.SVC_MATERIAL_COMB where DTEND is null and ID_SVC_MATERIAL_COMB = 9603"),
        "1");
    // the panel refuses an empty selection
    frame->ClearSelection();
    // Shown by hand, so that the hidden panel checked below proves that the refusal closed it too.
    frame->LinkClosePanel->SetVisible(true);
    frame->CloseLinksFromPanel(rtl::EncodeDate(2026, 3, 1));
    EXPECT_EQ(script.Texts().back(), "Нет данных, вначале выберите материалы");
    EXPECT_FALSE(frame->LinkClosePanel->Visible());
    // the group picker gets the ids one per line, and both sets are emptied whatever it did
    frame->SetSelectionMode(0);
    frame->SelectAll();
    std::string given;
    frame->GroupPicker = [&](Tfr_SPRAV_MATERIALOV_NEW&, const std::string& keys) { given = keys; };
    frame->GridMenuItem("С Выбранными...|Назначить выбранным группу")->Click();
    EXPECT_EQ(given, "9510\r\n,9512\r\n,9513\r\n");
    EXPECT_TRUE(frame->SelectedMaterials().empty());
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsCatalogueTest, CatalogueWideBatchesAskWhereTheyShould) {
    vcl::TDialogScript script;
    frame->GridMenuItem("Всем пустым выставить категорию цены по умолчанию")->Click(); // asks nothing
    // 9604 is the link seeded without a category, so a count of 0 means that it has received one.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where idCategor is null and "
                    "ID_SVC_MATERIAL_COMB = 9604"),
              "0");
    script.Answer("Сгенерировать связки для  терминала сбора данных?", vcl::mrNo);
    frame->GridMenuItem("ТСД|Сгенерировать связки для ТСД")->Click();
    // Counted over the whole table: after a No, not a single link may be marked.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIAL_COMB where isTSD = 1"), "0");
    script.Answer("Заполнить справочник штрих-кодов на основании поля \"Код ст.версия\"?", vcl::mrYes);
    frame
        ->GridMenuItem(
            "Дополнительно|Заполнить справочник штрихкодов (1с) на основании поля код (старая версия)")
        ->Click();
    // The four are 9601 to 9604, the ended 9602 included; link 9609 of the other clinic is left
    // out.
    EXPECT_EQ(Value("select count(*) from dbo.repl_SCodeMaterials"), "4") << "one per link of the clinic";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsCatalogueTest, DeleteTakesOnlyAMaterialWithoutLinksAndAsksFirst) {
    // Вата has no link, so it enters the list only after this switch is turned off.
    frame->GridMenuItem("Настройки|Скрыть материалы без связок")->Click();
    vcl::TDialogScript script;
    GoTo("Бинт стерильный/шт");
    KeyUp(vcl::VK_DELETE, 0); // a row with a link: nothing asked, nothing deleted
    GoTo("Вата/");
    // The same key is pressed twice on the same row, first with No and then with Yes, so the
    // answer is the one thing that differs. The cursor has to stay on Вата after the No.
    script.Answer("Вы действительно хотите удалить материал из справочника?", vcl::mrNo);
    KeyUp(vcl::VK_DELETE, 0);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9511"), "1");
    script.Answer("Вы действительно хотите удалить материал из справочника?", vcl::mrYes);
    KeyUp(vcl::VK_DELETE, 0);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9511"), "0");
    // The list had four rows with Вата, and nothing here asks for a reload, so the command does it
    // itself.
    EXPECT_EQ(Rows().size(), 3u) << "the list re-fetched";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsCatalogueTest, GroupCommandsOfTheTree) {
    frame->ToggleLayout();
    vcl::TDialogScript script;
    // a new main group and a child of the selected one
    frame->TreeMenuItem("Добавить главную группу к списку материалов")->Click();
    EXPECT_TRUE(frame->GroupPanel->Visible());
    frame->GroupEditor->edNameGroup->SetText("Иглы д'Арк");
    // The panel's button handler is called directly, and it needs no sender.
    frame->GroupPanel->OkClick(nullptr);
    EXPECT_FALSE(frame->GroupPanel->Visible());
    // Ends the test if the group is missing, so that the later steps do not work with a null node.
    ASSERT_NE(Node("Иглы д'Арк"), nullptr);
    // The node selected here becomes the parent of the group added next.
    frame->GroupsTree->SetSelected(Node("Шприцы"));
    frame->TreeMenuItem("Добавить дочернюю группу")->Click();
    frame->GroupEditor->edNameGroup->SetText("Инсулиновые");
    frame->GroupEditor->mmDescription->SetText("U-100");
    frame->GroupPanel->OkClick(nullptr);
    ASSERT_NE(Node("Инсулиновые"), nullptr);
    EXPECT_EQ(Node("Инсулиновые")->Parent()->Text(), "Шприцы");
    // the rename starts from the name and is saved; the description left empty stays; an empty name is
    // refused
    const std::string description =
        "select DescrMaterial from dbo.SVC_MATERIALS where NameMaterial like N'Инсулиновые%'";
    frame->GroupsTree->SetSelected(Node("Инсулиновые"));
    frame->TreeMenuItem("Редактировать группу")->Click();
    EXPECT_EQ(frame->GroupEditorMode(), 22);
    EXPECT_EQ(frame->GroupEditor->edNameGroup->Text(), "Инсулиновые");
    // The new name begins with the old one, so the LIKE query above still finds the row after the
    // rename. The description box is not touched, which lets the check on U-100 show that the
    // stored text survives.
    frame->GroupEditor->edNameGroup->SetText("Инсулиновые шприцы");
    frame->GroupPanel->OkClick(nullptr);
    EXPECT_NE(Node("Инсулиновые шприцы"), nullptr);
    EXPECT_EQ(Value(description), "U-100");
    frame->GroupsTree->SetSelected(Node("Инсулиновые шприцы"));
    frame->TreeMenuItem("Редактировать группу")->Click();
    frame->GroupEditor->edNameGroup->SetText("");
    // The refusal of the empty name arrives as an error window, and that window needs a scripted
    // answer too.
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->GroupPanel->OkClick(nullptr);
    EXPECT_NE(Node("Инсулиновые шприцы"), nullptr) << "the group keeps its name";
    EXPECT_EQ(Value(description), "U-100");
    // a group with materials is refused after the question; an empty one goes
    frame->GroupsTree->SetSelected(Node("Шприцы"));
    script.Answer("Удалить группу материалов \"Шприцы\"?", vcl::mrYes);
    // The answers are given in the order of the windows: first the question, then the error that
    // follows the Yes.
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->TreeMenuItem("Удалить")->Click();
    EXPECT_NE(Node("Шприцы"), nullptr);
    frame->GroupsTree->SetSelected(Node("Иглы д'Арк"));
    // Part of the question is enough for the script here; the full text also names the group, as
    // in the case of Шприцы above.
    script.Answer("Удалить группу материалов", vcl::mrNo);
    frame->TreeMenuItem("Удалить")->Click();
    EXPECT_NE(Node("Иглы д'Арк"), nullptr) << "No keeps it";
    frame->GroupsTree->SetSelected(Node("Иглы д'Арк"));
    script.Answer("Удалить группу материалов", vcl::mrYes);
    frame->TreeMenuItem("Удалить")->Click();
    EXPECT_EQ(Node("Иглы д'Арк"), nullptr);
    EXPECT_EQ(script.Problems(), "");
}

// The stock module's screen: a subclass that replaces both grid operations.
class StockMaterials : public Tfr_SPRAV_MATERIALOV_NEW {
public:
    using Tfr_SPRAV_MATERIALOV_NEW::Tfr_SPRAV_MATERIALOV_NEW;
    std::vector<std::string> events;
    // Overrides without calling the base, so the default toggling cannot run. The entry also notes
    // whether the sender was the grid, which shows that the frame passes the event's own sender
    // on.
    void GridKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState) override {
        events.push_back(std::string(sender == Grid ? "grid " : "? ") + "key " + std::to_string(key));
    }
    // Records the coordinates so that the test can see the event's own arguments arrive.
    void GridMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) override {
        events.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    }
};

TEST_F(MaterialsCatalogueTest, ASubclassReceivesTheGridEventsInPlaceOfTheDefaults) {
    // The form on the stack owns the frame created below and deletes it at the end of the test, so
    // no delete is needed.
    vcl::TForm host(nullptr);
    auto* stock = new StockMaterials(&host);
    stock->SetServer(&connection);
    stock->ClinicId = kClinic;
    stock->LoadMaterials();
    int key = vcl::VK_RETURN;
    // Shift+Enter and Ctrl+left are the two gestures that toggle a row by default. If a default
    // handler still ran beside the override, the selection checked at the end would not be empty.
    stock->Grid->KeyUp(key, vcl::ssShift);
    stock->Grid->OnMouseUp(stock->Grid, vcl::mbLeft, vcl::ssCtrl, 3, 4);
    EXPECT_EQ(stock->events,
              (std::vector<std::string>{"grid key " + std::to_string(vcl::VK_RETURN), "mouse 3,4"}));
    EXPECT_TRUE(stock->SelectedMaterials().empty()) << "the defaults did not run";
}

} // namespace
