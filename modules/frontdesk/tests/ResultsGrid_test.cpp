// The catalogue's results grid over the reference database: the run code's function and its arguments,
// the stored layout (the committed text form, a foreign class refused), the marks and colours of the
// animal-clinic edition, the double click, the period dialog and the move from the preliminary base
// with the card of the moved client opened on the recording card library.

#include "modules/frontdesk/lists/ListMakers.h"
#include "modules/frontdesk/lists/Tfr_GridSeeResults.h"
#include "modules/frontdesk/tests/FrontdeskFixture.h"

#include "common/foundation/LeftMenu.h"
#include "common/foundation/PeriodTexts.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StatusControls.h"
#include "vcl/ComCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <cstdlib>

namespace frontdesk::testing {
namespace {

// The file is opened in binary mode, so line ends and bytes arrive unchanged. A missing file gives
// an empty string and no error, so the caller must check for emptiness itself.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds an SQL binary literal with two upper-case digits per byte: the bytes 0A and FF give
// 0x0AFF, and no bytes give a bare 0x. The loop variable must stay unsigned: with a signed char a
// byte from 80 upward would shift to a negative index into the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "0x";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class ResultsGridTest : public FrontdeskTest {
protected:
    // The base runs first because Exec and the connection used here come from it. The edition goes
    // into the registry before the frame is constructed, since the tests that expect edition 1 do
    // not set frame->Edition beforehand.
    void SetUp() override {
        FrontdeskTest::SetUp();
        SetEdition(1);
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 700);
        // The form owns the frame, so the plain pointer is not deleted anywhere and is dead once
        // the form is reset.
        frame = new Tfr_GridSeeResults(form.get());
        frame->SetRemoteServer(&connection);
        frame->Login = "reg";
        frame->Password = "pw";
        // a function that shows the arguments it was given
        Exec("create function dbo.fn_test_grid_args (@a int, @b datetime, @c datetime) returns table as return "
             "(select @a as a, @b as b, @c as c)");
        Exec("create function dbo.fn_test_grid_one (@a int) returns table as return (select @a as a)");
        Exec("create function dbo.fn_test_grid_none () returns table as return (select 7 as a)");
        // The one function here that returns no table; it exists to be refused.
        Exec("create function dbo.fn_test_grid_scalar () returns int as begin return 1 end");
    }
    // The form, and with it the frame, goes first: the frame holds a pointer to the fixture's
    // connection, which must outlive it.
    void TearDown() override {
        form.reset();
        FrontdeskTest::TearDown();
    }
    // The true argument to OpenKey creates the key when it does not exist yet, so the write also
    // works on a fresh registry.
    static void SetEdition(int sy) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("SY", sy);
    }
    // The old row is deleted first, so one test may configure the same code several times. The
    // name goes through QuotedN and reaches the table as plain text whatever characters it holds.
    // The three flags choose which arguments are sent, in the fixed order branch or cabinet,
    // begin, end.
    void Configure(int code, const std::string& idsql, bool clinic, bool begin, bool end) {
        Exec("delete from dbo.cfg_mkrt_rg_gridsvysok where idcode=" + std::to_string(code));
        Exec("insert into dbo.cfg_mkrt_rg_gridsvysok (idcode, idsql, isclinik, isdtbeg, isdtend) values (" +
             std::to_string(code) + ", " + common::TmySQL_Work::QuotedN(idsql) + ", " + (clinic ? "1" : "0") + ", " +
             (begin ? "1" : "0") + ", " + (end ? "1" : "0") + ")");
    }
    // The statements of the function calls sent since the last look.
    std::vector<std::string> Calls() {
        // Only statements that start with the bracketed select count; other traffic of the frame
        // is skipped. The whole log is then cleared, so a second call in a row returns nothing,
        // and a test that wants to ignore earlier statements can simply call this and drop the
        // result.
        std::vector<std::string> out;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.rfind("select * from [", 0) == 0) out.push_back(t);
        connection.proxy->commandTexts.clear();
        return out;
    }
    // Each column becomes FIELD:caption in display order, so one comparison checks the fields,
    // their titles and their order together.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->DBGridEhsss1->ColumnCount(); ++i)
            out.push_back(frame->DBGridEhsss1->Columns(i).FieldName() + ":" +
                          frame->DBGridEhsss1->Columns(i).Title().Caption);
        return out;
    }

    std::unique_ptr<vcl::TForm> form;
    Tfr_GridSeeResults* frame = nullptr;
};

