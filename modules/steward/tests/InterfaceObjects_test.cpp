// The interface objects' tree and its editors over the real server: three levels with their icons (an
// icon that cannot be read keeps its place), an object added under a group with the third icon chosen,
// edits saved, refused and cancelled, a delete asked first, the whole table saved to a file, and the
// icon table's pictures added from files (a file that is no bitmap adds nothing).

#include "modules/steward/tests/RightsFixture.h"

#include "modules/steward/access/RightsScreens.h"
#include "modules/steward/access/Tfr_listprav.h"

#include "common/entry/FrameMakers.h"

#include "os/Paths.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using steward::Tfr_listprav;
using steward::Tfrb_classedit;

// Types a text over an editor's whole text and leaves it, as the user does.
void Type(vcl::TCustomForm& form, const char* editor, const std::string& text) {
    auto* edit = vcl::FindAs<vcl::TDBEdit>(form, editor);
    // Selecting everything makes the typed text replace the old value instead of being inserted
    // into it.
    edit->SelectAll();
    // The parameter is const, so KeyPress is given a copy of its own to work on.
    std::string keys = text;
    edit->KeyPress(keys);
    // A data-aware edit passes its text to the field when it loses focus. Without this step a
    // click on Save could miss what was typed.
    edit->DoExit();
}

// Obtains the frame from the registry of frame makers, as a host program would, and works it
// through its tree and tool buttons.
class InterfaceObjectsTest : public steward::testing::RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        panel = std::make_unique<vcl::TPanel>(nullptr);
        // Registration has to come before the lookup, or no maker is found under this name.
        steward::RegisterRightsScreens();
        auto maker = common::FindFrameMaker("steward", "Tfr_listprav");
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the tests can use
        // the frame without checking it for null.
        ASSERT_TRUE(maker);
        common::TFrameContext context;
        context.Server = &connection;
        frame = dynamic_cast<Tfr_listprav*>(maker(*panel, context));
        ASSERT_TRUE(frame);
    }
    void TearDown() override {
        // The panel hosting the frame is released while the connection handed to the frame still
        // exists; the frame pointer is not to be used afterwards.
        panel.reset();
        RightsTest::TearDown();
    }
    // One line per node, two spaces per level, then the image number: "    Группы[3]" is a
    // third-level node with image 3, and -1 marks a node without a picture.
    std::string Dump() const {
        std::string out;
        std::function<void(vcl::TTreeNode*, int)> walk = [&](vcl::TTreeNode* node, int depth) {
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node->Text() + "[" +
                   std::to_string(node->ImageIndex()) + "]\n";
            for (int i = 0; i < node->Count(); ++i) walk(node->Item(i), depth + 1);
        };
        for (auto* n = frame->RzTreeView1->Items().GetFirstNode(); n; n = n->GetNextSibling()) walk(n, 0);
        return out;
    }
    // Selects the first node with exactly this text. A missing text is reported as a failure, but
    // the calling test goes on with its previous selection.
    void Select(const std::string& text) {
        auto& items = frame->RzTreeView1->Items();
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->Text() == text) {
                frame->RzTreeView1->SetSelected(items.Item(i));
                return;
            }
        FAIL() << text;
    }
    // One pixel near the centre stands for the whole picture, which is enough for test icons told
    // apart by colour.
    static vcl::TColor Middle(const vcl::TImageList& list, int index) {
        vcl::TBitmap bmp;
        list.GetBitmap(index, bmp);
        return bmp.Pixel(8, 8);
    }
    std::filesystem::path File(const std::string& name, const std::string& bytes) {
        // Written in binary mode so that bitmap bytes are not altered by line-end translation. The
        // stream is a temporary and closes at the end of its statement, so the file is complete
        // before its path is returned.
        const auto path = os::DataRoot() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::unique_ptr<vcl::TPanel> panel;
    Tfr_listprav* frame = nullptr;
};

