// The catalogue of document kinds: the tree, the rights of its items, creating and deleting kinds, the
// export names and the hot list.

#include "FormsmithFixture.h"

#include "modules/formsmith/kinds/Tfr_listgroups.h"
#include "modules/formsmith/kinds/Tfr_newDocumentInput.h"

#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

#include "textfit/TextFit.h"

#include <fstream>

namespace {

using formsmith::Tfr_listgroups;

// Two roots, because the deletion test counts page rows by root and a shared one would mix the
// rows of K1 and K2.
constexpr const char* kRootA = "A0000000-0000-4000-8000-0000000000A1";
constexpr const char* kRootB = "A0000000-0000-4000-8000-0000000000B1";

// Drives the catalogue frame directly, without the library or a visible window. The form owns the
// frame, so the raw pointer is valid until TearDown resets the form.
class CatalogueTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 700);
        frame = new Tfr_listgroups(form.get());
        frame->SetRemoteServer(&connection);
        // The same group that Grant writes rights for; with another number the rights tests would
        // look at the wrong rows.
        frame->UserGroup = 1;
    }
    void TearDown() override {
        // The frame holds a pointer to the connection, so it goes before the base class takes its
        // setup down.
        form.reset();
        FormsmithTest::TearDown();
    }
    // Walks all levels in display order and returns the first node with this caption, or null. A
    // reload builds the tree anew, so tests look a node up again instead of keeping the pointer.
    vcl::TTreeNode* NodeOf(const std::string& caption) const {
        for (auto* n = frame->TreeView1->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == caption) return n;
        return nullptr;
    }
    void Select(const std::string& caption) {
        auto* n = NodeOf(caption);
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // the former selection.
        ASSERT_TRUE(n) << caption;
        frame->TreeView1->SetSelected(n);
    }
    // Groups: 10 "Анализы/2024" with subgroup 11 "Кровь" (kinds: none) and kinds of both kinds.
    void MakeTree() {
        // Group 11 stays without kinds, so the tree shows an empty subgroup beside a kind of its
        // parent.
        Exec("insert into dbo.cfg_HH_DOC_TYPEGROUPS (IDGR_DOC, IDGR_DOC_P, NAMEGR) values "
             "(10, null, N'Анализы/2024'), (11, 10, N'Подгруппа'), (12, null, N'Осмотры')");
        // The three kinds are rows the database already has, and their switches differ on purpose.
        // LBA has isus 0 and shows image 0; OSM has isus 1 and shows image 3; PRM has isus 1 with
        // idFormVersion 2 and shows image 7. EnableDo 1 gives state 5 and EnableDo 0 gives state
        // 6.
        Exec("update dbo.cfg_HH_DOC_CODES set IDGR_DOC = 10, isus = 0, EnableDo = 1 where HH_DOC_CODE = 'LBA'");
        Exec("update dbo.cfg_HH_DOC_CODES set IDGR_DOC = 12, isus = 1, EnableDo = 0, idFormVersion = 2 "
             "where HH_DOC_CODE = 'PRM'");
        Exec("update dbo.cfg_HH_DOC_CODES set IDGR_DOC = 12, isus = 1, EnableDo = 1 where HH_DOC_CODE = 'OSM'");
        // The dot in this caption and the slash in the group's are there for the export names,
        // where both have to be replaced.
        Exec("update dbo.cfg_HH_DOC_CODES set HH_DOC_NAME = N'Кровь.общ' where HH_DOC_CODE = 'LBA'");
    }
    std::unique_ptr<vcl::TForm> form;
    Tfr_listgroups* frame = nullptr;
};

// Subgroups come before the kinds of their group; images by kind and state by use.
TEST_F(CatalogueTest, TreeOrderAndImages) {
    MakeTree();
    frame->LoadTree(nullptr);
    struct Row {
        const char* caption;
        int level, image, state;
    } expected[] = {{"Анализы/2024", 0, 2, -1}, {"Подгруппа", 1, 2, -1}, {"Кровь.общ", 1, 0, 5},
                    {"Осмотры", 0, 2, -1},      {"Осмотр", 1, 3, 5},     {"Протокол операции", 1, 7, 6}};
    // Both sides are built as lists of text, so a mismatch prints whole trees and a missing or
    // extra node shows up as well as a wrong image.
    std::vector<std::string> got, want;
    // State is read for kinds alone; a group is written as -1, so "Осмотры" gives "Осмотры 0 2
    // -1".
    for (auto* n = frame->TreeView1->Items().GetFirstNode(); n; n = n->GetNext())
        got.push_back(n->Text() + " " + std::to_string(n->Level()) + " " + std::to_string(n->ImageIndex()) + " " +
                      std::to_string(frame->IsKindNode(n) ? n->StateIndex() : -1));
    for (const auto& r : expected)
        want.push_back(std::string(r.caption) + " " + std::to_string(r.level) + " " + std::to_string(r.image) + " " +
                       std::to_string(r.state));
    EXPECT_EQ(got, want);
    EXPECT_EQ(frame->KindCodeOf(NodeOf("Осмотр")), "OSM");
    EXPECT_EQ(frame->GroupIdOf(NodeOf("Подгруппа")), 11);
}

