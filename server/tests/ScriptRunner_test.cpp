// The SQL script runner on the embedded database, with its dialogs scripted.
#include "server/ScriptRunner.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"

#include <fstream>
#include <sstream>

namespace {

using pelmora::Tfr_exscripts;
using Lines = std::vector<std::string>;

// Checks how a script is cut into batches: a line is a separator only if nothing but GO is left
// after trimming, in any letter case.
TEST(ScriptSplit, BatchesAtGoLines) {
    struct Case {
        Lines script;
        int count;
        std::vector<Lines> batches;
    };
    // The count is the number of separator lines, and in every case there is one batch more than
    // that. Two adjacent separators at the end leave two empty batches, and an empty script still
    // gives one empty batch.
    const Case cases[] = {
        {{"select 1", "select 2"}, 0, {{"select 1", "select 2"}}},
        {{"select 1", "GO", "select 2"}, 1, {{"select 1"}, {"select 2"}}},
        {{"select 1", " go ", "\tGo\r"}, 2, {{"select 1"}, {}, {}}},
        {{"GO;", "GO 2", "go-", "  select 1"}, 0, {{"GO;", "GO 2", "go-", "  select 1"}}},
        {{}, 0, {{}}},
    };
    for (const auto& c : cases) {
        Tfr_exscripts frame(nullptr);
        // The call returns the separator count and leaves the batches in the frame, so both are
        // checked after one call.
        EXPECT_EQ(frame.SplitBatches(c.script), c.count) << c.script.size();
        EXPECT_EQ(frame.Batches, c.batches);
    }
}

// Gives each test its own copy of the database, a set of scripted dialogs and helpers for files
// addressed by Windows paths.
class ScriptRunnerTest : public pelmora::testing::DataRootTest {
protected:
    // The connection string of the copied database. The frame under test and Count both use it, so
    // Count sees what the scripts did.
    std::string master;
    std::unique_ptr<vcl::TDialogScript> dialogs;

