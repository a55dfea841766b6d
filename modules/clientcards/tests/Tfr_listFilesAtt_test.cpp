// The attached files of a document over the real server in-process on a temporary data root: the name
// split, a file added (its author by login or, over the card server, the window's doctor) and listed,
// opened into a folder of its own key without execute permission through the recorded shell hook, marked
// and restored in both modes, a refused insert shown, a failing list query offered for saving, and the
// selected files handed to the mail frame.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfr_listFilesAtt.h"

#include "common/foundation/SendMail.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "os/TRegistry.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::Tfr_listFilesAtt;
using clientcards::testing::CardTest;

constexpr const char* kOther = "{0B0B0B0B-1111-2222-3333-444444444444}";

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& windowsPath, const std::string& bytes) {
    const auto native = os::MapPath(windowsPath);
    std::filesystem::create_directories(native.parent_path());
    std::ofstream(native, std::ios::binary) << bytes;
}

TEST(SplitFileNameTest, TheNameAfterTheLastSeparatorSplitAtItsFirstDot) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {{"C:\\scans\\scan.final.pdf", "scan", "final.pdf"},
                 {"C:\\scans\\README", "README", ""},
                 {"photo.jpg", "photo", "jpg"},
                 {"C:\\a.b\\c", "c", ""},
                 {"C:\\x\\.hidden", "", "hidden"}};
    for (const auto& c : cases) {
        std::string name, extension;
        clientcards::SplitFileName(c.path, name, extension);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

class AttachedFilesTest : public CardTest {
protected:
    vcl::TDialogScript dialogs;
    std::vector<std::string> opened;
    os::DesktopHandler previous;
    std::unique_ptr<vcl::TForm> form;
    Tfr_listFilesAtt* list = nullptr;

    void SetUp() override {
        CardTest::SetUp();
        previous = os::SetDesktopHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        form = std::make_unique<vcl::TForm>(nullptr);
        list = new Tfr_listFilesAtt(form.get());
        list->RemoteServer = &connection;
        list->Login = "Иванова";
        list->DocumentCode = "D-1";
        list->ClinicKey = kClinic;
    }
    void TearDown() override {
        form.reset();
        os::SetDesktopHandler(previous);
        CardTest::TearDown();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (int i = 0; i < list->RzListView1->ItemCount(); ++i)
            c.push_back(list->RzListView1->Items(i)->Caption() + ":" +
                        std::to_string(list->RzListView1->Items(i)->ImageIndex()));
        return c;
    }
    void AddFile(const std::string& path, const std::string& bytes) {
        WriteFile(path, bytes);
        dialogs.AnswerFiles({path}, "Выберите файл для документа D-1");
        list->AddFile();
    }
    std::string Cell(const std::string& query) {
        data::TClientDataSet ds;
        ds.SetProviderName("dsclExe");
        ds.SetRemoteServer(&connection);
        ds.SetCommandText(query);
        ds.Open();
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
    void Select(int index) {
        list->RzListView1->SetSelected(nullptr);
        list->RzListView1->Items(index)->SetSelected(true);
    }
};

TEST_F(AttachedFilesTest, AFileIsAddedListedAndOpenedIntoAFolderOfItsOwnKey) {
    AddFile("C:\\in\\scan.final.pdf", "%PDF-1.4 скан");
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(Captions(), std::vector<std::string>{"scan.final.pdf:1"}) << "not deleted (IsDell null)";
    EXPECT_EQ(Cell("select IDDOCTOR from MK_ATF where DOCUM_CODE='D-1'"), "42") << "GetIDFromLog of the login";
    EXPECT_EQ(Cell("select RealFN from MK_ATF where DOCUM_CODE='D-1'"), "scan.final.pdf");
    const std::string key = list->KeyOf(0);
    ASSERT_FALSE(key.empty());

    Select(0);
    list->RzListView1DblClick(list->RzListView1);
    std::string folder;
    for (char c : key)
        if (c != '{' && c != '}') folder += c;
    const std::string path = "C:\\CORVALT\\TMP\\" + folder + "\\scan.final.pdf";
    ASSERT_EQ(opened, std::vector<std::string>{os::MapPath(path).string()});
    EXPECT_EQ(ReadAll(os::MapPath(path)), "%PDF-1.4 скан") << "the bytes come back through the server";
    const auto perms = std::filesystem::status(os::MapPath(path)).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                       std::filesystem::perms::others_exec),
              std::filesystem::perms::none);

    dialogs.AnswerFiles({}, "Выберите файл");
    list->AddFile();
    EXPECT_EQ(list->RzListView1->ItemCount(), 1) << "nothing chosen, nothing added";
}