// Rights are read from the database when ApplyRights runs, so each change by Grant is followed by
// another call. The second round turns two items off that the first had on, which shows that an
// item is also disabled again and not just enabled.
TEST_F(CatalogueTest, ItemsFollowTheGroupsRights) {
    Grant(Tfr_listgroups::kNewKindRight, true);
    Grant(Tfr_listgroups::kImportRight, false);
    Grant(Tfr_listgroups::kExportRight, true);
    frame->ApplyRights();
    EXPECT_TRUE(frame->miNewKind->Enabled());
    EXPECT_FALSE(frame->miImportKind->Enabled());
    EXPECT_TRUE(frame->miExportKind->Enabled());
    Grant(Tfr_listgroups::kNewKindRight, false);
    Grant(Tfr_listgroups::kExportRight, false);
    frame->ApplyRights();
    EXPECT_FALSE(frame->miNewKind->Enabled());
    EXPECT_FALSE(frame->miExportKind->Enabled());
    // the group items and the style table have nothing behind them
    for (auto* item : {frame->miAddGroup, frame->miEditGroup, frame->miDeleteGroup, frame->miStyles})
        EXPECT_FALSE(item->Enabled()) << item->Caption();
}

TEST_F(CatalogueTest, CreatingAKindMakesItsRowAndPageRootAndRebuildsTheTreeWhateverTheAnswer) {
    MakeTree();
    frame->LoadTree(nullptr);
    vcl::TDialogScript script;
    // The dialog is a plain TForm with the input frame among its components, so the script knows
    // it by that class name and the caption check tells that it is the right one.
    script.OnModal("TForm", [](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Создание нового документа");
        f.SetModalResult(vcl::mrCancel);
    });
    Select("Осмотры");
    // Written behind the frame's back after the tree was loaded, so this node can appear only
    // through a reload.
    Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, IDGR_DOC) values (N'NEW', N'Появился', 12)");
    frame->CreateKind();
    EXPECT_TRUE(NodeOf("Появился")); // cancelled, the tree was loaded again
    Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'NEW'");

    vcl::TDialogScript ok;
    ok.OnModal("TForm", [](vcl::TCustomForm& f) {
        formsmith::Tfr_newDocumentInput* input = nullptr;
        // Stops at the first match: the loop condition tests input as well as the index.
        for (int i = 0; i < f.ComponentCount() && !input; ++i)
            input = dynamic_cast<formsmith::Tfr_newDocumentInput*>(f.Components(i));
        ASSERT_TRUE(input);
        input->edCode->SetText("KIND1");
        // The apostrophe checks that the caption reaches both the kind's row and the page root
        // unchanged.
        input->edCaption->SetText("Новый вид O'Brien");
        f.SetModalResult(vcl::mrOk);
    });
    Select("Осмотр"); // a kind: its group
    frame->CreateKind();
    // The join finds a row only if the page root was made with the kind's IDGUID. The code KIND1
    // gives the table name doc_KIND1, group 12 comes from the parent of the selected kind, and the
    // root has no parent of its own.
    EXPECT_EQ(Rows("select c.IDGR_DOC, c.isus, c.TNN, c.mTableName, m.namef, m.idf_p from dbo.cfg_HH_DOC_CODES c "
                   "join dbo.cfg_MKN_NEWMODEL m on m.idf = c.IDGUID where c.HH_DOC_CODE = N'KIND1'"),
              std::vector<std::string>{"12|True|doc_KIND1|doc_KIND1|Новый вид O'Brien|NULL"});
    EXPECT_TRUE(NodeOf("Новый вид O'Brien"));
}

