// The inventory window over the database's procedures: the rows as the stock's rests give them, a typed
// fact parsed as a number, counting by code, the posting refused while a fact is empty and made once, the
// shortages written off and the surpluses taken in by the differences, the row colours, the view mode and
// the captions under the real fonts.

#include "LinesFixture.h"

#include "modules/storeroom/inventory/InventoryList.h"
#include "modules/storeroom/inventory/Tfr_INVENT.h"
#include "modules/storeroom/inventory/Tfr_use_TSD.h"

#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "com/ClassRegistry.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "os/TRegistry.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/MPlayer.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using storeroom::Tfr_INVENT;

class InventoryTest : public storeroom::testing::LinesTest {
protected:
    static constexpr const char* kInventory = "{7E1B2C3D-0000-4000-8000-00000000A001}";

    void TearDown() override {
        form.reset();
        LinesTest::TearDown();
    }
    // An inventory of the stock started as the documents grid starts it.
    void Start(const std::string& id = kInventory, int stock = 2) {
        Exec("exec dbo.pr_PreINVENT_DOC '" + id + "', 42, " + std::to_string(stock) + ", null");
    }
    Tfr_INVENT& Open(const std::string& id = kInventory, int stock = 2, bool view = false) {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_INVENT(form.get());
        frame->Setup(&connection, id, stock);
        frame->SetViewMode(view);
        frame->LoadInventory();
        return *frame;
    }
    // The inventory's positions: "material|unit|calculated|fact|kind", by material.
    std::vector<std::string> Positions(const std::string& id = kInventory) {
        return Select("select ID_SVC_MATERIALS m, ID_E_P e, CMAX c, CREAL f, idKindInputInventarData k from "
                      "dbo.AA_D_INVENTARMAT where idinventar='" + id + "' order by ID_SVC_MATERIALS",
                      {"m", "e", "c", "f", "k"});
    }
    bool Find(int material) {
        return frame->clInventSee->Locate("ID_SVC_MATERIALS", rtl::Variant(material));
    }
    void Type(const std::string& text) {
        frame->edFact->SetText(text);
        frame->edFact->SetModified(true);
    }
    std::string State(const std::string& id = kInventory) {
        const auto rows = Select("select ISNULL(st_inventar, 0) s from dbo.AA_D_INVENTAR where idinventar='" + id + "'",
                                 {"s"});
        return rows.empty() ? "none" : rows[0];
    }

    std::unique_ptr<vcl::TForm> form;
    Tfr_INVENT* frame = nullptr;
};

