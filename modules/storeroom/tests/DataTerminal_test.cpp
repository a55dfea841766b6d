// The data-collection terminal's exchange over the database: the reference files' bytes (CR LF, UTF-8
// without a byte-order mark, one line per row of the procedure's second column), their names, a result
// file read as bytes, stored, taken apart and loaded into an inventory, a cancelled dialog and a file too
// short for "Разборка", and the line reader under random input.

#include "LinesFixture.h"

#include "modules/storeroom/inventory/TDataMobileComp.h"
#include "modules/storeroom/inventory/Tfr_INVENT.h"
#include "modules/storeroom/inventory/Tfr_use_TSD.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>

namespace {

using storeroom::TDataMobileComp;

std::string TerminalReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataTerminalTest : public storeroom::testing::LinesTest {
protected:
    static constexpr const char* kInventory = "{7E1B2C3D-0000-4000-8000-00000000C001}";

    void SetUp() override {
        LinesTest::SetUp();
        clock.SetAutoAdvance(false);
        Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}, {kSyringe, kPack, 3, 400}});
        Exec("insert into dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code) "
             "values (newid(), " + Clinic() + ", 101, 1, N'4600001'), (newid(), " + Clinic() + ", 102, 2, N'4600002')");
    }
    std::filesystem::path In() { return os::MapPath("c:\\corvalt\\DM\\DataMobile\\IN\\"); }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        if (std::filesystem::exists(In()))
            for (const auto& e : std::filesystem::directory_iterator(In())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::unique_ptr<TDataMobileComp> Component() {
        auto c = std::make_unique<TDataMobileComp>(nullptr);
        c->SetServer(&connection);
        c->IdGlobalClinic = kClinic;
        c->IdStock = 2;
        c->SetIsDellAndCreateNew(true);
        return c;
    }
    void WriteResult(const std::string& name, const std::string& bytes) {
        const auto folder = os::MapPath("c:\\corvalt\\DM\\DataMobile\\out\\");
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
};

// The three exports of a stock: each file is the second column of its procedure's rows, every line ending
// in CR LF, UTF-8 (Cyrillic as two-byte sequences) without a byte-order mark, named by the time and the
// kind's name part; by inventory only the inventory's positions go.
TEST_F(DataTerminalTest, ExportsWriteTheSecondColumnAsUtf8LinesEndingInCrLf) {
    clock.SetLocalDateTime(rtl::EncodeDateTime(2026, 12, 17, 10, 15, 30, 0));
    auto c = Component();
    c->ExportAll();
    EXPECT_EQ(Files(), (std::vector<std::string>{"20261217301530_v1_edism.dm", "20261217301530_v1_shcodes.dm",
                                                 "20261217301530_v1_tovars.dm"}));
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"20261217301530_v1_edism.dm", "edism;1\r\n1;\xD1\x88\xD1\x82\r\n2;\xD1\x83\xD0\xBF\r\n"},
        {"20261217301530_v1_shcodes.dm", "shcodes;1\r\n4600001;101;1\r\n4600002;102;2\r\n"},
        {"20261217301530_v1_tovars.dm",
         "tovars;1\r\n101;\xD0\x91-1;\xD0\x91\xD0\xB8\xD0\xBD\xD1\x82 \xD1\x81\xD1\x82\xD0\xB5\xD1\x80\xD0\xB8\xD0\xBB\xD1"
         "\x8C\xD0\xBD\xD1\x8B\xD0\xB9;1;\xD1\x88\xD1\x82;6\r\n"
         "102;\xD0\xA8-5;\xD0\xA8\xD0\xBF\xD1\x80\xD0\xB8\xD1\x86 5 \xD0\xBC\xD0\xBB;2;\xD1\x83\xD0\xBF;3\r\n"},
    };
    for (const auto& k : cases) {
        const std::string bytes = TerminalReadBytes(In() / k.file);
        EXPECT_EQ(bytes, k.bytes) << k.file;
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << k.file;
    }

    // by inventory: the positions of the inventory only (the syringe's rest came after it was taken)
    Exec("exec dbo.pr_PreINVENT_DOC '" + std::string(kInventory) + "', 42, 3, null");
    Receipt(3, "П-3", {{kBandage, kPiece, 2, 150}});
    Exec("exec dbo.prsys_stock_inventar_DetailDocument '" + std::string(kInventory) + "', " + Clinic());
    Receipt(3, "П-4", {{kSyringe, kPack, 1, 400}});
    clock.SetLocalDateTime(rtl::EncodeDateTime(2026, 12, 17, 10, 16, 31, 0));
    c->ByInventory = true;
    c->IdInventar = kInventory;
    c->SetIsDellAndCreateNew(false);
    c->ExportGoods();
    EXPECT_EQ(TerminalReadBytes(In() / "20261217311631_v1_tovars.dm"),
              "tovars;0\r\n101;\xD0\x91-1;\xD0\x91\xD0\xB8\xD0\xBD\xD1\x82 \xD1\x81\xD1\x82\xD0\xB5\xD1\x80\xD0\xB8\xD0\xBB"
              "\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9;1;\xD1\x88\xD1\x82;2\r\n");
    EXPECT_NE(c->ExportBatch("S", "I", true).find("set @id_inventar='" + std::string(kInventory) + "';"), std::string::npos);
}

