// The drug reference over the real server in-process on the reference database: a workbook (the office
// tests' BIFF .xls and an .xlsx of the office layer) read into tmp_drugs, imported into the groups, drugs and
// trade names, shown as the tree and the trade-name list; one import of the staging table at a time.

#include "common/catalog/DrugReference.h"

#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"
#include "common/tests/WorkbookRows.h"

#include "data/TClientDataSet.h"
#include "office/Automation.h"
#include "os/Paths.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using common::Tmkrt_DrugsFrame;
using common::Tmkrt_ImportDrugsList;
using Rows = std::vector<std::vector<std::string>>;

// A heading, two trade names of one drug, a drug without a pharmacological group, a row of another group.
const Rows kDrugs = {
    {"группа", "Фармакологическая группа", "Препарат", "Торговое название", "Рег. номер", "Производитель"},
    {"Противомикробные", "Пенициллины", "Амоксициллин", "Амоксиклав", "ЛП-000101", "Сандоз"},
    {"Противомикробные", "Пенициллины", "Амоксициллин", "Синулокс", "ЛП-000102", "Зоэтис"},
    {"Противомикробные", "", "Энрофлоксацин", "Байтрил", "ЛП-000201", "Байер"},
    {"Витамины", "Витамины группы B", "Цианокобаламин", "", "", ""},
};

// Gives each test workbooks in a folder under the fixture's root and import lists on forms of
// their own. Two lists with different logins act as two workstations working on one database.
class DrugReferenceTest : public common::testing::ExecutorTest {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        // The base set-up comes first because the folder below is made under root, which the base
        // fixture provides.
        ExecutorTest::SetUp();
        office::RegisterAutomationClasses();
        folder = root / "drug-reference";
        std::filesystem::create_directories(folder);
    }
    // Writes the rows as a one-sheet workbook and returns its path. Every cell is stored as text,
    // and the writer gets no format argument, so the name's extension is all that tells .xls from
    // .xlsx here.
    std::string Write(const std::string& name, const Rows& rows) {
        common::testing::SheetRows cells;
        for (const auto& row : rows) {
            cells.emplace_back();
            for (const std::string& text : row) cells.back().push_back(rtl::Variant(text));
        }
        const auto file = folder / name;
        common::testing::WriteSheetRows(file, "Справочник", cells);
        return file.string();
    }
    std::vector<std::string> Query(const std::string& sql) { return common::testing::QueryLines(*work, sql); }
    // Reads the staging table as one line per row with the columns joined by "|". Ordering by
    // id_row lets the expected lists follow the order of the workbook's rows.
    std::vector<std::string> Staged() {
        return Query("select name_main, name_group, name_drug, name_torg, registr_nomber, name_marker "
                     "from dbo.tmp_drugs order by id_row");
    }
    // The returned form owns the list, so the list pointer is valid only while the caller keeps
    // the form. Dropping the form destroys the list, which is how a test makes a workstation go
    // away.
    std::unique_ptr<vcl::TForm> List(Tmkrt_ImportDrugsList*& list, const std::string& login) {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        list = new Tmkrt_ImportDrugsList(form.get());
        list->RemoteServer = &connection;
        // SQLWork is given the connection separately, in addition to the list's own RemoteServer.
        list->SQLWork->SetRemoteServer(&connection);
        list->Login = login;
        return form;
    }
    // The script has to exist before the click, because the click opens the question that the
    // script answers. An empty Problems() means that the dialogs went as scripted.
    void RunImport(Tmkrt_ImportDrugsList& list) {
        vcl::TDialogScript script;
        script.Answer("Запустить алгоритм импорта?", vcl::mrYes);
        list.RzToolButton2->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // Returns the first node in tree order with exactly this text, or nullptr, so callers check
    // the result before they use it.
    static vcl::TTreeNode* Node(common::TvxDataTreeView& tree, const std::string& text) {
        for (int i = 0; i < tree.Items().Count(); ++i)
            if (tree.Items().Item(i)->Text() == text) return tree.Items().Item(i);
        return nullptr;
    }
};

