// The printed outpatient card and the card toolbar's prints over the server in-process: the page, its
// bands and rows, the barcode of the card code in code set A drawn on the display list and written to
// PDF; the print-mode, documents and period dialogs; the prints through a recording print kit and the
// HTML view.

#include "CardFixture.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardPrintDialogs.h"
#include "modules/clientcards/card/TRepKarta.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"

#include "common/foundation/PrintWebForm.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "print/Barcode.h"
#include "print/QuickRep.h"
#include "print/Render.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// cairo and fontconfig keep font caches for the life of the process; free them before leak checking.
struct ReleaseRenderCaches : ::testing::Environment {
    // The print:: qualifier is needed: inside the struct the bare name means the struct itself,
    // not the function. GoogleTest calls this once, after the last test of the run.
    void TearDown() override { print::ReleaseRenderCaches(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The pointer
// exists so that its initializer registers the environment before main starts the tests.
const auto* const kReleaseRenderCaches = ::testing::AddGlobalTestEnvironment(new ReleaseRenderCaches);

using clientcards::TRepKarta;

// Stands in for the real print kit and turns each call into one line of text, so a test can
// compare what was printed, with which arguments and in what order, in a single vector comparison.
class RecordingPrintKit : public clientcards::ICardPrintKit {
public:
    std::vector<std::string> calls;
    // Makes both print methods throw after they have recorded the call, so a failed print still
    // counts in calls.
    bool fail = false;
    void PrintMAIN_LIST(remote::TCustomRemoteServer* server, const std::string& card) override {
        // The word "server" appears only when a non-null server was passed: card K1 gives
        // "MAIN_LIST server K1 AMB". The closing AMB is fixed text added here, not an argument.
        calls.push_back(std::string("MAIN_LIST ") + (server ? "server " : "") + card + " AMB");
        if (fail) throw rtl::Exception("нет принтера");
    }
    void PrintUniversalDOC(remote::TCustomRemoteServer* server, int printFormId, int mode,
                           const std::string& code) override {
        // Form 10, mode 3 and code K1 give "DOC server 10 3 K1". The std::string around the
        // conditional is required, as two character pointers cannot be added.
        calls.push_back("DOC " + std::string(server ? "server " : "") + std::to_string(printFormId) + " " +
                        std::to_string(mode) + " " + code);
        if (fail) throw rtl::Exception("нет принтера");
    }
};

// Registers the recording kit for the length of one test and fills in the fields of card K1 and
// its owner CL1 that the report prints. The two updates change existing rows only, so both rows
// must already be there when the base SetUp returns.
class CardPrintTest : public clientcards::testing::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        clientcards::RegisterCardPrintKit(&kit);
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (901, N'Собака')");
        Exec("update dbo.Pacients set ID_Vid=901, OldKartID='OLD-7', UNI_COD='643090000012345', pf=N'Граф' where "
             "IDKART='K1'");
        Exec("update dbo.Clients set Tel_dom='84951234567', Email='petrov@example.ru' where ID_Client='CL1'");
    }
    void TearDown() override {
        // The registration holds a pointer to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        clientcards::RegisterCardPrintKit(nullptr);
        CardTest::TearDown();
    }
    RecordingPrintKit kit;
};

// The modules of the bars drawn in the rectangle (one list entry per bar, `module` units wide).
std::vector<bool> DrawnModules(const print::TDisplayList& page, const vcl::TRect& r, int module) {
    std::vector<std::pair<int, int>> bars;
    // A bar counts only if it is black and lies wholly inside r, so the caller has to allow for
    // rounding at the edges.
    for (const auto& op : page)
        if (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == vcl::clBlack && op.Rect.Left >= r.Left &&
            op.Rect.Right <= r.Right && op.Rect.Top >= r.Top && op.Rect.Bottom <= r.Bottom)
            bars.emplace_back(op.Rect.Left, op.Rect.Right);
    std::vector<bool> modules;
    // Also protects the call to front() below, which is undefined on an empty vector.
    if (bars.empty()) return modules;
    const int x0 = bars.front().first;
    for (const auto& [left, right] : bars) {
        // The first resize fills the gap up to the bar with false, the second fills the bar with
        // true. With module 3 and bars 100-106 and 109-112 the length goes 0, 2, 3, 4 and the
        // result is 1101.
        modules.resize(static_cast<std::size_t>((left - x0) / module), false);
        modules.resize(static_cast<std::size_t>((right - x0) / module), true);
    }
    return modules;
}

// Lets an expected pattern be written as text: "1101" becomes true, true, false, true.
std::vector<bool> Modules(const char* bits) {
    std::vector<bool> m;
    for (const char* c = bits; *c; ++c) m.push_back(*c == '1');
    return m;
}

TEST_F(CardPrintTest, TheCardPrintsOnOneLandscapePageWithItsRowsAndTheBarcodeInCodeSetA) {
    vcl::TDialogScript script;
    TRepKarta report(nullptr);
    report.SetRemoteServer(&connection);
    report.IdKart = "K1";
    // The server and the card code are set first because the load uses them; the title and the
    // barcode text follow, and all of it precedes Prepare, which lays out the page.
    report.LoadCard();
    report.QuickRep().SetReportTitle("Амбулаторная карта");
    report.SetBarcodeText("K1");
    const auto& page = report.QuickRep().Page();
    EXPECT_EQ(page.Orientation, print::poLandscape);
    EXPECT_DOUBLE_EQ(page.LeftMargin, 10);
    EXPECT_DOUBLE_EQ(page.BottomMargin, 10);
    EXPECT_NEAR(report.PageHeader().Height(), print::PixelsToMm(91), 0.01);
    EXPECT_NEAR(report.Title().Height(), print::PixelsToMm(624), 0.01);
    const auto prepared = report.QuickRep().Prepare();
    ASSERT_EQ(prepared.PageCount(), 1);
    EXPECT_NEAR(prepared.PageWidth, 297, 0.01);
    // every value of the view on its row, each over a line
    std::vector<std::string> texts;
    // Text reaches the display list as two kinds of operation, and both are collected. The search
    // below compares whole strings, so a label joined to its value would not match.
    for (const auto& op : prepared.Pages[0])
        if (op.Kind == vcl::TDrawKind::Text || op.Kind == vcl::TDrawKind::DrawText) texts.push_back(op.Text);
    for (const char* t : {"АМБУЛАТОРНАЯ КАРТА", "K1", "Старый код карты:", "OLD-7", "Кличка:", "Рекс", "Вид:", "Собака",
                          "№ микрочипа", "643090000012345", "Отец:", "Граф", "Код дисконтной карты владельца:", "CL1",
                          "Ф.И.О. владельца:", "Петров П.П.", "Телефон домашний:", "84951234567", "E-mail:",
                          "petrov@example.ru"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    int lines = 0;
    for (const auto& op : prepared.Pages[0]) lines += op.Kind == vcl::TDrawKind::Line;
    EXPECT_GE(lines, 22); // a line under each of the 22 values
    // the barcode: start A, the card code, its check value and the stop, as drawn
    const print::TQRPlacement* bar = nullptr;
    // The pointer stays null if no placement has this name, hence the assertion before it is used.
    for (const auto& p : prepared.Placements)
        if (p.Name == "QRBarcode1") bar = &p;
    ASSERT_NE(bar, nullptr);
    // Placements are in millimetres and the display list in tenths of a millimetre: 12.34 mm
    // becomes 123. The rectangle is then widened by one unit on each side, so that rounding does
    // not push an outer bar outside it.
    const auto mm = [](double v) { return static_cast<int>(std::lround(v * 10)); };
    const vcl::TRect r = vcl::Rect(mm(bar->Left) - 1, mm(bar->Top) - 1, mm(bar->Left + bar->Width) + 1,
                                   mm(bar->Top + bar->Height) + 1);
    // DrawnModules divides by this width, so it must not round down to zero.
    const int module = std::max(1, static_cast<int>(std::lround(print::PixelsToMm(1) * 10)));
    const auto drawn = DrawnModules(prepared.Pages[0], r, module);
    // For K1 in code set A the values are 103 for the start, 43 for K and 17 for 1. The check
    // value is (103 + 43*1 + 17*2) mod 103 = 77. Four symbols of 11 modules and a stop of 13 make
    // 57 modules.
    const auto symbol = print::EncodeBarcode(print::TBarcodeKind::Code128A, "K1");
    EXPECT_EQ(drawn, symbol.Rows[0]);
    // 11 modules of start and 13 of stop: with fewer, the iterator arithmetic below would leave
    // the vector. The two literal patterns check the symbol independently of the encoder used for
    // the comparison above.
    ASSERT_GE(drawn.size(), 24u);
    EXPECT_EQ(std::vector<bool>(drawn.begin(), drawn.begin() + 11), Modules("11010000100")); // start A
    EXPECT_EQ(std::vector<bool>(drawn.end() - 13, drawn.end()), Modules("1100011101011"));   // stop
    EXPECT_EQ(script.Problems(), "");

    const auto pdf = std::filesystem::temp_directory_path() /
                     ("TRepKarta_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pdf");
    prepared.ExportToPdf(pdf.string());
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // Windows does not delete a file that is still open, so the stream is closed before the
    // remove.
    in.close();
    std::filesystem::remove(pdf);
}

TEST_F(CardPrintTest, ACardWithoutARowPrintsTheLabelsAndTheBarcodeAndACodeOutsideTheSetNone) {
    struct Case {
        const char* card;
        bool barcode;
    };
    // The first code has only capitals, digits and hyphens, which set A can encode, so bars appear
    // even though no such card exists. The second has lower-case and Cyrillic letters, which set A
    // lacks, and must leave the page without bars.
    for (const auto& c : {Case{"NO-SUCH-1", true}, Case{"k-1 малый", false}}) {
        SCOPED_TRACE(c.card);
        TRepKarta report(nullptr);
        report.SetRemoteServer(&connection);
        report.IdKart = c.card;
        report.LoadCard();
        report.SetBarcodeText(c.card);
        EXPECT_TRUE(report.qKartSee().IsEmpty());
        const auto prepared = report.QuickRep().Prepare();
        ASSERT_EQ(prepared.PageCount(), 1);
        bool label = false, bars = false;
        for (const auto& op : prepared.Pages[0]) {
            label = label || op.Text == "Ф.И.О. владельца:";
            // Any black filled rectangle on the page counts as a bar, so this works only while the
            // report paints no other black fill.
            bars = bars || (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == vcl::clBlack);
        }
        EXPECT_TRUE(label);
        EXPECT_EQ(bars, c.barcode);
    }
}

TEST_F(CardPrintTest, TheDialogsSizeTheirFormsAndStartAsTheCallerNeeds) {
    vcl::TForm modeForm(nullptr);
    // The form owns the frame created on it and frees it, so the test keeps a plain pointer and
    // does not delete it.
    auto* mode = new clientcards::Tfr_getIdPrintKart(&modeForm);
    EXPECT_EQ(modeForm.ClientWidth(), 217 + 10);
    EXPECT_EQ(modeForm.ClientHeight(), 117 + 20);
    EXPECT_EQ(modeForm.Caption(), "Выбор режима печати");
    EXPECT_EQ(modeForm.BorderStyle(), vcl::bsToolWindow);
    EXPECT_EQ(mode->RzRadioGroup1->Items().Count(), 2);
    mode->RzButton1->Click();
    // 1 is the modal result for OK and 2, checked for the period dialog below, is the one for
    // Cancel. The forms are never shown; the button click alone sets the result.
    EXPECT_EQ(modeForm.ModalResult(), 1);

    vcl::TForm periodForm(nullptr);
    auto* period = new clientcards::Tfr_periodSet(&periodForm);
    EXPECT_EQ(periodForm.ClientWidth(), 309 + 20);
    EXPECT_EQ(periodForm.ClientHeight(), 142 + 30);
    EXPECT_EQ(periodForm.Caption(), "Выбор периода для детализации");
    EXPECT_EQ(rtl::DateOf(period->BeginDate()), rtl::Date());
    EXPECT_EQ(rtl::DateOf(period->EndDate()), rtl::Date());
    period->RzButton2->Click();
    EXPECT_EQ(periodForm.ModalResult(), 2);

    // The ids are inserted as 30, 10, 20, so a list left in insertion order would fail the check
    // below.
    Exec("insert into dbo.mkt_listdocs (idotch, namedocs) values (30, N'Согласие'), (10, N'Договор'), "
         "(20, N'Заявление')");
    vcl::TForm docsForm(nullptr);
    auto* docs = new clientcards::TFr_Spisok_docs(&docsForm);
    EXPECT_EQ(docsForm.ClientWidth(), 357 + 10);
    docs->RemoteServer = &connection;
    docs->LoadDocuments();
    EXPECT_EQ(docs->RzCheckList1->Items().ToVector(), (std::vector<std::string>{"Договор", "Заявление", "Согласие"}));
    docs->RzButton1->Click(); // nothing ticked: OK with no choice
    EXPECT_EQ(docsForm.ModalResult(), 1);
    EXPECT_TRUE(docs->Chosen.empty());
    // Row 2 is ticked before row 0, yet 10 is expected before 30: the choice follows the order of
    // the list, not of the ticks, and holds document ids, not row numbers.
    docs->RzCheckList1->SetChecked(2, true);
    docs->RzCheckList1->SetChecked(0, true);
    docs->RzButton1->Click();
    EXPECT_EQ(docs->Chosen, (std::vector<int>{10, 30}));
}

// Adds the toolbar for card K1 and owner CL1 together with the window and view that receive its
// HTML. The view belongs to htmlWindow and the bar to window, so both raw pointers are only
// borrowed.
class ToolbarPrintTest : public CardPrintTest {
protected:
    void SetUp() override {
        CardPrintTest::SetUp();
        htmlWindow = std::make_unique<vcl::TForm>(nullptr);
        view = new common::Tfr_printWebForm(htmlWindow.get());
        bar = new clientcards::Tfr_PanInsrtr(&window);
        bar->SetRemoteServer(&connection);
        bar->IdKart = "K1";
        bar->IdClient = "CL1";
        bar->HtmlWindow = htmlWindow.get();
        bar->HtmlView = view;
    }
    void SetHExcel(int mode) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        // The second argument creates the key when it does not exist yet.
        reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true);
        reg.WriteInteger("H_EXCEL", mode);
    }
    vcl::TForm window{nullptr};
    std::unique_ptr<vcl::TForm> htmlWindow;
    common::Tfr_printWebForm* view = nullptr;
    clientcards::Tfr_PanInsrtr* bar = nullptr;
};

TEST_F(ToolbarPrintTest, TheOutpatientCardByThePrintModeOfTheRegistry) {
    struct Case {
        int registry;      // -1: no value
        int chosen;        // the radio item at OK
        int excelAnswer;   // 0: not asked
        std::vector<std::string> calls;
        bool preview;
    };
    // The row without a registry value has to stay first: a value written by one row remains for
    // the rows after it. The two rows with value 1 differ only in the answer about Excel, and only
    // Yes reaches the kit.
    const Case cases[] = {
        {-1, 0, 0, {}, true},
        {1, 1, vcl::mrYes, {"MAIN_LIST server K1 AMB"}, false},
        {1, 1, vcl::mrNo, {}, false},
        {0, 0, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registry);
        if (c.registry >= 0) SetHExcel(c.registry);
        kit.calls.clear();
        // -2 is neither an item index nor the -1 of an empty radio group, so a dialog that never
        // opened shows up in the check of the starting item.
        int started = -2;
        vcl::TDialogScript script;
        script.OnModal("TForm", [&](vcl::TCustomForm& form) {
            auto* frame = dynamic_cast<clientcards::Tfr_getIdPrintKart*>(form.Components(0));
            ASSERT_NE(frame, nullptr);
            started = frame->RzRadioGroup1->ItemIndex();
            frame->RzRadioGroup1->SetItemIndex(c.chosen);
            frame->RzButton1->Click();
        });
        if (c.excelAnswer) script.Answer("Внимание! Вывод осуществляется в Microsoft Excel. Продолжить?", c.excelAnswer);
        int previews = 0;
        std::string title;
        // The handler captures locals of this iteration by reference, so the previous one must be
        // put back before they go out of scope.
        auto previous = print::SetReportPreviewHandler([&](print::TQRPreview& p, const std::string& t) {
            ++previews;
            title = t;
            EXPECT_EQ(p.PageCount(), 1);
        });
        bar->RzToolButton2->Click();
        print::SetReportPreviewHandler(previous);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(started, c.registry == 1 ? 1 : 0);
        EXPECT_EQ(kit.calls, c.calls);
        EXPECT_EQ(previews, c.preview ? 1 : 0);
        if (c.preview) {
            EXPECT_EQ(title, "Амбулаторная карта");
        }
    }
}

TEST_F(ToolbarPrintTest, ContractsAndAllDocumentsGoToThePrintKitInOrder) {
    Exec("insert into dbo.mkt_listdocs (idotch, namedocs) values (10, N'Договор'), (20, N'Заявление')");
    vcl::TDialogScript script;
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Печать документов");
        auto* docs = dynamic_cast<clientcards::TFr_Spisok_docs*>(form.Components(0));
        ASSERT_NE(docs, nullptr);
        docs->RzCheckList1->SetChecked(0, true);
        docs->RzCheckList1->SetChecked(1, true);
        docs->RzButton1->Click();
    });
    bar->RzToolButton3->SetVisible(true);
    bar->RzToolButton3->Click();
    // Contracts pass the ticked document id as the form, mode 3 and the card code. The print of
    // all documents below passes mode 1 and each document's own code.
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"DOC server 10 3 K1", "DOC server 20 3 K1"}));

    // all documents: oldest first, the print form of the kind or -1
    Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in ('QV', 'QN'); insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, IDOTCHET) values ('QV', N'Визит', 55), "
         "('QN', N'Без формы', null)");
    // D2 is inserted before D1 to prove the sorting by date. D2 gets form 55 from its kind, D1
    // gets -1 because its kind has a null form, and D3 gets -1 for kind XX. D9 belongs to card K2
    // and must not appear.
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, IDKart_P, DatDoc) values "
         "('D2', 'QV', 'K1', 'K1', '20260105'), ('D1', 'QN', 'K1', 'K1', '20260101'), "
         "('D3', 'XX', 'K1', 'K1', '20260107'), ('D9', 'QV', 'K2', 'K2', '20260101')");
    kit.calls.clear();
    script.Answer("Вы действительно хотите вывести на печать все документы? \r\nЭто процесс занимает достаточное "
                  "количество времени!",
                  vcl::mrYes);
    bar->RzToolButton5->Click();
    EXPECT_EQ(kit.calls, (std::vector<std::string>{"DOC server -1 1 D1", "DOC server 55 1 D2", "DOC server -1 1 D3"}));
    EXPECT_EQ(bar->FindPrintFormId("NOPE"), -1);
    // a failure inside the kit is shown with its message, and the next document still prints
    kit.calls.clear();
    kit.fail = true;
    script.Answer("Вы действительно хотите вывести на печать все документы?", vcl::mrYes);
    // The three error messages that follow have no scripted answer of their own.
    script.SetAcceptPlainMessages(true);
    bar->RzToolButton5->Click();
    EXPECT_EQ(kit.calls.size(), 3u);
    int shown = 0;
    for (const auto& t : script.Texts()) shown += t == "Exception error: нет принтера";
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(script.Problems(), "");
    // a card without documents prints nothing and asks only
    kit.calls.clear();
    bar->IdKart = "K3";
    // The answer is Yes, so the empty list of calls comes from the card having no documents and
    // not from a refusal.
    script.Answer("Вы действительно хотите вывести на печать все документы?", vcl::mrYes);
    bar->RzToolButton5->Click();
    EXPECT_TRUE(kit.calls.empty());
    // without a print kit nothing happens
    clientcards::RegisterCardPrintKit(nullptr);
    EXPECT_NO_THROW(bar->PrintDocument("D1", 1, 55));
}

