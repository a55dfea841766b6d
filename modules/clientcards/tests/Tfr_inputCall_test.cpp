// The calls of a card over the real server: the owner's phone lines with their suffixes, the required
// fields, a call saved with the database's time and the author of the user's doctor id, a refused insert
// keeping the window, and the history.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/Tfr_inputCall.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::Tfr_historyOfCalls;
using clientcards::Tfr_inputCall;

constexpr const char* kTheme = "{1A1A1A1A-0000-0000-0000-000000000001}";
constexpr const char* kState = "{056F0D19-777F-45BE-AE7F-7B20E5419631}";
constexpr const char* kIvanova = "{1A1A1A1A-0000-0000-0000-0000000000AA}";

class CallsTest : public clientcards::testing::CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        Exec(std::string(
                 "insert into dbo.repl_spc_temacall (idtemacall, idglobal_clinic, ntemacall) values ('") +
             kTheme + "', " + Clinic() + ", N'Напоминание')");
        Exec(std::string(
                 "insert into dbo.repl_spc_sostcall (idsostcall, idglobal_clinic, nsostcall) values ('") +
             kState + "', " + Clinic() + ", N'Дозвонились')");
        Exec(std::string("update dbo.repl_mkuser set id_mklog_global='") + kIvanova + "' where ID=1");
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc, "
             "id_mklog_global) "
             "values (newid(), " +
             Clinic() + ", 42, 7, N'other', N'Другой', newid())");
    }
    // An outgoing call of K1 in a known state and a newer incoming one of K2 without a state.
    void AddTwoCalls() {
        Exec("insert into dbo.repl_HH_HISTORY_CALLS (IDCALL, idglobal_clinic, IDKART_P, DTCALL, inoutput, "
             "idsost, callnomber) "
             "values (newid(), " +
             Clinic() + ", 'K1', '20260301', 0, '" + kState + "', N'1 (моб.)'), (newid(), " + Clinic() +
             ", 'K2', '20260302', 1, null, N'2 (дом.)')");
    }
    struct Window {
        std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
        Tfr_inputCall* frame = new Tfr_inputCall(form.get());
    };
    Window Open(const std::string& card = "K1") {
        Window w;
        w.frame->SetRemoteServer(&connection);
        w.frame->DoctorId = 42;
        w.frame->CardCode = card;
        w.frame->ClinicKey = kClinic;
        w.frame->LoadPhoneNumbers();
        w.frame->CheckRequiredFields();
        return w;
    }
};

