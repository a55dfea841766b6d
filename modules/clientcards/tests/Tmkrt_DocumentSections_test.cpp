// The sections a kind's flags switch on, over the real server in-process: each section's group, page and
// item in order (also as painted), the diagnoses frame loaded on its page, a failing frame that keeps its
// section, the services and bills frames only with their flags, and the catalogue page set of a
// second-version kind with its "xd" items.

#include "DocumentFixture.h"

#include "modules/clientcards/documents/DocumentHooks.h"

#include "modules/clientcards/documents/Tfr_PlanDiagnostiki.h"
#include "modules/clientcards/documents/Tfr_VactinNewSee.h"

#include "common/documents/Tfr_newListDiagnosSee.h"
#include "common/documents/Tmkrt_CatalogEditDocumenta.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/GroupBar.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tmkrt_Document;

// Records what the document asks of the frames of other areas.
struct Calls {
    std::vector<std::string> list;
    void Add(const std::string& c) { list.push_back(c); }
};

class FakeServices : public clientcards::IDocumentServices {
public:
    explicit FakeServices(Calls& c) : calls(c) {}
    Calls& calls;
    vcl::TControl* Control() override { return nullptr; }
    void SetRemoteServer(remote::TCustomRemoteServer* s) override { calls.Add(s ? "services server" : "services no server"); }
    void SetDocumentSource(data::TDataSource* h) override { calls.Add(h ? "services header" : "services no header"); }
    void SetLogin(const std::string& l) override { calls.Add("services login " + l); }
    void SetIdGlobalClinic(const std::string&) override {}
    void SetBalanceButton(vcl::TToolButton*) override {}
    void SetBillsRefreshButton(vcl::TControl*) override {}
    vcl::TControl* RefreshButton() override { return nullptr; }
    void LoadClientServices() override { calls.Add("services load"); }
    void LoadAllMaterials() override { calls.Add("services materials"); }
    int GetUserIdByLogin(const std::string& l) override {
        calls.Add("services user " + l);
        return 7;
    }
    void ApplyRights() override { calls.Add("services rights"); }
};

class FakeBills : public clientcards::IDocumentBills {
public:
    explicit FakeBills(Calls& c) : calls(c) {}
    Calls& calls;
    vcl::TControl* Control() override { return nullptr; }
    void SetRemoteServer(remote::TCustomRemoteServer*) override { calls.Add("bills server"); }
    void SetDocumentSource(data::TDataSource*) override { calls.Add("bills header"); }
    void SetLogin(const std::string&) override {}
    void SetIdGlobalClinic(const std::string& c) override { calls.Add("bills clinic " + c); }
    void SetWebForm(common::Tfr_printWebForm*) override { calls.Add("bills web form"); }
    void SetServicesRefreshButton(vcl::TControl*) override {}
    vcl::TControl* RefreshButton() override { return nullptr; }
    void SetUserId(int id) override { calls.Add("bills user " + std::to_string(id)); }
    void LoadData() override { calls.Add("bills load"); }
};

class FakeTabs : public clientcards::IDocumentTabsFactory {
public:
    Calls calls;
    std::unique_ptr<clientcards::IDocumentServices> CreateServices(vcl::TComponent*) override {
        return std::make_unique<FakeServices>(calls);
    }
    std::unique_ptr<clientcards::IDocumentBills> CreateBills(vcl::TComponent*) override {
        return std::make_unique<FakeBills>(calls);
    }
};