    // The data root must exist before MakeDatabase, which maps its Windows folder into that root.
    void SetUp() override {
        DataRootTest::SetUp();
        master = "Provider=SQLOLEDB.1;Data Source=" + MakeDatabase() + ";Initial Catalog=clinic";
        dialogs = std::make_unique<vcl::TDialogScript>();
        dialogs->SetAcceptPlainMessages(true);
    }
    // Reverse order of SetUp: the dialogs go before the base class removes the data root.
    void TearDown() override {
        dialogs.reset();
        DataRootTest::TearDown();
    }
    // Written in binary so that line ends and single-byte text reach the file exactly as given;
    // the tests use both \r\n and \n.
    void WriteScript(const std::string& windowsPath, const std::string& text) {
        auto file = os::MapPath(windowsPath);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Reads the bytes unchanged, so a test can compare line ends. A file that cannot be opened
    // gives an empty string.
    std::string ReadFile(const std::string& windowsPath) {
        std::ifstream in(os::MapPath(windowsPath), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs on a connection of its own, not on the frame's. It reads the first row without checking
    // for one, so it suits queries such as count(*) that return a row.
    int Count(const std::string& query) {
        ado::TADOQuery q;
        q.SetConnectionString(master);
        q.SQL().SetText(query);
        q.Open();
        return q.Fields()[0].AsInteger();
    }
};

// The script holds five batches, numbered from 0: the table, a bad insert, a good insert, a bad
// select and a last insert without a closing GO.
TEST_F(ScriptRunnerTest, RunsEveryBatchAndPagesThroughTheFailedOnes) {
    WriteScript("C:\\scripts\\update.sql",
                "create table dbo.pets (id int not null primary key, name nvarchar(20))\r\n"
                "GO\r\n"
                "insert into dbo.nothing values (1)\r\n"
                "GO\r\n"
                "insert into dbo.pets values (1, N'Мурзик')\r\n"
                "go\r\n"
                "select * from dbo.missing\r\n"
                "GO\r\n"
                "insert into dbo.pets values (2, N'Шарик')\r\n");
    Tfr_exscripts frame(nullptr);
    frame.AD1().SetConnectionString(master);
    // The answer has to be set before the click, because the click is what asks for the file.
    dialogs->AnswerFiles({"C:\\scripts\\update.sql"});
    frame.OpenBtn->Click();
    // The panel shows the number of GO lines, 4, although there are five batches.
    EXPECT_EQ(frame.StatusBar1->Panel(0)->Text(), "Число запросов: 4");
    EXPECT_FALSE(frame.SaveBtn->Enabled());

    frame.PlayBtn->Click();
    // The list holds batch numbers as text. Batches 2 and 4 still ran, so a failure does not stop
    // the run.
    EXPECT_EQ(frame.FailedBatches, (Lines{"1", "3"}));
    EXPECT_EQ(frame.StatusBar1->Panel(1)->Text(), "Ошибок 2");
    EXPECT_EQ(Count("select count(*) from dbo.pets"), 2) << "the statements after the last GO ran too";
    EXPECT_TRUE(frame.SaveBtn->Enabled());
    // PagePosition is an index into FailedBatches, not a batch number. It starts at 0 with an
    // empty memo, so the first step forward goes to position 1 and shows batch 3.
    EXPECT_EQ(frame.PagePosition, 0);
    EXPECT_EQ(frame.Memo1->Lines().Count(), 0) << "the memo is filled by the page buttons";

    frame.PreviewNextPageBtn->Click();
    EXPECT_EQ(frame.Memo1->Lines().ToVector(), (Lines{"select * from dbo.missing"}));
    frame.PreviewNextPageBtn->Click(); // stays on the last one
    EXPECT_EQ(frame.PagePosition, 1);
    frame.PreviewPreviousPageBtn->Click();
    EXPECT_EQ(frame.Memo1->Lines().ToVector(), (Lines{"insert into dbo.nothing values (1)"}));

    // the failed batch corrected, run alone, stored, and the script saved whole
    frame.Memo1->SetLines({"insert into dbo.pets values (3, N'Бобик')"});
    // Runs the text in the memo, not the stored batch; the third row appears before anything is
    // stored.
    frame.NextRecordBtn->Click();
    EXPECT_EQ(Count("select count(*) from dbo.pets"), 3);
    // The page is at position 0, which stands for batch 1, so the memo text replaces that batch.
    // The file saved next shows the replacement.
    frame.SaveBtn->Click();
    dialogs->AnswerFiles({"C:\\scripts\\fixed.sql"});
    frame.SaveAllBtn->Click();
    std::string saved = ReadFile("C:\\scripts\\fixed.sql");
    // The saved form puts a numbered comment line before each batch and GO after it. Cutting at
    // the heading of batch 2 leaves the untouched batch 0 and the corrected batch 1.
    EXPECT_EQ(saved.substr(0, saved.find("-- => 2")),
              "-- => 0\r\ncreate table dbo.pets (id int not null primary key, name nvarchar(20))\r\nGO\r\n"
              "-- => 1\r\ninsert into dbo.pets values (3, N'Бобик')\r\nGO\r\n");
    // The last batch gets a GO as well, though the loaded script had none after it.
    EXPECT_TRUE(saved.ends_with("-- => 4\r\ninsert into dbo.pets values (2, N'Шарик')\r\nGO\r\n")) << saved;

    // a second run adds its failures after the first ones (every batch fails now: the table and its
    // rows exist)
    frame.PlayBtn->Click();
    // Two failures from the first run plus five from the second give the 7 in the panel. Batch 1
    // now fails because its row with id 3 was already inserted from the memo.
    EXPECT_EQ(frame.FailedBatches, (Lines{"1", "3", "0", "1", "2", "3", "4"}));
    EXPECT_EQ(frame.StatusBar1->Panel(1)->Text(), "Ошибок 7");

    // a failure of the batch on screen is the caller's to show
    frame.Memo1->SetLines({"select * from dbo.missing"});
    // Unlike a full run, which collects failures, running the memo lets the error through to the
    // caller.
    EXPECT_THROW(frame.NextRecordBtn->Click(), rtl::Exception);
    EXPECT_EQ(dialogs->Problems(), "");
}

TEST_F(ScriptRunnerTest, AScriptWithoutGoRunsAndSavesAsOneBatch) {
    WriteScript("C:\\scripts\\one.sql", "create table dbo.t1 (id int)\ninsert into dbo.t1 values (1)\n");
    Tfr_exscripts frame(nullptr);
    frame.AD1().SetConnectionString(master);
    frame.LoadScript("C:\\scripts\\one.sql");
    // Without a GO line the panel shows 0, yet the whole script is one batch and does run.
    EXPECT_EQ(frame.StatusBar1->Panel(0)->Text(), "Число запросов: 0");
    frame.RunScript();
    EXPECT_EQ(frame.StatusBar1->Panel(1)->Text(), "Ошибок 0");
    EXPECT_FALSE(frame.PreviewNextPageBtn->Enabled());
    EXPECT_EQ(Count("select count(*) from dbo.t1"), 1);
    // Saving writes \r\n even though the source had plain \n, and adds the heading and the closing
    // GO.
    frame.SaveScript("C:\\scripts\\one-saved.sql");
    EXPECT_EQ(ReadFile("C:\\scripts\\one-saved.sql"),
              "-- => 0\r\ncreate table dbo.t1 (id int)\r\ninsert into dbo.t1 values (1)\r\nGO\r\n");
}

TEST_F(ScriptRunnerTest, LoadingAnotherScriptDropsTheFormerFailures) {
    WriteScript("C:\\scripts\\bad.sql", "select * from dbo.missing\nGO\n");
    WriteScript("C:\\scripts\\good.sql", "select 1\nGO\nselect 2\nGO\n");
    // a Windows-1251 script (not valid UTF-8) is read as such
    WriteScript("C:\\scripts\\cp1251.sql", "select N'\xCC\xF3\xF0\xE7\xE8\xEA' as name\nGO\n");
    Tfr_exscripts frame(nullptr);
    frame.AD1().SetConnectionString(master);
    frame.LoadScript("C:\\scripts\\bad.sql");
    frame.RunScript();
    // The script ends with GO, so an empty batch follows the failing one; it is not counted as a
    // failure.
    ASSERT_EQ(frame.FailedBatches, (Lines{"0"}));
    frame.LoadScript("C:\\scripts\\nothing-here.sql"); // a missing file changes nothing
    EXPECT_EQ(frame.FailedBatches, (Lines{"0"}));
    frame.LoadScript("C:\\scripts\\good.sql");
    // Checked before the next run, so it is the loading that clears the list and not a successful
    // run.
    EXPECT_TRUE(frame.FailedBatches.empty());
    frame.RunScript();
    EXPECT_TRUE(frame.FailedBatches.empty());
    EXPECT_EQ(frame.StatusBar1->Panel(1)->Text(), "Ошибок 0");
    frame.LoadScript("C:\\scripts\\cp1251.sql");
    EXPECT_EQ(frame.Batches[0], (Lines{"select N'Мурзик' as name"}));
}

} // namespace
