// The rights window of a user group over the real server: the interface elements switched and read back
// by the modules' rights check, the guarded objects completed and switched and read back by the server's
// CheckButGroup, a refused switch keeping its node, the reference books offered and granted, and the
// four rights flipped by Enter and Space.

#include "modules/steward/tests/RightsFixture.h"

#include "modules/steward/access/Tfr_MainDSP.h"

#include "common/frames/TvxDataTreeView.h"

#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <functional>

namespace {

using steward::Tfr_MainDSP;

// These two ids tie the object rows inserted into dbo.MKN_MKOBJ to the argument passed to
// CheckButGroup. Insert and check have to use the same constant, or the check asks about an object
// the test never created.
constexpr const char* kRightsButton = "{464AF8D3-36F8-47AB-8BAB-5260ACF8C5E6}";
constexpr const char* kNewGroupButton = "{E05E3C07-3D36-49C2-810B-A9345B459F26}";

// Hosts the window on a form and drives it through its menu items and page buttons. The group, the
// connection and the work object come from the base fixture, so what a click writes can be read
// back through SQL or the module's own checks.
class GroupRightsTest : public steward::testing::RightsTest {
protected:
    void SetUp() override {
        RightsTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        // The form given here is the owner and frees the window, so the test keeps a plain pointer
        // and must not delete it.
        window = new Tfr_MainDSP(form.get());
        // Server, group and icon list are assigned before a test clicks a menu item, because the
        // pages opened by those clicks work with them.
        window->RemoteServer = &connection;
        window->GroupId = group;
        window->Icons = &icons;
    }
    void TearDown() override {
        // The form goes before the base teardown, since its window still holds the address of the
        // connection set in SetUp. After this line the window pointer dangles.
        form.reset();
        RightsTest::TearDown();
    }
    // The tree's nodes, depth first: "name[image]" with "-" for a node without the grant.
    static std::string Dump(common::TvxDataTreeView& tree) {
        // Two spaces stand for one level of depth. A granted child of the root with image 1 gives
        // "  Главное меню[1]", and the same node without its grant ends in "]-". A node with no
        // attached data is printed as not granted instead of being dereferenced.
        std::string out;
        // A std::function is needed because the lambda calls itself for the children, which it can
        // do only through a named variable captured by reference.
        std::function<void(vcl::TTreeNode*, int)> walk = [&](vcl::TTreeNode* node, int depth) {
            auto* info = static_cast<common::TMKInfoNode*>(node->Data());
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node->Text() + "[" +
                   std::to_string(node->ImageIndex()) + "]" + (info && info->Enabled ? "" : "-") + "\n";
            for (int i = 0; i < node->Count(); ++i) walk(node->Item(i), depth + 1);
        };
        for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNextSibling()) walk(n, 0);
        return out;
    }
    // Searches the flat node list at all depths and returns the first exact match, or nullptr.
    // Texts used with it should be unique in the tree, since a later duplicate is never reached.
    static vcl::TTreeNode* Find(common::TvxDataTreeView& tree, const std::string& text) {
        for (int i = 0; i < tree.Items().Count(); ++i)
            if (tree.Items().Item(i)->Text() == text) return tree.Items().Item(i);
        return nullptr;
    }
    // Needs a real node with attached data: neither pointer is checked, so a misspelt text passed
    // through Find would crash the test instead of failing it.
    static bool Enabled(vcl::TTreeNode* node) { return static_cast<common::TMKInfoNode*>(node->Data())->Enabled; }
    // Works as the user does: selects the node, then clicks the page's one toggle button, so a
    // second call with the same text reverses the first. The assertion leaves only this helper;
    // the calling test runs on after a missing node.
    void Switch(steward::TGrantTreePage& page, const std::string& text) {
        auto* node = Find(*page.Tree, text);
        ASSERT_TRUE(node) << text;
        page.Tree->SetSelected(node);
        page.RzToolButton1->Click();
    }
    bool Granted(const char* guid) {
        // The check takes its group from the work object, not as an argument, so the group is set
        // as text before each call.
        work->UserGroupId = std::to_string(group);
        return work->CheckButGroup(guid);
    }

    // Declared before the form so that it is destroyed after it; the window and the interface page
    // keep this list's address.
    vcl::TImageList icons{nullptr};
    std::unique_ptr<vcl::TForm> form;
    Tfr_MainDSP* window = nullptr;
};

