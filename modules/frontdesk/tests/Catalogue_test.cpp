// The card catalogue, the calls list, the floating container panel, the reception window's card opening
// and quick access strip, and the reception's executor additions, over the real server in-process with
// the recording card library.

#include "FrontdeskFixture.h"

#include "common/foundation/LeftMenu.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/reception/TmyConteinerPanel.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ListView.h"
#include "vcl/StatusControls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace {

using frontdesk::testing::FrontdeskTest;

class CatalogueTest : public FrontdeskTest {
protected:
    void SetUp() override {
        FrontdeskTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        catalogue = new common::Tfr_listKartsCATALOG(form.get());
        catalogue->SetRemoteServer(&connection);
        catalogue->Login = "reg";
        catalogue->Password = "pw";
    }
    void TearDown() override {
        form.reset();
        FrontdeskTest::TearDown();
    }
    vcl::TTreeNode* Node(const std::string& caption) {
        auto& items = catalogue->Menu().Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text() == caption) return items.Item(i);
        return nullptr;
    }
    void Choose(const std::string& caption) {
        auto* node = Node(caption);
        ASSERT_TRUE(node) << caption;
        catalogue->Menu().SetSelected(node);
        catalogue->OpenSelectedNode();
    }
    int Pages() const { return catalogue->RzPageControl1->PageCount(); }
    std::string ActiveCaption() const { return catalogue->RzPageControl1->ActivePage()->Caption(); }
    std::unique_ptr<vcl::TForm> form;
    common::Tfr_listKartsCATALOG* catalogue = nullptr;
};

TEST_F(CatalogueTest, TheMenuWithTheClinicsCabinetsAndItsNodeTexts) {
    catalogue->LoadMenuTree();
    auto* cabinets = Node("Лечебные кабинеты");
    ASSERT_TRUE(cabinets);
    ASSERT_EQ(cabinets->Count(), 2); // the clinic's own, by name
    EXPECT_EQ(cabinets->Item(0)->Text(), "Терапия");
    EXPECT_EQ(cabinets->Item(1)->Text(), "Хирургия");
    const auto* top = catalogue->NodeData(cabinets);
    const auto* cab = catalogue->NodeData(cabinets->Item(1));
    ASSERT_TRUE(top && cab);
    EXPECT_EQ((*top)[1], "100001");
    EXPECT_EQ((*top)[3], "100001");
    EXPECT_EQ((*cab)[0], "2");
    EXPECT_EQ((*cab)[1], "100001");
    EXPECT_EQ((*cab)[3], "REG_LECH_CAB_001");
    const int counter = catalogue->NodeCounter;
    EXPECT_EQ(counter, 12);
    catalogue->LoadMenuTree(); // the counter goes on
    EXPECT_EQ((*catalogue->NodeData(Node("Поиск клиентов и животных")))[2], std::to_string(counter + 1));
}

TEST_F(CatalogueTest, TabsAreReusedByNodeAndByShortcut) {
    RecordMaker(common::kCatalogueFamily, common::kResultsGridMaker);
    RecordMaker(common::kCatalogueFamily, "70007");
    catalogue->LoadMenuTree();
    Choose("Счета и платежи");
    Choose("Карточки за сегодня");
    Choose("Счета и платежи");
    EXPECT_EQ(Pages(), 2);
    EXPECT_EQ(ActiveCaption(), "Счета и платежи");
    catalogue->OpenBillsAndPayments(); // the same node's tab
    EXPECT_EQ(Pages(), 2);
    catalogue->OpenMyRecords();
    catalogue->OpenMyRecords();
    EXPECT_EQ(Pages(), 3);
    EXPECT_EQ(ActiveCaption(), "Мои записи на прием");
    catalogue->OpenRunCode(999777, 999777);
    EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->ControlCount(), 0);

    // the cabinet's grid and the day's cards (134: today to the end of the day, its buttons)
    auto* surgery = Node("Лечебные кабинеты")->Item(1);
    catalogue->Menu().SetSelected(surgery);
    catalogue->OpenSelectedNode();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], "70007 run=70007");
    EXPECT_EQ(made[1], "Tfr_GridSeeResults run=134 find table=134 buttons=111011");
    EXPECT_EQ(made[2], "Tfr_GridSeeResults run=5 cab=2 table=REG_LECH_CAB_001");
    EXPECT_EQ(contexts[1].PeriodBegin, rtl::Date().Value());
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", rtl::TDateTime(contexts[1].PeriodEnd)),
              rtl::FormatDateTime("yyyymmdd", rtl::Date()) + " 23:59:59.996");

    catalogue->CloseActiveTab();
    EXPECT_EQ(Pages(), 4);
    EXPECT_EQ(catalogue->RzLabel1->Caption(), ActiveCaption());
}

