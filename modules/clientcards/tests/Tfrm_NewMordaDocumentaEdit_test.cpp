// The document edit frame over the real server in-process: the captions of the header editors and the
// status panes, "Копировать код" on the card's and the number's panes, the tabs and the waiting-list
// block by kind, "Шаблоны" refused on a visit, the save button's indicator and date editors, "Отмена" and closing with
// unsaved edits.

#include "DocumentFixture.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"

#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using clientcards::Tfrm_NewMordaDocumentaEdit;
using data::TDataSetState;

// Each test shows a document through Show() and works on it through the frame's controls and
// frame->Document. The windows are local to a test or to one pass of its loop, so no frame is
// carried over to the next case.
class DocumentEditFrameTest : public clientcards::testing::DocumentTest {
protected:
    // A new document of the kind shown in the frame on its own window.
    Tfrm_NewMordaDocumentaEdit* Show(vcl::TForm& form, const std::string& kind) {
        // The form owns the frame and frees it, so the returned pointer is good only while the
        // caller's form lives.
        auto* frame = new Tfrm_NewMordaDocumentaEdit(&form);
        auto& doc = *frame->Document;
        // Connection, clinic, login, card and kind are in place before NewDocument() creates the
        // document from them. ShowDocument() comes last because the tabs, captions and
        // waiting-list block depend on the kind.
        doc.SetRemoteServer(&connection);
        doc.IdGlobalClinic = kClinic;
        doc.SetLogin("Иванова");
        doc.IdKart = "K1";
        doc.DocKind = kind;
        doc.ParentCode = "XX";
        doc.NewDocument();
        frame->ShowDocument();
        return frame;
    }
};