// The two values fall back differently when they are missing: the edition to 0, the branch to 1.
TEST_F(ResultsGridTest, TheRegistryValuesAndTheirDefaults) {
    EXPECT_EQ(ReadSystemSY(), 1);
    EXPECT_EQ(ReadFilialIDF(), 1);
    {
        // The inner scope releases the key before the values are read again.
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.DeleteValue("SY");
        reg.DeleteValue("IDF");
    }
    EXPECT_EQ(ReadSystemSY(), 0);
    EXPECT_EQ(ReadFilialIDF(), 1);
}

TEST_F(ResultsGridTest, TheFunctionIsCalledWithTheArgumentsItsConfigurationNames) {
    frame->Filial = 3;
    frame->CabinetNumber = 9;
    frame->DateBegin = rtl::EncodeDate(2026, 12, 16);
    // PeriodEnd moves the day to its last moment, which appears in the statements below as
    // 23:59:59:996.
    frame->DateEnd = common::PeriodEnd(rtl::EncodeDate(2026, 12, 16));
    // Each row gives the configured name, the flags and the exact statement expected. The names
    // come bare, with a schema, in brackets and in capitals, yet the statement always has the form
    // [dbo].[name] with the spelling the function was created with.
    const struct {
        const char* what;
        const char* idsql;
        bool clinic, begin, end, cabinet;
        const char* statement;
    } cases[] = {
        {"all three", "dbo.fn_test_grid_args", true, true, true, false,
         "select * from [dbo].[fn_test_grid_args](3,'20261216 00:00:00:000','20261216 23:59:59:996')"},
        {"the cabinet's number in cabinet mode", "[dbo].[fn_test_grid_args]", true, true, true, true,
         "select * from [dbo].[fn_test_grid_args](9,'20261216 00:00:00:000','20261216 23:59:59:996')"},
        {"the branch alone, no trailing comma", "fn_test_grid_one", true, false, false, false,
         "select * from [dbo].[fn_test_grid_one](3)"},
        {"no argument at all", "dbo.FN_TEST_GRID_NONE", false, false, false, false,
         "select * from [dbo].[fn_test_grid_none]()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(700, c.idsql, c.clinic, c.begin, c.end);
        frame->CabinetMode = c.cabinet;
        frame->RunCode = 700;
        // No answer is queued, so an empty Problems() means the load went through without a
        // dialog.
        vcl::TDialogScript script;
        frame->LoadResults();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Calls(), std::vector<std::string>{c.statement});
        ASSERT_TRUE(frame->Result().Active());
        ASSERT_EQ(frame->Result().RecordCount(), 1);
    }
    // the dates arrive as the days and times written (the colon before the milliseconds is read)
    Configure(700, "dbo.fn_test_grid_args", true, true, true);
    frame->CabinetMode = false;
    frame->LoadResults();
    EXPECT_EQ(frame->Result().FieldByName("a").AsInteger(), 3);
    // SQL Server's datetime stores steps of 1/300 second, so the 996 milliseconds that were sent
    // are rounded and come back as 997. That is still the same day; a value of 999 would have
    // rounded up to the next midnight.
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", frame->Result().FieldByName("c").AsDateTime()),
              "20261216 23:59:59.997");
    // a cabinet node without a period gives the zero date
    frame->DateBegin = rtl::TDateTime();
    // Day zero of TDateTime is 30 December 1899. With only the begin flag set the list holds one
    // value and no comma.
    EXPECT_EQ(frame->Arguments(false, true, false), "'18991230 00:00:00:000'");
}