TEST_F(DrugReferenceTest, TheWorkbookIsStagedFromTheSecondRowAndImportedIntoGroupsDrugsAndTradeNames) {
    // Both formats go through the same steps and must give the same result, and SCOPED_TRACE names
    // the format in a failure.
    for (const char* name : {"drugs.xls", "drugs.xlsx"}) {
        SCOPED_TRACE(name);
        Tmkrt_ImportDrugsList* list = nullptr;
        auto form = List(list, "admin");
        EXPECT_FALSE(list->RzToolButton3->Visible());
        list->ImportFile(Write(name, kDrugs));
        EXPECT_EQ(Staged(), (std::vector<std::string>{
                                "Противомикробные|Пенициллины|Амоксициллин|Амоксиклав|ЛП-000101|Сандоз",
                                "Противомикробные|Пенициллины|Амоксициллин|Синулокс|ЛП-000102|Зоэтис",
                                "Противомикробные|-|Энрофлоксацин|Байтрил|ЛП-000201|Байер",
                                "Витамины|Витамины группы B|Цианокобаламин|-|-|-"}))
            << "the heading row is never imported";
        RunImport(*list);
        RunImport(*list); // a second run makes nothing twice
        // The left join keeps groups that have no parent, and coalesce shows their parent as "-".
        // Rows are sorted by the group's own name, so the top group of the antimicrobials comes
        // after its subgroup.
        EXPECT_EQ(Query("select coalesce(p.name_group_prescription_drugs, '-'), g.name_group_prescription_drugs "
                        "from dbo.cfg_group_prescription_drugs g left join dbo.cfg_group_prescription_drugs p "
                        "on p.id_group_prescription_drugs = g.id_group_prescription_drugs_p "
                        "order by g.name_group_prescription_drugs"),
                  (std::vector<std::string>{"-|Витамины", "Витамины|Витамины группы B", "Противомикробные|Пенициллины",
                                            "-|Противомикробные"}));
        // A drug with an empty pharmacological group hangs directly under its main group, as the
        // third line shows. The counts give 2 for the drug listed on two rows and 0 for the one
        // whose trade name cell is empty, so a blank cell makes no trade name.
        EXPECT_EQ(Query("select g.name_group_prescription_drugs, d.name_prescription_drugs, "
                        "(select count(*) from dbo.cfg_trade_name_drugs t where t.id_prescription_drugs = "
                        "d.id_prescription_drugs) from dbo.cfg_prescription_drugs d join dbo.cfg_group_prescription_drugs g "
                        "on g.id_group_prescription_drugs = d.id_group_prescription_drugs order by d.name_prescription_drugs"),
                  (std::vector<std::string>{"Пенициллины|Амоксициллин|2", "Витамины группы B|Цианокобаламин|0",
                                            "Противомикробные|Энрофлоксацин|1"}));
        EXPECT_TRUE(Query("select table_name from dbo.tmp_import_locks").empty()) << "released after the import";
        // Trade names refer to drugs and drugs to groups, so the rows go in that order. The tables
        // must be empty before the next format, or its import could pass on the rows left by the
        // first.
        Exec("delete from dbo.cfg_trade_name_drugs; delete from dbo.cfg_prescription_drugs; "
             "delete from dbo.cfg_group_prescription_drugs");
    }
}