TEST_F(DocumentEditFrameTest, TabsAndTheWaitingListBlockFollowTheKind) {
    // One row per kind. "QV" has the waiting-list block and the bills tab, "EXM" only the services
    // tab, "NOF" none of them; a tab that is off is disabled and has "(недоступно)" added to its
    // caption.
    struct Case {
        const char* kind;
        bool wait, services, bills;
    } cases[] = {{"EXM", false, true, false}, {"QV", true, false, true}, {"NOF", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vcl::TDialogScript script;
        vcl::TForm form(nullptr);
        Tfrm_NewMordaDocumentaEdit* frame = Show(form, c.kind);
        // The window takes its size from the frame plus a margin: 1047 + 20 = 1067 wide and 670 +
        // 30 = 700 high.
        EXPECT_EQ(form.Width(), 1047 + 20);
        EXPECT_EQ(form.Height(), 670 + 30);
        EXPECT_EQ(frame->Align(), vcl::alClient);
        EXPECT_EQ(frame->cxDBCheckBox1->Visible(), c.wait);
        EXPECT_EQ(frame->cxDBLookupComboBox1->Visible(), c.wait);
        EXPECT_EQ(frame->lbSpecial->Visible(), c.wait);
        // The start label is expected for every kind, unlike the three controls above it.
        EXPECT_TRUE(frame->lbStart->Visible());
        EXPECT_EQ(frame->tabSheetServices->Enabled(), c.services);
        EXPECT_EQ(frame->tabSheetServices->Caption(),
                  c.services ? "Услуги и материалы" : "Услуги и материалы (недоступно)");
        EXPECT_EQ(frame->tabSheetInvoices->Enabled(), c.bills);
        EXPECT_EQ(frame->tabSheetInvoices->Caption(), c.bills ? "Счета и накладные" : "Счета и накладные (недоступно)");
        // the header editors on the header row and their lists
        EXPECT_EQ(frame->dcsp_doctor->DataSource(), frame->Document->GetHeaderSource());
        EXPECT_EQ(frame->dcsp_doctor->ListSource(), frame->Document->GetDoctorsSource());
        // Nothing here picks a doctor: a new document already carries the one behind the login
        // "Иванова", and the box shows the full name from its list.
        EXPECT_EQ(frame->dcsp_doctor->Text(), "Иванова И.И.");
        EXPECT_EQ(frame->rzDbStatusDocumCode->Caption(), frame->Document->DocumCode);
        // The document builds its pages on its own host, which has to sit on the document tab to
        // be seen there.
        EXPECT_EQ(frame->Document->PageHost()->Parent(), frame->tabSheetDocument);
        EXPECT_EQ(script.Problems(), "");
    }
}

// The caption a user reads for a control: the label that names it as its focus control, or else the
// label just left of it on the same line of its parent.
std::string CaptionOf(const vcl::TControl& control) {
    // A control without a parent has no neighbours to search; the loop is then skipped and the
    // result is "".
    const vcl::TWinControl* parent = control.Parent();
    const vcl::TLabel* best = nullptr;
    for (int i = 0; parent && i < parent->ControlCount(); ++i) {
        auto* label = dynamic_cast<const vcl::TLabel*>(parent->Controls(i));
        // Hidden labels do not count, since a user could not read them.
        if (!label || !label->Visible()) continue;
        // An explicit focus link wins at once, whatever nearer label has been found so far.
        if (label->FocusControl() == &control) return label->Caption();
        // The two overlap vertically. A label from 10 to 23 and a control from 8 to 29 share a
        // line, as 10 < 29 and 8 < 23; a control starting exactly at 23 would not.
        const bool sameLine = label->Top() < control.Top() + control.Height() && control.Top() < label->Top() + label->Height();
        // The label must end at or before the control's left edge, and the rightmost such label
        // wins: with labels at 10 and 120 before a control at 200, the one at 120 is taken.
        if (sameLine && label->Left() + label->Width() <= control.Left() && (!best || label->Left() > best->Left()))
            best = label;
    }
    // An empty result matches none of the expected captions, so a control without a label fails
    // the test.
    return best ? best->Caption() : "";
}

TEST_F(DocumentEditFrameTest, TheHeaderEditorsAndTheStatusPanesAreCaptioned) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    // Of the kinds tested above, only "QV" shows the specialist box, which is among the controls
    // checked here.
    Tfrm_NewMordaDocumentaEdit* frame = Show(form, "QV");
    const std::pair<vcl::TControl*, const char*> captions[] = {
        {frame->dcsp_doctor, "Доктор"},
        {frame->dcsp_assistent, "Ассистент"},
        {frame->dcsp_lechdoctor, "Лечащий врач"},
        {frame->dcsp_sostslu, "Состояние случая"},
        {frame->dcsp_prognos, "Прогноз"},
        {frame->cxDBLookupComboBox1, "Специалист"},
        {frame->cxDBTimeEdit1, "Начало"},
        {frame->rzDbStatusKarta, "Карта"},
        {frame->rzDbStatusDocumCode, "Документ"},
        {frame->rzDbStatusDocumDate, "Дата"},
        {frame->rzDbStatusOperator, "Оператор"},
        {frame->rzDbStatusLastEdit, "Изменено"}};
    for (const auto& [control, caption] : captions) {
        SCOPED_TRACE(control->Name());
        EXPECT_TRUE(control->Visible());
        EXPECT_EQ(CaptionOf(*control), caption);
    }
    EXPECT_EQ(frame->rzDbStatusKarta->Hint(), "Код амбулатороной карты");
    EXPECT_EQ(frame->rzDbStatusDocumCode->Hint(), "Номер документа");
    EXPECT_EQ(frame->rzDbStatusDocumDate->Hint(), "Дата документа");
    EXPECT_EQ(script.Problems(), "");
}

