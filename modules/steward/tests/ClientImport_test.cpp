// The import of clients and animals over the real server, the workbooks written as real files (.xlsx with
// the office layer, .xls as the office tests' BIFF file) and read through the office layer's
// "Excel.Application": every row of the sheet shown and stored as text (a date cell in the workstation's
// format, a row with a blank first column kept), a header-only sheet importing nothing, the same file
// twice stored twice, a row the database refuses reported while the others are stored; a missing file
// doing nothing; no spreadsheet program warned of at the start; the modal form the price list's
// "Импорт данных" opens, enabled in the window's price list because the library registers it.
#include "modules/steward/tools/Tfr_ImportClientsData.h"
#include "StewardFixture.h"

#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/tests/WorkbookRows.h"

#include "com/ClassRegistry.h"
#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Grids.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::testing::SheetRows;
using steward::Tfr_ImportClientsData;

std::vector<rtl::Variant> Row(std::vector<rtl::Variant> head, int upTo = 17) {
    for (int c = static_cast<int>(head.size()); c < upTo; ++c) head.push_back(std::string("x") + std::to_string(c + 1));
    return head;
}

class ClientImportTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_ImportClientsData* frame = nullptr;
    std::filesystem::path folder;
    void SetUp() override {
        StewardTest::SetUp();
        office::RegisterAutomationClasses();
        folder = root / "client-import";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        frame = nullptr;
        form.reset();
        StewardTest::TearDown();
    }
    void Make() {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_ImportClientsData(form.get());
        frame->Work().SetRemoteServer(&connection);
        frame->OpenImportTable();
    }
    std::string Write(const std::string& name, const SheetRows& rows) {
        const auto file = folder / name;
        common::testing::WriteSheetRows(file, "Клиенты", rows);
        return file.string();
    }
    std::vector<std::string> Stored(const std::string& columns = "fio, tel, petvid, shortname, dtr, v1, v12") {
        return common::testing::QueryLines(*work, "select " + columns + " from dbo.tmp_import_dataV1 order by fio, tel");
    }
    std::string Log() const { return frame->rzM1->Lines().Text(); }
    std::string GridRow(int row, int upTo = 6) const {
        std::string s;
        for (int c = 0; c < upTo; ++c) s += (c ? "|" : "") + frame->SG1->Cells(c, row);
        return s;
    }
};

const std::vector<rtl::Variant> kHeader = Row({std::string("ФИО"), std::string("Телефон"), std::string("Вид"),
                                               std::string("Кличка"), std::string("Дата рождения")});

TEST_F(ClientImportTest, EveryRowIsShownAndStoredAsText) {
    Make();
    const SheetRows rows = {
        kHeader,
        Row({std::string("Иванов И.И."), std::string("+7 900 111-22-33"), std::string("Кошка"), std::string("Мурка"),
             rtl::Variant(rtl::EncodeDate(2019, 3, 5))}),
        Row({rtl::Variant(), 79001112233.0, std::string("Собака"), std::string("Рекс"), std::string("весна 2020")}),
        Row({std::string("Петров П.П."), std::string(""), std::string("Хорёк"), std::string("Фред"), rtl::Variant()}),
    };
    frame->ImportFile(Write("clients.xlsx", rows));
    EXPECT_EQ(frame->SG1->RowCount(), 4) << "the header and every row";
    EXPECT_EQ(frame->SG1->ColCount(), 18) << "the number and the seventeen cells";
    EXPECT_EQ(GridRow(0), "№ п.п.|Фамилия И.О.|Телефон|Вид|Кличка|Дата рождения");
    EXPECT_EQ(GridRow(3), "3|Петров П.П.||Хорёк|Фред|");
    EXPECT_EQ(frame->SG1->Cells(17, 1), "x17");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"|79001112233|Собака|Рекс|весна 2020|x6|x17",
                                                  "Иванов И.И.|+7 900 111-22-33|Кошка|Мурка|05.03.2019|x6|x17",
                                                  "Петров П.П.||Хорёк|Фред||x6|x17"}));
    EXPECT_EQ(common::testing::QueryLines(*work, "select count(distinct idrec) from dbo.tmp_import_dataV1"),
              std::vector<std::string>{"3"});
    EXPECT_EQ(frame->clData->RecordCount(), 0) << "the dataset stays empty";
    EXPECT_EQ(frame->rzPB1->Position(), 100);
    const std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find('\r')), "Записано строк: 3 из 3") << "the newest line on top";
    EXPECT_NE(log.find("Чтение данных с листа.\r\nОткрываем файл " + (folder / "clients.xlsx").string()), std::string::npos);
}

TEST_F(ClientImportTest, AHeaderOnlySheetImportsNothingAndTheSameFileTwiceIsStoredTwice) {
    Make();
    frame->ImportFile(Write("header.xls", {kHeader}));
    EXPECT_EQ(GridRow(0), "№ п.п.|Фамилия И.О.|Телефон|Вид|Кличка|Дата рождения");
    EXPECT_EQ(GridRow(1), "|||||");
    EXPECT_TRUE(Stored().empty());

    const std::string file = Write("two.xls", {kHeader, Row({std::string("Сидоров"), std::string("1")}),
                                               Row({std::string("Кузнецов"), std::string("2")})});
    frame->ImportFile(file);
    frame->ImportFile(file);
    EXPECT_EQ(Stored("fio, tel"), (std::vector<std::string>{"Кузнецов|2", "Кузнецов|2", "Сидоров|1", "Сидоров|1"}));
    EXPECT_EQ(common::testing::QueryLines(*work, "select count(distinct idrec) from dbo.tmp_import_dataV1"),
              std::vector<std::string>{"4"});
}