TEST_F(AttachedFilesTest, FilesOfOneNameAndNamesWithFoldersNeverMeetOrEscape) {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
    reg.WriteString("TMP", "C:\\MYTMP");
    AddFile("C:\\in\\a\\run.sh", "first");
    AddFile("C:\\in\\b\\run.sh", "second");
    const std::string firstKey = list->KeyOf(0), secondKey = list->KeyOf(1);
    Exec("update MK_ATF set RealFN = N'..\\..\\run.sh', IsDell = 1 where IDFL = '" + firstKey + "'");
    Exec("update MK_ATF set RealFN = N'C:\\docs\\run.sh', IsDell = 0 where IDFL = '" + secondKey + "'");
    list->LoadFiles();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"..\\..\\run.sh:0", "C:\\docs\\run.sh:1"}));
    for (int i = 0; i < 2; ++i) {
        Select(i);
        list->OpenSelected();
    }
    auto bare = [](std::string key) {
        std::erase(key, '{');
        std::erase(key, '}');
        return key;
    };
    const auto first = os::MapPath("C:\\MYTMP\\" + bare(firstKey) + "\\run.sh");
    const auto second = os::MapPath("C:\\MYTMP\\" + bare(secondKey) + "\\run.sh");
    EXPECT_EQ(opened, (std::vector<std::string>{first.string(), second.string()}));
    EXPECT_EQ(ReadAll(first), "first");
    EXPECT_EQ(ReadAll(second), "second") << "the second does not replace the first";
    EXPECT_FALSE(std::filesystem::exists(os::MapPath("C:\\run.sh")));
}

TEST_F(AttachedFilesTest, OverTheCardServerTheAuthorIsTheWindowsDoctor) {
    list->OverCardServer = true;
    list->WindowDoctorId = 77;
    AddFile("C:\\in\\x-ray.png", "PNG");
    EXPECT_EQ(Cell("select IDDOCTOR from MK_ATF where DOCUM_CODE='D-1'"), "77");
}

TEST_F(AttachedFilesTest, ARefusedInsertIsShown) {
    Exec("insert into MK_ATF (IDFL, DOCUM_CODE, RealFN) values ('22222222-0000-0000-0000-000000000001', 'D-1', N'a.txt')");
    Exec("create unique index UX_test_MK_ATF_doc on dbo.MK_ATF (DOCUM_CODE)");
    dialogs.Answer("Файл не сохранен", vcl::mrOk);
    AddFile("C:\\in\\b.txt", "b");
    const auto texts = dialogs.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rfind("Файл не сохранен: ", 0), 0u) << texts.back();
    EXPECT_EQ(Captions(), std::vector<std::string>{"a.txt:1"});
}