// The states of the case are long texts: their list opens 250 wide under its 150-pixel box; the other
// boxes' lists keep their boxes' width.
TEST_F(DocumentEditFrameTest, TheCaseStateListOpensWiderThanItsBox) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    Tfrm_NewMordaDocumentaEdit* frame = Show(form, "QV");
    form.Show();
    // The second box is the counter-example: its list must stay at 150, so a widening applied to
    // every box would be caught.
    const std::pair<vcl::TcxDBLookupComboBox*, int> boxes[] = {{frame->dcsp_sostslu, 250}, {frame->dcsp_prognos, 150}};
    for (const auto& [box, width] : boxes) {
        SCOPED_TRACE(box->Name());
        box->SetDroppedDown(true);
        // Stops the test if no list opened, as the next line reads through this pointer.
        ASSERT_NE(box->DropDownList(), nullptr);
        EXPECT_EQ(box->DropDownList()->BoundsRect().Width(), width);
        // Closed again so that the next box is measured with no other list open.
        box->SetDroppedDown(false);
    }
    EXPECT_EQ(script.Problems(), "");
}

// A right click on the card's or the number's pane offers "Копировать код", which puts the pane's
// value on the clipboard.
TEST_F(DocumentEditFrameTest, CopyCodeOnTheCardAndNumberPanesPutsTheirValueOnTheClipboard) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    Tfrm_NewMordaDocumentaEdit* frame = Show(form, "EXM");
    form.Show();
    // "K1" is the card set in Show(); the number is read from the document because it is assigned
    // when the document is created.
    const std::pair<vcl::TcxDBLabel*, std::string> panes[] = {{frame->rzDbStatusKarta, "K1"},
                                                              {frame->rzDbStatusDocumCode, frame->Document->DocumCode}};
    for (const auto& [pane, value] : panes) {
        SCOPED_TRACE(pane->Name());
        // With an empty value the last comparison would hold even if nothing had been copied,
        // because the clipboard is emptied first.
        ASSERT_FALSE(value.empty());
        // Emptied on each pass, so the value copied from the previous pane cannot pass for this
        // one.
        vcl::Clipboard().SetAsText("");
        vcl::TInput::RightClickAt(pane, 4, 4);
        vcl::TPopupMenu* menu = pane->PopupMenu();
        // These checks stop the test before the menu or its list is used while missing or closed.
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->IsOpen());
        ASSERT_EQ(menu->OpenList()->ItemCount(), 1);
        EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Копировать код");
        vcl::TInput::ClickItem(menu->OpenList(), 0);
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_EQ(vcl::Clipboard().AsText(), value);
    }
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(DocumentEditFrameTest, TemplatesAreRefusedOnAVisit) {
    for (const char* kind : {"QV", "EXM"}) {
        SCOPED_TRACE(kind);
        vcl::TDialogScript script;
        vcl::TForm form(nullptr);
        Tfrm_NewMordaDocumentaEdit* frame = Show(form, kind);
        int opened = 0;
        // Counts the openings of the template list and cancels it, so nothing is applied. It is
        // registered for both kinds, so that a window wrongly opened on a visit would be counted.
        script.OnModal("frmListShablones", [&](vcl::TCustomForm& window) {
            ++opened;
            window.SetModalResult(vcl::mrCancel);
        });
        // The refusal is expected on a visit only; for "EXM" no message is scripted.
        if (std::string(kind) == "QV") script.Answer("Установка шаблонов на визит запрещена!", vcl::mrOk);
        frame->RzButton1->Click();
        EXPECT_EQ(opened, std::string(kind) == "QV" ? 0 : 1);
        // On a visit the window's handler is left over by design, so the test checks the pending
        // count and the failures separately instead of asking for no problems at all.
        if (std::string(kind) == "QV") {
            EXPECT_EQ(script.Pending(), 1); // the window's handler stays unused
            EXPECT_TRUE(script.Failures().empty());
        } else {
            EXPECT_EQ(script.Problems(), "");
        }
    }
}