class FakeDirections : public clientcards::IDocumentDirections {
public:
    FakeDirections(Calls& c, vcl::TWinControl* panel, bool fail) : calls(c), fail_(fail) {
        label = new vcl::TLabel(panel);
        label->SetParent(panel);
        work = std::make_unique<common::TmySQL_Work>(nullptr);
    }
    Calls& calls;
    vcl::TLabel* label;
    std::unique_ptr<common::TmySQL_Work> work;
    vcl::TControl* Control() override { return label; }
    void SetRemoteServer(remote::TCustomRemoteServer* s) override {
        work->SetRemoteServer(s);
        calls.Add("directions server");
    }
    void SetDocumentSource(data::TDataSource* h) override { calls.Add(h ? "directions header" : "directions none"); }
    common::TmySQL_Work& SqlWork() override { return *work; }
    void SetIdDoctor(int id) override { calls.Add("directions doctor " + std::to_string(id)); }
    void LoadData() override {
        calls.Add("directions load " + work->Login + " " + work->ClinicId);
        if (fail_) throw rtl::Exception("Нет списка направлений");
    }

private:
    bool fail_;
};

class FakeDirectionsFactory : public clientcards::IDocumentDirectionsFactory {
public:
    Calls calls;
    bool fail = false;
    std::unique_ptr<clientcards::IDocumentDirections> Create(vcl::TWinControl* panel) override {
        return std::make_unique<FakeDirections>(calls, panel, fail);
    }
};

// The catalogue page set as the document drives it.
class FakeCatalogue : public clientcards::IDocumentCatalogue {
public:
    Calls calls;
    common::TDocSpravochniks books{nullptr};
    common::TmySQL_Work work{nullptr};
    common::TDocSpravochniks& Spravochniks() override { return books; }
    void Show() override { calls.Add("Show"); }
    void SetHhDocCode(const std::string& k) override { calls.Add("HhDocCode " + k); }
    common::TmySQL_Work& SqlWork() override { return work; }
    void SetDataSource(data::TDataSource* s) override { calls.Add(s ? "DataSource" : "no DataSource"); }
    void SetGlDocumCode(const std::string& c) override { calls.Add(c.empty() ? "GlDocumCode empty" : "GlDocumCode"); }
    void LoadPages() override { calls.Add("LoadPages"); }
    void SetWebForm(common::Tfr_printWebForm*) override { calls.Add("WebForm"); }
    void AddMenuGroup(const std::string& code, const std::string& caption) override {
        calls.Add("AddMenuGroup " + code + " " + caption);
    }
    void AddMenuItem(const std::string& parent, const std::string& code, const std::string& caption) override {
        calls.Add("AddMenuItem " + parent + " " + code + " " + caption);
    }
    void SetHeaderDataSet(data::TDataSet* h) override { calls.Add(h ? "HeaderDataSet" : "no HeaderDataSet"); }
    void OpenDefaultPage() override { calls.Add("OpenDefaultPage"); }
};