TEST_F(ClientImportTest, ARowTheDatabaseRefusesIsReportedAndTheOthersAreStored) {
    Exec("alter table dbo.tmp_import_dataV1 add constraint CK_tmp_import_test check (fio is null or fio <> N'Отказ')");
    Make();
    const std::string file = Write("refused.xls", {kHeader, Row({std::string("Первый")}), Row({std::string("Отказ")}),
                                                   Row({std::string("Третий")})});
    vcl::TDialogScript script;
    script.Answer("Не записано строк: 1 (строки листа 3). Ошибки базы данных - в журнале.", vcl::mrOk);
    frame->ImportFile(file);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Stored("fio"), (std::vector<std::string>{"Первый", "Третий"}));
    EXPECT_EQ(frame->RefusedRows(), std::vector<int>{3});
    EXPECT_EQ(frame->SG1->Cells(1, 3), "Третий");
    const std::string log = Log();
    EXPECT_NE(log.find("Строка не записана: "), std::string::npos);
    EXPECT_NE(log.find("CK_tmp_import_test"), std::string::npos) << log;
    EXPECT_NE(log.find("Записано строк: 2 из 3"), std::string::npos);
}

TEST_F(ClientImportTest, TheDefaultFileIsOfferedAndAMissingFileDoesNothing) {
    Make();
    vcl::TDialogScript script;
    script.AnswerFiles({(folder / "absent.xls").string()});
    frame->RzButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().at(0).Request.Value, Tfr_ImportClientsData::kDefaultFile);
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(Stored().empty());

    // the default file where the workstation keeps it
    const auto mapped = os::MapPath(Tfr_ImportClientsData::kDefaultFile);
    std::filesystem::create_directories(mapped.parent_path());
    common::testing::WriteSheetRows(mapped, "Клиенты", {kHeader, Row({std::string("Орлов")})});
    vcl::TDialogScript chosen;
    chosen.AnswerFiles({Tfr_ImportClientsData::kDefaultFile});
    frame->RzButton1->Click();
    EXPECT_EQ(Stored("fio"), std::vector<std::string>{"Орлов"});
}

TEST_F(ClientImportTest, WithoutASpreadsheetProgramTheUserIsWarnedAndTheImportLogged) {
    auto excel = com::ClassRegistry::Default().Find("Excel.Application");
    ASSERT_TRUE(excel);
    com::ClassRegistry::Default().Unregister("Excel.Application");
    vcl::TDialogScript script;
    script.Answer("У вас скорее всего не установлен Excel!", vcl::mrOk);
    Make();
    EXPECT_EQ(script.Problems(), "");
    frame->ImportFile(Write("clients.xls", {kHeader, Row({std::string("Орлов")})}));
    com::ClassRegistry::Default().Register(*excel);
    EXPECT_NE(Log().find("_Sheet:=_XLS.Workbooks[ExtractFileName(self._fileName)].WorkSheets[1] "), std::string::npos);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ClientImportTest, ThePriceListOpensTheImportInItsModalForm) {
    vcl::TDialogScript script;
    script.OnModal("TForm", [&](vcl::TCustomForm& shown) {
        EXPECT_EQ(shown.Caption(), "Импорт данных");
        EXPECT_EQ(shown.Position(), vcl::poMainFormCenter);
        auto* import = dynamic_cast<Tfr_ImportClientsData*>(shown.Controls(0));
        ASSERT_TRUE(import);
        EXPECT_EQ(shown.Width(), 900 + 30) << "the designed frame and 30 pixels";
        EXPECT_EQ(shown.Height(), 560 + 30);
        EXPECT_TRUE(import->clData->Active()) << "the table prepared before showing";
        EXPECT_EQ(import->clData->RecordCount(), 0);
        import->ImportFile(Write("modal.xls", {kHeader, Row({std::string("Белов")})}));
        shown.SetModalResult(vcl::mrOk);
    });
    steward::ShowClientImport(&connection);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Stored("fio"), std::vector<std::string>{"Белов"});
}

TEST_F(ClientImportTest, TheWindowsPriceListOffersTheImportOfData) {
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) select guid, 1, 1 from (values " +
         std::string("(N'") + steward::kPriceListRights[0].guid + "')) as r(guid)");
    LoadNM("admin");
    ClickCode(505);
    auto* place = dynamic_cast<vcl::TWinControl*>(Window()->FindComponent("RzPlaceFraim"));
    ASSERT_EQ(place->ControlCount(), 2);
    auto* prices = dynamic_cast<vcl::TComponent*>(place->Controls(1));
    vcl::TMenuItem* item = nullptr;
    for (int i = 0; i < prices->ComponentCount() && !item; ++i)
        if (auto* m = dynamic_cast<vcl::TMenuItem*>(prices->Components(i)); m && m->Caption() == "Импорт данных") item = m;
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Enabled()) << "the library registered its import of clients";
}

TEST_F(ClientImportTest, TheCaptionsShowWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    Make();
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

} // namespace