TEST_F(ToolbarPrintTest, TheDetailEndsAtTheLastMomentOfTheLastDayAndShowsInTheView) {
    // The rows sit on the edges of the period 10 to 12 January: its first midnight and the last
    // second of its final day belong to it, the next midnight does not.
    Exec("insert into dbo.HH_HISTORY_DOCUMENTS (DOCUM_CODE, HH_DOC_CODE, IDKART, DatDoc) values "
         "('D-EARLY', 'QV', 'K1', '20260110 00:00:00'), ('D-LATE', 'QV', 'K1', '20260112 23:59:59'), "
         "('D-AFTER', 'QV', 'K1', '20260113 00:00:00')");
    vcl::TDialogScript script;
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        auto* p = dynamic_cast<clientcards::Tfr_periodSet*>(form.Components(0));
        ASSERT_NE(p, nullptr);
        p->cxDateEdit1->SetDate(rtl::EncodeDate(2026, 1, 10));
        p->cxDateEdit2->SetDate(rtl::EncodeDate(2026, 1, 12));
        p->RzButton1->Click();
    });
    // Cleared so that the search below sees only the SQL sent by this click.
    connection.proxy->commandTexts.clear();
    bar->RzToolButton8->Click();
    EXPECT_EQ(script.Problems(), "");
    // .997 is the last moment of a day that the SQL Server datetime type can hold; .999 would
    // round up to midnight of the next day and let D-AFTER in.
    EXPECT_NE(IndexOf(TakeTexts(), "select dbo.fn_HTML_DETALISATION('CL1','20260110','20260112 23:59:59.997')"), -1);
    const std::string html = view->HtmlLines().Text();

    EXPECT_NE(html.find("D-EARLY"), std::string::npos);
    EXPECT_NE(html.find("D-LATE"), std::string::npos);
    EXPECT_EQ(html.find("D-AFTER"), std::string::npos);
    EXPECT_EQ(htmlWindow->Caption(), "Печать Детализации");
    EXPECT_TRUE(htmlWindow->Visible());
    EXPECT_EQ(view->MailCardId, "K1");

    // a failing detail: the error with the offer to copy it and the SQL, and the view still shows
    Exec("drop function dbo.fn_HTML_DETALISATION");
    // The dates are left as the dialog sets them, which is today. That is why the clipboard check
    // below stops after the client code and does not name a period.
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        dynamic_cast<clientcards::Tfr_periodSet*>(form.Components(0))->RzButton1->Click();
    });
    script.Answer(vcl::mrYes);
    bar->RzToolButton8->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_NE(vcl::Clipboard().AsText().find("select dbo.fn_HTML_DETALISATION('CL1'"), std::string::npos);
    EXPECT_FALSE(view->HtmlLines().Text().empty()); // the message in place of the page

    // cancelled: nothing more
    script.OnModal("TForm", [](vcl::TCustomForm& form) {
        dynamic_cast<clientcards::Tfr_periodSet*>(form.Components(0))->RzButton2->Click();
    });
    // Without this the SQL of the failed attempt would still be in the list and the check for its
    // absence would find it.
    connection.proxy->commandTexts.clear();
    bar->RzToolButton8->Click();
    EXPECT_EQ(IndexOf(TakeTexts(), "fn_HTML_DETALISATION"), -1);
}

TEST_F(ToolbarPrintTest, TheFeedingHistoryShowsInTheViewWithItsCaptionUnchanged) {
    // The period detail replaces the window's caption, so a recognisable one is set here to show
    // that this button leaves it alone.
    htmlWindow->SetCaption("Окно просмотра");
    bar->RzToolButton9->Click();
    EXPECT_NE(view->HtmlLines().Text().find("K1"), std::string::npos);
    EXPECT_EQ(htmlWindow->Caption(), "Окно просмотра");
    EXPECT_TRUE(htmlWindow->Visible());
}

} // namespace