TEST_F(DrugReferenceTest, OnlyFileNamesEndingInLowerCaseXlsOrXlsxAreRead) {
    Tmkrt_ImportDrugsList* list = nullptr;
    auto form = List(list, "admin");
    // One good row is staged first, so the count of 1 below shows that a refused file neither adds
    // rows nor clears what is already there.
    list->ImportFile(Write("first.xlsx", {kDrugs[0], kDrugs[1]}));
    // The first two names have a workbook extension but in capital or mixed case, which is enough
    // to be refused; the other two have a different extension.
    for (const char* name : {"DRUGS.XLS", "drugs.Xlsx", "drugs.ods", "drugs.csv"}) {
        SCOPED_TRACE(name);
        // A fresh script for each name requires the message to appear once per file.
        vcl::TDialogScript script;
        script.Answer("Выберите xls|xlsx файл", vcl::mrOk);
        list->ImportFile(Write(name, kDrugs));
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Staged().size(), 1u) << "nothing was read";
    }
}

TEST_F(DrugReferenceTest, ARefusedRowIsLoggedAndTheLogFileKeepsTheEarlierImportsLines) {
    const std::string tooLong(400, 'N'); // no registration number is this long
    Tmkrt_ImportDrugsList* list = nullptr;
    auto form = List(list, "admin");
    // The good row comes before the refused one, so a failure that undid the whole import would
    // leave 0 rows instead of 1.
    list->ImportFile(Write("first.xlsx", {kDrugs[0], kDrugs[1], {"Витамины", "", "Ретинол", "Аевит", tooLong, ""}}));
    EXPECT_EQ(Staged().size(), 1u) << "the refused row is left out, the others stay";
    // The constant is not used as a path directly; MapPath turns it into the place where the file
    // is looked for.
    const auto file = std::filesystem::path(os::MapPath(Tmkrt_ImportDrugsList::kLogFile));
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(list->ImportLog.Count(), 1);
    EXPECT_EQ(list->ImportLog[0], "Не могу пропостить...");
    // This workbook holds nothing but a refused row, so it adds exactly one line to the log of the
    // same list object.
    list->ImportFile(Write("second.xls", {kDrugs[0], {"Витамины", "", "Ретинол", "Аевит", tooLong, ""}}));
    EXPECT_EQ(list->ImportLog.Count(), 2) << "the log of the list only grows";
    rtl::TStringList saved;
    saved.LoadFromFile(file.string());
    // Two lines also rule out appending the whole log at each import, which would give 1 + 2 = 3.
    EXPECT_EQ(saved.Count(), 2) << "the second file holds the lines of the first import too";
    EXPECT_FALSE(read().empty());
}

