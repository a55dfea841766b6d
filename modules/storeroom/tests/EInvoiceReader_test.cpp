// The supplier e-invoice reader on the fixtures of the three layouts (declared windows-1251), alone and in
// ZIP containers, through its dialogs and from bytes; and a bounded fuzz of the XML and container reads.

#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "vcl/Clipbrd.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "zip/Zip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace storeroom::testing {
namespace {

std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::filesystem::path(STOREROOM_FIXTURES) / "einvoice" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// A fixture as UTF-8 text, edited and encoded back.
std::string FixtureText(const std::string& name) { return rtl::Cp1251ToUtf8(FixtureBytes(name)); }
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Rows of Positions: "id|name|unit|count|price|tax|without|sum|with|gtin|code".
std::vector<std::string> Rows(data::TClientDataSet& ds) {
    std::vector<std::string> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string row;
        for (int i = 0; i < ds.FieldCount(); ++i)
            row += (i ? "|" : "") + (ds.Fields()[i].IsNull() ? std::string("NULL") : ds.Fields()[i].AsString());
        rows.push_back(row);
    }
    return rows;
}

class EInvoiceReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("einvoice_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        dataRoot = std::make_unique<os::ScopedDataRoot>(root);
        reader = std::make_unique<Tmk_1CXMLClass>(nullptr);
    }
    void TearDown() override {
        reader.reset();
        dataRoot.reset();
        std::filesystem::remove_all(root);
    }
    // A fixture placed on the workstation under c:\in\.
    std::string Place(const std::string& fixture, const std::string& as = {}) {
        const std::string path = "c:\\in\\" + (as.empty() ? fixture : as);
        const auto file = os::MapPath(path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << FixtureBytes(fixture);
        return path;
    }
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> dataRoot;
    std::unique_ptr<Tmk_1CXMLClass> reader;
};

TEST_F(EInvoiceReaderTest, ReadsTheThreeLayouts) {
    // version 1: the delivery note; a "КолМест" that is not a number leaves the count empty, GTIN only
    // from an "Идентиф" "GTIN"
    ASSERT_TRUE(reader->ReadXML(FixtureBytes("torg12_v1.xml"))) << reader->LastError;
    EXPECT_EQ(reader->FormatVersion, 1);
    EXPECT_EQ(reader->DocNumber, "Т-125");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy", reader->DocDate), "14.12.2026");
    EXPECT_EQ(reader->SupplierName, "ООО \"ВетСнаб\"");
    EXPECT_EQ(reader->SupplierINN, "7701234567");
    EXPECT_EQ(reader->SupplierKPP, "770101001");
    EXPECT_EQ(Rows(*reader->Positions),
              (std::vector<std::string>{
                  "1|Шприц 5 мл|шт|100|4.5|20%|450|90|540|NULL|NULL",
                  "2|Бинт стерильный 7х14|уп|20|35.1|10%|702|70.2|772.2|04601234567890|NULL",
                  "3|Перчатки смотровые M|пар|NULL|12|20%|600|120|720|NULL|NULL"}));
    EXPECT_NE(reader->LogText().find("Ошибка -Ю "), std::string::npos);

    // version 2: the count rounds halves to even (2.5 -> 2, 3.5 -> 4); the unit and code from
    // "ДопСведТов" stop at the first absent attribute
    ASSERT_TRUE(reader->ReadXML(FixtureBytes("invoice_v2.xml"))) << reader->LastError;
    EXPECT_EQ(reader->FormatVersion, 2);
    EXPECT_EQ(reader->DocNumber, "СФ-0042");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy", reader->DocDate), "15.12.2026");
    EXPECT_EQ(reader->SupplierName, "АО Зоофарм");
    EXPECT_EQ(reader->SupplierINN, "5009876543");
    EXPECT_EQ(Rows(*reader->Positions),
              (std::vector<std::string>{
                  "1|Вакцина Нобивак DHPPi|уп|2|650|10%|1625|NULL|1787.5|08714225153210|NB-001",
                  "2|Капли ушные 10 мл|NULL|4|210.5|20%|736.75|NULL|884.1|NULL|NULL",
                  "3|Шприц 5 мл|NULL|10|4.5|20%|45|NULL|54|NULL|NULL"}));

    // version 3: "НомерДок" and "ДатаДок"; an entrepreneur's name from the three parts, "ИННФЛ"
    ASSERT_TRUE(reader->ReadXML(FixtureBytes("upd_v3.xml"))) << reader->LastError;
    EXPECT_EQ(reader->FormatVersion, 3);
    EXPECT_EQ(reader->DocNumber, "УПД-777");
    EXPECT_EQ(rtl::FormatDateTime("dd.mm.yyyy", reader->DocDate), "16.12.2026");
    EXPECT_EQ(reader->SupplierName, "ИП Иванов Пётр Сергеевич");
    EXPECT_EQ(reader->SupplierINN, "771234567890");
    EXPECT_EQ(reader->SupplierKPP, "");
    EXPECT_EQ(Rows(*reader->Positions),
              (std::vector<std::string>{"1|Корм лечебный 2 кг|шт|4|1200|без НДС|4800|NULL|4800|NULL|K-2"}));
    EXPECT_EQ(reader->LogLines.back().substr(8), " > Начало парсинга документа.");

    // a log view shows the whole log once the parse is over
    vcl::TMemo memo(nullptr);
    reader->LogView = &memo;
    reader->LogLines.clear();
    ASSERT_TRUE(reader->ReadXML(FixtureBytes("upd_v3.xml")));
    EXPECT_EQ(memo.Lines().Count(), static_cast<int>(reader->LogLines.size()));
    EXPECT_EQ(memo.Lines()[0], reader->LogLines.front());
    reader->AddLog("после");
    EXPECT_EQ(memo.Lines().Count(), static_cast<int>(reader->LogLines.size()));
    reader->LogView = nullptr;
}