TEST_F(CatalogueTest, RunCodesThatAreNotNumbersOpenTheGridOfRunCodeZero) {
    RecordMaker(common::kCatalogueFamily, common::kResultsGridMaker);
    Exec("update dbo.mkrt_rg_menu_left set idrun=NULL where idrun=70009");
    Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
         "(newid(), 3, N'Приёмная', 1, newid())");
    catalogue->LoadMenuTree();
    Choose("Планируемые события");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], "Tfr_GridSeeResults run=0 find");
    catalogue->OpenRunCode(70010, 70010); // not in the table: a grid
    catalogue->OpenRunCode(171, 171);
    EXPECT_EQ(made[1], "Tfr_GridSeeResults run=70010 find");
    EXPECT_EQ(made[2], "Tfr_GridSeeResults run=171 find buttons=000100");
    catalogue->OpenSearch(); // the library's search frame
    EXPECT_EQ(ActiveCaption(), "Поиск клиентов и животных");
    ASSERT_EQ(catalogue->RzPageControl1->ActivePage()->ControlCount(), 1);
    EXPECT_EQ(catalogue->RzPageControl1->ActivePage()->Controls(0)->ClassName(), "Tfr_seachfr");
}

TEST_F(CatalogueTest, OpenSearchWithoutItsItemOpensNothing) {
    Exec("delete from dbo.mkrt_rg_menu_left where idrun=1 and idmodul=1");
    catalogue->LoadMenuTree();
    catalogue->OpenSearch();
    EXPECT_EQ(Pages(), 0);
}