TEST_F(InterfaceObjectsTest, TheTreeShowsThreeLevelsAndAnUnreadableIconKeepsItsPlace) {
    // Four images for four rows, one of them unreadable. Had that row been skipped, the lime icon
    // would sit at 2 and nodes asking for icon 3 would find nothing.
    ASSERT_EQ(frame->IL1->Count(), 4);
    EXPECT_EQ(Middle(*frame->IL1, 0), vcl::clRed);
    EXPECT_EQ(Middle(*frame->IL1, 1), vcl::clBlue);
    EXPECT_NE(Middle(*frame->IL1, 2), vcl::clLime) << "the unreadable row is an empty image";
    EXPECT_EQ(Middle(*frame->IL1, 3), vcl::clLime) << "the icon after it keeps its number";
    EXPECT_EQ(Dump(), "Тестовый модуль[0]\n"
                      "  Главное меню[1]\n"
                      "    Группы[3]\n"
                      "    Пользователи[-1]\n")
        << "depth first, children as the database returns them; no picture without idicon";
    // Four nodes and the root query make five, so leaves cost a query too.
    EXPECT_EQ(frame->TreeQueries(), 5) << "one select per node and one for the roots";
}

TEST_F(InterfaceObjectsTest, AnObjectAddedUnderAGroupTakesTheThirdIconAsTwo) {
    Select("Главное меню");
    vcl::TDialogScript script;
    // The editor is modal and the click below does not return until it closes, so the user's part
    // is scripted beforehand and runs while the editor is open.
    script.OnModal("frb_classedit", [](vcl::TCustomForm& form) {
        auto& editor = dynamic_cast<Tfrb_classedit&>(form);
        ASSERT_EQ(editor.RzDBComboBox1->Items().Count(), 4);
        EXPECT_EQ(editor.RzDBComboBox1->Items().Strings(2), "2");
        editor.RzDBComboBox1->Canvas(); // the list draws its items itself
        Type(editor, "edName", "Кабинеты");
        Type(editor, "edCode", "504");
        // Index 2 is the third entry and its text is "2", so position and stored icon number
        // agree.
        editor.RzDBComboBox1->SelectItem(2);
        editor.btnSave->Click();
    });
    frame->RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    // Parent id, code and icon are joined into one string so that a single comparison covers all
    // three, for example "<parent id>/504/2".
    EXPECT_EQ(Value("select concat(idobject_p, '/', codobject, '/', idicon) from dbo.mkclasses where nameobject = "
                    "N'Кабинеты'"),
              Value("select idobject from dbo.mkclasses where nameobject = N'Главное меню'") + "/504/2");
    // The four lines are searched as one block, which also fixes the place of the new node: last
    // among the children of its group.
    EXPECT_NE(Dump().find("  Главное меню[1]\n    Группы[3]\n    Пользователи[-1]\n    Кабинеты[2]\n"), std::string::npos)
        << Dump();
}

TEST_F(InterfaceObjectsTest, EditsAreSavedCancelledOrRefusedWithTheirCount) {
    Select("Группы");
    vcl::TDialogScript script;
    script.OnModal("frb_classedit", [](vcl::TCustomForm& form) {
        auto& editor = dynamic_cast<Tfrb_classedit&>(form);
        EXPECT_EQ(vcl::FindAs<vcl::TDBEdit>(editor, "edName")->Text(), "Группы");
        Type(editor, "edName", "Группы доступа");
        editor.btnSave->Click();
    });
    frame->RzToolButton2->Click();
    // The table and the tree are checked separately, since a saved name could still be missing
    // from a tree that was not refreshed.
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses where nameobject = N'Группы доступа'"), 1);
    EXPECT_NE(Dump().find("Группы доступа[3]"), std::string::npos);

    // Nodes are found by text, so after the rename the new name has to be used.
    Select("Группы доступа");
    script.OnModal("frb_classedit", [](vcl::TCustomForm& form) {
        auto& editor = dynamic_cast<Tfrb_classedit&>(form);
        Type(editor, "edName", "Не сохранится");
        editor.btnCancel->Click();
    });
    frame->RzToolButton2->Click();
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses where nameobject = N'Не сохранится'"), 0);

    // The constraint lets the present rows through but refuses 500, so the third save fails on the
    // server after the editor has accepted the value.
    Exec("ALTER TABLE dbo.mkclasses ADD CONSTRAINT CK_mkclasses_test CHECK (pnomber < 100)");
    Select("Группы доступа");
    script.OnModal("frb_classedit", [](vcl::TCustomForm& form) {
        auto& editor = dynamic_cast<Tfrb_classedit&>(form);
        Type(editor, "edOrder", "500");
        editor.btnSave->Click();
    });
    script.Answer("Ошибка сохранения 1", vcl::mrOk);
    frame->RzToolButton2->Click();
    EXPECT_EQ(script.Problems(), "");
    // The order number is still 2, the value from before the refused edit.
    EXPECT_EQ(Value("select pnomber from dbo.mkclasses where nameobject = N'Группы доступа'"), "2");
    EXPECT_EQ(frame->clMakeNewDat1->ChangeCount(), 0) << "the refused change is undone";
}