// The deletion: a table with rows keeps everything and says so; a missing table is said and the kind goes;
// an empty table is dropped; nothing of the kind stays behind.
TEST_F(CatalogueTest, DeletingAKind) {
    // K1 gets a data table with one row and K2 gets none, which gives the first two outcomes;
    // emptying K1's table later gives the third. The table's name is the kind's TNN with repl_ in
    // front.
    MakeKind("K1", "С данными", "doc_k1", kRootA);
    MakeKind("K2", "Без таблицы", "doc_k2", kRootB);
    Exec("create table dbo.repl_doc_k1 (DOCUM_CODE varchar(19) not null primary key, x int null)");
    Exec("insert into dbo.repl_doc_k1 values ('D1', 1)");
    // Puts one row into each place that a deletion has to clear, and two more levels of pages
    // under the root.
    auto fill = [&](const std::string& code, const std::string& root) {
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD) values (N'" + code + "', N'x')");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL_Elements (id_element, hh_doc_code) values (newid(), N'" + code + "')");
        Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, isgroup) values (newid(), '" + root + "', N's', 1)");
        // The section above got its id from newid(), so the page finds its parent by selecting the
        // root's children.
        Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, isgroup) select newid(), idf, N'p', 0 from "
             "dbo.cfg_MKN_NEWMODEL where idf_p = '" + root + "'");
        Exec("insert into dbo.cfg_HH_DOC_CODES_HOTLIST (HH_DOC_CODE) values (N'" + code + "')");
    };
    fill("K1", kRootA);
    fill("K2", kRootB);
    frame->LoadTree(nullptr);
    // Adds up what is left of a kind over all these tables. After fill that is 1 kind, 1
    // description, 1 element, 1 hot list row and 3 page rows (root, section, page), 7 in all; 0
    // means that none of them was found.
    auto leftOf = [&](const std::string& code, const std::string& root) {
        return Count("select count(*) from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'" + code + "'") +
               Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'" + code + "'") +
               Count("select count(*) from dbo.cfg_MKUSER_GLOBAL_Elements where hh_doc_code = N'" + code + "'") +
               Count("select count(*) from dbo.cfg_HH_DOC_CODES_HOTLIST where HH_DOC_CODE = N'" + code + "'") +
               Count("select count(*) from dbo.cfg_MKN_NEWMODEL where idf = '" + root + "' or idf_p = '" + root +
                     "' or idf_p in (select idf from dbo.cfg_MKN_NEWMODEL where idf_p = '" + root + "')");
    };
    // Taken before any deletion, so the refused one can be compared with the full count.
    const int k1 = leftOf("K1", kRootA);

    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить документ С данными", vcl::mrYes);
    // The number in brackets is the count of rows in the table, here the single row D1.
    script.Answer("Таблица [dbo].[repl_doc_k1] содержит данные (1)", vcl::mrOk);
    Select("С данными");
    frame->DeleteKind();
    // The user said yes, yet the rows in the table outweigh the answer: nothing may be removed,
    // not even the descriptions or the hot list row.
    EXPECT_EQ(leftOf("K1", kRootA), k1);
    EXPECT_TRUE(NodeOf("С данными"));

    script.Answer("Вы действительно хотите удалить документ Без таблицы", vcl::mrYes);
    script.Answer("Таблица [dbo].[repl_doc_k2] отсутсвует!", vcl::mrOk);
    Select("Без таблицы");
    frame->DeleteKind();
    EXPECT_EQ(leftOf("K2", kRootB), 0);
    EXPECT_FALSE(NodeOf("Без таблицы"));
    // K2 left the hot list with its deletion, while the kept K1 is still there.
    EXPECT_EQ(frame->HotCodes(), std::vector<std::string>{"K1"});

    // With the table empty the same deletion goes through after the one question, without a second
    // message.
    Exec("delete from dbo.repl_doc_k1");
    script.Answer("Вы действительно хотите удалить документ С данными", vcl::mrYes);
    Select("С данными");
    frame->DeleteKind();
    EXPECT_EQ(leftOf("K1", kRootA), 0);
    // The kind's rows and its table go together, so the table must no longer be listed either.
    EXPECT_EQ(Count("select count(*) from sysobjects where name = 'repl_doc_k1'"), 0);
    EXPECT_EQ(script.Problems(), "");
}

// An empty table name stops the deletion after the question has been answered, and the kind's row
// stays.
TEST_F(CatalogueTest, AKindWithoutTableNameIsNotDeleted) {
    MakeKind("K3", "Без имени", "", kRootA);
    frame->LoadTree(nullptr);
    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить документ", vcl::mrYes);
    script.Answer("Не указано имя таблицы", vcl::mrOk);
    Select("Без имени");
    frame->DeleteKind();
    EXPECT_EQ(Count("select count(*) from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'K3'"), 1);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CatalogueTest, ExportFileNames) {
    // Slash, backslash and dot each become one underscore, and the underscore that joins group and
    // kind is kept.
    EXPECT_EQ(Tfr_listgroups::MakeExportFileName("Анализы/2024_Кровь.общ"), "Анализы_2024_Кровь_общ");
    EXPECT_EQ(Tfr_listgroups::MakeExportFileName("a\\b.c/d"), "a_b_c_d");
    MakeTree();
    frame->LoadTree(nullptr);
    // with multi-selection: every selected kind without children into the folder, groups with children
    // skipped, without a question
    frame->SwitchMultiSelect();
    // The second selection uses ssCtrl too, so it adds to the first instead of replacing it.
    // "Осмотры" has children and must leave no file.
    frame->TreeView1->Select(NodeOf("Кровь.общ"), vcl::ssCtrl);
    frame->TreeView1->Select(NodeOf("Осмотры"), vcl::ssCtrl);
    frame->ExportKinds();
    const auto folder = os::MapPath("c:\\KvoDocuments");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().filename().string());
    // Compares the whole folder, so a file written for the skipped group, or one left there from
    // before, fails the test. The name is made of the group's caption and the kind's.
    EXPECT_EQ(files, std::vector<std::string>{"Анализы_2024_Кровь_общ.kds"});
}

