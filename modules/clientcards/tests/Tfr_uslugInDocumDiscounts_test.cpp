// The discount commands of the services tab over the real server in-process: the money rules (a fitted
// sum, a percentage on works, a mark-up, a sum spread over equal lines: totals exact to the kopeck), the
// typed figures (parsed, rounded, sent as numbers, refused when they are no number), the guards and F3.

#include "ServicesTabFixture.h"

#include "vcl/Dialogs.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_uslugInDocum;

// Puts the discount commands' tests on the tab fixture, with the rights granted and one more
// service in the catalogue. The lines and the tab are left to each test, because the lines have to
// be in the tables before Host() loads them.
class ServicesDiscountsTest : public clientcards::testing::ServicesTabTest {
protected:
    void SetUp() override {
        ServicesTabTest::SetUp();
        GrantAll();
        // Service 4 has a price that does not divide evenly: at counts 1, 2 and 3 its lines come
        // to 33.33, 66.66 and 99.99, so a round sum spread over them has to leave a remainder.
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, kind) values (4, N'Укол', "
             "33.33, 0)");
    }
    // Works out the document's sum on the server from price, count and discount, independently of
    // the ITOGO column the tab shows. A line without a discount counts as 0 off. The cast to money
    // gives two decimals, so 500 reads "500.00" here and "500" in ListColumn.
    std::string Total() {
        return Scalar("select cast(cast(sum(ROUND(PRICE * SERVICE_COUNT, 2) - isnull(SKIDKA_SUM, 0)) as money) as "
                      "varchar(20)) from dbo.AA_AA_CLIENT_SERVICE where docum_code='D-1'");
    }
    // Counts the recorded command texts that carry a discount procedure, found by a part of its
    // name. A text naming both counts once. The reload through
    // prsys_karta_document_ListClientServices matches neither pattern, so a refused command that
    // only reloads the list still counts as zero.
    int DiscountBatches() {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find("prsys_karta_serv_") != std::string::npos ||
                t.find("SetProcentOnServices") != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(ServicesDiscountsTest, TheRoundingTableComesOutExactToTheKopeck) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> lines; // service, count
        // Queues the typed answer and then runs the command. The answer has to come first, since
        // the prompt opens and is answered inside the click.
        std::function<void(Tfr_uslugInDocum&, vcl::TDialogScript&)> act;
        std::vector<std::string> totals;
        std::string sum;
    };
    const Case cases[] = {
        {"1000.00 fitted over three lines",
         {{1, 1}, {2, 1}, {3, 1}},
         [](Tfr_uslugInDocum& t, vcl::TDialogScript& s) {
             s.AnswerText("1000.00", "Введите требуемую сумму счета");
             t.N17Click(nullptr);
         },
         {"245.84", "590.27", "163.89"},
         "1000.00"},
        {"5,5 % on works",
         {{1, 1}, {2, 1}, {3, 1}},
         [](Tfr_uslugInDocum& t, vcl::TDialogScript& s) {
             // The percentage is rounded line by line: 5.5 % of 1200.50 is 66.0275, so 66.03 comes
             // off and 1134.47 is left. The comma is typed on purpose as the decimal separator.
             s.AnswerText("5,5", "Введите %");
             t.N13Click(nullptr);
         },
         {"472.5", "1134.47", "315"},
         "1921.97"},
        {"-10 % is a mark-up",
         {{1, 1}, {2, 1}, {3, 1}},
         [](Tfr_uslugInDocum& t, vcl::TDialogScript& s) {
             // A negative percentage gives a negative discount, which raises the line: 333.33
             // gains 33.33 and becomes 366.66.
             s.AnswerText("-10", "Введите %");
             t.N12Click(nullptr);
         },
         {"550", "1320.55", "366.66"},
         "2237.21"},
        {"one service fitted",
         {{1, 2}, {2, 1}},
         [](Tfr_uslugInDocum& t, vcl::TDialogScript& s) {
             // This command works on the current line only. The first line is 2 x 500 = 1000 and
             // is fitted to 777.77, while the second keeps its 1200.50.
             t.clClientServices->First();
             s.AnswerText("777.77", "Введите требуемую сумму услуги");
             t.N15Click(nullptr);
         },
         {"777.77", "1200.5"},
         "1978.27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so the lines and materials of the case before are removed
        // first; otherwise they would take a share of the fitted sum.
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_AA_CLIENT_MATERIALS");
        for (const auto& [service, count] : c.lines) {
            const std::string gl = AddLine(service);
            Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_COUNT=" + std::to_string(count) +
                 " where gl_IND_SERVICES='" + gl + "'");
        }
        // Loads the tab only after the counts are set, so the command starts from the same lines
        // the server holds.
        Host();
        vcl::TDialogScript script;
        c.act(*tab, script);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(ListColumn("ITOGO"), c.totals);
        EXPECT_EQ(Total(), c.sum);
    }
}