TEST_F(DocumentEditFrameTest, SaveShowsItsIndicatorAndHidesTheDateEditors) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    Tfrm_NewMordaDocumentaEdit* frame = Show(form, "EXM");
    auto& d = frame->Document->DocumentData();
    // These three fields are what lets an examination be saved; the closing test below shows the
    // refusal without them. No Edit() call is needed, as a new document already accepts changes.
    d.FieldByName("TEMPERATURE").SetAsFloat(38.0);
    d.FieldByName("ANAMNESIS").SetAsString("x");
    d.FieldByName("WEIGHT").SetAsFloat(3.5);
    // The handler is called directly with the pane as its sender, in place of a real double click;
    // it brings up the date and time editors that the save must hide again.
    frame->rzDbStatusDocumDate->OnDblClick(frame->rzDbStatusDocumDate);
    EXPECT_TRUE(frame->cxDateDocument1->Visible());
    EXPECT_TRUE(frame->cxTimeDocument1->Visible());
    // The indicator is gone by the time Click() returns, so its state has to be sampled from
    // inside the save and kept here.
    bool shownDuringSave = false;
    // the directions check is the save's last query
    auto proxy = connection.proxy;
    // The local entry takes over this server call by its lower-case name. The handler is stored in
    // the proxy itself, so it captures a raw pointer: an owning one would make the proxy keep
    // itself alive.
    proxy->local["as_getrecords"] = [&, raw = proxy.get()](std::span<rtl::Variant> args) {
        // Other queries pass through here too; only the one whose text names the directions check
        // takes the sample.
        if (args[4].AsString().find("prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_sql") != std::string::npos)
            shownDuringSave = frame->rztxAutoSave->Visible() && !frame->rzSaveBtn->Enabled();
        // The call still goes on to the real server, so the save runs as it would without the
        // handler.
        return raw->inner->InvokeByName("AS_GetRecords", com::InvokeKind::Method, args);
    };
    frame->rzSaveBtn->Click();
    // The handler refers to locals of this test, while the proxy belongs to the fixture's
    // connection and outlives them, so it must be removed before they go.
    proxy->local.erase("as_getrecords");
    // The flag starts as false, so this also fails if the directions query was never sent.
    EXPECT_TRUE(shownDuringSave);
    EXPECT_FALSE(frame->rztxAutoSave->Visible());
    EXPECT_FALSE(frame->imAutoSave->Visible());
    EXPECT_TRUE(frame->rzSaveBtn->Enabled());
    EXPECT_FALSE(frame->cxDateDocument1->Visible());
    EXPECT_EQ(Count("dbo.repl_doc_exam"), 1);
    EXPECT_EQ(script.Problems(), "");
}

// "Отмена" drops the pending edits and closes; closing with unsaved edits asks whether to save them.
TEST_F(DocumentEditFrameTest, CancelDropsTheEditsAndClosingAsksAboutUnsavedOnes) {
    {
        vcl::TDialogScript script;
        vcl::TForm form(nullptr);
        Tfrm_NewMordaDocumentaEdit* frame = Show(form, "EXM");
        // The window has to be visible first, otherwise its being hidden after "Отмена" would
        // prove nothing.
        form.Show();
        frame->rzCancelBtn->Click();
        EXPECT_FALSE(form.Visible());
        // Both the header and the document data must be back in browse state; an edit pending in
        // either would be left unsaved behind a closed window.
        EXPECT_EQ(frame->Document->HeaderData().State(), TDataSetState::dsBrowse);
        EXPECT_EQ(frame->Document->DocumentData().State(), TDataSetState::dsBrowse);
        // "Отмена" is a decision already made, so no question may appear, not even the one about
        // saving.
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(script.Problems(), "");
    }
    // Answering no closes and stores nothing. Answering yes with the fields filled closes and
    // stores one row. Answering yes with them empty is refused, so the window stays open and the
    // table stays empty.
    struct Case {
        int answer;
        bool filled;
        bool closes;
        int saved;
    } cases[] = {{vcl::mrNo, true, true, 0}, {vcl::mrYes, true, true, 1}, {vcl::mrYes, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.filled ? " filled" : " empty"));
        // The row count below covers the whole table, so a row saved by the previous case would
        // spoil it.
        Exec("delete from dbo.repl_doc_exam");
        Exec("delete from dbo.repl_hh_history_documents");
        vcl::TDialogScript script;
        vcl::TForm form(nullptr);
        Tfrm_NewMordaDocumentaEdit* frame = Show(form, "EXM");
        auto& d = frame->Document->DocumentData();
        if (c.filled) {
            d.FieldByName("TEMPERATURE").SetAsFloat(38.0);
            d.FieldByName("ANAMNESIS").SetAsString("x");
            d.FieldByName("WEIGHT").SetAsFloat(3.5);
        }
        script.Answer("Сохранить изменения в документе?", c.answer);
        // Only the unfilled case gets this second message: yes starts the save, which then stops
        // at the empty fields.
        if (!c.filled) script.Answer("Имеются незаполненные поля! Сохранение невозможно!", vcl::mrOk);
        // CloseQuery() only asks whether the window may close and does not close it, so it can be
        // called again below.
        EXPECT_EQ(form.CloseQuery(), c.closes);
        EXPECT_EQ(Count("dbo.repl_doc_exam"), c.saved);
        EXPECT_EQ(script.Problems(), "");
        // once nothing is pending, closing asks nothing
        if (c.closes) {
            EXPECT_TRUE(form.CloseQuery());
            // Still one dialog after two calls shows that the second call asked nothing.
            EXPECT_EQ(script.Shown().size(), c.filled || c.answer == vcl::mrNo ? 1u : 2u);
        }
    }
}

