// The delivery note of a stock document filled into a template through the office automation's Excel:
// the parties, the number, the date and the sum in words in their cells, the lines from row 26 with n − 1
// rows inserted (the totals moving down), a schema saved and loaded back, and a party left empty refused
// before any workbook opens; the screen under the real fonts.

#include "StoreroomFixture.h"

#include "modules/storeroom/exchange/AutoNakl.h"
#include "modules/storeroom/exchange/Tfr_SeePOstavCheck.h"

#include "common/entry/FrameMakers.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "office/Workbook.h"
#include "rtl/DateTime.h"
#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <optional>

namespace {

using storeroom::Tfr_SeePOstavCheck;

// The keys tie the rows inserted in SetUp to the schema Open fills: the shipper is also the
// supplier and the clinic's organisation is also the payer, so two organisations and one address
// cover all five parties.
constexpr const char* kShipper = "{70A10000-0000-4000-8000-000000000001}";
constexpr const char* kClinicOrg = "{70A10000-0000-4000-8000-000000000002}";
constexpr const char* kAddress = "{70AD0000-0000-4000-8000-000000000001}";

// Excel whose workbook outlives the Quit at the end of the export, so that the test reads what was written.
class KeepingExcel : public com::IDispatchObject {
public:
    // The parameter is already moved from when the id is looked up, so the lookup goes through the
    // member inner_. This works because inner_ is declared before quit_ and is therefore
    // initialised first; keep that order.
    explicit KeepingExcel(com::DispatchPtr inner) : inner_(std::move(inner)), quit_(inner_->GetIDOfName("Quit")) {}
    com::DispId GetIDOfName(std::string_view name) override { return inner_->GetIDOfName(name); }
    // Passes every call on unchanged, but on Quit first takes hold of workbook 1, while the inner
    // Excel still has it open. Fetching it after the forwarded call would be too late.
    rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override {
        if (id == quit_) {
            Book = inner_->Get("Workbooks", {1});
            Quits++;
        }
        return inner_->Invoke(id, kind, args);
    }
    // Empty until the first Quit, so cells can be read only after an export that ran to its end.
    rtl::Variant Book;
    int Quits = 0;

private:
    com::DispatchPtr inner_;
    com::DispId quit_;
};

// Puts a KeepingExcel in place of the registered Excel for the length of one test. A test opens
// the screen with a filled schema, exports, and then reads the cells from the workbook kept at
// Quit.
class DeliveryNoteTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec(std::string("insert into dbo.cfg_tor12org (idTorgPar, NameOrg, NameOrgFull) values ('") + kShipper +
             "', N'Медснаб', N'ООО \"Медснаб\", ИНН 7701234567, г. Москва'), ('" + kClinicOrg +
             "', N'Клиника', N'ООО \"Ветклиника\", ИНН 5001234567, г. Тверь')");
        Exec(std::string("insert into dbo.cfg_tor12Adres (idTorgAdres, nameAdres, NameAdresFull) values ('") + kAddress +
             "', N'Склад', N'г. Тверь, ул. Лесная, 5')");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic) values "
             "(801, N'Перчатки смотровые', 1, " + c + "), (802, N'Шприц 5 мл', 1, " + c + "), (803, N'Бинт', 1, " + c + ")");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT, CodeEdism) values (901, N'пара', null, 1, "
             "N'715'), (902, N'шт', null, 1, N'796')");
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT, TYPE_DOC, SUBTYPE_DOC, ID_PSTOCK) values "
             "(N'11-20261215-1', " + c + ", '20261215', 1, 1, 2), (N'11-20261215-2', " + c + ", '20261215', 1, 1, 2)");
        // The first document has three lines with taxes of 10, 0 and 20 percent, the second a
        // single untaxed line of 1 × 100. Prices here are without tax: 12 with 10 percent must
        // reach the note as 13.2.
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, REST, "
             "PRICE_INPUT, VALUE_TAX, DOCUM_CODE, idglobal_clinic) values "
             "(0, 1, 801, 901, 100, 100, 12, 10, N'11-20261215-1', " + c + "), "
             "(0, 1, 802, 902, 50, 50, 3.5, 0, N'11-20261215-1', " + c + "), "
             "(0, 1, 803, 902, 10, 10, 20, 20, N'11-20261215-1', " + c + "), "
             "(0, 2, 803, 902, 1, 1, 100, 0, N'11-20261215-2', " + c + ")");
        // the template: the line row 26 with its mark, the totals row 27 and the sum's row 40
        templatePath = root / "torg12.xlsx";
        office::Workbook book;
        auto& sheet = book.AddSheet("ТОРГ-12");
        // The mark stands in a column the export does not fill, so finding it in each line's row
        // later shows that an inserted row carries the template row's contents.
        sheet.SetValue(26, 60, "строка");
        sheet.SetValue(27, 2, "Итого");
        sheet.SetValue(40, 1, "Всего отпущено на сумму");
        book.Save(templatePath);

        office::RegisterAutomationClasses();
        // A copy of the original registration, kept so that TearDown can put it back.
        excelClass = com::ClassRegistry::Default().Find("Excel.Application");
        ASSERT_TRUE(excelClass);
        com::ClassInfo keeping = *excelClass;
        // The original factory is captured by value as make, so the replacement still reaches the
        // real one after it is registered under the same class. It also captures this, so the
        // registration must not outlive the fixture. The member excel stays null until somebody
        // actually creates Excel.
        keeping.factory = [this, make = excelClass->factory] {
            excel = std::make_shared<KeepingExcel>(make());
            return std::static_pointer_cast<com::IDispatchObject>(excel);
        };
        com::ClassRegistry::Default().Register(std::move(keeping));
    }
    void TearDown() override {
        // Runs even if SetUp stopped early, hence the check. The original class must return before
        // the fixture dies, since the replacement factory points into it.
        if (excelClass) com::ClassRegistry::Default().Register(*excelClass);
        excel.reset();
        StoreroomTest::TearDown();
    }
    // made by its maker as the documents grid's TORG-12 makes it: the stock clinic and the document's code
    Tfr_SeePOstavCheck* Open(vcl::TForm& form, const std::string& code) {
        // The makers have to be registered before one can be found by name.
        storeroom::RegisterSheetInvoiceScreens();
        auto maker = common::FindFrameMaker("storeroom", "Tfr_SeePOstavCheck");
        EXPECT_TRUE(maker);
        common::TFrameContext context;
        context.Server = &connection;
        context.TableKey = kClinic;
        context.Title = code;
        auto* frame = dynamic_cast<Tfr_SeePOstavCheck*>(maker(form, context));
        EXPECT_TRUE(frame);
        EXPECT_TRUE(frame->clOrgs->Active());
        auto& s = *frame->clMainShema;
        // The one schema record: five party keys and the template's path, which Export reads
        // instead of asking the user.
        s.Append();
        s.FieldByName("idGOtprav").SetAsString(kShipper);
        s.FieldByName("idGPoluch").SetAsString(kClinicOrg);
        s.FieldByName("idAdresDostav").SetAsString(kAddress);
        s.FieldByName("idGPostav").SetAsString(kShipper);
        s.FieldByName("idPlatel").SetAsString(kClinicOrg);
        s.FieldByName("path").SetAsString(templatePath.string());
        s.Post();
        return frame;
    }
    // Rows and columns are numbered as in the template's SetValue calls, while the sheet index
    // starts at 0. Needs a finished export, because it reads the kept Book.
    std::string CellText(int row, int column) {
        return office::WorkbookOf(excel->Book)->Sheet(0).Value(row, column).AsString();
    }
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
    std::filesystem::path templatePath;
    std::optional<com::ClassInfo> excelClass;
    std::shared_ptr<KeepingExcel> excel;
};