// The rows are the stock's rests per material and unit, sorted by name; a fact typed with a decimal comma
// is stored as a number (only the first comma read as the point); a text that is not a number is refused
// and stores nothing, whatever it holds.
TEST_F(InventoryTest, RowsComeFromTheRestsAndATypedFactIsParsedAsANumber) {
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}, {kSyringe, kPack, 3, 400}});
    Receipt(2, "П-2", {{kBandage, kPiece, 4, 160}});
    Receipt(3, "П-3", {{kBandage, kPiece, 100, 150}});
    Start();
    auto& f = Open();
    ASSERT_EQ(f.clInventSee->RecordCount(), 2);
    EXPECT_EQ(f.clInventSee->FieldByName("NAmeMAterial").AsString(), "Бинт стерильный");
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|10|NULL|NULL", "102|2|3|NULL|NULL"}));

    vcl::TDialogScript script;
    script.Answer("Неверное значение факта", vcl::mrOk).Answer("Неверное значение факта", vcl::mrOk);
    ASSERT_TRUE(Find(kBandage));
    for (const char* bad : {"1,5,2", "7; delete from dbo.AA_D_INVENTARMAT"}) {
        Type(bad);
        EXPECT_FALSE(f.StoreTypedFact()) << bad;
    }
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|10|NULL|NULL", "102|2|3|NULL|NULL"}));
    Type(" 7,5 ");
    EXPECT_TRUE(f.StoreTypedFact());
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|10|7.5|2", "102|2|3|NULL|NULL"}));
    EXPECT_EQ(f.clInventSee->FieldByName("NameInputInventarData").AsString(), "Ручной ввод");
    EXPECT_FALSE(f.clInventSee->FieldByName("dtedit").IsNull());
    // an untouched editor stores nothing
    EXPECT_FALSE(f.StoreTypedFact());
    EXPECT_EQ(script.Problems(), "");

    // an inventory of a rack: the materials on its shelves, with their rack and shelf
    const std::string rack = "{7E1B2C3D-0000-4000-8000-00000000D001}", other = "{7E1B2C3D-0000-4000-8000-00000000D002}";
    Exec("insert into dbo.repl_stock_stels (id_stockStel, id_Stock, idglobal_clinic, PosNomber, Name_stockStel) values ('" +
         rack + "', 2, " + Clinic() + ", 1, N'Стеллаж 1')");
    Exec("insert into dbo.repl_stock_stels_shelf (id_shelf, id_stockStel, nomber_shelf, name_shelf) values ('" + other +
         "', '" + rack + "', 2, N'Полка 2')");
    Exec("insert into dbo.repl_stock_stels_shelf_materials (id_shelf, gl_id_svc_materials) select '" + other +
         "', gl_id_svc_materials from dbo.SVC_MATERIALS where ID_SVC_MATERIALS=102");
    const std::string byRack = "{7E1B2C3D-0000-4000-8000-00000000A002}";
    Exec("exec dbo.pr_PreINVENT_DOC '" + byRack + "', 42, 2, '" + rack + "'");
    auto& r = Open(byRack);
    ASSERT_EQ(r.clInventSee->RecordCount(), 1);
    EXPECT_EQ(r.clInventSee->FieldByName("NameStellShelf").AsString(), "Стеллаж 1 / Полка 2");
    EXPECT_EQ(Positions(byRack), (std::vector<std::string>{"102|2|3|NULL|NULL"}));
}

TEST_F(InventoryTest, FactTextsAreNumbersOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"7,5", true, 7.5}, {" 3 ", true, 3},  {"0", true, 0},       {"-2,25", true, -2.25},
                          {"+4", true, 4},    {"1.5", true, 1.5}, {"1,5,2", false, 0}, {"", false, 0},
                          {"abc", false, 0},  {"1e5", false, 0},  {"2'--", false, 0},  {"nan", false, 0}};
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(Tfr_INVENT::ParseFact(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(Tfr_INVENT::NumberText(7.5), "7.5");
    EXPECT_EQ(Tfr_INVENT::NumberText(1e21), "1000000000000000000000");
}

// One piece counted by a barcode or a material's code; a code known for two positions stays selected
// (300), an unknown one is cleared (400), a code with a quote is only a text.
TEST_F(InventoryTest, CountingByCodeFindsOnePositionOrSaysWhy) {
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}, {kSyringe, kPack, 3, 400}});
    Exec("insert into dbo.repl_SCodeMaterials (id_SCode, idglobal_Clinic, id_svc_materials, id_edism, S_Code) values "
         "(newid(), " + Clinic() + ", 101, 1, N'4600001'), (newid(), " + Clinic() + ", 101, 1, N'DUP'), "
         "(newid(), " + Clinic() + ", 102, 2, N'DUP')");
    Start();
    auto& f = Open();
    vcl::TSoundRecorder sounds;
    const auto errorSound = os::MapPath(Tfr_INVENT::kErrorSoundFile);
    std::filesystem::create_directories(errorSound.parent_path());
    f.cbScanner->SetChecked(true);
    EXPECT_TRUE(f.edScan->Visible());
    EXPECT_TRUE(f.lbState->Visible());

    // what sounds: the beep, the error sound, or either left out where its file is missing or the audio
    // output is broken (nothing raised)
    const std::string beep = vcl::TSoundRecorder::kBeep, error = errorSound.string();
    enum Sound { file, noFile, broken };
    struct Case {
        const char* code;
        Sound sound;
        const char* status;
        const char* left; // the input afterwards
        std::vector<std::string> sounds;
    };
    const Case cases[] = {{"4600001", file, "Товар добавлен", "", {beep}},
                          {"Ш-5", file, "Товар добавлен", "", {beep}},
                          {"4600001", file, "Товар добавлен", "", {beep}},
                          {"DUP", file, "Более 1 товара", "DUP", {error}},
                          {"x'); delete from dbo.AA_D_INVENTARMAT; --", file, "Позиция не найдена!", "", {beep, error}},
                          {"DUP", noFile, "Более 1 товара", "DUP", {}},
                          {"0000", noFile, "Позиция не найдена!", "", {beep}},
                          {"0000", broken, "Позиция не найдена!", "", {beep}}};
    for (const auto& c : cases) {
        if (c.sound == noFile)
            std::filesystem::remove(errorSound);
        else
            std::ofstream(errorSound, std::ios::binary) << "ID3";
        sounds.SetFailing(c.sound == broken);
        sounds.Clear();
        f.edScan->SetText(c.code);
        f.CountByCode();
        EXPECT_EQ(f.lbState->Caption(), c.status) << c.code;
        EXPECT_EQ(f.edScan->Text(), c.left) << c.code;
        EXPECT_EQ(sounds.Sounds(), c.sounds) << c.code;
    }
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|2|1", "102|2|3|1|1"}));
    ASSERT_TRUE(Find(kBandage));
    EXPECT_EQ(f.clInventSee->FieldByName("CREAL").AsString(), "2");
}