// The card's load opens the document to edit in its document panel, one frame at a time.
TEST_F(DocumentEditFrameTest, TheCardOpensTheDocumentToEditInItsPanel) {
    vcl::TDialogScript script;
    // Puts a stored examination with a temperature of 38.0 on the server; it is the document
    // opened below under the code "101".
    SaveExamination(38.0);
    clientcards::TnewMorda window(nullptr);
    window.Login = "Иванова";
    window.SetRemoteServer(&connection);
    window.IdKart = "K1";
    window.IdGlobalClinic = kClinic;
    // The code is set before the call, as OpenEditedDocument() takes the document to open from it.
    window.DocCodeToEdit = "101";
    window.OpenEditedDocument();
    Tfrm_NewMordaDocumentaEdit* frame = window.DocumentFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(window.DocumentPanel->Visible());
    EXPECT_EQ(window.DocumentPanel->Caption(), "Редактирование документа: 101");
    clientcards::Tmkrt_Document& doc = *frame->Document;
    EXPECT_EQ(doc.DocKind, "EXM");
    EXPECT_EQ(doc.IdGlobalClinic, kClinic);
    // The document prints through the card's own print form instead of making another.
    EXPECT_EQ(doc.WebForm, window.CardPrintForm);
    // The stored 38.0 shows that the document was read from the server and not started as a new
    // one.
    EXPECT_EQ(doc.DocumentData().FieldByName("TEMPERATURE").AsFloat(), 38.0);
    EXPECT_EQ(doc.Pages().Count(), 4);
    EXPECT_EQ(frame->rzDbStatusKarta->Caption(), "K1");
    // edited and saved from the panel
    doc.DocumentData().Edit();
    doc.DocumentData().FieldByName("TEMPERATURE").SetAsFloat(39.5);
    frame->rzSaveBtn->Click();
    // The save leaves nothing pending, so opening the document again below raises no question; the
    // script has no answer for one.
    EXPECT_EQ(doc.DocumentData().State(), TDataSetState::dsBrowse);
    // opening again replaces the frame
    window.OpenEditedDocument();
    // The first frame has been replaced, so the earlier frame pointer and doc reference must not
    // be used from here on; the new frame is reached through the window.
    EXPECT_NE(window.DocumentFrame.get(), nullptr);
    // The new frame loads its own copy, so 39.5 here means the change reached the server.
    EXPECT_EQ(window.DocumentFrame->Document->DocumentData().FieldByName("TEMPERATURE").AsFloat(), 39.5);
    // Counts the frames owned by the panel's form: two would mean the old one was left behind the
    // new one instead of being freed.
    int frames = 0;
    for (int i = 0; i < window.DocumentPanel->Form()->ComponentCount(); ++i)
        if (dynamic_cast<Tfrm_NewMordaDocumentaEdit*>(window.DocumentPanel->Form()->Components(i))) ++frames;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