TEST_F(DeliveryNoteTest, ThePartiesTheDocumentAndThreeLinesFillTheTemplate) {
    vcl::TForm form(nullptr);
    auto* frame = Open(form, "11-20261215-1");
    EXPECT_EQ(form.ClientWidth(), 560 + 20);
    ASSERT_TRUE(frame->Export());
    ASSERT_TRUE(excel);
    EXPECT_EQ(excel->Quits, 1);
    // The cells take the full name with the tax number and city, not the short NameOrg.
    EXPECT_EQ(CellText(3, 2), "ООО \"Медснаб\", ИНН 7701234567, г. Москва");
    EXPECT_EQ(CellText(8, 5), "ООО \"Ветклиника\", ИНН 5001234567, г. Тверь");
    EXPECT_EQ(CellText(10, 5), "г. Тверь, ул. Лесная, 5");
    EXPECT_EQ(CellText(12, 5), "ООО \"Медснаб\", ИНН 7701234567, г. Москва");
    EXPECT_EQ(CellText(14, 5), "ООО \"Ветклиника\", ИНН 5001234567, г. Тверь");
    EXPECT_EQ(CellText(19, 18), "11-20261215-1");
    auto* sheet = &office::WorkbookOf(excel->Book)->Sheet(0);
    // The date is stored as a number rather than text, so it is compared with the serial value of
    // the document's DT.
    EXPECT_EQ(sheet->Value(19, 23).AsDouble(), rtl::EncodeDate(2026, 12, 15).Value());
    EXPECT_EQ(CellText(32, 13), "3") << "the count's cell moves down with the totals";
    // two rows inserted: the lines stand in rows 26 to 28, each row with the template's row; the totals
    // moved down by two
    EXPECT_EQ(CellText(29, 2), "Итого");
    EXPECT_EQ(CellText(42, 1), "Всего отпущено на сумму");
    // The sum includes tax: 1320 + 175 + 240 = 1735. Its row is the template's row 40 plus the two
    // inserted rows.
    EXPECT_EQ(CellText(42, 2), "Одна тысяча семьсот тридцать пять рублей 00 копеек");
    const struct {
        int row;
        const char* name;
        const char* unit;
        const char* code;
        // Price and sum with tax: 12 + 10 % = 13.2, times 100 is 1320; 3.5 untaxed, times 50 is
        // 175; 20 + 20 % = 24, times 10 is 240.
        double counts, price, sum;
    } lines[] = {{26, "Перчатки смотровые", "пара", "715", 100, 13.2, 1320},
                 {27, "Шприц 5 мл", "шт", "796", 50, 3.5, 175},
                 {28, "Бинт", "шт", "796", 10, 24, 240}};
    for (const auto& l : lines) {
        // Lines are numbered from 1, so row 26 holds 1 and row 28 holds 3.
        EXPECT_EQ(sheet->Value(l.row, 2).AsInteger(), l.row - 25);
        EXPECT_EQ(CellText(l.row, 4), l.name);
        EXPECT_EQ(CellText(l.row, 9), l.unit);
        EXPECT_EQ(CellText(l.row, 16), l.code);
        EXPECT_EQ(sheet->Value(l.row, 21).AsDouble(), l.counts);
        EXPECT_EQ(sheet->Value(l.row, 35).AsDouble(), l.counts);
        // Adding a percentage may leave a rounding tail in the price, hence the tolerance; the
        // sums must match exactly.
        EXPECT_NEAR(sheet->Value(l.row, 37).AsDouble(), l.price, 1e-9);
        EXPECT_EQ(sheet->Value(l.row, 41).AsDouble(), l.sum);
        EXPECT_EQ(sheet->Value(l.row, 53).AsDouble(), l.sum);
        EXPECT_EQ(CellText(l.row, 60), "строка") << l.row;
    }
}