TEST_F(CallsTest, ThePhoneLinesOfTheOwnerWithTheirKinds) {
    struct Case {
        const char* home;
        const char* mobile;
        const char* work;
        const char* fax;
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, "+79001234567", nullptr, nullptr, {"+79001234567 (моб.)"}},
        {"4951112233",
         "+79001234567",
         "4952223344",
         "4953334455",
         {"4951112233 (дом.)", "+79001234567 (моб.)", "4952223344 (раб.)", "4953334455 (факс.)"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    auto value = [](const char* v) { return v ? std::string("N'") + v + "'" : std::string("null"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.size());
        Exec("update dbo.Clients set Tel_dom=" + value(c.home) + ", tel_sot=" + value(c.mobile) +
             ", Tel_rab=" + value(c.work) + ", Fax=" + value(c.fax) + " where ID_Client='CL1'");
        vcl::TDialogScript script;
        auto w = Open();
        EXPECT_EQ(w.frame->lbPhones->Items().ToVector(), c.lines);
        EXPECT_FALSE(w.frame->btnChoose->Enabled());
        if (c.lines.empty()) {
            script.Answer("Выберите телефон!", vcl::mrOk);
            w.frame->ChooseNumber();
            EXPECT_FALSE(w.frame->gbCall->Enabled());
        }
        EXPECT_EQ(script.Problems(), "");
    }
}

TEST_F(CallsTest, ACallNeedsItsThreeFieldsAndIsStoredWithTheDatabasesTime) {
    vcl::TDialogScript script;
    auto w = Open();
    auto& f = *w.frame;
    f.lbPhones->SetItemIndex(0);
    f.PhoneSelected();
    EXPECT_TRUE(f.btnChoose->Enabled());
    f.ChooseNumber();
    EXPECT_TRUE(f.gbCall->Enabled());
    EXPECT_FALSE(f.lbPhones->Enabled());
    EXPECT_FALSE(f.btnChoose->Enabled());
    EXPECT_EQ(f.edNumber->Text(), "+79001234567 (моб.)");
    // each of the three required: coloured until filled, "ОК" only with all of them
    EXPECT_FALSE(f.btnOk->Enabled());
    EXPECT_EQ(f.cbTheme->Color(), Tfr_inputCall::kRequired);
    f.SetTheme(0);
    EXPECT_EQ(f.cbTheme->Color(), vcl::clWindow);
    EXPECT_FALSE(f.btnOk->Enabled());
    f.SetState(0);
    EXPECT_FALSE(f.btnOk->Enabled());
    EXPECT_EQ(f.mmComment->Color(), Tfr_inputCall::kRequired);
    f.SetComment("Напомнили о прививке, 'завтра'");
    EXPECT_TRUE(f.btnOk->Enabled());
    // the time shown is not the one stored
    f.Row().FieldByName("DTCALL").SetAsDateTime(rtl::EncodeDate(2001, 1, 1));
    f.btnOk->Click();
    EXPECT_EQ(w.form->ModalResult(), vcl::mrOk);
    EXPECT_EQ(Scalar("select callnomber from dbo.repl_HH_HISTORY_CALLS where IDCALL='" + f.CallKey + "'"),
              "+79001234567 (моб.)");
    EXPECT_EQ(Scalar("select txtcall from dbo.repl_HH_HISTORY_CALLS"), "Напомнили о прививке, 'завтра'");
    EXPECT_EQ(Scalar("select IDKART_P + '/' + IDKART from dbo.repl_HH_HISTORY_CALLS"), "K1/K1");
    EXPECT_EQ(
        Scalar("select count(*) from dbo.repl_HH_HISTORY_CALLS where DTCALL > dateadd(hour, -1, getdate())"),
        "1");
    // the author is the user of the doctor id (user 1 "Иванова", doctor 42), not a user whose own id is 42
    EXPECT_TRUE(rtl::SameText(Scalar("select id_avtor_global from dbo.repl_HH_HISTORY_CALLS"), kIvanova));
    EXPECT_EQ(script.Problems(), "");
}

// The hidden author box shows the row's author: by its doctor id among the own base's users, by the
// central user key among the central ones; a row without a doctor id shows no author and nothing fails.
// The row names the other user "Другой" centrally and Иванова by doctor id, so a box matching the
// wrong pair shows the wrong one.
TEST_F(CallsTest, TheAuthorBoxChoosesByTheDoctorIdOwnAndByTheUserKeyCentrally) {
    Exec("insert into dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc) values (N'other', N'pw', 7, N'Другой')");
    const std::string other = Scalar("select id_mklog_clinic from dbo.repl_mkuser where ID=42");
    ASSERT_FALSE(other.empty());
    struct Case {
        bool global;
        bool doctorColumn; // the calls' table has iddoctor (added for the cases that need it)
        std::string shown; // the start of the box's text ("": no choice)
        std::vector<std::string> authors;
    } cases[] = {
        {false, false, "", {"Другой", "Иванова И.И."}},
        {false, true, "Иванова И.И.", {"Другой", "Иванова И.И."}},
        {true, true, "Другой (", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.global ? "central" : "own") + (c.doctorColumn ? ", iddoctor" : ""));
        if (c.doctorColumn)
            Exec("IF COL_LENGTH(N'dbo.repl_HH_HISTORY_CALLS', N'iddoctor') IS NULL "
                 "ALTER TABLE dbo.repl_HH_HISTORY_CALLS ADD iddoctor int NULL");
        vcl::TDialogScript script;
        auto w = Open();
        auto& f = *w.frame;
        f.IsGlobal = c.global;
        EXPECT_EQ(f.AuthorKeyField(), c.global ? "id_mklog_clinic" : "iddoctor");
        f.lbPhones->SetItemIndex(0);
        f.ChooseNumber();
        ASSERT_EQ(f.Row().FindField("iddoctor") != nullptr, c.doctorColumn);
        f.Row().FieldByName("id_avtor_global").SetAsString(other);
        if (c.doctorColumn) f.Row().FieldByName("iddoctor").SetAsInteger(42);
        f.LoadCallLists();
        if (!c.authors.empty()) {
            EXPECT_EQ(f.cbAuthor->Items().ToVector(), c.authors);
        }
        if (c.shown.empty()) {
            EXPECT_EQ(f.cbAuthor->ItemIndex(), -1) << f.cbAuthor->Text();
        } else {
            ASSERT_GE(f.cbAuthor->ItemIndex(), 0);
            EXPECT_EQ(f.cbAuthor->Text().rfind(c.shown, 0), 0u) << f.cbAuthor->Text();
        }
        EXPECT_EQ(f.SqlWork().ErrorCount(), 0);
        EXPECT_EQ(script.Problems(), "");
    }
}

// A refused insert is shown and written to its file, and the window stays: nothing links a call that
// was not stored.
TEST_F(CallsTest, ARefusedInsertKeepsTheWindowOpen) {
    vcl::TDialogScript script;
    auto w = Open();
    auto& f = *w.frame;
    f.lbPhones->SetItemIndex(0);
    f.ChooseNumber();
    f.SetTheme(0);
    f.SetState(0);
    f.SetComment("звонок");
    Exec("insert into dbo.repl_HH_HISTORY_CALLS (IDCALL, idglobal_clinic) values ('" + f.CallKey + "', " +
         Clinic() + ")");
    script.Answer("Ошибка записи!", vcl::mrOk);
    f.btnOkClick();
    EXPECT_EQ(w.form->ModalResult(), 0);
    EXPECT_EQ(script.Problems(), "");
    std::ifstream file(os::MapPath("c:\\err_008.sql"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str().rfind("insert into [dbo].[repl_HH_HISTORY_CALLS] (IDCALL,", 0), 0u) << text.str();
}

// The window as the user fills it: the theme and the state picked in their boxes, the comment typed;
// the time of the row shown. Entering the list with a line selected enables "Выбрать".
TEST_F(CallsTest, TheUsersChoicesInTheBoxesAndTheTypedCommentMakeTheCall) {
    vcl::TDialogScript script;
    auto w = Open();
    auto& f = *w.frame;
    f.lbPhones->SetItemIndex(0);
    EXPECT_FALSE(f.btnChoose->Enabled());
    f.lbPhones->DoEnter();
    EXPECT_TRUE(f.btnChoose->Enabled());
    f.btnChoose->Click();
    EXPECT_EQ(f.edDate->Text(),
              rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", f.Row().FieldByName("DTCALL").AsDateTime()));
    EXPECT_FALSE(f.edDate->Text().empty());
    EXPECT_EQ(f.cbTheme->Items().ToVector(), std::vector<std::string>{"Напоминание"});
    f.cbTheme->SelectItem(0);
    EXPECT_EQ(f.cbTheme->Color(), vcl::clWindow);
    f.cbState->SelectItem(0);
    EXPECT_FALSE(f.btnOk->Enabled());
    f.mmComment->SetText("Перезвонить вечером");
    EXPECT_EQ(f.mmComment->Color(), vcl::clWindow);
    EXPECT_TRUE(f.btnOk->Enabled());
    f.mmComment->SetText("");
    EXPECT_FALSE(f.btnOk->Enabled());
    f.mmComment->SetText("Перезвонить утром");
    f.btnOk->Click();
    EXPECT_EQ(w.form->ModalResult(), vcl::mrOk);
    EXPECT_TRUE(rtl::SameText(Scalar("select idtemacall from dbo.repl_HH_HISTORY_CALLS"), kTheme));
    EXPECT_TRUE(rtl::SameText(Scalar("select idsost from dbo.repl_HH_HISTORY_CALLS"), kState));
    EXPECT_EQ(Scalar("select txtcall from dbo.repl_HH_HISTORY_CALLS"), "Перезвонить утром");
    EXPECT_EQ(script.Problems(), "");
}

// F3 in the theme or the state box edits the book of the box's number for the user of the window's
// doctor id, and the lists come again with the row's choices kept.
TEST_F(CallsTest, F3EditsTheBoxsBookAndTheListsComeAgain) {
    common::ReleaseRefBooks();
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (70066, N'repl_spc_temacall'), "
         "(70067, N'repl_spc_sostcall')");
    vcl::TDialogScript script;
    auto w = Open();
    auto& f = *w.frame;
    f.lbPhones->SetItemIndex(0);
    f.ChooseNumber();
    f.cbTheme->SelectItem(0);
    f.cbState->SelectItem(0);
    // the user adds a theme before the one chosen
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) {
        Exec("insert into dbo.repl_spc_temacall (idtemacall, idglobal_clinic, ntemacall) values (newid(), " +
             Clinic() + ", N'Акция')");
        form.SetModalResult(vcl::mrCancel);
    });
    int key = vcl::VK_F3;
    f.cbTheme->KeyDown(key, {});
    EXPECT_EQ(f.cbTheme->Items().Count(), 2);
    EXPECT_EQ(f.cbTheme->Text(), "Напоминание");
    EXPECT_TRUE(rtl::SameText(f.Row().FieldByName("idtemacall").AsString(), kTheme));
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
    key = vcl::VK_F3;
    f.cbState->KeyDown(key, {});
    EXPECT_EQ(f.cbState->Text(), "Дозвонились");
    auto lib = os::TLibrary::Load("refbooks");
    EXPECT_EQ(std::string(lib->Function<const char* (*)()>("RefbooksCalls")()),
              "LoadSpravN_User|repl_spc_temacall|0|1|1\nLoadSpravN_User|repl_spc_sostcall|0|1|1\n");
    EXPECT_EQ(script.Problems(), "");
    common::ReleaseRefBooks();
    os::SetModuleFolder({});
}