// Posting is refused while a fact is empty and leaves the inventory open; after the empty facts are set
// to 0 it posts once: the button stays disabled and the form closes with OK; the database refuses a
// second posting, which makes no document more.
TEST_F(InventoryTest, PostingIsRefusedWhileAFactIsEmptyThenMadeOnce) {
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}, {kSyringe, kPack, 3, 400}});
    Start();
    auto& f = Open();
    ASSERT_TRUE(Find(kBandage));
    Type("5");
    ASSERT_TRUE(f.StoreTypedFact());

    vcl::TDialogScript script;
    script.Answer("незаполненные позиции", vcl::mrOk);
    f.Post();
    EXPECT_EQ(State(), "0");
    EXPECT_TRUE(f.btnPost->Enabled());
    EXPECT_EQ(form->ModalResult(), 0);

    script.Answer("заполнить не веденные позиции факта нулями", vcl::mrYes).Answer("Обновить данные?", vcl::mrNo);
    f.FillEmptyWithZeros(false);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|5|2", "102|2|3|0|NULL"}));
    // and back: only the zeros it set are emptied
    script.Answer("отменить заполнение", vcl::mrYes).Answer("Обновить данные?", vcl::mrYes);
    f.FillEmptyWithZeros(true);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|5|2", "102|2|3|NULL|NULL"}));
    script.Answer("заполнить не веденные позиции факта нулями", vcl::mrYes).Answer("Обновить данные?", vcl::mrNo);
    f.FillEmptyWithZeros(false);

    {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        registry.WriteInteger("IDF", 7);
    }
    f.Post();
    EXPECT_EQ(State(), "1");
    EXPECT_TRUE(f.Posted());
    // one write-off of both shortages, numbered with the branch "IDF"
    EXPECT_EQ(Select("select left(DOCUM_CODE, 2) c, TYPE_DOC t, SUBTYPE_DOC k, OSNOVANIE o from dbo.AA_D_STOCKDOCUMS "
                     "where idinventar='" + std::string(kInventory) + "'",
                     {"c", "t", "k", "o"}),
              (std::vector<std::string>{"7-|2|7|Списание - инвентаризация"}));
    EXPECT_FALSE(f.btnPost->Enabled());
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    EXPECT_EQ(f.mmLog->Lines()[0].substr(17), " > Документ проведен");
    const auto documents = [&] {
        return Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where idinventar='" + std::string(kInventory) + "'",
                      {"n"});
    };
    EXPECT_EQ(documents(), (std::vector<std::string>{"1"}));
    f.Post(); // a second click does nothing
    EXPECT_EQ(script.Problems(), "");

    // the database refuses a second posting by itself
    auto& work = *f.SQLWork;
    work.Errors().Clear();
    work.ExecSQLCollect(" EXEC [dbo].[pr_INVENTAR_GO] 0,2,'" + std::string(kInventory) + "',N'Списание - инвентаризация'");
    EXPECT_NE(work.GetErrorText().find("Инвентаризация уже проведена"), std::string::npos) << work.GetErrorText();
    EXPECT_EQ(documents(), (std::vector<std::string>{"1"}));
    // and a fact to a posted inventory
    work.Errors().Clear();
    work.ExecSQLCollect("exec dbo.prsys_stock_invent_setRealRestsFromCalc '" + std::string(kInventory) + "'");
    EXPECT_NE(work.GetErrorText(), "");
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|5|2", "102|2|3|0|NULL"}));
}