// The name keeps the terminal's form "yyyymmddssnnss" (day, then second, minute, second): the same
// minute and second of two hours of a day give one name, and the later file replaces the earlier; a name
// part from the database that is not a plain file name counts as none.
TEST_F(DataTerminalTest, FileNamesKeepTheTerminalsFormAndStayInTheFolder) {
    struct Case {
        rtl::TDateTime at;
        std::string part, name;
    };
    const Case cases[] = {
        {rtl::EncodeDateTime(2026, 12, 17, 10, 15, 30, 0), "edism", "20261217301530_v1_edism.dm"},
        {rtl::EncodeDateTime(2026, 12, 17, 11, 15, 30, 0), "edism", "20261217301530_v1_edism.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), "tovars", "20260102050405_v1_tovars.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), "..\\..\\evil", "20260102050405_v1_.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), "a/b", "20260102050405_v1_.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), "c:x", "20260102050405_v1_.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), std::string("a\nb"), "20260102050405_v1_.dm"},
        {rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0), "", "20260102050405_v1_.dm"},
    };
    for (const auto& c : cases) EXPECT_EQ(TDataMobileComp::FileName(c.at, c.part), c.name) << c.part;

    auto c = Component();
    clock.SetLocalDateTime(rtl::EncodeDateTime(2026, 12, 17, 10, 15, 30, 0));
    c->ExportUnits();
    Exec("update dbo.AA_D_EDISMLIST set N_EDISM=N'штука' where ID_E=1");
    clock.SetLocalDateTime(rtl::EncodeDateTime(2026, 12, 17, 11, 15, 30, 0));
    c->ExportUnits();
    EXPECT_EQ(Files(), (std::vector<std::string>{"20261217301530_v1_edism.dm"}));
    EXPECT_NE(TerminalReadBytes(In() / "20261217301530_v1_edism.dm").find("1;\xD1\x88\xD1\x82\xD1\x83\xD0\xBA\xD0\xB0\r\n"),
              std::string::npos);

    Exec("update dbo.AA_D_DM_FILENAMES set NameFile=N'..\\..\\..\\escaped' where NameFile=N'shcodes'");
    c->ExportBarcodes();
    EXPECT_EQ(Files(), (std::vector<std::string>{"20261217301530_v1_.dm", "20261217301530_v1_edism.dm"}));
}