TEST_F(CallsTest, TheHistoryOfTheClientsCallsNewestFirstWithTheirColours) {
    AddTwoCalls();
    Tfr_historyOfCalls history(nullptr);
    history.RemoteServer = &connection;
    history.ClientCode = "CL1";
    history.ClinicKey = kClinic;
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        history.IsGlobal = global;
        history.LoadCalls();
        auto& calls = history.Calls();
        ASSERT_EQ(calls.RecordCount(), 2);
        calls.First();
        EXPECT_EQ(calls.FieldByName("callnomber").AsString(), "2 (дом.)");
        EXPECT_EQ(Tfr_historyOfCalls::RowPicture(calls.FieldByName("inoutput").AsBoolean()), 60);
        calls.Next();
        EXPECT_EQ(calls.FieldByName("nsostcall").AsString(), "Дозвонились");
        EXPECT_EQ(Tfr_historyOfCalls::RowColour(calls.FieldByName("idsost").AsString()), 14089981);
    }
    struct Case {
        const char* state;
        vcl::TColor colour;
    } cases[] = {{"{6089538B-AB5E-4C91-B30A-4769F55702BA}", 16574428},
                 {"fccce62c-521f-4047-b4ec-842518e8531c", 5615291},
                 {"{00000000-0000-0000-0000-000000000000}", vcl::clNone},
                 {"", vcl::clNone}};
    for (const auto& c : cases)
        EXPECT_EQ(Tfr_historyOfCalls::RowColour(c.state), c.colour) << c.state;
    // the grid paints a row on the colour of its state and keeps its own for a call without one
    auto& grid = *history.DBGridEh1;
    auto& calls = history.Calls();
    auto background = [&] {
        vcl::TFont font;
        vcl::TColor colour = vcl::clWindow;
        grid.OnGetCellParams(&grid, &grid.Columns(0), font, colour, {});
        return colour;
    };
    calls.First();
    EXPECT_EQ(background(), vcl::clWindow);
    calls.Next();
    EXPECT_EQ(background(), 14089981);
    std::vector<std::string> titles;
    for (int i = 0; i < grid.ColumnCount(); ++i)
        titles.push_back(grid.Columns(i).FieldName() + "=" + grid.Columns(i).TitleCaption());
    EXPECT_EQ(titles, (std::vector<std::string>{"inoutput=", "DTCALL=Дата и время", "NameDoc=Оператор",
                                                "ntemacall=Звонок|Тема", "nsostcall=Звонок|Состояние звонка",
                                                "callnomber=Звонок|Номер", "PINFO=Информация по питомцу"}));
}