class DocumentSectionsTest : public clientcards::testing::DocumentTest {
protected:
    FakeTabs tabs;
    FakeDirectionsFactory directions;
    void SetUp() override {
        DocumentTest::SetUp();
        clientcards::RegisterDocumentTabsFactory(&tabs);
        clientcards::RegisterDocumentDirectionsFactory(&directions);
    }
    void TearDown() override {
        clientcards::RegisterDocumentTabsFactory(nullptr);
        clientcards::RegisterDocumentDirectionsFactory(nullptr);
        DocumentTest::TearDown();
    }
    // Every section flag on (the plan by h_ExecProcedures alone), the services, not the bills.
    void AllSections(int version) {
        Exec("update dbo.cfg_HH_DOC_CODES set H_MONITORS=1, H_VACTIN=1, h_PlanDiagnost=0, h_ExecProcedures=1, "
             "H_DIAGNOS=1, H_RECOMEND=1, H_RECOMKORM=1, H_CONTROL=1, H_NAPRAV=1, H_USLUG=1, H_BILLS=0, idFormVersion=" +
             std::to_string(version) + " where HH_DOC_CODE=N'EXM'");
    }
    struct Entry {
        std::string group, page, code;
        int kind;
        std::string item;
    };
    static std::vector<Entry> Sections() {
        return {{"Мониторинг", "Мониторинг показателей...", "monitor_pok", 1, "Показатели"},
                {"Вакцинации", "Вакцинации", "make_vactinations", 2, "Список сделанных вакцин"},
                {"План диагностики и вып.процедуры", "План диагностики и вып.процедуры", "make_plandianost", 2,
                 "План диагностики и вып.процедуры"},
                {"Диагнозы", "Диагнозы", "make_diagnos", 3, "Внести диагнозы"},
                {"Рекомендации", "Рекомендации", "make_recomendation", 4, "Внести рекомендации"},
                {"Кормление", "Рекомендации по кормлению", "make_korm_recomendation", 5, "Рекомендации по кормлению"},
                {"Контроль", "Контроль", "make_control", 6, "Поставить на контроль"},
                {"Направления", "Направления к ...", "make_naprav", 7, "Направить ..."}};
    }
    // The sections as built: groups after the stored layout's, one page and item each.
    static std::vector<Entry> Built(Tmkrt_Document& doc, int firstGroup, int firstPage) {
        std::vector<Entry> built;
        vcl::TRzGroupBar& bar = *doc.GroupBar();
        for (int g = firstGroup; g < bar.GroupCount(); ++g) {
            const vcl::TGroupBarGroup& group = bar.Groups(g);
            EXPECT_EQ(group.ItemCount(), 1) << group.Caption();
            if (group.ItemCount() != 1) continue;
            const int index = static_cast<int>(group.Items(0).Tag());
            EXPECT_EQ(index, firstPage + g - firstGroup);
            const clientcards::Tmkrt_DocumentPage& page = doc.Pages().GetItem(index);
            EXPECT_EQ(page.TabSheet->Caption(), page.Caption);
            built.push_back({group.Caption(), page.Caption, page.Code, page.Kind, group.Items(0).Caption()});
        }
        return built;
    }
    static void ExpectSections(const std::vector<Entry>& built, const std::vector<Entry>& expected) {
        ASSERT_EQ(built.size(), expected.size());
        for (std::size_t i = 0; i < built.size(); ++i) {
            SCOPED_TRACE(expected[i].code);
            EXPECT_EQ(built[i].group, expected[i].group);
            EXPECT_EQ(built[i].page, expected[i].page);
            EXPECT_EQ(built[i].code, expected[i].code);
            EXPECT_EQ(built[i].kind, expected[i].kind);
            EXPECT_EQ(built[i].item, expected[i].item);
        }
    }
};

// A kind with every flag: the sections follow the stored layout's two groups in the table's order, each
// with its group, page, tab and item; the group bar paints them all; the diagnoses page holds its loaded
// frame and keeps its item, the directions list is prepared with the clinic, the login and the doctor of
// the login; the services are loaded with the user's rights, the bills are not.
TEST_F(DocumentSectionsTest, AKindWithEveryFlagGetsEachSectionInOrder) {
    AllSections(1);
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(doc->GroupBar()->GroupCount(), 2 + 8);
    ExpectSections(Built(*doc, 2, 4), Sections());

    std::vector<std::string> painted;
    // the bar on its own, wide and high enough for every caption (in the blank it fills the menu's tab)
    doc->GroupBar()->SetAlign(vcl::alNone);
    doc->GroupBar()->SetBounds(0, 0, 200, 2000);
    for (const auto& op : doc->GroupBar()->PaintToOps()) {
        if (op.Kind == vcl::TDrawKind::Text) painted.push_back(op.Text);
        if (op.Kind == vcl::TDrawKind::DrawText) painted.insert(painted.end(), op.Lines.begin(), op.Lines.end());
    }
    for (const Entry& e : Sections()) {
        EXPECT_NE(std::find(painted.begin(), painted.end(), e.group), painted.end()) << e.group;
        EXPECT_NE(std::find(painted.begin(), painted.end(), e.item), painted.end()) << e.item;
    }

    const clientcards::Tmkrt_DocumentPage& diagnoses = doc->Pages().GetItem(4 + 3);
    ASSERT_NE(diagnoses.MenuItem, nullptr);
    EXPECT_EQ(diagnoses.MenuItem->ImageIndex(), -1);
    common::Tfr_newListDiagnosSee* frame = nullptr;
    for (int i = 0; i < diagnoses.TabSheet->ComponentCount() && !frame; ++i)
        if (auto* panel = dynamic_cast<vcl::TPanel*>(diagnoses.TabSheet->Components(i)))
            for (int j = 0; j < panel->ComponentCount() && !frame; ++j)
                frame = dynamic_cast<common::Tfr_newListDiagnosSee*>(panel->Components(j));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->dsclPervPriem()->DataSet(), &doc->HeaderData());
    EXPECT_TRUE(frame->clListDNewSe().Active());
    // the frame's save button saves the document
    frame->rztbSave->Click();
    EXPECT_EQ(doc->HeaderData().State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(Count("dbo.repl_hh_history_documents where docum_code=N'101'"), 1);
    // the other section pages keep no item; clicking one shows its page
    EXPECT_EQ(doc->Pages().GetItem(4).MenuItem, nullptr);
    doc->GroupBar()->ClickItem(2, 0);
    EXPECT_EQ(doc->PageControl()->ActivePage(), doc->Pages().GetItem(4).TabSheet);

    EXPECT_EQ(directions.calls.list,
              (std::vector<std::string>{"directions server", "directions header", "directions doctor 42",
                                        std::string("directions load Иванова ") + kClinic}));
    EXPECT_EQ(tabs.calls.list,
              (std::vector<std::string>{"services server", "services header", "services login Иванова",
                                        "services load", "services materials", "services user Иванова",
                                        "services rights"}));
}