// Every refusal has to show its message, send no function call and leave the result closed.
TEST_F(ResultsGridTest, ANameThatIsNotATableFunctionIsRefusedAndNothingIsSent) {
    const struct {
        const char* what;
        std::string idsql;
        const char* message;
    } cases[] = {
        {"a table", "dbo.repl_Clients", "Ошибка -> функция списка dbo.repl_Clients не является табличной функцией"},
        {"a scalar function", "dbo.fn_test_grid_scalar", "не является табличной функцией"},
        {"a statement spliced into the name", "dbo.fn_test_grid_none(); delete from dbo.repl_Clients; --",
         "не является табличной функцией"},
        {"no configuration", "", "Ошибка -> для кода 701 не задана функция списка"},
    };
    // This client is the witness for the spliced name: it must still be there when the test ends.
    Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL) values (newid(), 'C-1', N'Иванов')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row of the previous case is removed, so the last case, which has an empty name and
        // skips Configure, really finds no configuration.
        Exec("delete from dbo.cfg_mkrt_rg_gridsvysok where idcode=701");
        if (!c.idsql.empty()) Configure(701, c.idsql, false, false, false);
        frame->RunCode = 701;
        vcl::TDialogScript script;
        script.Answer(c.message, vcl::mrOk);
        frame->LoadResults();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_TRUE(Calls().empty());
        EXPECT_FALSE(frame->Result().Active());
    }
    data::TClientDataSet ds;
    // A count of 1 shows that the delete carried inside the configured name was not executed.
    work->OpenQuery("select count(*) from dbo.repl_Clients", "clCount", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 1);
}

TEST_F(ResultsGridTest, TheStoredLayoutIsTheCommittedTextForm) {
    // The text file is the readable source of the layout; it is compiled to the binary object form
    // and wrapped as a resource named DBGRIDEHSSS1, and the result must equal the stored bytes.
    const std::string text = ReadFile(std::string(CORVALT_DB_DATA_DIR) + "/2241_results_grid_layout.txt");
    ASSERT_FALSE(text.empty());
    const std::string blob = vcl::WrapResource("DBGRIDEHSSS1", vcl::ObjectTextToBinary(text));
    // With the variable set, the test also writes the SQL script for the current text. The check
    // below still reads the database, so after a change of the text it passes only when the
    // database holds the new row.
    if (const char* out = std::getenv("CORVALT_WRITE_RESULTS_LAYOUT_SQL")) {
        std::ofstream(out, std::ios::binary)
            << "-- The layout of the cards of the day (the catalogue's results grid, idtable '134'): the resource\n"
               "-- form of 2241_results_grid_layout.txt (regenerate with CORVALT_WRITE_RESULTS_LAYOUT_SQL=<this "
               "file>\n-- frontdesk_tests --gtest_filter='*CommittedTextForm').\n"
               "IF NOT EXISTS (SELECT 1 FROM dbo.cfg_AA_MK_LISTTABLES WHERE idtable = N'134')\n"
               "    INSERT INTO dbo.cfg_AA_MK_LISTTABLES (idtable, tablestream) VALUES (N'134', "
            << Hex(blob) << ");\nGO\n";
    }
    data::TClientDataSet ds;
    work->OpenQuery("SELECT tablestream FROM cfg_AA_MK_LISTTABLES where idtable='134'", "clCheck", ds);
    ASSERT_EQ(work->GetErrorText(), "");
    ASSERT_FALSE(ds.IsEmpty());
    // The comparison is byte by byte, so any edit of the text that changes its binary form shows
    // up here until the script is regenerated.
    EXPECT_TRUE(ds.Fields()[0].AsBytes() == blob)
        << "db/data/2241_results_grid_layout.sql is not the resource form of 2241_results_grid_layout.txt";
}