// The lower bound of the row insertion: with n = 1 there are n − 1 = 0 rows to insert, so the
// totals stay in rows 27, 30 and 40 where the template has them.
TEST_F(DeliveryNoteTest, OneLineInsertsNoRowAndAnEmptyPartyOpensNothing) {
    vcl::TDialogScript script;
    {
        vcl::TForm form(nullptr);
        auto* frame = Open(form, "11-20261215-2");
        ASSERT_TRUE(frame->Export());
        EXPECT_EQ(CellText(26, 4), "Бинт");
        EXPECT_EQ(CellText(27, 2), "Итого");
        EXPECT_EQ(CellText(30, 13), "1");
        EXPECT_EQ(CellText(40, 2), "Сто рублей 00 копеек");
    }
    // Drops the Excel of the first export; otherwise the null check below would see that one and
    // could not tell whether the refused export created another.
    excel.reset();
    vcl::TForm form(nullptr);
    auto* frame = Open(form, "11-20261215-1");
    frame->clMainShema->Edit();
    // Only the supplier is emptied; the other parties and the path stay filled, so the refusal
    // comes from this one field.
    frame->clMainShema->FieldByName("idGPostav").SetAsString("");
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    EXPECT_FALSE(frame->Export());
    EXPECT_FALSE(excel) << "no workbook opens";
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(DeliveryNoteTest, ASchemaSavedAndLoadedRestoresItsSixValuesAndTheScreenFits) {
    vcl::TDialogScript script;
    const std::string file = "c:\\corvalt\\schemas\\torg12.xml"; // still the binary packet
    std::filesystem::create_directories(os::MapPath(file).parent_path());
    {
        // The first form and its frame live only in this block, so the values checked later can
        // come only from the saved file.
        vcl::TForm form(nullptr);
        auto* frame = Open(form, "11-20261215-1");
        script.AnswerFiles({file});
        frame->SaveSchema();
    }
    {
        // Despite its .xml name the file must not begin with an XML declaration.
        std::ifstream in(os::MapPath(file), std::ios::binary);
        std::string head(5, '\0');
        in.read(head.data(), 5);
        EXPECT_NE(head, "<?xml");
    }
    // Declared before the form, so the real fonts are in force while the screen is built and are
    // released only after the form is gone.
    textfit::RealFonts fonts;
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_SeePOstavCheck(&form);
    // This frame is built directly, without the maker or a connection. The empty schema set has to
    // exist before LoadSchema can fill it.
    frame->CreateMainSchema();
    script.AnswerFiles({file});
    frame->LoadSchema();
    auto& s = *frame->clMainShema;
    ASSERT_EQ(s.RecordCount(), 1);
    // The five keys are joined in a fixed order, so a lost or swapped value changes the string;
    // the sixth value, the path, is checked separately.
    EXPECT_EQ(s.FieldByName("idGOtprav").AsString() + s.FieldByName("idGPoluch").AsString() +
                  s.FieldByName("idAdresDostav").AsString() + s.FieldByName("idGPostav").AsString() +
                  s.FieldByName("idPlatel").AsString(),
              std::string(kShipper) + kClinicOrg + kAddress + kShipper + kClinicOrg);
    EXPECT_EQ(s.FieldByName("path").AsString(), templatePath.string());
    // the template chosen again in the open dialog
    script.AnswerFiles({"c:\\corvalt\\templates\\torg12.xlsx"});
    // The chosen path goes into the schema exactly as the dialog gave it; the test creates no file
    // there.
    frame->ChooseTemplate();
    EXPECT_EQ(s.FieldByName("path").AsString(), "c:\\corvalt\\templates\\torg12.xlsx");
    form.Show();
    EXPECT_EQ(Cut(form), "");
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
