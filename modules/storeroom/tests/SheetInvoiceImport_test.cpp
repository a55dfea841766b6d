// The import of a supplier's invoice from a spreadsheet: the supplier's text taken apart (a table of
// cases), the invoice written by the spreadsheet import library (its stand-in loaded from the module
// folder) for a new invoice id, the links of its lines, the unlinked lines removed from the view only, one
// receipt made and a second refused, the library's failures, the manual mode's reload, and the screens
// under the real fonts.

#include "StoreroomFixture.h"

#include "modules/storeroom/exchange/AutoNakl.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/Strings.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <random>

namespace {

using storeroom::Tfr_autonakl;

struct SupplierCase {
    const char* text;
    const char* name;
    const char* shortName;
    const char* number;
};

TEST(SupplierText, NameShortNameAndNumberAreTakenFromTheText) {
    const SupplierCase cases[] = {
        {"Общество с ограниченной ответственностью \"Ромашка\", ИНН 7701234567, г. Москва, ул. Ленина, 1",
         "Общество с ограниченной ответственностью \"Ромашка\"", "ООО \"Ромашка\"", "7701234567"},
        // twelve digits keep the first ten
        {"Закрытое акционерное общество Вектор, ИНН 770123456789, Тверь", "Закрытое акционерное общество Вектор",
         "ЗАО Вектор", "7701234567"},
        // the number at the very end keeps its last digit
        {"Открытое акционерное общество Заря, ИНН 5001234567", "Открытое акционерное общество Заря", "ОАО Заря",
         "5001234567"},
        // no separator before "ИНН": the name keeps its last letter
        {"ИП Петров П.П. ИНН: 500100732259", "ИП Петров П.П.", "", "5001007322"},
        // the form must open the name, and in its case
        {"Торговый дом Общество с ограниченной ответственностью, ИНН 1", "Торговый дом Общество с ограниченной "
                                                                        "ответственностью", "", "1"},
        {"общество с ограниченной ответственностью Луч, ИНН 2", "общество с ограниченной ответственностью Луч", "", "2"},
        // without "ИНН" nothing is taken
        {"ООО Ромашка, г. Москва", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto s = storeroom::ParseSupplierText(c.text);
        EXPECT_EQ(s.Name, c.name) << c.text;
        EXPECT_EQ(s.ShortName, c.shortName) << c.text;
        EXPECT_EQ(s.Number, c.number) << c.text;
    }
}

// Random texts made of the pieces the parser looks for, bytes cut mid-letter included: a result or an
// empty one, never a crash; the number never longer than 10 characters and never holding a separator.
TEST(SupplierText, RandomTextsNeverBreakTheParser) {
    const std::string pieces[] = {"ИНН", " ", ",", ";", ":", "№", "1234567890123", "Общество с ограниченной "
                                  "ответственностью", "ООО", "\xD0", "\x98", "\t", "\"", "'", "а", ""};
    std::mt19937 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
        const auto s = storeroom::ParseSupplierText(text);
        EXPECT_LE(rtl::Length(s.Number), 10u) << text;
        EXPECT_EQ(s.Number.find_first_of(" ,;"), std::string::npos) << text;
        if (text.find("ИНН") == std::string::npos) {
            EXPECT_EQ(s.Name + s.Number + s.ShortName, "") << text;
        }
    }
}

class SheetInvoiceImportTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, ID_SVC_MATERIALS_P, "
             "CodeMaterial) values (800, N'Справочник материалов', 0, " + c + ", null, null), (801, N'Перчатки смотровые', 1, " +
             c + ", 800, N'4601'), (802, N'Шприц 5 мл', 1, " + c + ", 800, N'4602')");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'пара', null, 1), "
             "(902, N'шт', null, 1)");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE, idglobal_Clinic) "
             "values (701, 801, 901, 1, " + c + "), (702, 802, 902, 1, " + c + ")");
        // the gloves are linked already: a box of 50 pairs
        Exec("insert into dbo.AA_TT_NAKLLINKS (MaterialNKLname, EdNKLName, ID_SVC_MATERIALS, ID_EDISM, KOF) values "
             "(N'Перчатки нитриловые M', N'уп', 801, 901, 50)");
        Install(SHEETIMPORT_FILE, "sheetimport");
    }
    static void WriteSheet(const std::string& text) {
        std::ofstream(os::DataRoot() / "sheetimport.rows", std::ios::binary) << text;
    }
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
    // The background the lines grid gives a column of the current line.
    static vcl::TColor Background(Tfr_autonakl& frame, const std::string& field) {
        for (int i = 0; i < frame.DBGridEh1->ColumnCount(); ++i) {
            auto& column = frame.DBGridEh1->Columns(i);
            if (column.FieldName() != field) continue;
            vcl::TFont font;
            vcl::TColor bg = vcl::clWindow;
            frame.DBGridEh1->OnGetCellParams(nullptr, &column, font, bg, 0);
            return bg;
        }
        ADD_FAILURE() << field;
        return vcl::clWindow;
    }
    // The layout question answered with an item (-1 cancels).
    static void AnswerKind(vcl::TDialogScript& script, int index) {
        script.OnModal("frmKindVariantsAutoNakld", [index](vcl::TCustomForm& form) {
            storeroom::Tfr_kind_variantsAutoNakld* frame = nullptr;
            for (int i = 0; i < form.ComponentCount() && !frame; ++i)
                frame = dynamic_cast<storeroom::Tfr_kind_variantsAutoNakld*>(form.Components(i));
            ASSERT_TRUE(frame);
            if (index < 0) return frame->btnCancel->Click();
            frame->rgKind->SetItemIndex(index);
            frame->btnOk->Click();
        });
    }
    static constexpr const char* kSheet =
        "0457\t20261215\tОбщество с ограниченной ответственностью \"Мед'Снаб\", ИНН 7701234567, г. Москва\t"
        "Договор 12\r\n"
        "1\tПерчатки нитриловые M \tуп\t2\t600.00\t1200.00\t10\t120.00\t1320.00\r\n"
        "2\tШприц 5 мл'; DROP TABLE x --\tшт\t100\t3.50\t350.00\t0\t0\t350.00\r\n";
};