// The posting writes off each shortage and takes in each surplus by the difference: the write-off draws
// on the oldest receipt positions first, the receipt at the last receipt price; the inventory names both.
TEST_F(InventoryTest, ShortagesAndSurplusesEqualTheDifferences) {
    struct Case {
        const char* fact;
        std::vector<std::string> writeOff; // "material|unit|count|the receipt drawn on (1, 2)"
        std::vector<std::string> receipt;  // "material|unit|count|price"
        std::vector<std::string> rests;    // the stock's receipt positions afterwards
    };
    const std::vector<Case> cases = {
        {"10", {}, {}, {"6", "4"}},
        {"7", {"101|1|3|1"}, {}, {"3", "4"}},
        {"1,5", {"101|1|6|1", "101|1|2.5|2"}, {}, {"0", "1.5"}},
        {"0", {"101|1|6|1", "101|1|4|2"}, {}, {"0", "0"}},
        {"12", {}, {"101|1|2|160"}, {"6", "4", "2"}},
    };
    int stock = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fact);
        ++stock;
        const std::string id = "{7E1B2C3D-0000-4000-8000-0000000B00" + std::to_string(stock) + "}";
        Exec("insert into dbo.repl_AA_D_SCLADTREE (idglobal_clinic, ID_SCLAD, ID_PARENT, N_SCLAD, isClose) values (" +
             Clinic() + ", " + std::to_string(stock) + ", 1, N'Склад " + std::to_string(stock) + "', 0)");
        const std::string p1 = "П1-" + std::to_string(stock), p2 = "П2-" + std::to_string(stock);
        Receipt(stock, p1, {{kBandage, kPiece, 6, 150}});
        Receipt(stock, p2, {{kBandage, kPiece, 4, 160}});
        Start(id, stock);
        auto& f = Open(id, stock);
        ASSERT_TRUE(Find(kBandage));
        Type(c.fact);
        ASSERT_TRUE(f.StoreTypedFact());
        f.Post();
        ASSERT_EQ(State(id), "1");
        const auto lines = [&](int type, const std::string& last) {
            return Select("select l.ID_SVC_MATERIALS m, l.ID_EDISM e, l.COUNTS n, " + last +
                              " x from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=l.ID_DOCUM "
                              "where d.idinventar='" + id + "' and d.TYPE_DOC=" + std::to_string(type) +
                              " order by l.ID_POSITION",
                          {"m", "e", "n", "x"});
        };
        // the receipt a write-off line drew on, as 1 or 2
        EXPECT_EQ(lines(2, "(select case p.DOCUM_CODE when N'" + p1 + "' then 1 when N'" + p2 +
                               "' then 2 end from dbo.AA_D_MATERDOCUMS p where p.ID_POSITION=l.ID_POSITION_P)"),
                  c.writeOff);
        EXPECT_EQ(lines(1, "l.PRICE_INPUT"), c.receipt);
        EXPECT_EQ(Select("select REST r from dbo.AA_D_MATERDOCUMS where ID_POSITION_P=0 and ID_PSTOCK=" +
                             std::to_string(stock) + " order by ID_POSITION",
                         {"r"}),
                  c.rests);
        const auto codes = Select("select ISNULL(DOC_PRIH, N'-') a, ISNULL(DOC_RASH, N'-') b from dbo.AA_D_INVENTAR "
                                  "where idinventar='" + id + "'",
                                  {"a", "b"});
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].front() == '-', c.receipt.empty()) << codes[0];
        EXPECT_EQ(codes[0].back() == '-', c.writeOff.empty()) << codes[0];
    }
}