// The card of a row: its field by the fallbacks, the clinic and the document, the refreshes of open tabs.
TEST_F(CatalogueTest, OpeningTheCardOfARow) {
    const std::string clinic = kClinic;
    auto row = [](std::initializer_list<std::pair<const char*, const char*>> fields) {
        auto ds = std::make_unique<data::TClientDataSet>();
        for (const auto& f : fields) ds->FieldDefs().Add(f.first, data::TFieldType::ftString, 40);
        ds->CreateDataSet();
        ds->Append();
        for (const auto& f : fields) ds->FieldByName(f.first).SetAsString(f.second);
        ds->Post();
        return ds;
    };
    const struct {
        const char* what;
        std::unique_ptr<data::TClientDataSet> ds;
        const char* card;
        const char* document;
        bool error1;
    } cases[] = {
        {"IDKART", row({{"IDKART", "K1"}, {"IDKART_P", "K2"}, {"docum_code", "D7"}}), "K1", "D7", false},
        {"IDKART_P", row({{"IDKART_P", "K2"}, {"idCardPet", "K3"}}), "K2", "", false},
        {"idCardPet", row({{"idCardPet", "K3"}}), "K3", "", false},
        {"none", row({{"other", "x"}}), "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vcl::TDialogScript script;
        if (c.error1) script.Answer("Error #1 ->", vcl::mrOk);
        catalogue->OpenCardOfRow(*c.ds);
        EXPECT_EQ(script.Problems(), "");
        const std::string calls = CardCalls();
        EXPECT_NE(calls.find(std::string("KartaSee_Global|") + std::to_string(vcl::Application->Handle()) +
                             "|reg|pw|" + c.card + "|R003|"),
                  std::string::npos)
            << calls;
        EXPECT_NE(calls.find(std::string("|") + c.document + "|"), std::string::npos) << calls;
    }
    // the clinic says no documents: the code is emptied
    Exec("insert into dbo.repl_mk_params (idglobal_Clinic, idpar, valpar) values ('" + clinic + "', 'RODOC', '0')");
    catalogue->OpenCardOfRow(*row({{"IDKART", "K1"}, {"docum_code", "D7"}}));
    EXPECT_EQ(CardCalls().find("D7"), std::string::npos);

    // open tabs refresh, closed ones not, and nothing is reported
    int refreshed = 0;
    registered.emplace_back(common::kCatalogueFamily, "1010101");
    common::RegisterFrameMaker(common::kCatalogueFamily, "1010101",
                               [&](vcl::TWinControl& parent, const common::TFrameContext& c) {
                                   *c.Refresh = [&] { ++refreshed; };
                                   return static_cast<vcl::TControl*>(new vcl::TPanel(&parent));
                               });
    catalogue->LoadMenuTree();
    Choose("В кабинетах");
    catalogue->OpenCardOfRow(*row({{"IDKART", "K1"}}));
    EXPECT_EQ(refreshed, 1);
    catalogue->CloseActiveTab();
    catalogue->OpenCardOfRow(*row({{"IDKART", "K1"}}));
    EXPECT_EQ(refreshed, 1);

    // without the card library
    std::filesystem::remove(modules / os::LibraryFileName("clientcards"));
    vcl::TDialogScript script;
    script.Answer("Библиотек clientcards.dll отсутствует!", vcl::mrOk);
    catalogue->OpenCardOfRow(*row({{"IDKART", "K1"}}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CatalogueTest, TheCabinetOfARowOpensItsNode) {
    RecordMaker(common::kCatalogueFamily, common::kResultsGridMaker);
    catalogue->LoadMenuTree();
    data::TClientDataSet ds;
    ds.FieldDefs().Add("IDCab", data::TFieldType::ftInteger);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("IDCab").SetAsInteger(1);
    ds.Post();
    catalogue->OpenCabinetOfRow(ds);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], "Tfr_GridSeeResults run=5 cab=1 table=REG_LECH_CAB_001");
    EXPECT_EQ(ActiveCaption(), "Терапия");
    ds.Edit();
    ds.FieldByName("IDCab").SetAsInteger(9); // another clinic's
    ds.Post();
    catalogue->OpenCabinetOfRow(ds);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(CatalogueTest, TheMenuHidesAndShows) {
    catalogue->LoadMenuTree();
    catalogue->Menu().SetSelected(Node("Расписание"));
    catalogue->HideMenu();
    EXPECT_FALSE(catalogue->RzSizePanel1->Visible());
    EXPECT_TRUE(catalogue->RzPanel8->Visible());
    EXPECT_EQ(catalogue->RzLabel1->Caption(), "Расписание");
    catalogue->ShowMenu();
    EXPECT_TRUE(catalogue->RzSizePanel1->Visible());
    EXPECT_FALSE(catalogue->RzPanel8->Visible());
}

// ---- the calls list

TEST_F(FrontdeskTest, TheCallsBatchAndItsPeriod) {
    vcl::TForm form(nullptr);
    auto* calls = new common::Tfr_listCalls(&form);
    calls->SetRemoteServer(&connection);
    calls->BeginDate = rtl::EncodeDate(2026, 3, 1) + 0.25;
    calls->EndDate = rtl::EncodeDate(2026, 3, 5) + 0.5;
    EXPECT_EQ(calls->CallsBatch(),
              "declare @dtbeg datetime;\r\n"
              "declare @dtend datetime;\r\n"
              "set @dtbeg='20260301'\r\n"
              "set @dtend='20260305 23:59:59.996'\r\n"
              "select [dbo].[fn_getPETInfo](A1.IDKart_p) as Pinfo,[dbo].[fn_getClientFio]([dbo].[fn_getClientID](A1.IDKart_p)) as ClientInfo,  \r\n"
              "A2.ntemacall, A3.nsostcall,                              \r\n"
              "* from [dbo].[HH_HISTORY_CALLS] A1                       \r\n"
              "left join [dbo].[repl_spc_temacall] A2 on A2.idtemacall=A1.idtemacall\r\n"
              "left join [dbo].[repl_spc_sostcall] A3 ON A3.idsostcall=A1.idsost    \r\n"
              " where A1.dtcall between @dtbeg and @dtend \r\n"
              "order by A1.dtcall desc  ");
    // a call in the period's last second is listed; the newest first
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.repl_HH_HISTORY_CALLS (IDCALL, idglobal_clinic, IDKART, IDKART_P, DTCALL, txtcall) values "
         "(newid(), " + c + ", 'K1', 'K1', '20260305 23:59:59.500', N'последняя секунда'), "
         "(newid(), " + c + ", 'K2', 'K2', '20260302 10:00', N'раньше'), "
         "(newid(), " + c + ", 'K3', 'K3', '20260306 00:00', N'после')");
    calls->LoadCalls();
    auto& ds = calls->Calls();
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.FieldByName("txtcall").AsString(), "последняя секунда");

    // the period dialog: the first date at midnight, the end of the second's day
    vcl::TDialogScript script;
    script.OnModal("Tfrm_Calendar1", [](vcl::TCustomForm& dialog) {
        dynamic_cast<vcl::TcxDateEdit*>(dialog.FindComponent("deBegin"))->SetDate(rtl::EncodeDate(2026, 3, 6) + 0.7);
        dynamic_cast<vcl::TcxDateEdit*>(dialog.FindComponent("deEnd"))->SetDate(rtl::EncodeDate(2026, 3, 6));
        dialog.SetModalResult(vcl::mrOk);
    });
    calls->AskPeriod();
    EXPECT_EQ(calls->BeginDate, rtl::EncodeDate(2026, 3, 6));
    EXPECT_EQ(calls->Calls().RecordCount(), 1);
    calls->BeginDate = rtl::EncodeDate(2026, 3, 7); // after the end: an empty list
    calls->LoadCalls();
    EXPECT_EQ(calls->Calls().RecordCount(), 0);
}