TEST_F(SheetInvoiceImportTest, AnInvoiceIsImportedLinkedAndMadeIntoOneReceipt) {
    WriteSheet(kSheet);
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteInteger("IDF", 3);
    }
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_autonakl(&form);
    EXPECT_EQ(form.Caption(), "Импорт накладной из Excel");
    EXPECT_EQ(form.ClientWidth(), 1100 + 15);
    frame->SetServer(&connection);
    frame->IdStock = 2;
    AnswerKind(script, 1);
    frame->ImportInvoice();
    ASSERT_FALSE(frame->IdInvoice.empty());
    // the call ran with the workstation's application handle, given back afterwards
    EXPECT_EQ(Log("sheetimport"), "LoadXLSDataToTempTable|1|1|2|1|" + frame->IdInvoice + "|1|" +
                                      std::to_string(vcl::Application->Handle()) + "\n");
    // the header and the supplier it names
    EXPECT_EQ(Select("select txNomberN a, idAvtor b, IdStock c, txOsnovanie d from dbo.AA_TT_NAKLIST", {"a", "b", "c", "d"}),
              std::vector<std::string>{"0457|1|2|Договор 12"});
    EXPECT_EQ(Select("select N_POSTAV a, N_POSTAV_L b, INN c from dbo.AA_D_POSTAVLIST p inner join dbo.AA_TT_NAKLIST n "
                     "on n.ID_POSTAV = p.ID_POSTAV",
                     {"a", "b", "c"}),
              std::vector<std::string>{"ООО \"Мед'Снаб\"|Общество с ограниченной ответственностью \"Мед'Снаб\"|7701234567"});
    // the gloves linked (green), the syringes not (red names)
    auto& lines = *frame->clDetDataNK;
    ASSERT_EQ(lines.RecordCount(), 2);
    lines.First();
    EXPECT_TRUE(frame->LineLinked());
    EXPECT_EQ(Background(*frame, "myNameMat"), vcl::RGB(205, 251, 183));
    EXPECT_EQ(Background(*frame, "vSumsNDS"), vcl::RGB(205, 251, 183));
    EXPECT_EQ(lines.FieldByName("myNameMat").AsString(), "Перчатки смотровые");
    EXPECT_EQ(lines.FieldByName("myCount").AsFloat(), 100);
    EXPECT_EQ(lines.FieldByName("myPrice").AsFloat(), 12);
    EXPECT_EQ(lines.FieldByName("myvSumsNDS").AsFloat(), 1320);
    lines.Next();
    EXPECT_FALSE(frame->LineLinked());
    for (const char* red : {"vNPP", "myNameMat", "myED"}) EXPECT_EQ(Background(*frame, red), vcl::RGB(255, 0, 0)) << red;
    EXPECT_EQ(Background(*frame, "myCount"), vcl::RGB(255, 255, 255));
    EXPECT_EQ(lines.FieldByName("vNameMat").AsString(), "Шприц 5 мл'; DROP TABLE x --");
    // removed from the view only: the conversion still sees the line and refuses
    frame->RemoveUnlinked();
    EXPECT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(Select("select count(*) n from dbo.AA_TT_NAKDET", {"n"}), std::vector<std::string>{"2"});
    script.Answer("Не все позиции накладной связаны", vcl::mrOk);
    frame->CreateReceipt();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS", {"n"}), std::vector<std::string>{"0"});
    // the syringes linked through the link screen: found by name, factor 1, saved
    frame->RefreshList();
    lines.Last();
    {
        vcl::TForm linkForm(nullptr);
        auto* link = new storeroom::Tfr_LinkForm(&linkForm);
        EXPECT_EQ(linkForm.Caption(), "Установление синонимов");
        link->SetServer(&connection);
        link->MaterialName = rtl::Trim(lines.FieldByName("vNameMat").AsString());
        link->EdismName = rtl::Trim(lines.FieldByName("vED").AsString());
        link->LoadLink();
        EXPECT_EQ(link->edSearch->Text(), link->MaterialName);
        link->edSearch->SetText("4602");
        ASSERT_EQ(link->clListVarMat->RecordCount(), 1);
        link->ChooseFound();
        EXPECT_TRUE(link->Save());
    }
    EXPECT_EQ(Select("select ID_SVC_MATERIALS a, ID_EDISM b, KOF c from dbo.AA_TT_NAKLLINKS where EdNKLName=N'шт'",
                     {"a", "b", "c"}),
              std::vector<std::string>{"802|902|1"});
    frame->EvaluateLinks();
    lines.Last();
    EXPECT_TRUE(frame->LineLinked());
    // one receipt: 100 pairs of gloves at 12.00 and 100 syringes at 3.50
    frame->CreateReceipt();
    EXPECT_EQ(Select("select TYPE_DOC a, SUBTYPE_DOC b, ID_PSTOCK c, OSNOVANIE d from dbo.AA_D_STOCKDOCUMS",
                     {"a", "b", "c", "d"}),
              std::vector<std::string>{"1|1|2|Договор 12"});
    EXPECT_EQ(Select("select ID_SVC_MATERIALS a, ID_EDISM b, COUNTS c, REST d, PRICE_INPUT e from dbo.AA_D_MATERDOCUMS "
                     "order by ID_SVC_MATERIALS",
                     {"a", "b", "c", "d", "e"}),
              (std::vector<std::string>{"801|901|100|100|12", "802|902|100|100|3.5"}));
    EXPECT_FALSE(frame->btnCreate->Enabled());
    // a second conversion is refused by the database
    script.Answer("уже создана", vcl::mrOk);
    frame->CreateReceipt();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS", {"n"}), std::vector<std::string>{"1"});
    // opened again from the documents grid (its maker: the invoice and the stock), the receipt stays made
    struct Restore {
        common::TFrameMaker maker = common::FindFrameMaker("storeroom", "Tfr_autonakl");
        ~Restore() { common::RegisterFrameMaker("storeroom", "Tfr_autonakl", maker); }
    } restore;
    storeroom::RegisterSheetInvoiceScreens();
    vcl::TForm again(nullptr);
    common::TFrameContext context;
    context.Server = &connection;
    context.TableKey = frame->IdInvoice;
    context.RunCode = 2;
    auto* reopened = dynamic_cast<Tfr_autonakl*>(common::FindFrameMaker("storeroom", "Tfr_autonakl")(again, context));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->IdStock, 2);
    EXPECT_EQ(reopened->clDetDataNK->RecordCount(), 2);
    EXPECT_FALSE(reopened->btnCreate->Enabled());
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(SheetInvoiceImportTest, TheLibrarysFailuresTheKindQuestionAndTheManualModesReload) {
    WriteSheet(kSheet);
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_autonakl(&form);
    frame->SetServer(&connection);
    frame->IdStock = 2;
    // no choice keeps the question open; a cancel calls nothing
    script.OnModal("frmKindVariantsAutoNakld", [&script](vcl::TCustomForm& f) {
        storeroom::Tfr_kind_variantsAutoNakld* k = nullptr;
        for (int i = 0; i < f.ComponentCount() && !k; ++i)
            k = dynamic_cast<storeroom::Tfr_kind_variantsAutoNakld*>(f.Components(i));
        ASSERT_TRUE(k);
        script.Answer("Выберите вывод данных для импорта!", vcl::mrOk);
        k->btnOk->Click();
        EXPECT_EQ(f.ModalResult(), vcl::mrNone);
        k->btnCancel->Click();
    });
    frame->ImportInvoice();
    EXPECT_EQ(frame->ImportKind, -1);
    EXPECT_EQ(Log("sheetimport"), "");
    // a failure inside the library
    RaiseNext("sheetimport");
    AnswerKind(script, 0);
    script.Answer("Ошибка : sheetimport: the sheet cannot be read", vcl::mrOk);
    frame->ImportInvoice();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_TT_NAKLIST", {"n"}), std::vector<std::string>{"0"});
    // "Ручной режим": the library's own window for a new invoice, whose lines are then shown
    frame->IdInvoice.clear();
    script.OnModal("frmSheetImport", [](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Режим работы с накладной формата ТОРГ-12");
        vcl::FindAs<vcl::TButton>(f, "btnImport")->Click();
    });
    frame->btnManualClick(nullptr);
    ASSERT_FALSE(frame->IdInvoice.empty());
    EXPECT_EQ(frame->clDetDataNK->RecordCount(), 2);
    EXPECT_EQ(frame->clMainDatNK->FieldByName("txNomberN").AsString(), "0457");
    // a deleted line leaves the database
    frame->clDetDataNK->First();
    script.Answer("Удалить данную позицию?", vcl::mrYes);
    frame->DeleteLine();
    EXPECT_EQ(frame->clDetDataNK->RecordCount(), 1);
    EXPECT_EQ(Select("select count(*) n from dbo.AA_TT_NAKDET where idn='" + frame->IdInvoice + "'", {"n"}),
              std::vector<std::string>{"1"});
    // a branch key without its number stops the conversion before the database is asked
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.DeleteValue("IDF");
    }
    script.Answer(vcl::mrOk);
    frame->CreateReceipt();
    ASSERT_FALSE(script.Texts().empty());
    EXPECT_EQ(script.Texts().back().find("Не все позиции"), std::string::npos) << script.Texts().back();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS", {"n"}), std::vector<std::string>{"0"});
    // the library missing from the module folder
    std::filesystem::remove(modules / os::LibraryFileName("sheetimport"));
    AnswerKind(script, 0);
    script.Answer("Ошибка осн.ст.: Невозможно загрузить библиотеку sheetimport.dll", vcl::mrOk);
    frame->ImportInvoice();
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(SheetInvoiceImportTest, TheScreensShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    vcl::TForm a(nullptr);
    new Tfr_autonakl(&a);
    a.Show();
    EXPECT_EQ(Cut(a), "") << "import";
    vcl::TForm b(nullptr);
    new storeroom::Tfr_LinkForm(&b);
    b.Show();
    EXPECT_EQ(Cut(b), "") << "link";
    vcl::TForm c(nullptr);
    new storeroom::Tfr_kind_variantsAutoNakld(&c);
    c.Show();
    EXPECT_EQ(Cut(c), "") << "kind";
}

} // namespace