// In the card's pop-up window, which takes the history's own size, every column title shows whole under
// the real fonts, the last one inside the grid's edge.
TEST_F(CallsTest, TheHistoryShowsEveryColumnTitleWholeInItsWindow) {
    AddTwoCalls();
    textfit::RealFonts fonts;
    vcl::TForm window(nullptr);
    window.SetBorderStyle(vcl::bsNone);
    auto* history = new Tfr_historyOfCalls(&window);
    history->SetParent(&window);
    history->RemoteServer = &connection;
    history->ClientCode = "CL1";
    history->ClinicKey = kClinic;
    history->LoadCalls();
    window.SetClientWidth(history->Width());
    window.SetClientHeight(history->Height());
    history->SetAlign(vcl::alClient);
    window.Show();
    const auto report = textfit::CutCaptions(window);
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
}

// Painted, each row starts with the picture of its direction in a narrow untitled column on the row's
// colour: 60 for the incoming call (the newer, first), 59 for the outgoing one; the data columns follow.
TEST_F(CallsTest, TheHistoryShowsTheDirectionsPictureBeforeTheDataColumns) {
    AddTwoCalls();
    Tfr_historyOfCalls history(nullptr);
    history.RemoteServer = &connection;
    history.ClientCode = "CL1";
    history.ClinicKey = kClinic;
    history.LoadCalls();
    auto& grid = *history.DBGridEh1;
    history.SetBounds(0, 0, 900, 200);
    grid.SetBounds(0, 0, 900, 200);
    auto& picture = grid.Columns(0);
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_FALSE(picture.TitleButton());
    // the pictures told apart by their colour
    auto colourOf = [&](int index) {
        vcl::TBitmap bitmap;
        history.Pictures->GetBitmap(index, bitmap);
        return bitmap.Pixel(8, 8);
    };
    ASSERT_NE(colourOf(59), colourOf(60));
    const auto ops = grid.PaintToOps();
    auto isText = [](const vcl::TDrawOp& op) {
        return (op.Kind == vcl::TDrawKind::Text || op.Kind == vcl::TDrawKind::DrawText) && !op.Text.empty();
    };
    auto inside = [](const vcl::TRect& r, const vcl::TRect& cell) {
        return r.Left >= cell.Left && r.Right <= cell.Right && r.Top >= cell.Top && r.Bottom <= cell.Bottom;
    };
    // the colour a cell is filled with (clNone: not filled)
    auto fill = [&](const vcl::TRect& cell) {
        vcl::TColor colour = vcl::clNone;
        for (const auto& op : ops)
            if (op.Kind == vcl::TDrawKind::FillRect && op.Rect == cell) colour = op.BrushColor;
        return colour;
    };
    struct Row {
        int picture;
        const char* number;
    } rows[] = {{60, "2 (дом.)"}, {59, "1 (моб.)"}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const vcl::TRect cell = grid.CellRect(0, row);
        ASSERT_FALSE(cell.IsEmpty());
        std::vector<vcl::TColor> drawn;
        for (const auto& op : ops) {
            if (!inside(op.Rect, cell)) continue;
            if (op.Kind == vcl::TDrawKind::Picture) drawn.push_back(op.Image->Pixel(8, 8));
            EXPECT_FALSE(isText(op)) << op.Text;
        }
        EXPECT_EQ(drawn, std::vector<vcl::TColor>{colourOf(rows[row].picture)});
        // the date and time right after the picture, the number in its own column further on
        const vcl::TRect date = grid.CellRect(1, row);
        EXPECT_EQ(date.Left, cell.Right);
        const vcl::TRect number = grid.CellRect(grid.FindColumn("callnomber")->Index(), row);
        bool numberShown = false;
        for (const auto& op : ops)
            numberShown =
                numberShown || (isText(op) && op.Text == rows[row].number && inside(op.Rect, number));
        EXPECT_TRUE(numberShown);
    }
    // the picture's cell on the row's colour (the second row: the first holds the current cell)
    EXPECT_EQ(fill(grid.CellRect(0, 1)), 14089981) << "the outgoing call's state";
    EXPECT_EQ(fill(grid.CellRect(1, 1)), 14089981);
    for (const auto& title : grid.TitleCells()) {
        if (title.FirstCol == 0) {
            EXPECT_EQ(title.Text, "");
        }
    }
}

} // namespace