TEST_F(ResultsGridTest, TheLayoutGivesTheColumnsAndOnlyAGridIsRead) {
    frame->TableId = "134";
    frame->LoadLayout();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"sGFG: ", "SGS: ", "IDKART:Карта", "SHORTNAME:Кличка",
                                                    "FAMIL:Клиент", "tel_sot:Телефон", "dtcreate:Заведена",
                                                    "RESTMONEY:Лицевой счет"}));
    // The streamed grid has to take the place of the old one completely: its own properties apply,
    // and its parent is still the frame.
    EXPECT_TRUE(frame->DBGridEhsss1->ReadOnly());
    EXPECT_EQ(frame->DBGridEhsss1->Color(), vcl::clGray);
    EXPECT_EQ(frame->DBGridEhsss1->Parent(), frame);

    // no stored layout (an identifier with a quote is a literal): the result's own columns
    frame->TableId = "13'4";
    vcl::TDialogScript quiet;
    frame->LoadLayout();
    EXPECT_EQ(quiet.Problems(), "");
    EXPECT_TRUE(frame->DBGridEhsss1->AutoColumns());

    // a stream of another class, or one that makes anything below the grid, is refused whole
    const auto store = [&](const std::string& id, const std::string& text) {
        const std::string blob = vcl::WrapResource("X", vcl::ObjectTextToBinary(text));
        Exec("insert into dbo.cfg_AA_MK_LISTTABLES (idtable, tablestream) values (N'" + id + "', " + Hex(blob) + ")");
    };
    store("panel", "object P: TPanel\n  Caption = 'x'\nend\n");
    // The root class is the permitted one here; only the button nested in it is a reason to refuse
    // the stream.
    store("child", "object G: TDBGridEh\n  Columns = <\n    item\n      FieldName = 'A'\n    end>\n"
                   "  object B: TButton\n    Caption = 'Нажми'\n  end\nend\n");
    for (const char* id : {"panel", "child"}) {
        SCOPED_TRACE(id);
        // A good layout is loaded before each refusal. AutoColumns() being true afterwards
        // therefore shows that the refused load dropped the earlier columns instead of leaving
        // them in place.
        frame->TableId = "134";
        frame->LoadLayout();
        frame->TableId = id;
        vcl::TDialogScript script;
        script.Answer("may not be created here", vcl::mrOk);
        frame->LoadLayout();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_TRUE(frame->DBGridEhsss1->AutoColumns());
        // No component of the refused stream may remain owned by the frame.
        EXPECT_EQ(frame->FindComponent("B"), nullptr);
    }
}

TEST_F(ResultsGridTest, MarksAndColoursOfTheAnimalClinicEdition) {
    // The two rows complement each other. K1 has a reason, bills, recommendations, an IDSLU and a
    // debt; K2 has USLCNT 3 and C_OPCL 2, which are zero on K1, and so draws the SGV2 and SGAT2
    // pictures that K1 lacks.
    Exec("create function dbo.fn_test_grid_marks () returns table as return ("
         "select 'K1' as IDKART, 1 as idprich, 2 as BILLSCNT, 0 as USLCNT, 1 as RECOMCNT, "
         "cast('339cfec4-720a-44a6-9b64-9b4e05ae5066' as uniqueidentifier) as IDSLU, 1 as C_OPPET, 0 as C_OPCL, "
         "cast(5 as money) as SUSLO, cast(-0.01 as money) as RESTMONEY, cast(0 as bit) as ExLetal, "
         "cast(1 as bit) as IsCall, '' as sGFG, '' as SGS "
         "union all select 'K2', NULL, 0, 3, 0, NULL, 0, 2, 0, 0, 1, 0, '', '')");
    Configure(702, "dbo.fn_test_grid_marks", false, false, false);
    frame->RunCode = 702;
    frame->TableId = "134"; // the two colour cells first
    frame->LoadLayout();
    frame->LoadResults();
    auto& ds = frame->Result();
    ASSERT_EQ(ds.RecordCount(), 2);
    // The cell is 40 wide and 20 high with its middle at height 50; the expected positions below
    // are derived from these numbers.
    const vcl::TRect cell{100, 40, 140, 60};
    using M = Tfr_GridSeeResults::CellMark;
    // Flattens the marks to text in drawing order: a fill gives its top, bottom and colour, a
    // picture gives its list, its index and its corner.
    const auto pictures = [&](const char* field) {
        std::vector<std::string> out;
        for (const M& m : frame->CellMarks(field, cell))
            out.push_back(m.What == M::Fill ? "fill " + std::to_string(m.Top) + "-" + std::to_string(m.Bottom) + " " +
                                                  std::to_string(m.Color)
                                            : std::string(m.KindList ? "kind " : "status ") + std::to_string(m.Index) +
                                                  " at " + std::to_string(m.X) + "," + std::to_string(m.Y));
        return out;
    };
    using V = std::vector<std::string>;
    // The marks are worked out from the current record of the result, so moving the data set
    // chooses the row under test.
    ds.First();
    EXPECT_EQ(frame->RowColor(), 0xFFFFFFu);
    // The corner 112,42 is where a 16 by 16 picture centred in the cell begins: 100 + (40 - 16) /
    // 2 and 40 + (20 - 16) / 2.
    EXPECT_EQ(pictures("SGSTOP"), V{"status 4 at 112,42"});
    EXPECT_EQ(pictures("SGV3"), V{"status 7 at 112,42"});
    EXPECT_EQ(pictures("SGV2"), V{});
    EXPECT_EQ(pictures("SGV1"), V{"status 8 at 112,42"});
    EXPECT_EQ(pictures("SGV0"), V{"kind 1 at 101,41"});
    EXPECT_EQ(pictures("SGAT1"), V{"status 5 at 112,42"});
    EXPECT_EQ(pictures("SGAT2"), V{});
    // yellow for services not billed, the lower half red for a debt of a kopeck
    EXPECT_EQ(pictures("SGS"), (V{"fill 40-60 65535", "fill 50-60 255"}));
    // The order of the marks is the order of painting. The yellow fill covers the whole cell, the
    // red one then covers its lower half from 50 to 60, and the picture comes last; any other
    // order would hide something. TColor keeps red in the low byte, so 255 is red and 65535 is
    // yellow.
    EXPECT_EQ(pictures("sGFG"), (V{"fill 40-60 65535", "fill 50-60 255", "status 0 at 100,40"}));
    ds.Next();
    EXPECT_EQ(frame->RowColor(), 0xE5E5E5u);
    EXPECT_EQ(pictures("SGSTOP"), V{});
    EXPECT_EQ(pictures("SGV2"), V{"status 6 at 112,42"});
    EXPECT_EQ(pictures("SGAT2"), V{"status 5 at 112,42"});
    EXPECT_EQ(pictures("SGS"), V{"fill 40-60 16777215"}) << "a balance of 0 is no debt";
    EXPECT_EQ(pictures("sGFG"), (V{"fill 40-60 16777215", "status 1 at 100,40"})) << "a dead animal before a call";

    // the painted grid carries the marks: the red half of the first row's SGS cell
    form->Show();
    // The loop above ended on K2, which has no debt, so the debtor's row is made current again.
    ds.First();
    bool red = false;
    for (const auto& op : frame->DBGridEhsss1->PaintToOps())
        if (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == static_cast<vcl::TColor>(0x0000FF)) red = true;
    EXPECT_TRUE(red);

    // another edition draws none
    frame->Edition = 0;
    EXPECT_TRUE(frame->CellMarks("SGS", cell).empty());
}