// Each section is guarded by itself: a directions list that fails to load shows its message and keeps its
// group, page and item; the services after it are still loaded. Without H_USLUG and H_BILLS neither frame is
// touched; with the plan's own flag the plan section is built as with h_ExecProcedures.
TEST_F(DocumentSectionsTest, AFailingFrameKeepsItsSectionAndTheFramesFollowTheirFlags) {
    Exec("update dbo.cfg_HH_DOC_CODES set H_NAPRAV=1, h_PlanDiagnost=1, H_USLUG=1, H_BILLS=1 where HH_DOC_CODE=N'EXM'");
    directions.fail = true;
    {
        vcl::TDialogScript script;
        script.Answer("Нет списка направлений", vcl::mrOk);
        auto doc = MakeDocument();
        doc->NewDocument();
        EXPECT_EQ(script.Problems(), "");
        const std::vector<Entry> all = Sections();
        ExpectSections(Built(*doc, 2, 4), {all[2], all[7]});
        EXPECT_EQ(tabs.calls.list.back(), "bills web form");
        EXPECT_NE(std::find(tabs.calls.list.begin(), tabs.calls.list.end(), "bills user 1"), tabs.calls.list.end());
    }
    tabs.calls.list.clear();
    Exec("update dbo.cfg_HH_DOC_CODES set H_NAPRAV=0, h_PlanDiagnost=0, H_USLUG=0, H_BILLS=0 where HH_DOC_CODE=N'EXM'");
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(doc->GroupBar()->GroupCount(), 2);
    EXPECT_TRUE(tabs.calls.list.empty());
}

// A second-version kind: the catalogue is filled and started in its order, gets "xd1" and "xd2" under its
// group "xd0", and the page host has no diagnoses or recommendations page; the other sections are still
// added to the page host.
TEST_F(DocumentSectionsTest, ASecondVersionKindFillsTheCatalogueWithItsItems) {
    AllSections(2);
    vcl::TDialogScript script;
    FakeCatalogue catalogue;
    auto doc = MakeDocument();
    doc->Catalogue = &catalogue;
    doc->NewDocument();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(catalogue.calls.list,
              (std::vector<std::string>{"Show", "HhDocCode EXM", "DataSource", "GlDocumCode", "LoadPages", "WebForm",
                                        "AddMenuGroup xd0 Дополнительно", "HeaderDataSet",
                                        "AddMenuItem xd0 xd1 Диагнозы", "AddMenuItem xd0 xd2 Рекомендации",
                                        "OpenDefaultPage"}));
    EXPECT_EQ(catalogue.work.RemoteServer(), doc->RemoteServer());
    EXPECT_EQ(catalogue.work.Login, "Иванова");
    EXPECT_EQ(catalogue.work.UserId, 1);
    EXPECT_EQ(catalogue.books.Count(), doc->Spravochniks().Count());
    const std::vector<Entry> all = Sections();
    ExpectSections(Built(*doc, 0, 0), {all[0], all[1], all[2], all[5], all[6], all[7]});
}

