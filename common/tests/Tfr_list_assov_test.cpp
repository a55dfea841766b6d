// The assistants' hours against the application server in-process on the reference database: the lists,
// the hours of a period, the workbook written through the spreadsheet automation and read again, and
// imports that fail leaving nothing written.

#include "common/schedule/Tfr_list_assov.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "office/Workbook.h"
#include "os/EventLoop.h"
#include "os/Process.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using common::Tfr_list_assov;
using common::testing::ExecutorTest;

// Upper case because keys read back go through rtl::UpperCase before the search. They are looked
// up as a substring, so a key given in braces matches as well.
constexpr const char* kOwnClinic = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr const char* kOtherClinic = "B0000000-0000-4000-8000-0000000000B2";

// Two clinics, "Клиника на Садовой" (this one) and "Клиника д'Арт"; assistants Аксёнова (22) and Ежова (21)
// here, Борисов (31) there (Деревянко there is deleted; doctors are not assistants). Stored hours of
// February: Ежова 40 for 1-28 February, Аксёнова 10 for 1-27 February, Борисов 15 for 1-28 February.
class AssistantsHoursTest : public ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> window;
    Tfr_list_assov* frame = nullptr;
    os::DesktopHandler previousDesktop;
    std::vector<std::string> handedToDesktop;

    void SetUp() override {
        ExecutorTest::SetUp();
        // Аксёнова's isDell is NULL, not 0, and she still has to appear in the lists, so a filter
        // of isDell=0 alone would lose her. Her period ends a day before the others', which lets
        // the tests tell an exact match of both dates from mere overlap.
        Exec(std::string(R"(
insert into repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('B0000000-0000-4000-8000-0000000000B2', 2, N'Клиника д''Арт');
insert into mkuser (mklog, IDDoctor, NameDoc, idkinduser, isDell) values
 ('a21', 21, N'Ежова', 2, 0), ('a22', 22, N'Аксёнова', 2, NULL), ('a23', 23, N'Удалённая', 2, 1), ('d5', 5, N'Доктор', 1, 0);
insert into repl_mkuser (id_mklog_clinic, idglobal_clinic, IDDoctor, NameDoc, idkinduser, isDell) values
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 21, N'Ежова', 2, 0),
 (newid(), '6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 22, N'Аксёнова', 2, NULL),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 31, N'Борисов', 2, 0),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 32, N'Деревянко', 2, 1),
 (newid(), 'B0000000-0000-4000-8000-0000000000B2', 33, N'Врач', 1, 0);
insert into xum_count_chasov_assov (idglobal_clinic, IDDoctor, dtbeg, dtend, count_chasov) values
 ('6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 21, '20260201', '20260228', 40),
 ('6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60', 22, '20260201', '20260227', 10),
 ('B0000000-0000-4000-8000-0000000000B2', 31, '20260201', '20260228', 15);
)"));
        // The handler captures this, so it must not outlive the fixture; the one it replaces is
        // kept for TearDown to put back.
        previousDesktop = os::SetDesktopHandler([this](const std::string& target) {
            handedToDesktop.push_back(target);
            return true;
        });
        window = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_list_assov(window.get());
        frame->RemoteServer = &connection;
        window->Show();
        frame->LoadAssistants();
    }
    void TearDown() override {
        // Resetting the window also destroys the frame it owns, which holds a pointer to the
        // connection, so this comes before the base class tears down its part. Messages still
        // queued are run while the fixture's desktop handler is in place.
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        os::SetDesktopHandler(previousDesktop);
        ExecutorTest::TearDown();
    }
    // "name=value;" of the shown rows, value being the hours column when there is one.
    std::string Shown() const {
        std::string out;
        auto& ds = *frame->clActAsList;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            out += ds.FieldByName("NameDoc").AsString();
            // FindField gives null for a missing column where FieldByName would raise. The list
            // without a period has no hours column, so it reads "Аксёнова;" while a period gives
            // "Ежова=40;".
            if (auto* h = ds.FindField("count_chasov")) out += "=" + h->AsString();
            out += ";";
        }
        return out;
    }
    // "clinic/code=hours;" of the stored hours of a period, by clinic and code.
    std::string Stored(const std::string& from, const std::string& to) {
        data::TClientDataSet ds;
        // Reads the table itself, past the frame, so the result does not depend on what the list
        // shows. Both dates must match exactly, and rows are ordered by IDDoctor alone: own codes
        // 21 and 22 come before 31 of the other clinic.
        work->OpenQuery("select idglobal_clinic, IDDoctor, count_chasov from xum_count_chasov_assov where dtbeg='" +
                            from + "' and dtend='" + to + "' order by IDDoctor",
                        "clCheckAssov", ds);
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out += std::string(rtl::UpperCase(ds.FieldByName("idglobal_clinic").AsString()).find(kOwnClinic) !=
                                       std::string::npos
                                   ? "own"
                                   : "other") +
                   "/" + ds.FieldByName("IDDoctor").AsString() + "=" + ds.FieldByName("count_chasov").AsString() + ";";
        return out;
    }
    void Period(int y1, int m1, int d1, int y2, int m2, int d2) {
        frame->deBegin->SetDate(rtl::EncodeDate(y1, m1, d1));
        frame->deEnd->SetDate(rtl::EncodeDate(y2, m2, d2));
    }
    std::string File(const std::string& name) const { return (root / name).string(); }
    std::string Export() {
        const std::string file = File("assov.xlsx");
        // The script must exist before the click, because the file dialog is answered inside it.
        // The check below is an EXPECT, as a googletest ASSERT cannot be used in a function that
        // returns a value.
        vcl::TDialogScript script;
        script.AnswerFiles({file});
        frame->btnExport->Click();
        EXPECT_EQ(script.Problems(), "");
        return file;
    }
    void Import(const std::string& file) {
        vcl::TDialogScript script;
        script.AnswerFiles({file});
        frame->btnImport->Click();
    }
    std::vector<std::string> LogLines() const { return frame->memoLog->Lines().ToVector(); }
};