// ---- the floating container

TEST_F(FrontdeskTest, TheContainerMovesSizesAndCloses) {
    vcl::TForm form(nullptr);
    auto* container = new common::TmyConteinerPanel(&form);
    auto& inner = container->Inner();
    inner.SetCaption("Просмотр");
    EXPECT_EQ(inner.RzLabel4->Caption(), "Просмотр");
    inner.RzLabel4->SetCaption("changed by hand");
    inner.SetCaption("Просмотр"); // the same text: nothing changes
    EXPECT_EQ(inner.RzLabel4->Caption(), "changed by hand");

    inner.RzBackground14->OnMouseMove(inner.RzBackground14, 0, 5, 5);
    inner.RzStatusBar1->OnMouseMove(inner.RzStatusBar1, 0, 5, 5); // no press: no resize
    inner.RzStatusBar1->OnMouseDown(inner.RzStatusBar1, vcl::mbLeft, 0, 5, 5);
    inner.RzStatusBar1->OnMouseMove(inner.RzStatusBar1, 0, 6, 6);
    inner.RzStatusBar1->OnMouseMove(inner.RzStatusBar1, 0, 7, 7); // once per press
    std::vector<std::intptr_t> commands;
    for (const auto& m : container->Messages())
        if (m.Msg == vcl::WM_SYSCOMMAND) commands.push_back(m.WParam);
    EXPECT_EQ(commands, (std::vector<std::intptr_t>{61458, 61448}));

    auto* hosted = new vcl::TPanel(&form);
    hosted->SetParent(inner.rzCallsPanel);
    container->Show();
    inner.RzBackground15->OnClick(inner.RzBackground15);
    EXPECT_FALSE(container->Visible());
    container->Show();
    EXPECT_EQ(hosted->Parent(), inner.rzCallsPanel);
}

// ---- the window's cards and quick access strip

