// The price list frame: the groups tree, the group, find and reload batches, the columns, the marks and
// the colour rules, the selection marks and their key list, the switches, the keys and the period pane.

#include "modules/steward/tests/PriceListFixture.h"

#include "modules/steward/pricelist/ServiceKeyList.h"

#include "common/foundation/ButtonPictures.h"
#include "common/tests/PaintedPictures.h"

#include "rtl/Base64.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/StockPictures.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <algorithm>

namespace {

using steward::Tfr_uslugiPriceWork;

class PriceListFrameTest : public steward::testing::PriceListTest {};

// The price list window made under the real fonts (the fonts come before the fixture's frame), with the
// product's button pictures.
class PriceListFitTest : public steward::testing::PriceListTest {
protected:
    textfit::RealFonts fonts;
    void SetUp() override {
        common::InstallButtonPictures();
        steward::testing::PriceListTest::SetUp();
    }
    void TearDown() override {
        steward::testing::PriceListTest::TearDown();
        vcl::InstallStockTable(nullptr);
    }
};

// Under the real fonts the price list window shows its captions whole, with a group's services listed.
TEST_F(PriceListFitTest, ThePriceListWindowShowsItsCaptionsWhole) {
    vcl::TDialogScript script;
    form->SetBounds(0, 0, 1280, 770); // the window maximised on the screen the pictures are taken on
    frame->Start();
    frame->GroupsTree->SetSelected(frame->GroupsTree->Items().GetFirstNode()->GetNext());
    const auto report = textfit::CutCaptions(*form);
    EXPECT_EQ(textfit::Describe(report.cut), "");
    EXPECT_EQ(textfit::Describe(report.blank), "") << "a picture-only button without its picture";
}

TEST_F(PriceListFrameTest, TheTreeOfTheClinicsGroupsUnderOneRoot) {
    frame->Start();
    std::vector<std::string> nodes;
    for (vcl::TTreeNode* n = frame->GroupsTree->Items().GetFirstNode(); n; n = n->GetNext())
        nodes.push_back(std::string(n->Level(), ' ') + n->Text());
    EXPECT_EQ(nodes, (std::vector<std::string>{"Группы услуг", " Терапия", " Хирургия", "  Полостные"}))
        << "the other clinic's group is not shown";
    EXPECT_EQ(frame->PharmacyServiceKey(), "") << "no pharmacy service set";
    EXPECT_FALSE(frame->clLoadData->Active()) << "nothing is listed before a node is chosen";
}

TEST_F(PriceListFrameTest, TheFirstNodeListsTheMainGroupsWithTheGroupColumns) {
    frame->Start();
    ShowGroup("Группы услуг");
    EXPECT_TRUE(frame->GroupColumnsShown());
    EXPECT_EQ(GridFields(), (std::vector<std::string>{"CodeServicesFull", "NameServices", "DescrServices"}));
    EXPECT_FALSE(frame->pnSearch->Visible());
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Терапия", "Хирургия"}));
    EXPECT_EQ(frame->lbGridCaption->Caption(), " Группы услуг ");

    ShowGroup("Терапия");
    EXPECT_FALSE(frame->GroupColumnsShown());
    EXPECT_EQ(frame->DBGridEh1->ColumnCount(), 20);
    EXPECT_EQ(GridFields().front(), "SSGE");
    EXPECT_EQ(GridFields().back(), "TxtStandart");
    EXPECT_TRUE(frame->pnSearch->Visible());
    EXPECT_EQ(frame->DBGridEh1->Columns(14).Title().Caption, "Стоимость|Материалов|руб");
}

TEST_F(PriceListFrameTest, TheGroupBatchAndTheSeeAllSwitch) {
    frame->Start();
    connection.proxy->commandTexts.clear();
    ShowGroup("Терапия");
    const std::string id = frame->GroupsTree->GetSelectedID();
    EXPECT_EQ(LastCommand(),
              "declare @isOlddataFormat bit;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\n"
              "declare @gl_id_svc_services_p uniqueidentifier;\r\ndeclare @ID_SVC_SERVICES_P int;\r\n"
              "declare @isSeeAll bit;\r\ndeclare @isCheckSums bit;\r\nset @isOlddataFormat=1;\r\n"
              "set @idglobal_Clinic=dbo.getClinicID();\r\nset @gl_id_svc_services_p=null;\r\n"
              "set @ID_SVC_SERVICES_P=" + id + ";\r\nset @isSeeAll=1;\r\nset @isCheckSums=0;\r\n"
              "exec dbo.prsys_admin_serv_SeeListServicesOfGroup @isOlddataFormat,@idglobal_Clinic,"
              "@gl_id_svc_services_p,@ID_SVC_SERVICES_P, @isSeeAll, @isCheckSums;\r\n");
    EXPECT_EQ(frame->LastListBatch(), LastCommand());
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Осмотр", "Чистка д'Артаньяна"}))
        << "the other clinic's service is not listed";
    EXPECT_EQ(frame->spSeeAll->Text(), "Весь список");

    // a double click on the pane (the press of a double click fires it)
    frame->StatusBar1->MouseDown(vcl::mbLeft, vcl::ssDouble,
                                 frame->StatusBar1->PanelRect(frame->spSeeAll->Index()).Left + 2, 2);
    EXPECT_EQ(frame->SeeAll(), 0);
    EXPECT_EQ(frame->spSeeAll->Text(), "Действующие");
    EXPECT_NE(LastCommand().find("set @isSeeAll=0;"), std::string::npos);
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Осмотр", "Чистка д'Артаньяна"}))
        << "the vaccination ended yesterday; the cleaning starts today";
}

TEST_F(PriceListFrameTest, FindWithAQuoteCoversThePriceListAndIsReloaded) {
    frame->Start();
    ShowGroup("Хирургия");
    connection.proxy->commandTexts.clear();
    frame->edSearch->SetText("д'Арт");
    int key = vcl::VK_RETURN;
    frame->edSearch->OnKeyDown(frame->edSearch, key, {});
    EXPECT_EQ(LastCommand(),
              "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @isSeeAll bit;\r\n"
              "declare @WhatFind nvarchar(150);\r\ndeclare @isCheckSums bit;\r\n"
              "set @idglobal_Clinic=dbo.getClinicID();\r\nset @isSeeAll=1;\r\nset @WhatFind=N'д''Арт';\r\n"
              "set @isCheckSums=0;\r\n"
              "exec  [dbo].[prsys_admin_serv_SeeListServicesByFind] @idglobal_Clinic, @isSeeAll,@WhatFind,"
              "@isCheckSums;\r\n");
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Чистка д'Артаньяна"}))
        << "found outside the chosen group";
    EXPECT_FALSE(frame->GroupColumnsShown()) << "the grid keeps its columns";

    frame->edSearch->SetText("Осмотр");
    frame->FindServices();
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Осмотр"}));
    // a reload runs the last batch again and comes back to the record
    Exec("update dbo.SVC_SERVICES set NameServices = N'Осмотр повторный' where ID_SVC_SERVICES = 9113");
    frame->ReloadServices();
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Осмотр", "Осмотр повторный"}));
    frame->clLoadData->SetRecNo(2);
    frame->ReloadServices();
    EXPECT_EQ(frame->clLoadData->RecNo(), 2);
    EXPECT_NE(LastCommand().find("prsys_admin_serv_SeeListServicesByFind"), std::string::npos);
}

TEST_F(PriceListFrameTest, PriceControlAsksForCheckSums) {
    frame->Start();
    frame->ServiceMenuItem("Контроль стоимости услуги")->Click();
    EXPECT_TRUE(frame->PriceControl());
    ShowGroup("Терапия");
    EXPECT_NE(LastCommand().find("set @isCheckSums=1;"), std::string::npos);
    GoTo("Осмотр");
    EXPECT_EQ(frame->clLoadData->FieldByName("chSumMat").AsFloat(), 0) << "no consumption rates";
    EXPECT_EQ(frame->clLoadData->FieldByName("PriceMaterials").AsFloat(), 50);
    frame->ServiceMenuItem("Контроль стоимости услуги")->Click();
    EXPECT_FALSE(frame->PriceControl());
}

// The colour of a cell: the six rules in order, a later one winning.
TEST_F(PriceListFrameTest, TheColourRulesInOrder) {
    Exec(std::string("exec dbo.prsys_admin_settings_save_service_apteka '") + kCleaning + "'");
    frame->Start();
    frame->ServiceMenuItem("Контроль стоимости услуги")->Click(); // on
    ShowGroup("Терапия");
    struct Case {
        const char* row;
        const char* field;
        bool selectedCell;
        bool marked;
        bool control;
        vcl::TColor expected;
    };
    const vcl::TColor none = vcl::clWindow;
    const Case cases[] = {
        {"Вакцинация", "NameServices", false, false, true, none},
        {"Осмотр", "NameServices", false, false, true, Tfr_uslugiPriceWork::kMaterialsColor},
        {"Осмотр", "NameServices", true, false, true, none}, // the selected cell keeps its colour
        {"Осмотр", "NameServices", false, true, true, Tfr_uslugiPriceWork::kMarkedColor},
        {"Вакцинация", "PriceWork", false, false, true, Tfr_uslugiPriceWork::kNegativeColor},
        {"Вакцинация", "PriceServices", false, false, true, Tfr_uslugiPriceWork::kNegativeColor},
        {"Вакцинация", "PriceServices", false, true, true, Tfr_uslugiPriceWork::kMarkedColor},
        {"Осмотр", "PriceMaterials", false, false, true, Tfr_uslugiPriceWork::kControlColor}, // 50 against 0
        {"Осмотр", "PriceMaterials", false, false, false, Tfr_uslugiPriceWork::kMaterialsColor},
        {"Вакцинация", "PriceOther", false, false, true, none}, // 5 against 5
        {"Осмотр", "PriceMaterials", false, true, true, Tfr_uslugiPriceWork::kMarkedColor},
        {"Чистка д'Артаньяна", "NameServices", false, false, true, Tfr_uslugiPriceWork::kPharmacyColor},
        {"Чистка д'Артаньяна", "NameServices", false, true, true, Tfr_uslugiPriceWork::kMarkedColor},
    };
    for (const Case& c : cases) {
        if (frame->PriceControl() != c.control) frame->TogglePriceControl();
        GoTo(c.row);
        if (c.marked) frame->ToggleServiceSelection();
        vcl::TColumnEh* column = nullptr;
        for (int i = 0; i < frame->DBGridEh1->ColumnCount(); ++i)
            if (frame->DBGridEh1->Columns(i).FieldName() == c.field) column = &frame->DBGridEh1->Columns(i);
        ASSERT_NE(column, nullptr);
        vcl::TColor bg = none;
        vcl::TFont font;
        frame->GridGetCellParams(frame->DBGridEh1, column, font, bg, c.selectedCell ? static_cast<unsigned>(vcl::gdSelected) : 0u);
        EXPECT_EQ(bg, c.expected) << c.row << " " << c.field << (c.marked ? " marked" : "")
                                  << (c.selectedCell ? " selected" : "") << (c.control ? " control" : "");
        if (c.marked) frame->ToggleServiceSelection();
    }
}

TEST_F(PriceListFrameTest, TheMarksOfTheCells) {
    frame->Start();
    ShowGroup("Терапия");
    struct Case {
        const char* row;
        const char* field;
        bool shown;
    };
    const Case cases[] = {
        {"Вакцинация", "SSGE", true},  // ended yesterday
        {"Осмотр", "SSGE", false},     // no period
        {"Чистка д'Артаньяна", "SSGE", false}, // from today, open
        {"Осмотр", "GDS", true},       // private
        {"Вакцинация", "GDS", true},   // common
        {"Осмотр", "SGSisLabDocServ", false},
        {"Чистка д'Артаньяна", "SGSisLabDocServ", true},
        {"Чистка д'Артаньяна", "SGSisHaveStatus", true},
        {"Чистка д'Артаньяна", "sgsUDS", true},
        {"Осмотр", "sgsUDS", false},
        {"Чистка д'Артаньяна", "GSG_R", true},
        {"Осмотр", "GSG_R", false}, // change type 0
        {"Вакцинация", "GSG_R", false}, // none
        {"Осмотр", "NameServices", false},
    };
    for (const Case& c : cases) {
        GoTo(c.row);
        EXPECT_EQ(frame->MarkImageOf(c.field) >= 0, c.shown) << c.row << " " << c.field;
    }
    GoTo("Осмотр");
    const int privateMark = frame->MarkImageOf("GDS");
    GoTo("Вакцинация");
    EXPECT_NE(frame->MarkImageOf("GDS"), privateMark) << "common and private differ";
    ShowGroup("Группы услуг");
    EXPECT_EQ(frame->MarkImageOf("GDS"), -1) << "no mark on a group";
}

TEST_F(PriceListFrameTest, ThePaintedGridShowsItsCellsAndEachMarkAsAColouredSquare) {
    frame->Start();
    ShowGroup("Терапия");
    form->SetBounds(0, 0, 1600, 1000);
    const auto ops = frame->DBGridEh1->PaintToOps();
    std::vector<std::string> texts;
    for (const auto& op : ops)
        if (op.Kind == vcl::TDrawKind::DrawText && !op.Lines.empty()) texts.push_back(op.Lines.front());
    for (const char* text : {"Вакцинация", "Осмотр", "Чистка д'Артаньяна", "T-2", "150"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "the cell text " << text;

    std::vector<vcl::TColor> shown = common::testing::PaintedPictureCentres(ops);
    std::sort(shown.begin(), shown.end());
    auto rgb = [](int r, int g, int b) { return static_cast<vcl::TColor>(r | (g << 8) | (b << 16)); };
    const vcl::TColor grey = rgb(128, 128, 128), blue = rgb(40, 110, 220), orange = rgb(240, 150, 30);
    std::vector<vcl::TColor> expected = {grey, blue, // "Вакцинация": ended yesterday, common
                                         orange,     // "Осмотр": private
                                         // the cleaning: common, laboratory, status, bonuses, work change 1
                                         blue, rgb(150, 60, 200), rgb(150, 90, 40), rgb(230, 190, 0),
                                         rgb(220, 40, 40)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << "no mark drawn as nothing (clNone)";
}

TEST_F(PriceListFrameTest, MarksAndTheirKeyList) {
    frame->Start();
    ShowGroup("Терапия");
    EXPECT_EQ(frame->GetSelectedServiceKeys(), "");
    GoTo("Осмотр");
    int key = vcl::VK_SPACE;
    frame->GridKeyDown(key, {});
    GoTo("Чистка д'Артаньяна");
    key = vcl::VK_INSERT;
    frame->GridKeyDown(key, {});
    GoTo("Вакцинация");
    const std::string two = std::string("'") + kExam + "','" + kCleaning + "',";
    EXPECT_EQ(frame->GetSelectedServiceKeys(), two) << "in row order";
    EXPECT_EQ(frame->clLoadData->FieldByName("NameServices").AsString(), "Вакцинация") << "back at the row";
    EXPECT_EQ(rtl::DecodeBase64(steward::CodesServOfList(two)), two);

    frame->ServiceMenuItem("Выбор|Инвертировать")->Click();
    EXPECT_EQ(frame->GetSelectedServiceKeys(), std::string("'") + kVaccine + "',");
    frame->ServiceMenuItem("Выбор|Выбор всех")->Click();
    EXPECT_EQ(frame->GetSelectedServiceKeys(), std::string("'") + kVaccine + "','" + kExam + "','" + kCleaning + "',");
    frame->ServiceMenuItem("Выбор|Отменить выбор всех")->Click();
    EXPECT_EQ(frame->GetSelectedServiceKeys(), "");
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES between 9111 and 9113"), "3");
}

TEST_F(PriceListFrameTest, DeleteDropsTheRowFromTheLoadedListOnly) {
    frame->Start();
    ShowGroup("Терапия");
    GoTo("Осмотр");
    int key = vcl::VK_DELETE;
    frame->GridKeyDown(key, {});
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Чистка д'Артаньяна"}));
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "1");
    frame->ToggleSeeAll();
    frame->ToggleSeeAll();
    EXPECT_EQ(Column("NameServices"), (std::vector<std::string>{"Вакцинация", "Осмотр", "Чистка д'Артаньяна"}));
}

TEST_F(PriceListFrameTest, ThePeriodPaneAndItsEditor) {
    frame->Start();
    ShowGroup("Терапия");
    GoTo("Вакцинация");
    EXPECT_EQ(frame->spBegin->Text(), "Действует с " + frame->clLoadData->FieldByName("DTBEG").AsString());
    EXPECT_EQ(frame->spEnd->Text(), "по:" + frame->clLoadData->FieldByName("DTEND").AsString());
    EXPECT_NE(frame->spEnd->Text(), "по:");

    std::string caption;
    frame->ShowDialog = [&](vcl::TForm& f) {
        caption = f.Caption();
        frame->clLoadData->FieldByName("DTEND").Clear();
        return vcl::mrOk;
    };
    frame->EditPeriodOfRow();
    EXPECT_EQ(caption, "Период действия услуги");
    EXPECT_EQ(frame->clLoadData->State(), data::TDataSetState::dsBrowse);
    EXPECT_TRUE(frame->clLoadData->FieldByName("DTEND").IsNull()) << "posted into the loaded row";
    EXPECT_EQ(frame->spEnd->Text(), "по:");
    EXPECT_NE(Value("select DTEND from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9112"), "") << "not written back";

    frame->ShowDialog = [&](vcl::TForm&) {
        frame->clLoadData->FieldByName("DTBEG").Clear();
        return vcl::mrCancel;
    };
    frame->EditPeriodOfRow();
    EXPECT_FALSE(frame->clLoadData->FieldByName("DTBEG").IsNull()) << "a cancelled editor changes nothing";
}

TEST_F(PriceListFrameTest, TheLayoutLabel) {
    EXPECT_EQ(frame->lbLayout->Caption(), "Горизонтально");
    EXPECT_EQ(frame->pnTree->Align(), vcl::alTop);
    frame->lbLayout->Click();
    EXPECT_EQ(frame->lbLayout->Caption(), "Вертикально");
    EXPECT_EQ(frame->pnTree->Align(), vcl::alLeft);
    frame->lbLayout->Click();
    EXPECT_EQ(frame->lbLayout->Caption(), "Горизонтально");
    EXPECT_EQ(frame->pnTree->Align(), vcl::alTop);
}

TEST_F(PriceListFrameTest, ThePharmacyServiceIsReadAndAFailureLeavesItEmpty) {
    Exec(std::string("exec dbo.prsys_admin_settings_save_service_apteka '") + kExam + "'");
    frame->LoadPharmacyServiceId();
    EXPECT_TRUE(rtl::SameText(frame->PharmacyServiceKey(), kExam)) << frame->PharmacyServiceKey();
    Exec("drop function dbo.fnsys_admin_settings_load_service_apteka");
    vcl::TDialogScript script;
    script.Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->LoadPharmacyServiceId();
    EXPECT_EQ(frame->PharmacyServiceKey(), "");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace

// The floating panels of the norms tab and of the group editor, driven by the mouse through the form: a
// left press on the caption bar asks the window system to move the panel, a right one does not; the left
// grip hides the materials panel on a click and the group editor only on a double click.
TEST_F(PriceListFrameTest, TheFloatingPanelsMoveByTheirCaptionAndHideByTheirGrip) {
    form->SetBounds(0, 0, 1200, 800);
    auto lastCommand = [](vcl::TControl* panel) -> std::intptr_t {
        std::intptr_t out = 0;
        for (const auto& m : panel->Messages())
            if (m.Msg == vcl::WM_SYSCOMMAND) out = m.WParam;
        return out;
    };
    struct Case {
        const char* name;
        vcl::TTabSheet* page;
        vcl::TControl* panel;
        vcl::TControl* caption;
        vcl::TControl* grip;
        bool doubleClick;
    } cases[] = {
        {"materials", frame->tsNorms, frame->pnMaterials, frame->pnMaterialsCaption, frame->pnMaterialsGrip, false},
        {"group editor", frame->tsServices, frame->pnGroupEditor, frame->pnGroupEditorCaption,
         frame->pnGroupEditorGrip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->PageControl1->SetActivePage(c.page);
        c.panel->SetVisible(true);
        // the caption spans the top inside the panel's border, the grip the left edge below the top bars
        const int border = c.caption->Left();
        EXPECT_LE(border, 2);
        EXPECT_EQ(c.caption->Top(), border);
        EXPECT_EQ(c.caption->Width(), c.panel->Width() - 2 * border);
        EXPECT_EQ(c.grip->Left(), border);
        EXPECT_GE(c.grip->Top(), c.caption->Top() + c.caption->Height());
        EXPECT_GT(c.grip->Height(), 20);

        vcl::TInput::MouseDown(c.caption, vcl::mbRight, vcl::ssRight, 40, 5);
        vcl::TInput::MouseUp(c.caption, vcl::mbRight, 0, 40, 5);
        EXPECT_EQ(lastCommand(c.panel), 0) << "a right press moves nothing";
        vcl::TInput::MouseDown(c.caption, vcl::mbLeft, vcl::ssLeft, 40, 5);
        vcl::TInput::MouseUp(c.caption, vcl::mbLeft, 0, 40, 5);
        EXPECT_EQ(lastCommand(c.panel), static_cast<std::intptr_t>(vcl::SC_DRAGMOVE));
        EXPECT_TRUE(c.panel->Visible());

        vcl::TInput::ClickAt(c.grip, 4, 20);
        EXPECT_EQ(c.panel->Visible(), c.doubleClick) << "a single click on the grip";
        if (c.doubleClick) {
            vcl::TInput::DblClickAt(c.grip, 4, 20);
            EXPECT_FALSE(c.panel->Visible());
        }
    }
}