TEST_F(GroupRightsTest, TheWindowStartsEmptyAndItsSecondInterfaceItemDoesNothing) {
    EXPECT_EQ(form->Width(), 980 + 10) << "the designed frame plus 10 by 20";
    EXPECT_EQ(form->Height(), 520 + 20);
    EXPECT_EQ(form->Menu(), window->MainMenu1);
    EXPECT_EQ(window->CapNam->Caption(), "Выбор раздела...");
    EXPECT_EQ(window->rzCont1->ControlCount(), 0);
    // The item is tried with no page open and again below with the books page open. Both times the
    // content stays as it was, and here the empty command list also shows that nothing was sent to
    // the server.
    window->v21->Click();
    EXPECT_EQ(window->CapNam->Caption(), "Выбор раздела...");
    EXPECT_EQ(window->rzCont1->ControlCount(), 0);
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
    // one page at a time
    window->N2->Click();
    // Opening the books page right after the interface page must leave a single control in the
    // container, so the earlier page has to be removed and not just covered.
    window->N3->Click();
    EXPECT_EQ(window->CapNam->Caption(), "Настройка доступа к справочникам");
    EXPECT_EQ(window->rzCont1->ControlCount(), 1);
    EXPECT_TRUE(window->BooksPage());
    window->v21->Click();
    EXPECT_TRUE(window->BooksPage());
}