TEST_F(AttachedFilesTest, MarkingAndRestoringChangeTheTableOfTheMode) {
    Exec("insert into MK_ATF (IDFL, DOCUM_CODE, RealFN, IsDell) values ('33333333-0000-0000-0000-000000000001', 'D-1', N'a.txt', 0)");
    list->LoadFiles();
    Select(0);
    dialogs.Answer(Tfr_listFilesAtt::kDeleteQuestion, vcl::mrYes);
    list->miDelete->Click();
    EXPECT_EQ(Captions(), std::vector<std::string>{"a.txt:0"});
    Exec("insert into MK_ATF (IDFL, DOCUM_CODE, RealFN) values ('33333333-0000-0000-0000-000000000002', 'D-1', N'b.txt')");
    Select(0);
    dialogs.Answer(Tfr_listFilesAtt::kRestoreQuestion, vcl::mrNo);
    list->miRestore->Click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.txt:0", "b.txt:1"})) << "No still reloads";
    Select(0);
    dialogs.Answer(Tfr_listFilesAtt::kRestoreQuestion, vcl::mrYes);
    list->miRestore->Click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.txt:1", "b.txt:1"}));

    // central: the rows of the document's clinic in repl_MK_ATF, not MK_ATF nor another clinic's
    const std::string id = "'33333333-0000-0000-0000-000000000009'";
    Exec("insert into repl_MK_ATF (IDFL, idglobal_clinic, DOCUM_CODE, RealFN, IsDell, IDDOCTOR) values (" + id + ", '" +
         kClinic + "', 'D-1', N'c.txt', 0, 42), (" + id + ", '" + kOther + "', 'D-1', N'c.txt', 0, 42)");
    Exec("insert into MK_ATF (IDFL, DOCUM_CODE, RealFN, IsDell) values (" + id + ", 'D-9', N'c.txt', 0)");
    list->IsGlobal = true;
    list->LoadFiles();
    EXPECT_EQ(Captions(), std::vector<std::string>{"c.txt:1"});
    Select(0);

    dialogs.Answer(Tfr_listFilesAtt::kDeleteQuestion, vcl::mrYes);
    int key = vcl::VK_DELETE;
    list->RzListView1KeyDown(list->RzListView1, key, {});
    EXPECT_EQ(Captions(), std::vector<std::string>{"c.txt:0"});
    EXPECT_EQ(Cell("select IsDell from repl_MK_ATF where IDFL=" + id + " and idglobal_clinic='" + kOther + "'"), "False");
    EXPECT_EQ(Cell("select IsDell from MK_ATF where IDFL=" + id), "False");
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(AttachedFilesTest, AFailingListQueryIsOfferedForSaving) {
    Exec("drop table dbo.MK_ATF");
    dialogs.Answer("Ошибка в запросе...", vcl::mrOk);
    dialogs.AnswerFiles({"C:\\query.sql"});
    list->LoadFiles();
    EXPECT_EQ(list->RzListView1->ItemCount(), 0);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_NE(ReadAll(os::MapPath("C:\\query.sql")).find("FROM MK_ATF A1"), std::string::npos);
    EXPECT_EQ(dialogs.Texts().front(), "Ошибка в запросе...");
}

TEST_F(AttachedFilesTest, TheSelectedFilesGoToTheMailFrameAndTelegramStaysOff) {
    Exec("insert into MK_ATF (IDFL, DOCUM_CODE, RealFN) values ('44444444-0000-0000-0000-000000000001', 'D-1', N'a.txt'), "
         "('44444444-0000-0000-0000-000000000002', 'D-1', N'b.txt')");
    list->LoadFiles();
    EXPECT_FALSE(list->miTelegramDoctor->Enabled());
    EXPECT_FALSE(list->miTelegramOwner->Enabled());
    list->RzListView1->Items(1)->SetSelected(true);
    std::vector<std::string> handed;
    int mode = 0;
    std::string document;
    dialogs.OnModal("frmSendFiles", [&](vcl::TCustomForm& f) {
        auto* mail = dynamic_cast<common::Tfr_SendMail*>(f.Components(0));
        ASSERT_NE(mail, nullptr);
        mode = mail->Mode;
        document = mail->DocumentCode;
        for (int i = 0; i < mail->RzListView1->ItemCount(); ++i)
            handed.push_back(mail->RzListView1->Items(i)->Caption() + " " + mail->RzListView1->Items(i)->SubItems()[0]);
        f.SetModalResult(vcl::mrCancel);
    });
    list->miMailOwner->Click();
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(document, "D-1");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].substr(0, 6), "b.txt ");
}

} // namespace