TEST_F(DrugReferenceTest, AnotherWorkstationIsRefusedWhileTheStagingTableIsHeld) {
    Tmkrt_ImportDrugsList* first = nullptr;
    auto firstForm = List(first, "admin");
    // Staging a file takes hold of the table and keeps it until the import has run or the list is
    // destroyed. The import is deliberately not run here.
    first->ImportFile(Write("drugs.xlsx", kDrugs));
    const auto staged = Staged();
    Tmkrt_ImportDrugsList* second = nullptr;
    auto secondForm = List(second, "petrov");
    {
        vcl::TDialogScript script;
        // Three dialogs are expected in this order: the refusal of the file, then the question
        // asked by the button, then the refusal of the import. The holder is checked only after
        // the question is answered with yes, and the message names the holder's login, not that of
        // the workstation asking.
        script.Answer("Импорт в таблицу tmp_drugs уже выполняет пользователь admin", vcl::mrOk);
        script.Answer("Запустить алгоритм импорта?", vcl::mrYes);
        script.Answer("Импорт в таблицу tmp_drugs уже выполняет пользователь admin", vcl::mrOk);
        second->ImportFile(Write("other.xlsx", {kDrugs[0], kDrugs[4]}));
        second->RzToolButton2->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // Comparing with the earlier snapshot shows that the refused file did not replace or add to
    // the first workstation's four rows.
    EXPECT_EQ(Staged(), staged);
    EXPECT_TRUE(Query("select name_prescription_drugs from dbo.cfg_prescription_drugs").empty());
    // Destroying the first list gives up its hold although its import never ran; otherwise the
    // next call would be refused again.
    firstForm.reset();
    second->ImportFile(Write("other.xlsx", {kDrugs[0], kDrugs[4]}));
    // The count is 1 and not 4 + 1, because staging a file replaces the rows that were there.
    EXPECT_EQ(Staged().size(), 1u);
}

TEST_F(DrugReferenceTest, TheTreeShowsGroupsWithTheirDrugsAndADrugsClickLoadsItsTradeNames) {
    Tmkrt_ImportDrugsList* list = nullptr;
    auto form = List(list, "admin");
    // The tree shows the catalogue tables and not the staging table, so the workbook must be both
    // staged and imported before the panel is opened.
    list->ImportFile(Write("drugs.xlsx", kDrugs));
    RunImport(*list);

    vcl::TForm host(nullptr);
    host.SetBounds(0, 0, 1200, 900);
    auto* catalogue = new common::Tfr_SPRAV_MATERIALOV_NEW(&host);
    // The connection has to be set before the menu click, because that click opens the reference
    // and loads its tree.
    catalogue->SetServer(&connection);
    catalogue->Login = "admin";
    catalogue->GridMenuItem("Справочник лекарственных средств")->Click();
    // The panel is found by its component name among the catalogue's components. The cast gives
    // nullptr both when nothing has that name and when it is another type.
    auto* panel = dynamic_cast<common::Tmkrt_DrugsPanel*>(catalogue->FindComponent("mkrt_DrugsPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Справочник фармокологических групп  и лекарственных средств");
    EXPECT_EQ(panel->PanelWidth(), 800);
    EXPECT_EQ(panel->PanelHeight(), 600);
    Tmkrt_DrugsFrame* frame = panel->Frame;
    auto& tree = *frame->Tree;
    vcl::TTreeNode* group = Node(tree, "Пенициллины");
    vcl::TTreeNode* drug = Node(tree, "Амоксициллин");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(drug, nullptr);
    EXPECT_EQ(drug->Parent(), group) << "drugs hang under their groups";
    // The drug is on the third level: main group, pharmacological group, drug.
    ASSERT_NE(group->Parent(), nullptr);
    EXPECT_EQ(group->Parent()->Text(), "Противомикробные");

    tree.SetSelected(group);
    // The handler is called directly after the selection is set, so it works on whichever node is
    // selected at that time.
    frame->TreeClick();
    EXPECT_EQ(frame->CaptionDet(), "_") << "a group changes nothing on the right";
    tree.SetSelected(drug);
    frame->TreeClick();
    EXPECT_EQ(frame->CaptionDet(), "Амоксициллин");
    auto& names = *frame->TorgNames->clLoadData;
    // This is an assertion that stops the test, because the lines below read fields of the first
    // record.
    ASSERT_EQ(names.RecordCount(), 2);
    names.First();
    EXPECT_EQ(names.FieldByName("name_trade_name_drug").AsString() + "|" + names.FieldByName("registration_number").AsString() +
                  "|" + names.FieldByName("name_maker").AsString(),
              "Амоксиклав|ЛП-000101|Сандоз");

    // the tree's menu opens the import panel over the frame's server
    frame->MenuClick(frame->miImport);
    EXPECT_TRUE(frame->ImportPanel->Visible());
    EXPECT_EQ(frame->ImportPanel->Caption(), "Импорт данных");
    // The pointers are compared, so the import panel must use the frame's own connection and not a
    // second one.
    EXPECT_EQ(frame->ImportPanel->List->RemoteServer, &connection);
    // a second opening of the reference uses the same panel and loads the tree again
    catalogue->GridMenuItem("Справочник лекарственных средств")->Click();
    // The same pointer shows that the second click reuses the panel instead of building another
    // one under the same name.
    EXPECT_EQ(catalogue->FindComponent("mkrt_DrugsPanel"), panel);
    EXPECT_NE(Node(*panel->Frame->Tree, "Цианокобаламин"), nullptr);
}

} // namespace