TEST_F(AssistantsHoursTest, ListsAssistantsAndTheHoursOfExactlyThePeriod) {
    EXPECT_EQ(Shown(), "Аксёнова;Ежова;"); // this clinic's assistants, deleted and doctors left out
    EXPECT_EQ(frame->lbClinic->Caption(), "Клиника на Садовой");
    EXPECT_NE(rtl::UpperCase(frame->CurrentClinic).find(kOwnClinic), std::string::npos);
    EXPECT_EQ(frame->clLisClins->RecordCount(), 2);

    frame->deBegin->SetDate(rtl::EncodeDate(2026, 2, 1)); // one date only: nothing happens
    frame->btnShow->Click();
    EXPECT_EQ(Shown(), "Аксёнова;Ежова;");

    frame->deEnd->SetDate(rtl::EncodeDate(2026, 2, 28));
    frame->btnShow->Click();
    EXPECT_EQ(Shown(), "Ежова=40;"); // 1-27 February is another period

    // The double click works on the current row of clLisClins, so the clinic is located first.
    // February is still set in the edits, hence a name with hours and not the bare list.
    ASSERT_TRUE(frame->clLisClins->Locate("namefilial", "Клиника д'Арт"));
    frame->gridClinics->OnDblClick(frame->gridClinics);
    EXPECT_EQ(Shown(), "Борисов=15;");
    EXPECT_EQ(frame->lbClinic->Caption(), "Клиника д'Арт");

    frame->btnClear->Click(); // no period: the clinic's assistants
    EXPECT_TRUE(frame->deBegin->IsEmpty());
    ASSERT_TRUE(frame->clLisClins->Locate("namefilial", "Клиника д'Арт"));
    frame->gridClinics->OnDblClick(frame->gridClinics);
    EXPECT_EQ(Shown(), "Борисов;");
}