TEST_F(InventoryTest, RowsArePaintedByPrecedence) {
    data::TClientDataSet row;
    row.FieldDefs().Add("CMAX", data::TFieldType::ftFloat);
    row.FieldDefs().Add("CREAL", data::TFieldType::ftFloat);
    row.FieldDefs().Add("idKindInputInventarData", data::TFieldType::ftInteger);
    row.CreateDataSet();
    struct Case {
        std::optional<double> calc, fact;
        int kind;
        const char* field;
        vcl::TColor color;
    };
    const Case cases[] = {
        {5, 5, 0, "NAmeMAterial", vcl::clWhite},   {5, std::nullopt, 0, "CREAL", 14079702},
        {-1, std::nullopt, 0, "CMAX", 14079702},   {-1, -1, 0, "CMAX", 13685501},
        {0, 0, 0, "CMAX", 15461355},               {5, 3, 0, "CREAL", 4227327},
        {5, 8, 0, "CREAL", 15910839},              {0, 2, 0, "CREAL", 15910839},
        {-2, -3, 0, "CREAL", 4227327},             {std::nullopt, 1, 0, "CREAL", 15910839},
        {5, 3, 1, "dtedit", 11075496},             {5, 3, 2, "NameInputInventarData", 12180202},
        {5, std::nullopt, 3, "dtedit", 13092862},  {5, 3, 4, "NameInputInventarData", 11271391},
        {5, 3, 4, "CREAL", 4227327},               {5, 3, 9, "dtedit", 4227327},
    };
    for (const auto& c : cases) {
        row.Append();
        if (c.calc) row.FieldByName("CMAX").SetAsFloat(*c.calc);
        if (c.fact) row.FieldByName("CREAL").SetAsFloat(*c.fact);
        if (c.kind) row.FieldByName("idKindInputInventarData").SetAsInteger(c.kind);
        row.Post();
        EXPECT_EQ(Tfr_INVENT::RowColor(row, c.field), c.color) << row.RecNo();
    }
    EXPECT_EQ(Tfr_INVENT::MarkerImage(1), 1);
    EXPECT_EQ(Tfr_INVENT::MarkerImage(4), 0);
    EXPECT_EQ(Tfr_INVENT::MarkerImage(2), -1);
}

// The fills: the fact from the calculated rest, and the calculated rest taken again after a receipt; the
// code to the clipboard; the view mode disables what changes the inventory.
TEST_F(InventoryTest, FillsAndTheViewMode) {
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}});
    Start();
    auto& f = Open();
    f.FillFactFromCalc();
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|6|3"}));
    Receipt(2, "П-2", {{kBandage, kPiece, 4, 150}, {kSyringe, kPack, 2, 400}});
    f.FillCalcRests();
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|10|6|3", "102|2|2|NULL|NULL"}));
    EXPECT_EQ(f.clInventSee->RecordCount(), 2);
    ASSERT_TRUE(Find(kSyringe));
    f.CopyCodeToClipboard();
    EXPECT_EQ(vcl::Clipboard().AsText(), "Ш-5");

    auto& v = Open(kInventory, 2, true);
    EXPECT_FALSE(v.pnTop->Enabled());
    for (auto* b : {v.btnFillFact, v.btnFillCalc, v.btnLoadTSD, v.btnExportTSD}) EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(v.gridInvent->PopupMenu(), nullptr);
    EXPECT_EQ(v.clInventSee->RecordCount(), 2);
}