TEST_F(InterfaceObjectsTest, ADeleteAsksFirstAndTheWholeTableGoesToTheFile) {
    Select("Пользователи");
    vcl::TDialogScript script;
    // Answering No must leave all four rows; the same button is then pressed again and confirmed.
    script.Answer("Внимание! Удаление пункта меню", vcl::mrNo);
    frame->RzToolButton3->Click();
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses"), 4);
    script.Answer("Восстановление данного пункта невозможно! Вы уверены? ", vcl::mrYes);
    frame->RzToolButton3->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses where nameobject = N'Пользователи'"), 0);
    // The reloaded tree must agree with the table and no longer show the deleted item.
    EXPECT_EQ(Dump().find("Пользователи"), std::string::npos);
    // after the delete the object dataset holds no rows: the file still gets the whole table
    const auto file = os::DataRoot() / "tree.cds";
    script.AnswerFiles({file.string()});
    frame->RzToolButton6->Click();
    // The file is read into a dataset of its own, so the check rests on what was written and not
    // on what the frame has in memory. Four rows less the deleted one leave three.
    data::TClientDataSet saved;
    saved.LoadFromFile(file.string());
    EXPECT_EQ(saved.RecordCount(), 3);
    EXPECT_TRUE(saved.FindField("classname"));
}

TEST_F(InterfaceObjectsTest, AnEmptyTableShowsNoTreeAndAddsNothing) {
    Exec("truncate table dbo.mkclasses");
    // The frame was filled during SetUp, so it has to be loaded again to see the emptied table.
    frame->LoadTree();
    EXPECT_EQ(frame->RzTreeView1->Items().Count(), 0);
    vcl::TDialogScript script; // no editor may show
    // With no nodes there is no selection to serve as the parent, so the button must return before
    // any editor opens.
    frame->RzToolButton1->Click();
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(Count("select count(*) from dbo.mkclasses"), 0);
}

TEST_F(InterfaceObjectsTest, TheIconTableAddsBitmapsOnlyWithTheNextNumber) {
    steward::Tfrb_IconMake icons(nullptr);
    // The connection is assigned before Load, which reads the icon table through it.
    icons.RemoteServer = &connection;
    icons.Load();
    EXPECT_EQ(icons.Caption(), "Справочник иконок");
    EXPECT_EQ(icons.clIcon->RecordCount(), 4);
    vcl::TDialogScript script;
    script.AnswerFiles({File("not-a-picture.bmp", "plain text, no bitmap").string()});
    // The file has the right extension but the wrong content. The exception has to come before a
    // row is appended, so both the table and the dataset are checked for the old count.
    EXPECT_THROW(icons.RzToolButton1->Click(), rtl::Exception);
    EXPECT_EQ(Count("select count(*) from dbo.AA_AA_ICONS"), 4) << "no row appended";
    EXPECT_EQ(icons.clIcon->RecordCount(), 4);

    script.AnswerFiles({File("yellow.bmp", steward::testing::RightsIconBytes(vcl::clYellow)).string()});
    icons.RzToolButton1->Click();
    // Rows 0 to 3 exist, so the next number is 4. It matches the picture's position in the image
    // list checked at the end.
    EXPECT_EQ(Count("select count(*) from dbo.AA_AA_ICONS where idicon = 4 and icon is not null"), 1);
    // the unreadable one replaced, its description typed and saved
    ASSERT_TRUE(icons.clIcon->Locate("idicon", 2, {}));
    script.AnswerFiles({File("aqua.bmp", steward::testing::RightsIconBytes(vcl::clAqua)).string()});
    icons.RzToolButton2->Click();
    icons.clIcon->Edit();
    icons.clIcon->FieldByName("txt").SetAsString("голубая");
    icons.clIcon->Post();
    // Post keeps the description in the dataset; this button is what sends it to the server, as
    // the query below confirms.
    icons.RzToolButton4->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Value("select txt from dbo.AA_AA_ICONS where idicon = 2"), "голубая");
    // The frame still holds the list from its start. Loading again gives five images, with aqua
    // where the empty one was and yellow at the end.
    frame->LoadIcons();
    ASSERT_EQ(frame->IL1->Count(), 5);
    EXPECT_EQ(Middle(*frame->IL1, 2), vcl::clAqua);
    EXPECT_EQ(Middle(*frame->IL1, 4), vcl::clYellow);
}

} // namespace
