// The income distribution of a service over the real server in-process on the reference database: the
// shares and sums of the article dialog, the pie, saving with a refused change undone, deleting, the
// articles' reference book through the refbooks stand-in.

#include "modules/steward/pricelist/Tfr_uslRaspred.h"

#include "common/reception/TOperator.h"
#include "common/tests/ExecutorFixture.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using steward::Tfr_listDat;
using steward::Tfr_uslRaspred;

class IncomeDistributionTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_uslRaspred* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, kind, NameServices, PriceWork) values "
             "(9801, 0, N'Стерилизация', 1000), (9802, 0, N'Консультация', 0)");
        Exec("insert into dbo.SVC_ARTS (NAME_ART) values (N'Аренда'), (N'Зарплата'), (N'Расходники')");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_uslRaspred(form.get());
        frame->SetRemoteServer(&connection);
        frame->ServiceKey = 9801;
    }
    void TearDown() override {
        os::SetModuleFolder({});
        form.reset();
        ExecutorTest::TearDown();
    }
    int Article(const char* name) {
        data::TClientDataSet ds;
        work->OpenQuery(std::string("select ID_ART from dbo.SVC_ARTS where NAME_ART=N'") + name + "'", "clArtKey", ds);
        return ds.Fields()[0].AsInteger();
    }
    // The slices of the pie as "label value".
    std::vector<std::string> Slices() {
        std::vector<std::string> v;
        for (const auto& p : frame->Series1->Points()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %g", p.Label.c_str(), p.Y);
            v.emplace_back(buf);
        }
        return v;
    }
    // "Добавить" with the dialog answered: the article, the typed sum, the percentage box, then OK or
    // Cancel; returns what the dialog closed with.
    int Add(const char* article, const std::string& typed, bool percent, bool ok = true) {
        int closed = -1;
        frame->ShowArticleDialog = [&](vcl::TForm& f, Tfr_listDat& d) {
            EXPECT_EQ(f.Caption(), "Статьи распределения дохода. Выбор.");
            for (int i = 0; i < static_cast<int>(d.lcbArticle->Keys().size()); ++i)
                if (d.lcbArticle->Keys()[static_cast<std::size_t>(i)].AsInteger() == Article(article))
                    d.lcbArticle->SelectItem(i);
            d.edSumma->SelectAll();
            for (char c : typed) {
                std::string key(1, c);
                d.edSumma->KeyPress(key);
            }
            d.cbPercent->Click(); // from empty to ticked
            if (!percent) d.cbPercent->Click();
            (ok ? d.btnOk : d.btnCancel)->Click();
            closed = f.ModalResult();
            return closed == vcl::mrNone ? vcl::mrCancel : closed;
        };
        frame->AddArticle();
        return closed;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> v;
        data::TClientDataSet ds;
        work->OpenQuery("select A2.NAME_ART, A1.summa, A1.procent, A1.usProcent from dbo.SVC_ARTS_SERVICES A1 "
                        "left join dbo.SVC_ARTS A2 on A2.ID_ART = A1.ID_ART where A1.ID_SVC_SERVICES = 9801 "
                        "order by A2.NAME_ART",
                        "clArtRows", ds);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s %g %g %d", ds.Fields()[0].AsString().c_str(), ds.Fields()[1].AsFloat(),
                          ds.Fields()[2].AsFloat(), ds.Fields()[3].IsNull() ? -1 : ds.Fields()[3].AsInteger());
            v.emplace_back(buf);
        }
        return v;
    }
};

TEST_F(IncomeDistributionTest, AServiceWithoutRowsIsOneUndistributedSlice) {
    EXPECT_EQ(form->Caption(), "Структура стоимости работ");
    frame->LoadData();
    EXPECT_EQ(frame->lbServiceName->Caption(), "Стерилизация");
    EXPECT_EQ(frame->lbPriceWork->Caption(), "1000, руб");
    EXPECT_EQ(frame->lbMargin->Caption(), "");
    EXPECT_EQ(frame->Chart1->Title(), "Расходы, заложенные в стоимость работ");
    EXPECT_EQ(Slices(), (std::vector<std::string>{"Не Распределено 100"}));
}