TEST_F(AssistantsHoursTest, TheWorkbookWrittenIsReadBackAndImportedTwiceToTheSameHours) {
    const std::string file = Export();
    auto book = office::Workbook::Load(file);
    ASSERT_EQ(book->SheetCount(), 3u); // one per clinic and the one the last clinic added after itself
    auto& other = book->Sheet(0);
    auto& own = book->Sheet(1);
    EXPECT_EQ(other.Name(), "Клиника д'Арт");
    EXPECT_EQ(own.Name(), "Клиника на Садовой");
    EXPECT_EQ(own.Value(1, 1).AsString(), "ID врача в клинике");
    EXPECT_EQ(own.Value(1, 2).AsString(), "Ассистент. Фамилия Имя Отчество");
    EXPECT_EQ(own.Value(1, 3).AsString(), "Число часов");
    const auto& title = own.StyleAt(1, 3);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontName, "Times New Roman");
    EXPECT_EQ(title.fontSize, 12);
    // Rows follow the name, not the code: 22 stands above 21. The edits below rely on it, row 3
    // being Ежова.
    EXPECT_EQ(own.Value(2, 1).AsInteger(), 22);
    EXPECT_EQ(own.Value(2, 2).AsString(), "Аксёнова");
    EXPECT_EQ(own.Value(3, 2).AsString(), "Ежова");
    // The hours cell is empty although 40 hours of February are stored for her; no period has been
    // entered at this point.
    EXPECT_TRUE(own.Value(3, 3).IsEmpty());
    EXPECT_EQ(other.Value(2, 2).AsString(), "Борисов");
    EXPECT_TRUE(other.Value(3, 1).IsEmpty()); // the deleted assistant is not listed

    // the hours typed in: Ежова as a text, Аксёнова none
    other.SetValue(2, 3, 15);
    own.SetValue(3, 3, std::string("8"));
    book->Save(file);
    // The period has to be entered before the import: the hours are stored under these dates, not
    // under any read from the cells filled in above.
    Period(2026, 3, 1, 2026, 3, 31);
    Import(file);
    EXPECT_EQ(Stored("20260301", "20260331"), "own/21=8;other/31=15;");
    // The count includes the empty sheet at the end, which passes without complaint. A listed
    // assistant with no hours gets a log line and no stored row.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"число листов 3", "нет данных!!! ->Клиника на Садовой - Аксёнова"}));
    Import(file); // the second import replaces
    EXPECT_EQ(Stored("20260301", "20260331"), "own/21=8;other/31=15;");
    // Replacing is confined to the period imported, so February keeps Ежова's 40. Аксёнова's 10 is
    // absent here because her period ends on the 27th.
    EXPECT_EQ(Stored("20260201", "20260228"), "own/21=40;other/31=15;");

    frame->btnShow->Click();
    EXPECT_EQ(Shown(), "Ежова=8;");
}

TEST_F(AssistantsHoursTest, AFailedImportLeavesNothingWritten) {
    const std::string file = Export();
    struct Case {
        const char* name;
        std::function<void(office::Workbook&)> spoil;
    };
    // Each case spoils a sheet that comes after sheet 0, whose 15 hours for Борисов are valid. An
    // import that stored sheet by sheet without undoing would leave "other/31=15;" behind. In the
    // third case the spare sheet, harmless while empty, gets a row with code 41 and 5 hours and so
    // has to match a clinic.
    const std::vector<Case> cases = {
        {"hours that are no number on the last clinic's sheet",
         [](office::Workbook& b) { b.Sheet(1).SetValue(3, 3, std::string("восемь")); }},
        {"a code that is no number", [](office::Workbook& b) { b.Sheet(1).SetValue(3, 1, std::string("2l")); }},
        {"a sheet after the clinics named after no clinic", [](office::Workbook& b) {
             b.Sheet(2).SetName("Клиника на Лесной");
             b.Sheet(2).SetValue(2, 1, 41);
             b.Sheet(2).SetValue(2, 3, 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case and saved under another name, so one case's damage does not
        // reach the next.
        auto book = office::Workbook::Load(file);
        book->Sheet(0).SetValue(2, 3, 15);
        book->Sheet(1).SetValue(3, 3, 8);
        c.spoil(*book);
        const std::string spoilt = File("spoilt.xlsx");
        book->Save(spoilt);
        Period(2026, 3, 1, 2026, 3, 31);
        vcl::TDialogScript script;
        script.AnswerFiles({spoilt});
        // Called directly and not through the button, so that the exception reaches EXPECT_THROW.
        EXPECT_THROW(frame->ImportHours(), rtl::Exception);
        EXPECT_EQ(Stored("20260301", "20260331"), "");
    }
}

TEST_F(AssistantsHoursTest, NoFileOrOnlyTitlesImportNothing) {
    // A sheet with a known clinic's name and a title row but no row 2. It is counted in the log,
    // yet gives no "нет данных!!!" line, which belongs to a listed assistant without hours.
    office::Workbook titles;
    auto& sheet = titles.AddSheet("Клиника на Садовой");
    sheet.SetValue(1, 1, std::string("ID врача в клинике"));
    sheet.SetValue(1, 3, std::string("Число часов"));
    const std::string file = File("titles.xlsx");
    titles.Save(file);
    Period(2026, 3, 1, 2026, 3, 31);
    Import(file);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"число листов 1"});
    // No file was saved under this name; neither this import nor the cancelled dialog below may
    // add a line to the log.
    Import(File("missing.xlsx"));
    {
        vcl::TDialogScript cancel;
        // An empty list of files plays a dialog closed without a choice.
        cancel.AnswerFiles({});
        frame->btnImport->Click();
        EXPECT_EQ(cancel.Problems(), "");
    }
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(Stored("20260301", "20260331"), "");
}

} // namespace