// The facts of a spreadsheet: a row without a name is skipped and logged, a missing unit name logged, a
// quantity of 2.5 logged and left empty, the rest loaded into the facts by material and unit.
TEST_F(InventoryTest, SpreadsheetFactsAreLoadedAndBadRowsLogged) {
    office::RegisterAutomationClasses();
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}, {kSyringe, kPack, 3, 400}});
    Start();
    auto& f = Open();
    office::Workbook book;
    auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet("Лист1");
    const std::vector<std::vector<rtl::Variant>> rows = {
        {std::string("id"), std::string("id_e"), std::string("Код"), std::string("Наименование"), std::string("Ед"),
         std::string("Кол-во")},
        {101, 1, std::string("Б-1"), std::string("Бинт стерильный"), std::string("шт"), 4},
        {102, 2, std::string("Ш-5"), std::string(""), std::string("уп"), 9},
        {102, 2, std::string("Ш-5"), std::string("Шприц 5 мл"), std::string(""), 2.5},
        {101, 1, std::string("Б-1"), std::string("Бинт стерильный"), std::string("шт"), std::string("3")},
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!(rows[r][c].IsString() && rows[r][c].AsString().empty()))
                sheet.SetValue(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
    const auto file = root / "facts.xlsx";
    book.Save(file);
    f.ImportFactFromSpreadsheet(file.string());
    EXPECT_EQ(Positions(), (std::vector<std::string>{"101|1|6|7|4", "102|2|3|NULL|NULL"}));
    std::vector<std::string> log;
    for (int i = f.mmLog->Lines().Count() - 1; i >= 0; --i) log.push_back(f.mmLog->Lines()[i].substr(20));
    EXPECT_EQ(log, (std::vector<std::string>{"Пустое наименование в строке 2", "Не указана Ед. измерения в строке 3 -> ",
                                             "Ошибка в строке 3 -> количество = 2,5"}));
    EXPECT_EQ(Select("select count(*) n from dbo.tmp_materials_of_TSD", {"n"}), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Tfr_INVENT::IntegerCell(rtl::Variant(3.0)), 3);
    EXPECT_EQ(Tfr_INVENT::IntegerCell(rtl::Variant(std::string(" 12 "))), 12);
    EXPECT_EQ(Tfr_INVENT::IntegerCell(rtl::Variant(std::string("1e3"))), std::nullopt);
    EXPECT_EQ(Tfr_INVENT::IntegerCell(rtl::Variant(1e12)), std::nullopt);
}

