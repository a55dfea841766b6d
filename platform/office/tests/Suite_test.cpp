// The Calc bridge and the word processor.
#include "Fixtures.h"
#include "office/Automation.h"

#include "com/ClassRegistry.h"
#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace office;
using office::test::Obj;
using rtl::Variant;

TEST(Calc, ConvertToUrl) {
    // Backslashes become slashes and the space becomes %20, while the colon of the drive stays. An
    // empty path leaves the bare prefix.
    EXPECT_EQ(TOpenCalc::ConvertToURL("C:\\Report files\\a.ods"), "file://localhost/C:/Report%20files/a.ods");
    EXPECT_EQ(TOpenCalc::ConvertToURL(""), "file://localhost/");
}

TEST(Calc, ReportRunnerSequenceWritesOds) {
    // The desk lives outside the inner block, so its list of opened files can still be read once
    // calc is gone.
    office::test::Desk desk;
    {
        TOpenCalc calc;
        EXPECT_TRUE(calc.ServiceManager().IsEmpty());
        ASSERT_TRUE(calc.Connect());
        calc.OpenDocument("");
        // Cells are given as column, then row, both from 0, while the workbook read back below
        // takes row, then column, from 1: (0, 1) here is Value(2, 1) there.
        calc.SetCellText(0, 0, "Отчёт по вакцинации");
        calc.SetCellText(0, 1, "Период: 01.12.2026 - 15.12.2026");
        calc.SetCellDateTime(0, 2, rtl::EncodeDateTime(2026, 12, 15, 19, 6, 0, 0));
        // Three columns along the first dimension, five rows along the second.
        std::vector<Variant> columns;
        for (int c = 0; c < 3; ++c) {
            std::vector<Variant> rows;
            for (int r = 0; r < 5; ++r)
                rows.push_back(c == 0 ? Variant("Пациент " + std::to_string(r)) : Variant(r * 10.0 + c));
            columns.push_back(rtl::VarArrayOf(rows));
        }
        // The block starts at row index 10, so its five rows land in rows 11 to 15. The last cell
        // comes from c = 2 and r = 4: 4*10+2 is the 42 expected below.
        calc.SetDataArray(0, 10, rtl::VarArrayOf(columns));
        // A flat array has no second dimension and is refused; the block written before it must
        // still be there when the file is read.
        EXPECT_THROW(calc.SetDataArray(0, 10, rtl::VarArrayOf({1, 2})), rtl::Exception);
        calc.Disconnect();
        EXPECT_TRUE(calc.Document().IsEmpty());
    }
    ASSERT_EQ(desk.opened.size(), 1u);
    auto file = desk.LastOpenedFile();
    EXPECT_EQ(file.extension(), ".ods");
    auto book = Workbook::Load(file);
    const auto& s = book->Sheet(0);
    EXPECT_EQ(s.Value(1, 1).AsString(), "Отчёт по вакцинации");
    EXPECT_EQ(s.Value(2, 1).AsString(), "Период: 01.12.2026 - 15.12.2026");
    // Both sides go through the same conversion to text, so the check does not depend on how dates
    // are spelled.
    EXPECT_EQ(s.Value(3, 1).AsString(), Variant(rtl::EncodeDateTime(2026, 12, 15, 19, 6, 0, 0)).AsString());
    EXPECT_EQ(s.Value(11, 1).AsString(), "Пациент 0");
    EXPECT_EQ(s.Value(15, 1).AsString(), "Пациент 4");
    EXPECT_DOUBLE_EQ(s.Value(15, 3).AsDouble(), 42);
    EXPECT_EQ(s.UsedRange(), (RangeRef{1, 1, 15, 3}));
}

TEST(Calc, TemplateDocumentAndMissingSuite) {
    office::test::Desk desk;
    std::filesystem::create_directories(os::MapPath("C:\\Report files"));
    Workbook t;
    t.AddSheet("Шаблон").SetValue(10, 5, "из шаблона");
    t.SaveOds(os::MapPath("C:\\Report files\\vacc.ods"));
    {
        TOpenCalc calc;
        ASSERT_TRUE(calc.Connect());
        EXPECT_THROW(calc.OpenDocument("C:\\Report files\\none.ods"), rtl::EOleException);
        // The same connection is used again: the failed open before it must leave calc able to
        // load another document.
        calc.OpenDocument("C:\\Report files\\vacc.ods");
        calc.SetCellText(0, 0, "Прививки");
    }
    // Nothing called Disconnect here, so this also shows that the document reaches the desktop
    // once calc goes out of scope.
    ASSERT_EQ(desk.opened.size(), 1u);
    auto book = Workbook::Load(desk.LastOpenedFile());
    EXPECT_EQ(book->Sheet(0).Value(1, 1).AsString(), "Прививки");
    EXPECT_EQ(book->Sheet(0).Value(10, 5).AsString(), "из шаблона");

    // Without the suite Connect reports false and a later attempt succeeds.
    com::ClassRegistry::Default().Unregister("com.sun.star.ServiceManager");
    TOpenCalc calc;
    EXPECT_FALSE(calc.Connect());
    EXPECT_TRUE(calc.Desktop().IsEmpty());
    EXPECT_THROW(calc.OpenDocument(""), rtl::EOleException);
    // Puts the class removed above back into the shared registry, where the same calc object then
    // finds it.
    RegisterAutomationClasses();
    EXPECT_TRUE(calc.Connect());
}

TEST(Word, DocumentsOpenHandsTheFileToTheDesktop) {
    office::test::Desk desk;
    std::filesystem::create_directories(os::MapPath("C:\\corvalt"));
    {
        std::ofstream out(os::MapPath("C:\\corvalt\\1.htm"));
        out << "<html><body>Выписка</body></html>";
    }
    auto word = com::CreateOleObject("Word.Application");
    auto docs = Obj(word->Get("Documents"));
    auto doc = Obj(docs->Call("Open", {"C:\\corvalt\\1.htm"}));
    word->Put("Visible", true);
    doc->Call("Activate");
    // Open, Visible and Activate together must hand the file over once, not once per call.
    ASSERT_EQ(desk.opened.size(), 1u);
    EXPECT_EQ(desk.LastOpenedFile(), os::MapPath("C:\\corvalt\\1.htm"));
    EXPECT_EQ(docs->Get("Count").AsInteger(), 1);
    EXPECT_EQ(doc->Get("Name").AsString(), "1.htm");
    EXPECT_THROW(docs->Call("Open", {"C:\\corvalt\\2.docx"}), rtl::EOleException);
    // The desktop opens files of the data root only.
    office::test::TempDir outside;
    // The file really exists, so the refusals below come from its place outside the data root and
    // not from a missing file.
    auto stray = outside.path / "x.htm";
    { std::ofstream(stray) << "x"; }
    EXPECT_FALSE(ShowFile(stray));
    EXPECT_THROW(docs->Call("Open", {stray.string()}), rtl::EOleException);
    word->Call("Quit");
    // Neither the refused files nor Quit may add to the list.
    EXPECT_EQ(desk.opened.size(), 1u);
}