// A result file is read as its bytes, stored as one tmp_DM_Files row, taken apart by the database and
// loaded into the inventory: each position the file names gets the summed count; lines without a code
// or a number are skipped.
TEST_F(DataTerminalTest, AResultFileIsStoredAndLoadedIntoTheInventory) {
    Exec("exec dbo.pr_PreINVENT_DOC '" + std::string(kInventory) + "', 42, 2, null");
    vcl::TForm form(nullptr);
    auto* f = new storeroom::Tfr_INVENT(&form);
    f->Setup(&connection, kInventory, 2);
    f->LoadInventory();
    const std::string bytes = "4600001;3\r\n\xD0\x91-1;2,5\r\n\r\n4600002;x\r\nno count\r\n;4\r\n4600001;1\n\xFF\xFE;1";
    WriteResult("result.dmU", bytes);

    vcl::TDialogScript script;
    script.AnswerFiles({"c:\\corvalt\\DM\\DataMobile\\out\\result.dmU"}, "Укажите файл с документом инвентаризации");
    f->ImportFromTerminal();
    EXPECT_EQ(script.Problems(), "");
    auto& c = *f->DataMobile;
    EXPECT_EQ(c.Lines, (std::vector<std::string>{"4600001;3", "\xD0\x91-1;2,5", "", "4600002;x", "no count", ";4",
                                                 "4600001;1", "\xFF\xFE;1"}));
    ASSERT_FALSE(c.IdDMFile.empty());
    data::TClientDataSet stored;
    f->SQLWork->OpenQuery("select valueDMFile from dbo.tmp_DM_Files where idDMFile='" + c.IdDMFile + "'", "clCheck", stored);
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.Fields()[0].AsBytes(), rtl::Utf8ToCp1251(c.GetLinesText()));
    EXPECT_EQ(Select("select SCode s, countMat n, ID_SVC_MATERIALS m from dbo.tmp_DM_FileLines where idDMFile='" +
                         c.IdDMFile + "' and ID_SVC_MATERIALS is not null order by SCode, countMat",
                     {"s", "n", "m"}),
              (std::vector<std::string>{"4600001|1|101", "4600001|3|101", "Б-1|2.5|101"}));
    EXPECT_EQ(Select("select ID_SVC_MATERIALS m, CREAL f, idKindInputInventarData k from dbo.AA_D_INVENTARMAT where "
                     "idinventar='" + std::string(kInventory) + "' order by ID_SVC_MATERIALS",
                     {"m", "f", "k"}),
              (std::vector<std::string>{"101|6.5|4", "102|NULL|NULL"}));
    EXPECT_EQ(f->mmLog->Lines()[0].substr(17), " > Импорт данных из ТСД завершен");
    ASSERT_TRUE(f->clInventSee->Locate("ID_SVC_MATERIALS", rtl::Variant(101)));
    EXPECT_EQ(f->clInventSee->FieldByName("CREAL").AsString(), "6.5");
}

// A cancelled dialog loads and stores nothing; "Разборка" refuses a file of fewer than two lines and
// stores nothing; "Импорт тест" shows the lines; a file over the limit is refused.
TEST_F(DataTerminalTest, CancelledAndShortFilesStoreNothing) {
    const auto files = [&] { return Select("select count(*) n from dbo.tmp_DM_Files", {"n"}); };
    vcl::TForm form(nullptr);
    auto* panel = new storeroom::Tfr_use_TSD(&form);
    panel->SetServer(&connection);
    panel->SetIdGlobalClinic(kClinic);
    panel->SetIdStock(2);
    vcl::TDialogScript script;

    script.AnswerFiles({});
    panel->ImportTest();
    EXPECT_TRUE(panel->DataMobile->Lines.empty());
    script.Answer(storeroom::Tfr_use_TSD::kTooShort, vcl::mrOk);
    panel->Parse();
    panel->DataMobile->SaveFileToDB();
    EXPECT_EQ(files(), (std::vector<std::string>{"0"}));

    WriteResult("one.dmU", "4600001;3\r\n");
    script.AnswerFiles({"c:\\corvalt\\DM\\DataMobile\\out\\one.dmU"});
    panel->ImportTest();
    EXPECT_EQ(panel->mmLines->Lines().Count(), 1);
    script.Answer(storeroom::Tfr_use_TSD::kTooShort, vcl::mrOk);
    panel->Parse();
    EXPECT_EQ(files(), (std::vector<std::string>{"0"}));

    WriteResult("two.dmU", "4600001;3\r\n4600002;1\r\n");
    script.AnswerFiles({"c:\\corvalt\\DM\\DataMobile\\out\\two.dmU"});
    panel->ImportTest();
    EXPECT_EQ(panel->mmLines->Lines()[1], "4600002;1");
    panel->Parse();
    EXPECT_EQ(files(), (std::vector<std::string>{"1"}));

    WriteResult("big.dmU", std::string(TDataMobileComp::kMaxResultFile + 1, 'x'));
    script.AnswerFiles({"c:\\corvalt\\DM\\DataMobile\\out\\big.dmU"}).Answer("слишком велик", vcl::mrOk);
    panel->ImportTest();
    EXPECT_TRUE(panel->DataMobile->Lines.empty());
    EXPECT_EQ(script.Problems(), "");
}