TEST_F(ResultsGridTest, ADoubleClickOpensTheCardOfTheRowOrSaysTransfer) {
    Exec("create function dbo.fn_test_grid_cards () returns table as return (select 'K-1' as IDKART, 'C-9' as ID_Client)");
    Configure(703, "dbo.fn_test_grid_cards", false, false, false);
    frame->RunCode = 703;
    frame->LoadResults();
    // Reading the recorder also empties it, so this call discards whatever was recorded before the
    // double click.
    CardCalls();
    frame->GridDblClick();
    // The library receives the application's window handle, the login, the password and the card
    // number from IDKART of the current row.
    EXPECT_NE(CardCalls().find("KartaSee_Global|" + std::to_string(vcl::Application->Handle()) + "|reg|pw|K-1|R003|"),
              std::string::npos);
    // without the edition nothing opens
    frame->Edition = 0;
    vcl::TDialogScript quiet;
    frame->GridDblClick();
    EXPECT_EQ(CardCalls(), "");
    EXPECT_EQ(quiet.Problems(), "");
    // a list of the preliminary base only says so
    frame->Edition = 1;
    Configure(703, "dbo.fn_recept_preliminary_clients", false, false, false);
    // The list needs a row, so that the double click has a record to act on and the message cannot
    // be explained by an empty grid.
    Exec("insert into dbo.xum_pred_Clients (idpred_Client, FAMIL) values (newid(), N'Петров')");
    frame->LoadResults();
    vcl::TDialogScript script;
    script.Answer("Перевод карт", vcl::mrOk);
    frame->GridDblClick();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(CardCalls(), "");
}

