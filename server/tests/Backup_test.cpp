// Backup and restore of the database through the backup frame, on the embedded engine (and the script
// written for SQL Server).
#include "server/Backup.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/Secrets.h"
#include "vcl/Dialogs.h"

#include <fstream>
#include <sstream>

namespace {

using pelmora::Tfr_workBD;

// The folder and the name are joined with exactly one backslash, whether or not the folder already
// ends in one: "C:\" and "vet" give "C:\vet.bcd", not "C:\\vet.bcd".
TEST(BackupNames, FileNameAndStatements) {
    struct Case {
        std::string folder, database, file;
    };
    const Case cases[] = {
        {"C:\\BACKUP", "clinic", "C:\\BACKUP\\clinic.bcd"},
        {"C:\\BACKUP\\", "clinic", "C:\\BACKUP\\clinic.bcd"},
        {"C:\\", "vet", "C:\\vet.bcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pelmora::BackupFileName(c.folder, c.database), c.file);
    // An empty folder is an error and does not fall back to a relative file name.
    EXPECT_THROW(pelmora::BackupFileName("", "clinic"), pelmora::EBackupError);
    // Each kind of quoting doubles its own closing character: "]" inside the brackets and the
    // apostrophe inside the string literal. Without this, a]b would end the database name after
    // the "a".
    EXPECT_EQ(pelmora::BackupStatement("a]b", "C:\\x'y.bcd"),
              "BACKUP DATABASE [a]]b] TO DISK = N'C:\\x''y.bcd' WITH INIT");
    EXPECT_EQ(pelmora::RestoreStatement("clinic", "C:\\BACKUP\\clinic.bcd"),
              "RESTORE DATABASE [clinic] FROM DISK = N'C:\\BACKUP\\clinic.bcd'");
}

// Gives each test a fresh database with two rows and a backup frame inside a form. The frame's two
// callbacks only write to `calls`, so a test can check which endings were asked for and in which
// order.
class BackupTest : public pelmora::testing::DataRootTest {
protected:
    std::string master;
    std::unique_ptr<vcl::TForm> form;
    // Owned by `form`; the pointer is stale as soon as the form is replaced or reset.
    Tfr_workBD* frame = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        DataRootTest::SetUp();
        master = "Provider=SQLOLEDB.1;Data Source=" + MakeDatabase() + ";Initial Catalog=clinic";
        Sql("create table dbo.pets (id int not null primary key, name nvarchar(20)); "
            "insert into dbo.pets values (1, N'Мурзик'), (2, N'Шарик')");
        NewWindow(master);
    }
    void TearDown() override {
        // The form goes first, while the data root still exists. It also has to go before the
        // members are destroyed, because `calls`, which the callbacks use, is declared after
        // `form` and would be destroyed before it.
        form.reset();
        DataRootTest::TearDown();
    }
    // Replacing the form destroys the previous window together with its frame, so no button state
    // carries over. `calls` is not cleared and collects entries across windows.
    void NewWindow(const std::string& connection) {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_workBD(form.get());
        frame->AD1().SetConnectionString(connection);
        frame->cxTextEdit1->SetText("clinic");
        frame->cxTextEdit2->SetText("C:\\CORVALT\\SERVER");
        frame->OnEndSessions = [this] { calls.push_back("end sessions"); };
        frame->OnEndProgram = [this] { calls.push_back("end program"); };
    }
    // Opens a connection of its own for one batch and drops it on return, so no helper connection
    // is left open when a restore runs. It uses `master`, even if the window was given another
    // connection string.
    int Sql(const std::string& batch) {
        ado::TADOConnection c;
        c.SetConnectionString(master);
        c.Open();
        return c.Execute(batch);
    }
    std::string Names() {
        ado::TADOQuery q;
        q.SetConnectionString(master);
        q.SQL().SetText("select name from dbo.pets order by id");
        q.Open();
        std::string names;
        // Each name is followed by a semicolon, so the two starting rows read "Мурзик;Шарик;" and
        // an empty table would give "".
        for (q.First(); !q.Eof(); q.Next())
            names += q.Fields()[0].AsString() + ";";
        return names;
    }
};

TEST_F(BackupTest, BackupAndRestoreCycle) {
    frame->cxButton1->Click();
    auto file = os::MapPath("C:\\CORVALT\\SERVER\\clinic.bcd");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(frame->cxButton1->Caption(), "Готово");
    EXPECT_FALSE(frame->cxButton2->Visible()) << "restoring is not offered in the same window";
    EXPECT_TRUE(calls.empty());

    Sql("update dbo.pets set name = N'Бобик' where id = 1; insert into dbo.pets values (3, N'Рекс')");
    // a second backup in a new window overwrites the file (WITH INIT)
    NewWindow(master);
    frame->cxTextEdit2->SetText("C:\\CORVALT\\SERVER\\");
    frame->cxButton1->Click();
    // Dropping the table means the names read at the end can come only from the backup file. They
    // match the second backup, which was taken after the rename and the third insert; the first
    // one would give "Мурзик;Шарик;".
    Sql("delete from dbo.pets; drop table dbo.pets");

    NewWindow(master);
    frame->cxButton2->Click();
    // Sessions are ended before the program, and neither callback ran during the two backups.
    EXPECT_EQ(calls, (std::vector<std::string>{"end sessions", "end program"}));
    EXPECT_EQ(frame->cxButton2->Caption(), "Готово");
    EXPECT_FALSE(frame->cxButton1->Visible());
    EXPECT_EQ(Names(), "Бобик;Шарик;Рекс;");
}

TEST_F(BackupTest, RestoreRefusesAMissingOrDamagedBackupBeforeEndingAnything) {
    // No backup has been made yet, so here the file is missing; the second attempt finds a file
    // whose content is not a database.
    EXPECT_THROW(frame->cxButton2->Click(), pelmora::EBackupError);
    auto file = os::MapPath("C:\\CORVALT\\SERVER\\clinic.bcd");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "not a database at all, just text";
    NewWindow(master);
    EXPECT_THROW(frame->cxButton2->Click(), pelmora::EBackupError);
    EXPECT_NE(frame->cxButton2->Caption(), "Готово") << "the action can be tried again";
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Names(), "Мурзик;Шарик;");
}

TEST_F(BackupTest, BackupsOutsideTheBackupFolderAreRefused) {
    // the console's own frame: neither a backup nor a restore of another folder, nothing ended
    std::filesystem::create_directories(os::MapPath("C:\\BACKUP"));
    frame->cxTextEdit2->SetText("C:\\BACKUP");
    EXPECT_THROW(frame->cxButton1->Click(), pelmora::EBackupError);
    EXPECT_FALSE(std::filesystem::exists(os::MapPath("C:\\BACKUP\\clinic.bcd")));
    NewWindow(master);
    // The text begins with the permitted folder, but the two ".." steps lead back to "C:\", so it
    // names C:\BACKUP. The check must therefore work on the resolved path and not on a prefix.
    frame->cxTextEdit2->SetText("C:\\CORVALT\\SERVER\\..\\..\\BACKUP");
    EXPECT_THROW(frame->cxButton1->Click(), pelmora::EBackupError);
    // With a file in place, the refused restore cannot be explained by a missing backup.
    std::ofstream(os::MapPath("C:\\BACKUP\\clinic.bcd"), std::ios::binary) << "a file of another folder";
    NewWindow(master);
    frame->cxTextEdit2->SetText("C:\\BACKUP");
    EXPECT_THROW(frame->cxButton2->Click(), pelmora::EBackupError);
    EXPECT_TRUE(calls.empty());
    // a client's own BACKUP statement: the engine writes into the backup folder only
    pelmora::ConfineBackupsToTheBackupFolder();
    const auto elsewhere = os::MapPath("C:\\BACKUP\\mine.bcd");
    try {
        Sql("BACKUP DATABASE [clinic] TO DISK = N'" + elsewhere.string() + "' WITH INIT");
        ADD_FAILURE() << "backed up outside the folder";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("backup folder"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    std::filesystem::create_directories(pelmora::BackupFolder());
    // The same statement succeeds once its target lies inside BackupFolder(), so it is the path
    // that decides.
    Sql("BACKUP DATABASE [clinic] TO DISK = N'" + (pelmora::BackupFolder() / "mine.bcd").string() + "' WITH INIT");
    EXPECT_TRUE(std::filesystem::is_regular_file(pelmora::BackupFolder() / "mine.bcd"));
}

TEST_F(BackupTest, RestoreOnSqlServerWritesTheScriptAndEnds) {
    // This data source is a server address and not a local file. The restore is then only written
    // out as a script, which is why D:\ARCHIVE is accepted and no sessions are ended.
    NewWindow("Provider=SQLOLEDB.1;Data Source=dbhost,1433;Initial Catalog=clinic;User ID=sa;Password=x");
    frame->cxTextEdit2->SetText("D:\\ARCHIVE\\");
    frame->cxButton2->Click();
    // Binary mode keeps the "\r\n" at the end of the script visible to the comparison.
    std::ifstream in(os::MapPath(pelmora::kRestoreScript), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "RESTORE DATABASE [clinic] FROM DISK = N'D:\\ARCHIVE\\clinic.bcd'\r\n");
    EXPECT_EQ(calls, (std::vector<std::string>{"end program"}));
    frame->cxButton2->Click(); // "Готово" closes the window
}

TEST_F(BackupTest, FolderDialogFillsTheFolder) {
    std::filesystem::create_directories(os::MapPath("C:\\ARCHIVE"));
    vcl::TDialogScript script;
    // The answers are queued up front and used one per click: a folder, a file, and an empty list
    // that stands for cancelling.
    script.AnswerFiles({"C:\\ARCHIVE"}).AnswerFiles({"C:\\ARCHIVE\\old.bcd"}).AnswerFiles({});
    frame->RzToolButton1->Click();
    EXPECT_EQ(frame->cxTextEdit2->Text(), "C:\\ARCHIVE");
    // Changing the text first ensures that the next match comes from the dialog and not from the
    // previous click.
    frame->cxTextEdit2->SetText("C:\\");
    frame->RzToolButton1->Click(); // a file picked: its folder
    EXPECT_EQ(frame->cxTextEdit2->Text(), "C:\\ARCHIVE");
    frame->RzToolButton1->Click(); // cancelled
    EXPECT_EQ(frame->cxTextEdit2->Text(), "C:\\ARCHIVE");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(BackupTest, PasswordSettingIsStoredProtected) {
    EXPECT_EQ(pelmora::BackupPassword(), "");
    pelmora::SetBackupPassword("Ab'12345;x");
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", false));
    EXPECT_TRUE(os::IsProtected(reg.ReadString("BackupPassword")));
    EXPECT_EQ(pelmora::BackupPassword(), "Ab'12345;x");
    reg.WriteString("BackupPassword", "plain1234");
    EXPECT_EQ(pelmora::BackupPassword(), "plain1234") << "a plain value is read as it stands";
}

} // namespace