// The plan and feeding pages and the vaccinations page edit the header row: nothing is written until the
// document saves it, and the saved row carries the texts typed (the plan memo's Ctrl + mouse-up reaches
// the document's input assistant, which is not registered here and so opens nothing).
TEST_F(DocumentSectionsTest, HeaderPagesWriteThroughTheDocumentsSave) {
    Exec("update dbo.cfg_HH_DOC_CODES set h_PlanDiagnost=1, H_RECOMKORM=1, H_VACTIN=1 where HH_DOC_CODE=N'EXM'");
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    auto frameOn = [&](int page) -> vcl::TComponent* {
        const clientcards::Tmkrt_DocumentPage& p = doc->Pages().GetItem(page);
        for (int i = 0; i < p.TabSheet->ComponentCount(); ++i)
            if (auto* panel = dynamic_cast<vcl::TPanel*>(p.TabSheet->Components(i)))
                if (panel->ComponentCount() > 0) return panel->Components(0);
        return nullptr;
    };
    auto* vaccinations = dynamic_cast<clientcards::Tfr_VactinNewSee*>(frameOn(4));
    auto* plan = dynamic_cast<clientcards::Tfr_PlanDiagnostiki*>(frameOn(5));
    auto* feeding = dynamic_cast<clientcards::Tfr_REcomKormleniePonvel*>(frameOn(6));
    ASSERT_NE(vaccinations, nullptr);
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(feeding, nullptr);
    EXPECT_TRUE(vaccinations->clListVCNewSee().Active());
    EXPECT_EQ(plan->mmPlan->DataField(), "txt_plandiagnost");
    EXPECT_EQ(plan->mmProcedures->DataField(), "txt_vypprocedures");
    data::TClientDataSet& h = doc->HeaderData();
    h.FieldByName("txt_plandiagnost").SetAsString("УЗИ");
    h.FieldByName("txt_vypprocedures").SetAsString("осмотр");
    h.FieldByName("recom_korm").SetAsString("диета O'Brien");
    h.FieldByName("DTBEG").SetAsDateTime(rtl::EncodeDate(2024, 3, 1));
    // the kind's required fields
    doc->DocumentData().FieldByName("TEMPERATURE").SetAsFloat(38.5);
    doc->DocumentData().FieldByName("ANAMNESIS").SetAsString("нет");
    doc->DocumentData().FieldByName("WEIGHT").SetAsFloat(12);
    EXPECT_EQ(plan->mmPlan->Text(), "УЗИ");
    EXPECT_EQ(feeding->mmKorm->Text(), "диета O'Brien");
    plan->mmPlan->OnMouseUp(plan->mmPlan, vcl::mbLeft, vcl::ssCtrl, 1, 1);
    EXPECT_EQ(Count("dbo.repl_hh_history_documents where docum_code=N'101'"), 0);
    doc->Save();
    EXPECT_EQ(script.Problems(), "");
    data::TClientDataSet row;
    work->OpenQuery("select txt_plandiagnost, txt_vypprocedures, recom_korm, DTBEG from dbo.repl_hh_history_documents "
                    "where docum_code=N'101'",
                    "clSecTestRow", row);
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_EQ(rtl::Trim(row.Fields()[0].AsString()), "УЗИ");
    EXPECT_EQ(rtl::Trim(row.Fields()[1].AsString()), "осмотр");
    EXPECT_EQ(rtl::Trim(row.Fields()[2].AsString()), "диета O'Brien");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", row.Fields()[3].AsDateTime()), "2024-03-01");
}

} // namespace