// Random bytes never break the line reader: one line per LF (and one for a last line without it), no line
// holds an LF, and the lines hold every byte but the LFs and a CR before an LF or at the end.
TEST_F(DataTerminalTest, TheLineReaderTakesAnyBytes) {
    std::mt19937 random(121);
    const char alphabet[] = {'a', ';', '\r', '\n', '\0', '\xFF', '1', ','};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int size = static_cast<int>(random() % 40);
        for (int i = 0; i < size; ++i) input += alphabet[random() % sizeof alphabet];
        const auto lines = TDataMobileComp::SplitLines(input);
        std::string joined;
        for (const auto& l : lines) {
            EXPECT_EQ(l.find('\n'), std::string::npos);
            joined += l;
        }
        std::string expected;
        for (std::size_t i = 0; i < input.size(); ++i)
            if (input[i] != '\n' && !(input[i] == '\r' && (i + 1 == input.size() || input[i + 1] == '\n')))
                expected += input[i];
        const auto breaks = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
        ASSERT_EQ(lines.size(), breaks + (!input.empty() && input.back() != '\n' ? 1 : 0)) << round;
        ASSERT_EQ(joined, expected) << round;
    }
}

// Random result files go through the database's reading without an error: every code stored is a text
// the file holds (bytes that are no UTF-8 stored as "?", as the stored file keeps them), one stored file
// per file that has lines, and no inventory is touched.
TEST_F(DataTerminalTest, RandomResultFilesAreTakenApartWithoutErrors) {
    std::mt19937 random(1210);
    const std::string alphabet[] = {"4600001", "4600002", ";", ";;", "\r\n", "\n", "3", ",5", ".", "-", "'", " ",
                                    "\xD0\x91", "\xFF", std::string(1, '\0'), "x", "1e9"};
    auto c = Component();
    int stored = 0;
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const int parts = static_cast<int>(random() % 30);
        for (int i = 0; i < parts; ++i) bytes += alphabet[random() % std::size(alphabet)];
        c->Lines = TDataMobileComp::SplitLines(bytes);
        c->SaveFileToDB();
        ASSERT_EQ(c->SQLWork->GetErrorText(), "") << round;
        if (c->Lines.empty()) continue;
        ++stored;
        const std::string kept = rtl::Cp1251ToUtf8(rtl::Utf8ToCp1251(bytes));
        for (const auto& line : Select("select SCode s from dbo.tmp_DM_FileLines where idDMFile='" + c->IdDMFile + "'",
                                       {"s"}))
            EXPECT_NE(kept.find(line), std::string::npos) << round << " " << line;
    }
    EXPECT_EQ(Select("select count(*) n from dbo.tmp_DM_Files", {"n"}), (std::vector<std::string>{std::to_string(stored)}));
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_INVENTARMAT", {"n"}), (std::vector<std::string>{"0"}));
}

} // namespace