// Switching the window's element off makes the rights check refuse the module to the group's users.
TEST_F(GroupRightsTest, AnInterfaceElementSwitchedOffClosesTheModuleToTheGroup) {
    // The starting state is asserted because a refusal further down would prove nothing if the
    // module had been closed to this user from the beginning.
    ASSERT_TRUE(ModuleOpens("u1"));
    window->N2->Click();
    EXPECT_EQ(window->CapNam->Caption(), "Настройка доступа к элементам интерфейса");
    auto* page = window->InterfacePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Tree->ImageList, &icons);
    // The four nodes are all granted, so no line ends in "-". "Пользователи" stands before
    // "Группы" because the order number decides here, not the name.
    EXPECT_EQ(Dump(*page->Tree), "Тестовый модуль[0]\n"
                                 "  Главное меню[1]\n"
                                 "    Пользователи[0]\n"
                                 "    Группы[3]\n")
        << "three levels, siblings by their order";
    // Reads the key of the grant row through its class name, to compare it with the caption the
    // page shows for the selected node.
    const std::string key = Value("select g.iddd from dbo.mkuscl g join dbo.mkclasses c on c.idobject = g.idclass "
                                  "where c.classname = 'TRightsTestWindow'");
    Switch(*page, "Тестовый модуль");
    EXPECT_EQ(page->rzSTP1->Caption(), key);
    EXPECT_FALSE(Enabled(Find(*page->Tree, "Тестовый модуль")));
    EXPECT_TRUE(Enabled(Find(*page->Tree, "Главное меню"))) << "children are grants of their own";
    // The parent's own grant decides: the module is refused although the child below it is still
    // enabled.
    EXPECT_FALSE(ModuleOpens("u1"));
    Switch(*page, "Тестовый модуль");
    EXPECT_TRUE(Enabled(Find(*page->Tree, "Тестовый модуль")));
    EXPECT_TRUE(ModuleOpens("u1"));
    // nothing selected: nothing happens
    page->Tree->SetSelected(nullptr);
    // Commands recorded by the earlier switches are dropped, so the list checked below can hold
    // nothing but what this click sends.
    connection.proxy->commandTexts.clear();
    page->RzToolButton1->Click();
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(GroupRightsTest, ARefusedSwitchKeepsTheNodeAndShowsTheError) {
    window->N2->Click();
    auto* page = window->InterfacePage();
    Exec("drop procedure dbo.pr_upd_mkuscl");
    {
        vcl::TDialogScript script;
        // Switching off leads to two dialogs. The first answer accepts any text, while the second
        // is tied to the procedure's name, so a different second message would be reported as a
        // problem.
        script.Answer(vcl::mrOk).Answer("exec dbo.pr_upd_mkuscl", vcl::mrOk);
        Switch(*page, "Группы");
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
        EXPECT_NE(script.Shown()[1].Request.Text.find(" 0"), std::string::npos) << script.Shown()[1].Request.Text;
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_TRUE(Enabled(Find(*page->Tree, "Группы"))) << "the grant is still there";
    // Tree and table are both checked: the node must stay enabled and no row may have been written
    // as disabled.
    EXPECT_EQ(Count("select count(*) from dbo.mkuscl where isenable = 0"), 0);
    // switching on: the error goes to the module's handler, the node stays off
    Exec("update dbo.mkuscl set isenable = 0 where idclass = (select idobject from dbo.mkclasses where "
         "nameobject = N'Группы')");
    // The row was changed behind the page's back, so the page is opened again to read it, and the
    // pointer is fetched anew because the earlier page may be gone.
    window->N2->Click();
    page = window->InterfacePage();
    auto* node = Find(*page->Tree, "Группы");
    ASSERT_FALSE(Enabled(node));
    page->Tree->SetSelected(node);
    // In this direction the failure leaves the handler as an exception and no dialog is scripted.
    // The handler is called directly so that the exception arrives here.
    EXPECT_THROW(page->RzToolButton1Click(), rtl::Exception);
    EXPECT_FALSE(Enabled(Find(*page->Tree, "Группы")));
}

// The objects page completes the group's rows on every opening; a switched object is what the server's
// CheckButGroup answers.
TEST_F(GroupRightsTest, AnObjectSwitchedOffMakesCheckButGroupAnswerFalse) {
    // One parent of type 0 with two children of type 1. The children carry the button ids, so the
    // switches made in the tree can be checked through Granted.
    Exec(std::string("insert into dbo.MKN_MKOBJ (idmkobj, idmkobj_p, namemkobj, typemkobj) values "
                     "('{00000000-0000-4000-8000-0000000000A1}', null, N'Группы пользователей', 0), ('") +
         kRightsButton + "', '{00000000-0000-4000-8000-0000000000A1}', N'Доступ группы', 1), ('" + kNewGroupButton +
         "', '{00000000-0000-4000-8000-0000000000A1}', N'Новая группа', 1)");
    // one row the group had already: granted
    Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") + kNewGroupButton +
         "', " + std::to_string(group) + ", 1)");
    window->N4->Click();
    EXPECT_EQ(window->CapNam->Caption(), "Настройка доступа к объектам");
    auto* page = window->ObjectsPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Tree->ImageList, page->IML2);
    // Three objects, of which the group had one: opening the page must add the two absent rows
    // without doubling the existing one.
    EXPECT_EQ(Count("select count(*) from dbo.MKN_MKOBJCL where idcl = " + std::to_string(group)), 3);
    const std::string dump = Dump(*page->Tree);
    // The text up to the first line break is the root's line, and its trailing "-" shows that a
    // row added on opening starts without the grant. The row that was there before keeps its value
    // 1, so "Новая группа" has no "-".
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "Группы пользователей[0]-");
    EXPECT_NE(dump.find("  Доступ группы[1]-\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  Новая группа[1]\n"), std::string::npos) << dump;
    // A row that exists but is off must count as a refusal, which separates this case from an
    // object with no row at all.
    EXPECT_FALSE(Granted(kRightsButton));
    Switch(*page, "Доступ группы");
    EXPECT_TRUE(Enabled(Find(*page->Tree, "Доступ группы")));
    EXPECT_TRUE(Granted(kRightsButton));
    EXPECT_EQ(page->rzID->Caption(),
              Value(std::string("select cast(idc as nvarchar(50)) from dbo.MKN_MKOBJCL where idmkobject = '") +
                    kRightsButton + "'"));
    // This object began granted and the previous one began refused, so the two switches cover both
    // directions.
    Switch(*page, "Новая группа");
    EXPECT_FALSE(Granted(kNewGroupButton));
    // opened again: no second row, the switches kept
    window->N4->Click();
    EXPECT_EQ(Count("select count(*) from dbo.MKN_MKOBJCL where idcl = " + std::to_string(group)), 3);
    EXPECT_TRUE(Enabled(Find(*window->ObjectsPage()->Tree, "Доступ группы")));
    // a refused switch reaches the module's handler and keeps the node
    Exec("drop procedure dbo.pr_upd_MKN_MKOBJCL");
    // The page was opened again above, so the old pointer is replaced before use.
    page = window->ObjectsPage();
    page->Tree->SetSelected(Find(*page->Tree, "Доступ группы"));
    EXPECT_THROW(page->RzToolButton1Click(), rtl::Exception);
    EXPECT_TRUE(Enabled(Find(*page->Tree, "Доступ группы")));
    // The procedure that writes the switch is gone but the check still works, so the stored grant
    // can be shown to have survived the failure.
    EXPECT_TRUE(Granted(kRightsButton));
}