TEST_F(FrontdeskTest, OpenCardNewCardAndTheQuickAccessStrip) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.repl_hotlistkarts (id, idglobal_clinic, mklog, IDKART, idTypeCodeKart, dtadd) values "
         "('{11111111-0000-4000-8000-000000000001}', " + c + ", N'reg', 'K1', 0, '20260301'), "
         "('{11111111-0000-4000-8000-000000000002}', " + c + ", N'reg', 'K2', 2, '20260302'), "
         "('{11111111-0000-4000-8000-000000000003}', " + c + ", N'reg', 'K3', 7, '20260303'), "
         "('{11111111-0000-4000-8000-000000000004}', " + c + ", N'other', 'K4', 0, '20260303')");
    LoadNM("reg");
    CardCalls();
    auto* quick = Part<vcl::TControl>("RzGlyphStatus4");
    quick->OnClick(quick);
    auto* list = Part<vcl::TListView>("lvQuickAccess");
    ASSERT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->Items(0)->SubItems()[0], "K3");
    EXPECT_EQ(list->Items(0)->ImageIndex(), -1);
    EXPECT_EQ(list->Items(1)->ImageIndex(), 12);
    EXPECT_EQ(list->Items(2)->ImageIndex(), 1);
    EXPECT_TRUE(Part<vcl::TControl>("RzPanel3")->Visible());
    EXPECT_EQ(Part<vcl::TRzGlyphStatus>("RzGlyphStatus4")->FillColor(), static_cast<vcl::TColor>(16704736));

    int key = vcl::VK_DELETE;
    list->OnKeyDown(list, key, 0); // nothing selected: nothing happens
    EXPECT_EQ(list->ItemCount(), 3);
    list->SetSelected(list->Items(1));
    list->OnDblClick(list);
    EXPECT_NE(CardCalls().find("|reg|pw|K2|R002|"), std::string::npos);
    list->OnKeyDown(list, key, 0);
    ASSERT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->Items(1)->SubItems()[0], "K1");

    quick->OnClick(quick);
    EXPECT_FALSE(Part<vcl::TControl>("RzPanel3")->Visible());
    EXPECT_EQ(Part<vcl::TRzGlyphStatus>("RzGlyphStatus4")->ImageIndex(), 24);

    auto* newCard = Part<vcl::TControl>("RzToolButton1");
    newCard->OnClick(newCard);
    EXPECT_NE(CardCalls().find(std::string("|reg|pw|XX-XXX-XXXXXX|R001|") + kClinic + "||"), std::string::npos);
}

TEST_F(FrontdeskTest, TheCallsPanelOpensTheCardOfItsRow) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.repl_HH_HISTORY_CALLS (IDCALL, idglobal_clinic, IDKART, IDKART_P, DTCALL) values "
         "(newid(), " + c + ", 'K5', 'K5', getdate())");
    LoadNM("reg");
    CardCalls();
    auto* calls = Part<vcl::TControl>("RzGlyphStatus3");
    calls->OnClick(calls);
    EXPECT_TRUE(Part<vcl::TControl>("rzCallsPanel")->Visible());
    auto* grid = Part<vcl::TRzPanel>("rzCallsClient");
    ASSERT_EQ(grid->ControlCount(), 1);
    auto* frame = dynamic_cast<common::Tfr_listCalls*>(grid->Controls(0));
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Calls().RecordCount(), 1);
    frame->DBGridEh1->OnDblClick(frame->DBGridEh1);
    EXPECT_NE(CardCalls().find("|reg|pw|K5|R002|"), std::string::npos);
}

// ---- the reception's executor additions

TEST_F(FrontdeskTest, TheGeneratorTableAndItsFailure) {
    data::TClientDataSet ds;
    Exec("insert into dbo.repl_hotlistkarts (id, idglobal_clinic, mklog, IDKART) values "
         "('{11111111-0000-4000-8000-000000000001}', newid(), N'NULL', 'K1'), "
         "('{11111111-0000-4000-8000-000000000002}', newid(), N'b', 'K2')");
    common::OpenGeneratorTable(*work, "repl_hotlistkarts", "NULL", ds);
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 2); // SQL NULL: every row
    common::OpenGeneratorTable(*work, "repl_hotlistkarts", "{11111111-0000-4000-8000-000000000002}", ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("IDKART").AsString(), "K2");
    EXPECT_NE(connection.proxy->commandTexts.back().find(
                  " exec [dbo].[pr_cl_generator_select_any_table] 'repl_hotlistkarts', NULL, "
                  "'{11111111-0000-4000-8000-000000000002}', 1 "),
              std::string::npos);

    work->ExecSQL("select * from dbo.no_such_table_either"); // an earlier error
    common::OpenGeneratorTable(*work, "no_such_table", "NULL", ds);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ErrorList().size(), 1u);
}

} // namespace