// The dialog's dates must replace the frame's period and start a new load by themselves.
TEST_F(ResultsGridTest, ThePeriodDialogEndsTheLastDayAtItsLastStoredMoment) {
    Configure(704, "dbo.fn_test_grid_args", true, true, true);
    frame->RunCode = 704;
    vcl::TDialogScript script;
    // The handler runs in place of the user while the dialog is modal. The cast relies on the
    // class name given here, so the two must be changed together.
    script.OnModal("Tfrm_Calendar1", [](vcl::TCustomForm& dialog) {
        auto& d = static_cast<common::Tfrm_Calendar1&>(dialog);
        // The hours 13:00 and 9:00 are there to be dropped: the period has to begin at midnight of
        // the 1st and run to the end of the 3rd, or visits outside those hours would be missing
        // from the list.
        d.deBegin->SetDate(rtl::TDateTime(rtl::EncodeDate(2026, 12, 1).Value() + rtl::EncodeTime(13, 0, 0, 0).Value()));
        d.deEnd->SetDate(rtl::TDateTime(rtl::EncodeDate(2026, 12, 3).Value() + rtl::EncodeTime(9, 0, 0, 0).Value()));
        dialog.SetModalResult(vcl::mrOk);
    });
    frame->RzToolButton5->Click();
    EXPECT_EQ(script.Problems(), "");
    // The branch is 1 because this test leaves Filial untouched.
    EXPECT_EQ(Calls(), std::vector<std::string>{"select * from [dbo].[fn_test_grid_args](1,'20261201 00:00:00:000',"
                                                "'20261203 23:59:59:996')"});
}

