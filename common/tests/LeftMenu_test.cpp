/*
 * Checks the menu colour scheme from its built-in defaults through a save and a load to the change
 * event of its items. Schemes share no state in memory: what one passes to another goes through
 * the single file mkmenuclr.clr in the work folder. The fixture can put that file there itself,
 * either as a dataset packet of rows or as raw bytes, and this has to happen before
 * LoadFromFileColor is called. A load that fails reports through a dialog, so a TDialogScript with
 * its answer ready must exist before such a call.
 */
#include "common/foundation/LeftMenu.h"

#include "common/tests/WorkFolderFixture.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using common::TmkColorMenu;

class ColorSchemeTest : public WorkFolderTest {
protected:
    // A scheme file of (code, color) rows in the file's columns.
    void WriteFile(const std::vector<std::pair<std::string, std::string>>& rows) {
        // The column order and the sizes of the second and third columns repeat what the save test
        // checks in a file written by the scheme, so a change of format has to be made in both
        // places.
        data::TClientDataSet ds;
        ds.FieldDefs().Add("code", data::TFieldType::ftString, 150);
        ds.FieldDefs().Add("namepar", data::TFieldType::ftString, 150);
        ds.FieldDefs().Add("color", data::TFieldType::ftString, 50);
        ds.CreateDataSet();
        for (const auto& [code, color] : rows) {
            ds.Append();
            ds.FieldByName("code").SetAsString(code);
            ds.FieldByName("namepar").SetAsString(code);
            ds.FieldByName("color").SetAsString(color);
            ds.Post();
        }
        WriteBytes(ds.SaveToBytes());
    }
    // Binary mode keeps the packet byte for byte. Opening the stream truncates an earlier file,
    // and the temporary closes at the end of the statement, so a load that follows reads the
    // complete new content.
    void WriteBytes(const std::string& bytes) {
        std::ofstream(os::MapPath("C:\\WORK\\mkmenuclr.clr"), std::ios::binary) << bytes;
    }
};

TEST_F(ColorSchemeTest, TheEighteenDefaultsInOrderAndRedForAnUnknownCode) {
    TmkColorMenu scheme(nullptr);
    // An assertion that stops the test, because the reads by index below go up to item 17.
    ASSERT_EQ(scheme.Items().Count(), 18);
    EXPECT_EQ(scheme.Items().GetItem(0)->_CodeNode(), "def_Color");
    EXPECT_EQ(scheme.Items().GetItem(0)->_Caption(), "def_Color");
    EXPECT_EQ(scheme.Items().GetItem(9)->_CodeNode(), "non_sel_node_Brush_Color");
    EXPECT_EQ(scheme.Items().GetItem(17)->_CodeNode(), "child_Font_Color");
    EXPECT_EQ(scheme.GetColor("def_Color"), vcl::RGB(92, 92, 92));
    EXPECT_EQ(scheme.GetColor("non_sel_node_Brush_Color"), vcl::RGB(100, 100, 100));
    EXPECT_EQ(scheme.GetColor("non_sel_node_Font_Color"), vcl::RGB(48, 48, 48));
    EXPECT_EQ(scheme.GetColor("child_Brush_Color"), vcl::RGB(70, 70, 70));
    EXPECT_EQ(scheme.GetColor("child_Font_Color"), vcl::clWhite);
    EXPECT_EQ(scheme.GetColor("Def_Color"), vcl::RGB(255, 0, 0)); // codes compare exactly

    vcl::TDialogScript script; // no file: nothing happens, nothing is shown
    scheme.LoadFromFileColor();
    EXPECT_EQ(scheme.GetColor("def_Color"), vcl::RGB(92, 92, 92));
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ColorSchemeTest, SavedFileHoldsOneRowPerItemInTheColourNotationAndLoadsBack) {
    TmkColorMenu scheme(nullptr);
    scheme.Items().FindByCode("child_Brush_Color")->Set_ColorNode(vcl::RGB(1, 2, 3));
    scheme.SaveToFileColor();

    data::TClientDataSet file;
    file.LoadFromFile(os::MapPath("C:\\WORK\\mkmenuclr.clr").string());
    ASSERT_EQ(file.RecordCount(), 18);
    EXPECT_EQ(file.FieldDefs()[0].Name, "code");
    EXPECT_EQ(file.FieldDefs()[1].Size, 150);
    EXPECT_EQ(file.FieldDefs()[2].Size, 50);
    file.First();
    EXPECT_EQ(file.FieldByName("code").AsString(), "def_Color");
    EXPECT_EQ(file.FieldByName("namepar").AsString(), "def_Color");
    // Grey 92 is 5C in hexadecimal, the same in all three bytes, so this value fixes the notation
    // but not the byte order; the $00010203 row in the next test does that.
    EXPECT_EQ(file.FieldByName("color").AsString(), "$005C5C5C");
    // From the first row, four steps lead to the fifth, whose colour has a name and is therefore
    // written as the name instead of a number.
    for (int i = 0; i < 4; ++i)
        file.Next();
    EXPECT_EQ(file.FieldByName("code").AsString(), "main_node_Font_Color");
    EXPECT_EQ(file.FieldByName("color").AsString(), "clWhite");

    // A new scheme starts with 70, 70, 70 for child_Brush_Color, so 1, 2, 3 can only have come
    // from the file.
    TmkColorMenu loaded(nullptr);
    loaded.LoadFromFileColor();
    EXPECT_EQ(loaded.GetColor("child_Brush_Color"), vcl::RGB(1, 2, 3));
    EXPECT_EQ(loaded.GetColor("child_Brush_Color_Line"), vcl::RGB(48, 48, 48));
    scheme.SaveToFileColor(); // replaces the file
    file.LoadFromFile(os::MapPath("C:\\WORK\\mkmenuclr.clr").string());
    EXPECT_EQ(file.RecordCount(), 18);
}