// The inventory list: the positions by group and name from row 11 of the template of "TEMP_PATH" (an
// empty workbook without it), under the title; the spreadsheet is shown.
TEST_F(InventoryTest, TheInventoryListFillsTheTemplateFromRow11) {
    office::RegisterAutomationClasses();
    Exec("update dbo.SVC_MATERIALS set ID_SVC_MATERIALS_P=900 where ID_SVC_MATERIALS in (101, 102)");
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic) values (900, "
         "N'Перевязка', 0, " + Clinic() + ")");
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, Kind, ID_EDISM, idglobal_clinic, "
         "gl_id_svc_materials, ID_SVC_MATERIALS_P) values (103, N'Вата', N'В-1', 1, 1, " + Clinic() + ", newid(), 900)");
    Receipt(2, "П-1", {{kSyringe, kPack, 3, 400}, {kBandage, kPiece, 6, 150}, {103, kPiece, 2, 10}});
    Start();
    Exec("exec dbo.prsys_stock_inventar_DetailDocument '" + std::string(kInventory) + "', " + Clinic());
    Exec("update dbo.AA_D_INVENTARMAT set CREAL = 5 where ID_SVC_MATERIALS = 101");

    os::ForceDirectories("c:\\corvalt\\templates");
    office::Workbook templ;
    (templ.SheetCount() > 0 ? templ.Sheet(0) : templ.AddSheet("Лист1")).SetValue(10, 1, std::string("Наименование"));
    templ.Save(os::MapPath("c:\\corvalt\\templates\\storeroom_inventar.xlt"));
    {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        registry.WriteString("TEMP_PATH", "c:\\corvalt\\templates");
    }
    auto excelClass = com::ClassRegistry::Default().Find("Excel.Application");
    ASSERT_TRUE(excelClass);
    com::DispatchPtr excel;
    com::ClassInfo keeping = *excelClass;
    keeping.factory = [&excel, make = excelClass->factory] { return excel = make(); };
    com::ClassRegistry::Default().Register(std::move(keeping));
    auto previous = os::SetDesktopHandler([](const std::string&) { return true; });

    storeroom::PrintInventoryList(&connection, kInventory);
    ASSERT_TRUE(excel);
    EXPECT_TRUE(excel->Get("Visible").AsBoolean());
    auto book = std::dynamic_pointer_cast<com::IDispatchObject>(excel->Get("ActiveWorkbook").AsDispatch());
    os::ForceDirectories("C:\\corvalt\\out");
    book->Call("SaveAs", {std::string("C:\\corvalt\\out\\list.xlsx")});
    auto written = office::Workbook::Load(os::MapPath("C:\\corvalt\\out\\list.xlsx"));
    com::ClassRegistry::Default().Register(*excelClass);
    excel->Call("Quit");
    excel.reset();
    os::SetDesktopHandler(previous);
    ASSERT_TRUE(written);
    const auto& sheet = written->Sheet(0);
    EXPECT_EQ(sheet.Text(1, 1), "Инвентаризационная опись");
    EXPECT_FALSE(sheet.Text(3, 1).empty());
    EXPECT_EQ(sheet.Text(10, 1), "Наименование"); // the template's own header
    std::vector<std::string> lines;
    for (int r = 11; r <= 14; ++r)
        lines.push_back(sheet.Text(r, 1) + "|" + sheet.Text(r, 2) + "|" + sheet.Text(r, 3) + "|" + sheet.Text(r, 4) +
                        "|" + sheet.Text(r, 5));
    EXPECT_EQ(lines, (std::vector<std::string>{"Бинт стерильный|Перевязка|шт|6|5", "Вата|Перевязка|шт|2|",
                                               "Шприц 5 мл|Перевязка|уп|3|", "||||"}));
}

// The library, once loaded, gives the documents grid the inventory window in both modes and the terminal
// panel by their makers, set up from the opener's context.
TEST_F(InventoryTest, TheLibraryRegistersTheScreensMakers) {
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}});
    Start();
    common::TFrameContext context;
    context.Server = &connection;
    context.TableKey = kInventory;
    context.RunCode = 2;
    context.Title = "Основной склад";
    for (const char* key : {"Tfr_INVENT", "Tfr_INVENT.view"}) {
        auto maker = common::FindFrameMaker(storeroom::kStockFamily, key);
        ASSERT_TRUE(maker) << key;
        vcl::TForm owner(nullptr);
        auto* made = dynamic_cast<Tfr_INVENT*>(maker(owner, context));
        ASSERT_TRUE(made) << key;
        EXPECT_EQ(made->clInventSee->RecordCount(), 1) << key;
        EXPECT_EQ(made->ViewMode(), std::string(key) == "Tfr_INVENT.view");
        EXPECT_EQ(owner.ClientWidth(), 1000 + 20);
    }
    auto maker = common::FindFrameMaker(storeroom::kStockFamily, "Tfr_use_TSD");
    ASSERT_TRUE(maker);
    vcl::TForm owner(nullptr);
    auto* panel = dynamic_cast<storeroom::Tfr_use_TSD*>(maker(owner, context));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->IdStock, 2);
    EXPECT_EQ(panel->rzStockCaption->Caption(), "Основной склад");
}

TEST_F(InventoryTest, TheScreensShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    Receipt(2, "П-1", {{kBandage, kPiece, 6, 150}});
    Start();
    auto& f = Open();
    EXPECT_EQ(form->ClientWidth(), 1000 + 20);
    EXPECT_EQ(form->ClientHeight(), 640 + 30);
    f.cbScanner->SetChecked(true);
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "") << "inventory";

    vcl::TForm panel(nullptr);
    panel.SetBounds(0, 0, 800, 600);
    auto* tsd = new storeroom::Tfr_use_TSD(&panel);
    tsd->SetStockCaption("Основной склад");
    panel.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(panel).cut), "") << "terminal panel";
}

} // namespace