TEST_F(CatalogueTest, TheHotList) {
    MakeTree();
    frame->LoadTree(nullptr);
    // "Осмотр" is added twice and before "Кровь.общ", so the result shows both that a repeat is
    // ignored and that the order is by caption, not by time of adding.
    for (const char* kind : {"Осмотр", "Кровь.общ", "Осмотр"}) {
        Select(kind);
        frame->AddToHotList();
    }
    EXPECT_EQ(frame->HotCodes(), (std::vector<std::string>{"LBA", "OSM"})); // by caption, once each
    EXPECT_EQ(frame->HotList->Items().Count(), 2);
    // The list is LBA, OSM, so index 1 is OSM and LBA has to remain after the key.
    frame->HotList->SetItemIndex(1);
    int key = 46;
    vcl::TDialogScript script; // no question
    // Calls the handler itself, so the list needs neither focus nor a visible window.
    frame->HotList->OnKeyUp(frame->HotList, key, 0);
    EXPECT_EQ(frame->HotCodes(), std::vector<std::string>{"LBA"});
    EXPECT_EQ(script.Problems(), "");
}

// The service information travels as a text of the kind's switches and comes back after the question.
TEST_F(CatalogueTest, ServiceInformationRoundTrip) {
    MakeTree();
    // Quotes inside the description check that the text format can carry them there and back.
    Exec("update dbo.cfg_HH_DOC_CODES set H_BILLS = 1, HH_DOC_CONTEXT = N'Описание \"в кавычках\"' where HH_DOC_CODE = 'OSM'");
    frame->LoadTree(nullptr);
    Select("Осмотр");
    vcl::TDialogScript script;
    script.AnswerFiles({"c:\\temp\\osm.kdd"});
    // The folder is made before the export, which is given a full path in it.
    os::ForceDirectories("c:\\temp");
    frame->ExportServiceInfo();
    ASSERT_TRUE(os::FileExists("c:\\temp\\osm.kdd"));
    // Both values are changed between export and import, so the old ones can come back only from
    // the file: H_BILLS goes 1, 0 and then True again.
    Exec("update dbo.cfg_HH_DOC_CODES set H_BILLS = 0, HH_DOC_CONTEXT = null where HH_DOC_CODE = 'OSM'");
    script.AnswerFiles({"c:\\temp\\osm.kdd"});
    script.Answer("Выполнить изменения в конфигурационной базе?", vcl::mrYes);
    frame->ImportServiceInfo();
    EXPECT_EQ(Rows("select H_BILLS, HH_DOC_CONTEXT from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = 'OSM'"),
              std::vector<std::string>{"True|Описание \"в кавычках\""});
    EXPECT_EQ(script.Problems(), "");
}

} // namespace

namespace {

// The catalogue with groups, kinds and the hot list, as a user sees it.
TEST_F(CatalogueTest, FitsItsTextsUnderTheRealFonts) {
    // Declared before any control is made and alive until the captions are measured.
    textfit::RealFonts fonts;
    MakeTree();
    Exec("insert into dbo.cfg_HH_DOC_CODES_HOTLIST (HH_DOC_CODE) values (N'OSM')");
    // A window of its own, because the fixture's frame has no parent and so is not laid out on its
    // form. The new frame gets a parent and fills the window, as measuring needs.
    vcl::TForm window(nullptr);
    window.SetName("KindCatalogue");
    window.SetBounds(0, 0, 1000, 640);
    auto* shown = new Tfr_listgroups(&window);
    shown->SetParent(&window);
    shown->SetAlign(vcl::alClient);
    shown->SetRemoteServer(&connection);
    shown->UserGroup = 1;
    shown->ApplyRights();
    shown->LoadTree(nullptr);
    shown->LoadHotList();
    // Opens the groups so that the kinds under them are on view when the captions are measured.
    shown->TreeView1->FullExpand();
    window.Show();
    const auto report = textfit::CutCaptions(window);
    EXPECT_EQ(textfit::Describe(report.cut), "");
    EXPECT_EQ(textfit::Describe(report.blank), "");
}

} // namespace