TEST_F(EInvoiceReaderTest, FailuresAndEdgeCasesOfTheDocument) {
    struct Case {
        const char* what;
        std::string text; // UTF-8, encoded as windows-1251
        bool loads;
        std::string detail; // a part of the error, or the supplier name of a load
    };
    const std::string v2 = FixtureText("invoice_v2.xml");
    const std::string v3 = FixtureText("upd_v3.xml");
    const std::vector<Case> cases = {
        {"a second position with the same number", Replaced(v2, "НомСтр=\"2\"", "НомСтр=\"1\""), false, "Позиция 2"},
        {"a price that is not a number", Replaced(v2, "ЦенаТов=\"210.50\"", "ЦенаТов=\"дорого\""), false, "дорого"},
        {"no date of any layout", Replaced(v3, "ДатаДок=", "Дата="), false, "ДатаДок"},
        {"a date that does not convert", Replaced(v2, "15.12.2026", "2026-12-15"), false, "2026-12-15"},
        {"no taxpayer number", Replaced(v2, "ИННЮЛ=", "ИНН="), false, "ИННЮЛ"},
        {"an entrepreneur without a patronymic gets the parts present",
         Replaced(v3, " Отчество=\"Сергеевич\"", ""), true, "ИП Иванов Пётр"},
        {"a DOCTYPE with an entity",
         Replaced(v2, "<Файл", "<!DOCTYPE Файл [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\r\n<Файл"), false,
         "DOCTYPE"},
        {"malformed XML", v2.substr(0, v2.size() / 2), false, "XML"},
        {"an empty price counts as zero", Replaced(v2, "ЦенаТов=\"650.00\"", "ЦенаТов=\"\""), true, "АО Зоофарм"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool loaded = reader->ReadXML(rtl::Utf8ToCp1251(c.text));
        EXPECT_EQ(loaded, c.loads) << reader->LastError;
        EXPECT_EQ(reader->Loaded, c.loads);
        if (c.loads)
            EXPECT_EQ(reader->SupplierName, c.detail);
        else
            EXPECT_NE(reader->LastError.find(c.detail), std::string::npos) << reader->LastError;
    }
    // a document larger than the limit is refused before it is read
    reader->Limits.maxFileSize = 1000;
    EXPECT_FALSE(reader->ReadXML(FixtureBytes("invoice_v2.xml")));
    EXPECT_NE(reader->LastError.find("больше"), std::string::npos);
}

TEST_F(EInvoiceReaderTest, ContainersNameTheirMainFile) {
    // the description and the main file matched with only the Latin letters lower-cased; a folder entry
    // and a description below the top are skipped; the main file's path keeps "\"
    ASSERT_TRUE(reader->ReadContainer(Bytes(FixtureBytes("invoice_v2.ZIP")))) << reader->LastError;
    EXPECT_EQ(reader->MainFileName, "Docs\\ON_NSCHFDOPPR_2.xml");
    EXPECT_EQ(reader->Positions->RecordCount(), 3);
    ASSERT_TRUE(reader->ReadContainer(Bytes(FixtureBytes("upd_v3.zip")))) << reader->LastError;
    EXPECT_EQ(reader->MainFileName, "Documents\\UPD_3.xml");
    EXPECT_EQ(reader->DocNumber, "УПД-777");
    ASSERT_TRUE(reader->ReadContainer(Bytes(FixtureBytes("torg12_v1.zip")))) << reader->LastError;
    EXPECT_EQ(reader->FormatVersion, 1);

    // a main file that is not in the container (its path only compared, never followed)
    EXPECT_FALSE(reader->ReadContainer(Bytes(FixtureBytes("no_main.zip"))));
    EXPECT_NE(reader->LastError.find("..\\..\\etc\\passwd"), std::string::npos) << reader->LastError;
    // a plain XML file is no container; nor are a few bytes
    EXPECT_FALSE(reader->ReadContainer(Bytes(FixtureBytes("upd_v3.xml"))));
    EXPECT_FALSE(reader->ReadContainer(Bytes("PK\x03\x04")));
    EXPECT_FALSE(reader->Loaded);
    // the container without a description
    const auto plain = root / "plain.zip";
    {
        zip::ZipWriter w(plain);
        w.Add("invoice.xml", FixtureBytes("invoice_v2.xml"));
    }
    std::ifstream in(plain, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(reader->ReadContainer(Bytes(s.str())));
    EXPECT_NE(reader->LastError.find("meta.xml"), std::string::npos);
    // nothing was written anywhere but the data root's own folders
    EXPECT_FALSE(std::filesystem::exists(os::MapPath("c:\\corvalt\\logs\\test.xml")));
}

TEST_F(EInvoiceReaderTest, TheDialogsOpenFilesAndContainers) {
    reader->SetLogFileName("c:\\corvalt\\logs\\1c_xml.log");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // ".ZIP" is a ZIP extension too; a copy of the main document is kept beside the log
    script.AnswerFiles({Place("invoice_v2.ZIP")});
    reader->OpenZipContainer();
    EXPECT_TRUE(reader->Loaded) << reader->LastError;
    EXPECT_TRUE(std::filesystem::exists(os::MapPath("c:\\corvalt\\logs\\test.xml")));
    // the log file: windows-1251, newest line first
    {
        std::ifstream in(os::MapPath("c:\\corvalt\\logs\\1c_xml.log"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string log = rtl::Cp1251ToUtf8(s.str());
        EXPECT_NE(log.find("Выполнили полностью"), std::string::npos);
        EXPECT_LT(log.find("Выполнили полностью"), log.find("Начало парсинга документа."));
    }

    // another extension is refused with the warning
    script.AnswerFiles({Place("invoice_v2.xml")});
    reader->OpenZipContainer();
    EXPECT_FALSE(reader->Loaded);
    EXPECT_EQ(script.Texts().back(), "Файл должен быть в формате архива *.zip");

    // a cancelled dialog: nothing, the clipboard untouched
    vcl::Clipboard().SetAsText("before");
    script.AnswerFiles({});
    reader->OpenZipContainer();
    EXPECT_FALSE(reader->Loaded);
    EXPECT_EQ(vcl::Clipboard().AsText(), "before");

    // a failing parse asks; the log goes to the clipboard only on Yes
    script.AnswerFiles({Place("no_main.zip")}).Answer("Ошибка парсинга :", vcl::mrNo);
    reader->OpenZipContainer();
    EXPECT_FALSE(reader->Loaded);
    EXPECT_EQ(vcl::Clipboard().AsText(), "before");
    script.AnswerFiles({Place("no_main.zip")}).Answer("Ошибка парсинга :", vcl::mrYes);
    reader->OpenZipContainer();
    EXPECT_EQ(vcl::Clipboard().AsText(), reader->LogText());

    // a single file; version 1 says so once
    script.AnswerFiles({Place("torg12_v1.xml")});
    reader->OpenXMLFile();
    EXPECT_TRUE(reader->Loaded) << reader->LastError;
    EXPECT_EQ(script.Texts().back(), "ФОРМАТ 1");
    EXPECT_EQ(script.Problems(), "");
}

// Mutated fixtures and random bytes through the XML and the container reads: each gives a parse or the
// reader's error, never an escaping exception, a crash or a hang, and writes nothing. Seeded, bounded.
TEST_F(EInvoiceReaderTest, FuzzedInputsGiveAParseOrTheReadersError) {
    std::mt19937 random(20261217);
    const std::vector<std::string> xmls = {FixtureBytes("torg12_v1.xml"), FixtureBytes("invoice_v2.xml"),
                                           FixtureBytes("upd_v3.xml")};
    const std::vector<std::string> zips = {FixtureBytes("torg12_v1.zip"), FixtureBytes("invoice_v2.ZIP"),
                                           FixtureBytes("upd_v3.zip")};
    const std::vector<std::string> tokens = {
        "<", ">", "\"", "&", "&amp;", "&#0;", "&#xFFFFFF;", "<!DOCTYPE a>", "<![CDATA[", "]]>", "<?xml ?>",
        "<СведТов НомСтр=\"1\"/>", "<СвТов НомТов=\"x\"/>", "НомСтр=\"\"", "ЦенаТов=\"1e308\"",
        "КолТов=\"NaN\"", "КолТов=\"-99999999999\"", "\xFF\xFE", std::string(1, '\0'), std::string(300, 'A')};
    auto mutate = [&](std::string s) {
        const int n = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i) {
            const std::size_t at = s.empty() ? 0 : random() % s.size();
            switch (random() % 6) {
            case 0:
                if (!s.empty()) s[at] = static_cast<char>(random());
                break;
            case 1: s.insert(at, 1, static_cast<char>(random())); break;
            case 2: s.erase(at, random() % 40); break;
            case 3: s.insert(at, tokens[random() % tokens.size()]); break;
            case 4: s.insert(at, s.substr(at, random() % 200)); break;
            case 5: s.resize(at); break;
            }
        }
        return s;
    };
    std::vector<std::filesystem::path> before;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) before.push_back(e.path());
    const auto start = std::chrono::steady_clock::now();
    int runs = 0, parsed = 0;
    const auto zipFile = root / "fuzz.zip";
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3) && runs < 20000) {
        ++runs;
        bool loaded = false;
        const int kind = static_cast<int>(random() % 5);
        try {
            if (kind == 0) {
                loaded = reader->ReadXML(mutate(xmls[random() % xmls.size()]));
            } else if (kind == 1) {
                loaded = reader->ReadContainer(Bytes(mutate(zips[random() % zips.size()])));
            } else if (kind == 2) {
                // a well-formed container around a mutated document
                {
                    zip::ZipWriter w(zipFile);
                    w.Add("meta.xml", "<a><DocFlow><Documents><Document><Files><MainImage Path=\"d.xml\"/>"
                                      "</Files></Document></Documents></DocFlow></a>");
                    w.Add("d.xml", mutate(xmls[random() % xmls.size()]));
                }
                std::ifstream in(zipFile, std::ios::binary);
                std::ostringstream s;
                s << in.rdbuf();
                loaded = reader->ReadContainer(Bytes(s.str()));
            } else {
                std::string bytes(random() % 512, '\0');
                for (auto& c : bytes) c = static_cast<char>(random());
                loaded = kind == 3 ? reader->ReadXML(bytes) : reader->ReadContainer(Bytes(bytes));
            }
        } catch (const std::exception& e) {
            FAIL() << "run " << runs << ": an exception escaped the reader: " << e.what();
        }
        EXPECT_EQ(loaded, reader->Loaded);
        if (loaded)
            ++parsed;
        else
            ASSERT_FALSE(reader->LastError.empty()) << "run " << runs;
        reader->LogLines.clear();
    }
    std::filesystem::remove(zipFile);
    std::vector<std::filesystem::path> after;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) after.push_back(e.path());
    EXPECT_EQ(after, before);
    EXPECT_GT(runs, 100);
    EXPECT_GT(parsed, 0);
}

} // namespace
} // namespace storeroom::testing