TEST_F(ColorSchemeTest, UnknownCodesAreSkippedAndADamagedFileKeepsTheColoursTaken) {
    // The unknown code stands first, so the rows after it show that the load goes on. The others
    // cover three notations with blue in the high byte: a name, $00010203 giving red 3, green 2,
    // blue 1, and decimal 16711680, which is $00FF0000 and so pure blue.
    WriteFile({{"no_such_code", "clRed"}, {"def_Color", "clNavy"}, {"def_FocusColor", "$00010203"},
               {"main_node_Font_Color", "16711680"}});
    TmkColorMenu scheme(nullptr);
    scheme.LoadFromFileColor();
    EXPECT_EQ(scheme.GetColor("def_Color"), vcl::RGB(0, 0, 128));
    EXPECT_EQ(scheme.GetColor("def_FocusColor"), vcl::RGB(3, 2, 1));
    EXPECT_EQ(scheme.GetColor("main_node_Font_Color"), vcl::RGB(0, 0, 255));

    // The bad colour is in the middle: the row before it is taken, while the bad row and the one
    // after it leave the defaults, so def_Color stays grey and does not turn red.
    WriteFile({{"child_Brush_Color", "clSilver"}, {"child_Font_Color", "not a colour"}, {"def_Color", "clRed"}});
    TmkColorMenu damaged(nullptr);
    {
        vcl::TDialogScript script;
        script.Answer("Ошибка ", vcl::mrOk);
        damaged.LoadFromFileColor();
        EXPECT_EQ(script.Problems(), "");
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Warning);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(script.Texts()[0].rfind("Ошибка ", 0), 0u);
    }
    EXPECT_EQ(damaged.GetColor("child_Brush_Color"), vcl::clSilver);
    EXPECT_EQ(damaged.GetColor("child_Font_Color"), vcl::clWhite);
    EXPECT_EQ(damaged.GetColor("def_Color"), vcl::RGB(92, 92, 92));

    // These bytes fail before any row is read. The silver taken from the previous file stays, so a
    // failed load does not put the defaults back.
    WriteBytes("not a data packet");
    vcl::TDialogScript script;
    script.Answer("Ошибка ", vcl::mrOk);
    damaged.LoadFromFileColor();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(damaged.GetColor("child_Brush_Color"), vcl::clSilver);
}

TEST_F(ColorSchemeTest, ItemChangesFireTheCollectionsEvent) {
    TmkColorMenu scheme(nullptr);
    std::vector<std::string> changed;
    // The event passes the base item type; the cast holds because the items of this collection are
    // TmkColorItem objects.
    scheme.Items().OnItemChange = [&](vcl::TCollection*, vcl::TCollectionItem* item) {
        changed.push_back(static_cast<common::TmkColorItem*>(item)->_CodeNode());
    };
    scheme.Items().GetItem(2)->Set_ColorNode(vcl::clRed);
    // Setting the colour an item already has fires nothing, hence one entry in the list after two
    // calls.
    scheme.Items().GetItem(2)->Set_ColorNode(vcl::clRed);
    EXPECT_EQ(changed, std::vector<std::string>{"main_node_Brush_Color"});
    // The list was compared before this call, so events raised by the restore do not matter to the
    // test.
    scheme.RestoreFactoryDefaults();
    EXPECT_EQ(scheme.GetColor("main_node_Brush_Color"), vcl::RGB(40, 143, 190));
}

} // namespace