TEST_F(IncomeDistributionTest, SharesAreKeptWithinWhatIsLeftAndSumsAreNot) {
    frame->LoadData();
    EXPECT_EQ(Add("Аренда", "60", true), vcl::mrOk);
    EXPECT_EQ(Add("Зарплата", "70", true), vcl::mrOk) << "40 % are left";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Аренда 600 60 1", "Зарплата 400 40 1"}));
    EXPECT_EQ(frame->GetRemainingPercent(), 0);
    EXPECT_EQ(Slices(), (std::vector<std::string>{"Аренда 60", "Зарплата 40"})) << "nothing left: no free slice";

    EXPECT_EQ(Add("Расходники", "125,5", false), vcl::mrOk) << "a sum with a decimal comma, not limited";
    EXPECT_EQ(Rows().back(), "Расходники 125.5 12.55 0");
    EXPECT_EQ(Slices(), (std::vector<std::string>{"Аренда 60", "Зарплата 40", "Расходники 12.55"}))
        << "over 100 %: still no free slice";

    const auto before = Rows();
    EXPECT_EQ(Add("Аренда", "10", false, false), vcl::mrCancel);
    EXPECT_EQ(Rows(), before) << "a cancelled dialog changes nothing";
    EXPECT_NE(frame->clLSTUsD->State(), data::TDataSetState::dsInsert);
}

TEST_F(IncomeDistributionTest, AShareOfTheCostOfWorkIsASumInWholeKopecks) {
    frame->LoadData();
    EXPECT_EQ(frame->PriceWork(), rtl::Currency(1000));
    // 0.1005 % of 1000 is 1.005: 1.01, halves away from zero (in binary floating point it fell to 1.00)
    EXPECT_EQ(Add("Аренда", "0,1005", true), vcl::mrOk);
    EXPECT_EQ(Add("Расходники", "2,345", false), vcl::mrOk);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Аренда 1.01 0.1005 1", "Расходники 2.35 0.235 0"}));
}

TEST_F(IncomeDistributionTest, ACostOfWorkOfZeroTakesNoShare) {
    frame->ServiceKey = 9802;
    frame->LoadData();
    vcl::TDialogScript script;
    script.Answer("Стоимость работ услуги равна 0: распределить её нельзя.", vcl::mrOk);
    EXPECT_EQ(Add("Аренда", "10", true), vcl::mrNone) << "the dialog stays";
    EXPECT_EQ(script.Problems(), "");
    data::TClientDataSet ds;
    work->OpenQuery("select count(*) from dbo.SVC_ARTS_SERVICES where ID_SVC_SERVICES = 9802", "clArtZero", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 0);
}

TEST_F(IncomeDistributionTest, ARefusedSaveIsUndoneAndDeleteAsksFirst) {
    Exec("alter table dbo.SVC_ARTS_SERVICES add constraint CK_ArtsSumTest check (summa < 5000)");
    frame->LoadData();
    Add("Аренда", "100", false);
    Add("Зарплата", "9000", false); // the server refuses it
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Аренда 100 10 0"}));
    EXPECT_EQ(frame->clLSTUsD->RecordCount(), 1);
    EXPECT_EQ(frame->clLSTUsD->ChangeCount(), 0) << "the refused row is undone, not kept for later";

    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    frame->btnDelete->Click();
    EXPECT_EQ(Rows().size(), 1u);
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    frame->btnDelete->Click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Slices(), (std::vector<std::string>{"Не Распределено 100"}));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(IncomeDistributionTest, TheArticlesBookOpensThroughRefbooks) {
    const auto empty = root / "no-modules";
    std::filesystem::create_directories(empty);
    os::SetModuleFolder(empty);
    {
        vcl::TDialogScript script;
        script.Answer("Невозможно загрузить библиотеку refbooks.dll...", vcl::mrOk);
        frame->btnEdit->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    vcl::TDialogScript script;
    script.OnModal("frmRefBook", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    frame->Operator()->Login = "admin";
    frame->btnEdit->Click();
    EXPECT_EQ(script.Problems(), "");
    const std::string calls = os::TLibrary::Load("refbooks")->Function<const char* (*)()>("RefbooksCalls")();
    EXPECT_EQ(calls.substr(0, calls.find('|', calls.find('|', calls.find('|') + 1) + 1)), "LoadSpravN|SVC_ARTS|0")
        << calls;
}

} // namespace