TEST_F(ServicesDiscountsTest, ASumSpreadOverEqualLinesLeavesTheRestToTheLast) {
    // 100 (points) over 33.33 x 1, x 2, x 3 (199.98): 16.67, 33.33 and the rest 50.00
    for (int count : {1, 2, 3}) {
        const std::string gl = AddLine(4);
        Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_COUNT=" + std::to_string(count) +
             " where gl_IND_SERVICES='" + gl + "'");
    }
    // Calls the procedure directly, with no dialog: each line but the last takes its rounded
    // share, and the last takes what remains of the 100. Rounding can therefore neither lose nor
    // add a kopeck.
    Exec("exec dbo.prsys_services_spreadDiscount 'D-1', null, 100");
    Host();
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"16.66", "33.33", "49.99"}));
    EXPECT_EQ(Total(), "99.98");
    // a discount above the lines' sum is refused and changes nothing
    work->Errors().Clear();
    // 200 is more than the lines' full 199.98. The error is read from the worker afterwards, which
    // is why the earlier errors are cleared before the call.
    work->ExecSQL("exec dbo.prsys_services_spreadDiscount 'D-1', null, 200");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(Total(), "99.98");
}

// Checks the two literal functions on their own first, then through the tab's commands with text
// that is no number and with an empty answer.
TEST_F(ServicesDiscountsTest, TypedFiguresAreParsedRoundedAndSentAsNumbers) {
    struct Case {
        const char* typed;
        const char* money;   // "" refused
        const char* percent; // "" refused
    };
    // Money keeps two decimals and a percentage four, with halves going away from zero: 1000,005
    // becomes 1000.01 and -0.005 becomes -0.01. Spaces around the figure are dropped, but a space
    // inside it makes it no number.
    const Case cases[] = {
        {"1000", "1000.00", "1000.0000"},
        {"1000,005", "1000.01", "1000.0050"},
        {"-0.005", "-0.01", "-0.0050"},
        {" 5,5 ", "5.50", "5.5000"},
        {"abc", "", ""},
        {"1'; drop table dbo.Clients; --", "", ""},
        {"1 000", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An empty expected text marks a refusal, so the same row asks for an exception instead of
        // a literal.
        if (*c.money)
            EXPECT_EQ(Tfr_uslugInDocum::MoneyLiteral(c.typed), c.money);
        else
            EXPECT_THROW(Tfr_uslugInDocum::MoneyLiteral(c.typed), rtl::Exception);
        if (*c.percent)
            EXPECT_EQ(Tfr_uslugInDocum::PercentLiteral(c.typed), c.percent);
        else
            EXPECT_THROW(Tfr_uslugInDocum::PercentLiteral(c.typed), rtl::Exception);
    }
    // text that is no number: its conversion error, nothing sent, the list reloaded
    AddLine(1);
    Host();
    // Forgets the commands sent by the load, so that the reload looked for below can only come
    // from the refused command.
    connection.proxy->commandTexts.clear();
    vcl::TDialogScript script;
    script.AnswerText("abc", "Введите требуемую сумму счета");
    script.Answer("'abc' is not a valid", vcl::mrOk);
    tab->N17Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(DiscountBatches(), 0);
    EXPECT_NE(IndexOf(connection.proxy->commandTexts, "prsys_karta_document_ListClientServices"), -1);
    EXPECT_EQ(Total(), "500.00");
    // an empty answer sends nothing either
    script.AnswerText("", "Введите %");
    tab->N13Click(nullptr);
    EXPECT_EQ(script.Problems(), "");
    // The recorded texts are not cleared between the two answers, so this zero covers both
    // commands.
    EXPECT_EQ(DiscountBatches(), 0);
}

// The four menu items must stop at a bill and at loyalty lines, whereas F3 goes straight to
// fitting the sum.
TEST_F(ServicesDiscountsTest, TheGuardsRefuseEveryItemAndF3FitsTheBillWithoutThem) {
    const std::string billed = AddLine(1);
    AddLine(2);
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=8 where gl_IND_SERVICES='" + billed + "'");
    Host();
    vcl::TDialogScript script;
    // One billed line is enough to refuse all four, although the second line is free.
    for (auto* item : {tab->N15, tab->N17, tab->N13, tab->N12}) {
        SCOPED_TRACE(item->Caption());
        script.Answer("В данном документе уже имеется счет!.", vcl::mrOk);
        item->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // The line goes from billed to loyalty without another Host(), so the second message shows
    // that the guard follows the server's present state and not the lines loaded at the start.
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=null, iduds_uuid=newid() where gl_IND_SERVICES='" +
         billed + "'");
    for (auto* item : {tab->N15, tab->N17, tab->N13, tab->N12}) {
        SCOPED_TRACE(item->Caption());
        script.Answer("Услуги прошли через UDS, чтобы сделать скидки, вначале сделайте UDS возврат!",
                      vcl::mrOk);
        item->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    // Covers all eight refused clicks at once: none of them sent a discount.
    EXPECT_EQ(DiscountBatches(), 0);
    // F3 on the free line: the whole bill's free lines fitted, the loyalty line kept
    Exec("update dbo.AA_AA_CLIENT_SERVICE set iduds_uuid=null where gl_IND_SERVICES='" + billed + "'");
    // The line is billed again, so it must keep its 500. The sum typed below goes to the free line
    // alone: 1200.50 becomes 1000, and the document holds 1500 in all.
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=8 where gl_IND_SERVICES='" + billed + "'");
    Host();
    tab->clClientServices->Last();
    script.AnswerText("1000", "Введите требуемую сумму счета");
    // No answer is queued for a guard's message, so a message here would show up in Problems().
    tab->ServicesKey(vcl::VK_F3, 0);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"500", "1000"}));
}

} // namespace