TEST_F(ResultsGridTest, TheMoveFromThePreliminaryBaseOpensTheNewCard) {
    const std::string client = "5C1E0000-0000-4000-8000-0000000000A1";
    // The quote in the client's name, like the one in the login below, checks that texts survive
    // the whole move without ending a literal early.
    Exec("insert into dbo.xum_pred_Clients (idpred_Client, FAMIL, tel_sot) values ('" + client +
         "', N'О''Брайен', N'+7 900')");
    Exec("insert into dbo.xum_pred_Pacients (idpred_Pacient, idpred_Client, SHORTNAME) values "
         "('5C1E0000-0000-4000-8000-0000000000B1', '" + client + "', N'Барсик')");
    Configure(171, "dbo.fn_recept_preliminary_clients", false, false, false);
    frame->RunCode = 171;
    frame->Login = "re'g";
    // The user's row is renamed to match the login, because the move records in IDWhoDo who
    // carried it out.
    Exec("update dbo.mkuser set mklog=N're''g' where mklog=N'reg'");
    frame->LoadResults();
    ASSERT_EQ(frame->Result().RecordCount(), 1);
    CardCalls();

    {   // "No" moves nothing
        vcl::TDialogScript script;
        // The answers are matched by a part of the dialog's text, so the rest of the question may
        // change without touching the test.
        script.Answer("Перенести выбранный дисконт", vcl::mrNo);
        frame->RzToolButton4->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(CardCalls(), "");
    }
    vcl::TDialogScript script;
    script.Answer("Перенести выбранный дисконт", vcl::mrYes);
    // The new numbers take the first ten digits of the identifier with the hyphen left out:
    // 5C1E0000-0000 gives 5C1E000000, with PK- for the card and PB- for the client.
    script.Answer("Создана карта PK-5C1E000000", vcl::mrOk);
    frame->RzToolButton4->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_NE(CardCalls().find("|re'g|pw|PK-5C1E000000|R003|"), std::string::npos);
    EXPECT_FALSE(frame->Moved());
    // The moved client no longer belongs to the preliminary list, so an empty result shows that
    // the click loaded the list once more.
    EXPECT_EQ(frame->Result().RecordCount(), 0) << "the list is read again";
    data::TClientDataSet ds;
    work->OpenQuery("select c.FAMIL, c.IDWhoDo, p.SHORTNAME from dbo.repl_Clients c join dbo.repl_Pacients p on "
                    "p.ID_CLIENT=c.ID_CLIENT where c.ID_CLIENT='PB-5C1E000000'",
                    "clMoved", ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    // The name arrives with a single quote: the doubling belongs to the SQL literal only.
    EXPECT_EQ(ds.FieldByName("FAMIL").AsString(), "О'Брайен");
    EXPECT_EQ(ds.FieldByName("IDWhoDo").AsInteger(), 42);
    EXPECT_EQ(ds.FieldByName("SHORTNAME").AsString(), "Барсик");
}

TEST_F(ResultsGridTest, AFailedMoveOffersItsErrorsAndOpensNoCard) {
    const std::string client = "5C1E0000-0000-4000-8000-0000000000A2";
    Exec("insert into dbo.xum_pred_Clients (idpred_Client, FAMIL) values ('" + client + "', N'Сидоров')");
    Configure(171, "dbo.fn_recept_preliminary_clients", false, false, false);
    frame->RunCode = 171;
    frame->LoadResults();
    // moved meanwhile from another desk: the row still shows here
    Exec("update dbo.xum_pred_Clients set fst_global_Client='X' where idpred_Client='" + client + "'");
    CardCalls();
    vcl::TDialogScript script;
    script.Answer("Перенести выбранный дисконт", vcl::mrYes);
    // Answering no leaves the error text unopened; after that no card may open and no move may be
    // reported.
    script.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    frame->RzToolButton4->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(CardCalls(), "");
    EXPECT_FALSE(frame->Moved());
}

TEST_F(ResultsGridTest, TheCatalogueOpensTheGridOfACabinetNodeWithItsButtonsAndPanes) {
    // The makers have to be registered before the lookup below, which would otherwise find
    // nothing.
    RegisterListMakers();
    // The function puts its argument into the card number, so K-2 in the result proves which
    // number was passed.
    Exec("create function dbo.fn_test_grid_cab (@cab int) returns table as return (select 'K-' + cast(@cab as "
         "varchar(5)) as IDKART, cast(-1 as money) as RESTMONEY, cast(2 as money) as SUSLO)");
    Configure(5, "dbo.fn_test_grid_cab", true, false, false);
    common::TFrameContext c;
    c.Server = &connection;
    c.Login = "reg";
    c.Password = "pw";
    c.RunCode = 5;
    c.ClinicNumber = 1;
    // Cabinet mode sends the cabinet's 2 in the place of the branch; ClinicNumber is 1, so a
    // mix-up would show in the statement.
    c.HasCabinet = c.CabinetMode = true;
    c.CabinetId = 2;
    c.TableKey = "REG_LECH_CAB_001";
    c.ButtonsSet = true;
    c.Buttons = {false, false, false, true, false, true};
    c.ShowAccountPanes = true;
    std::function<void()> refresh;
    // The context carries only a pointer; the maker fills the local function through it, so the
    // variable has to live as long as anything may write to it.
    c.Refresh = &refresh;
    auto maker = common::FindFrameMaker(common::kCatalogueFamily, common::kResultsGridMaker);
    ASSERT_TRUE(maker);
    auto* page = new vcl::TPanel(form.get());
    page->SetParent(form.get());
    auto* grid = dynamic_cast<Tfr_GridSeeResults*>(maker(*page, c));
    ASSERT_TRUE(grid);
    // The maker loads the list itself, exactly once, before it returns.
    EXPECT_EQ(Calls(), std::vector<std::string>{"select * from [dbo].[fn_test_grid_cab](2)"});
    EXPECT_EQ(grid->Result().FieldByName("IDKART").AsString(), "K-2");
    EXPECT_TRUE(grid->RzToolButton6->Enabled());
    EXPECT_FALSE(grid->RzToolButton5->Enabled());
    EXPECT_TRUE(grid->RzToolButton4->Enabled());
    EXPECT_TRUE(grid->dbAccount->Visible());
    EXPECT_EQ(grid->dbAccount->DataField(), "RESTMONEY");
    EXPECT_TRUE(grid->spNotBilled->Visible());
    ASSERT_TRUE(refresh);
    refresh();
    // Reading the calls above emptied the log, so the one statement counted here comes from
    // refresh().
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(ResultsGridTest, TheGridShowsItsCaptionsWholeUnderTheRealFonts) {
    // The fonts are declared before the window and are therefore destroyed after it, so they stay
    // in force for as long as the window exists.
    textfit::RealFonts fonts;
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 700);
    auto* grid = new Tfr_GridSeeResults(&window);
    // All the buttons and both account panes are switched on, the most crowded state of the
    // toolbar, so a caption that is cut here is named in the failure text.
    grid->SetButtons(true, true, true, true, true, true);
    grid->ShowAccountPanes();
    window.Show();
    const auto report = textfit::CutCaptions(window);
    EXPECT_EQ(textfit::Describe(report.cut), "");
}

// A catalogue node's grid runs on the client-search server (seekhost on loopback over the same database):
// the day's cards of 134 with their stored layout, the buttons and panes of 134 in the animal-clinic
// edition; nothing of the grid's goes over the module's own connection.
TEST_F(ResultsGridTest, ACatalogueNodeOpensItsGridOnTheSearchServer) {
    RegisterListMakers();
    const std::string clinic = work->GetClinicID();
    Exec("insert into dbo.repl_Clients (idglobal_clinic, ID_CLIENT, FAMIL, bnrest) values ('" + clinic +
         "', 'CL-7', N'Сидорова', -5)");
    // Two animals of one client: K-7 is dated now and K-8 in 2020, so a list of today's cards must
    // hold K-7 alone.
    Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, NewPole) values ('" + clinic +
         "', 'K-7', 'CL-7', N'Мурка', getdate()), ('" + clinic + "', 'K-8', 'CL-7', N'Старая', '20200101')");
    auto catalogue = std::make_unique<vcl::TForm>(nullptr);
    auto* cat = new common::Tfr_listKartsCATALOG(catalogue.get());
    cat->SetRemoteServer(&connection);
    cat->Login = "reg";
    cat->Password = "pw";
    cat->LoadMenuTree();
    // Loading the menu tree has its own traffic; it is dropped so that only what opening the node
    // sends remains.
    connection.proxy->commandTexts.clear();
    vcl::TDialogScript script;
    for (int i = 0; i < cat->Menu().Items().Count(); ++i)
        if (cat->Menu().Items().Item(i)->Text() == "Карточки за сегодня") cat->Menu().SetSelected(cat->Menu().Items().Item(i));
    cat->OpenSelectedNode();
    EXPECT_EQ(script.Problems(), "");
    vcl::TTabSheet* tab = cat->RzPageControl1->ActivePage();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->ControlCount(), 1);
    auto* grid = dynamic_cast<Tfr_GridSeeResults*>(tab->Controls(0));
    ASSERT_TRUE(grid);
    // The grid must hold another connection than the catalogue's. Together with the empty log and
    // the active result below, this shows that the data came by the other way.
    EXPECT_NE(grid->RemoteServer(), &connection);
    EXPECT_TRUE(Calls().empty()) << "the grid's statements go to the search server";
    ASSERT_TRUE(grid->Result().Active());
    ASSERT_EQ(grid->Result().RecordCount(), 1);
    EXPECT_EQ(grid->Result().FieldByName("IDKART").AsString(), "K-7");
    // The eight columns are the same eight that the layout test lists for 134.
    EXPECT_EQ(grid->DBGridEhsss1->ColumnCount(), 8) << "the stored layout of 134";
    EXPECT_TRUE(grid->RzToolButton5->Enabled());
    EXPECT_FALSE(grid->RzToolButton4->Enabled());
    EXPECT_TRUE(grid->dbAccount->Visible());
}