// Adds a catalogue of five books to the window fixture, along with a reader for a book's four
// rights and a way to press a key on a chosen grid column.
class BookGrantsTest : public GroupRightsTest {
protected:
    void SetUp() override {
        GroupRightsTest::SetUp();
        // The catalogue is emptied first so that the counts in the tests depend on these five
        // books alone.
        Exec("delete from dbo.cfg_AA_SS_TABLES");
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_CAPTION, SS_DISCR) values "
             "(901, N'sp_a', N'А', N'Книга А'), (902, N'sp_b', N'Б', N'Книга Б'), (903, N'sp_c', N'В', N'Книга В'), "
             "(904, N'sp_d', N'Г', N'Книга Г'), (905, N'sp_e', N'Д', N'Книга Д')");
    }
    // Packs the rights into four digits in the order open, insert, edit, delete: "1101" means
    // everything but editing. The book name goes into the SQL as it is, so it must not contain an
    // apostrophe.
    std::string Rights(const std::string& book) {
        return Value("select concat(cast(isopen as int), cast(isinsert as int), cast(isedit as int), "
                     "cast(isdel as int)) from dbo.mkuserspr where ss_name = N'" + book + "' and usergroup = " +
                     std::to_string(group));
    }
    // Moves the grid to the column bound to the given field, ignoring letter case, then calls the
    // key handler directly. The row is whatever the dataset stands on, so a test has to locate the
    // book first. An unknown field name leaves the earlier column selected.
    void Press(int key, const char* column) {
        auto* page = window->BooksPage();
        auto* grid = page->DBGridEh1;
        for (int i = 0; i < grid->ColumnCount(); ++i)
            if (rtl::SameText(grid->Columns(i).FieldName(), column)) grid->SetSelectedIndex(i);
        grid->OnKeyUp(grid, key, {});
    }
};

TEST_F(BookGrantsTest, NewBooksAreOfferedAndGrantedFullyOnYes) {
    {
        vcl::TDialogScript script;
        script.Answer("Обнаружены новые справочники! Выполнить подключение?", vcl::mrNo);
        window->N3->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().at(0).Request.Icon, vcl::TDialogIcon::Warning);
    }
    // Declining must leave no grant rows behind, and it must not silence the question: the next
    // opening asks again.
    EXPECT_EQ(Count("select count(*) from dbo.mkuserspr"), 0);
    EXPECT_EQ(window->BooksPage()->clGrants->RecordCount(), 0);
    {
        vcl::TDialogScript script;
        script.Answer("Обнаружены новые справочники!", vcl::mrYes);
        window->N3->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // Five books times one group gives five rows, and the condition counts a row only when all
    // four rights are set.
    EXPECT_EQ(Count("select count(*) from dbo.mkuserspr where usergroup = " + std::to_string(group) +
                    " and isopen = 1 and isinsert = 1 and isedit = 1 and isdel = 1"),
              5);
    auto* rows = window->BooksPage()->clGrants;
    EXPECT_EQ(rows->RecordCount(), 5);
    EXPECT_TRUE(rows->FindField("SS_DISCR")) << "the catalogue's columns beside the grants";
    // nothing new: no question
    vcl::TDialogScript none;
    window->N3->Click();
    EXPECT_TRUE(none.Shown().empty());
    // a book added later is offered alone; the group's own rows are untouched
    Exec("update dbo.mkuserspr set isdel = 0 where ss_name = N'sp_a'");
    Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (906, N'sp_f')");
    // The script that has just shown no dialog now gets one answer, for the book added since.
    none.Answer(vcl::mrYes);
    window->N3->Click();
    // The delete right cleared above must survive the second connection. "1111" here would mean
    // that existing rows had been rewritten.
    EXPECT_EQ(Rights("sp_a"), "1110");
    EXPECT_EQ(Rights("sp_f"), "1111");
}

TEST_F(BookGrantsTest, SpaceAndEnterFlipOnlyTheFourRights) {
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrYes);
        window->N3->Click();
    }
    auto* rows = window->BooksPage()->clGrants;
    // Press acts on the current row, and a middle book is chosen so that a grid falling back to
    // its first row after the reload would be noticed.
    ASSERT_TRUE(rows->Locate("ss_name", std::string("sp_c"), {}));
    // Key 32 is Space. The rights begin as "1111" and editing is the third digit, so one press
    // gives "1101" and the next restores it.
    Press(32, "isedit");
    EXPECT_EQ(Rights("sp_c"), "1101");
    EXPECT_EQ(rows->FieldByName("ss_name").AsString(), "sp_c") << "the grid comes back to its row";
    EXPECT_FALSE(rows->FieldByName("isedit").AsBoolean());
    Press(32, "isedit");
    EXPECT_EQ(Rights("sp_c"), "1111");
    // Key 13 is Enter and takes the same path as Space, here clearing the first digit.
    Press(13, "isopen");
    EXPECT_EQ(Rights("sp_c"), "0111");
    connection.proxy->commandTexts.clear();
    // Two refusals: the right key on a column that is no right, then key 65, the letter A, on a
    // column that is one. Neither may send a command.
    Press(32, "ss_name");
    Press(65, "isdel");
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
    EXPECT_EQ(Rights("sp_c"), "0111");
    // The four other books must keep full rights, which shows that the update is limited to the
    // current book.
    for (const char* other : {"sp_a", "sp_b", "sp_d", "sp_e"}) EXPECT_EQ(Rights(other), "1111") << other;
}

} // namespace