// The dental edition opens the client of a row through its own card library (the stand-in's recorder).
TEST_F(ResultsGridTest, TheDentalEditionOpensTheClientThroughToothcards) {
    Exec("create function dbo.fn_test_grid_clients () returns table as return (select 'C-9' as ID_Client)");
    Configure(705, "dbo.fn_test_grid_clients", false, false, false);
    frame->RunCode = 705;
    frame->Edition = 2;
    frame->LoadResults();
    {
        vcl::TDialogScript script;
        script.Answer("Библиотек toothcards.dll отсутствует!", vcl::mrOk);
        frame->GridDblClick();
        EXPECT_EQ(script.Problems(), "");
    }
    Install(TOOTHCARDS_FILE, "toothcards");
    // The test loads the library by the same name in order to read the journal that the double
    // click writes.
    auto tooth = os::TLibrary::Load("toothcards");
    ASSERT_TRUE(tooth);
    frame->GridDblClick();
    const std::string journal = tooth->Function<const char* (*)()>("ToothCardsJournal")();
    // The library gets the client's number and not a card number, and its last argument is the
    // address of the connection object itself, written in decimal.
    EXPECT_EQ(journal, "KartaSee|" + std::to_string(vcl::Application->Handle()) + "|reg|pw|C-9|R003|" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(&connection)) + "\n");
    EXPECT_EQ(CardCalls(), "") << "not the animal-clinic card library";
}

} // namespace
} // namespace frontdesk::testing
