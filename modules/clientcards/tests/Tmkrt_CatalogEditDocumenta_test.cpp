// The catalogue pages of a second-version kind in the document edit frame over the real server in-process:
// the menu of the kind's page groups with the document's own items, the default page, the elements of a
// page with their DIVs placed and aligned, their kinds and bindings, values typed into the document's data
// row, F3 on a look-up, the memo's input assistant, the tabs, and the diagnoses item.

#include "DocumentFixture.h"

#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"

#include "common/documents/Tfr_newListDiagnosSee.h"
#include "common/documents/Tfr_newVidRecomendation.h"
#include "common/documents/Tmk_CustomMediaTree.h"
#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/DocumentMenu.h"
#include "common/foundation/Elements.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TLibrary.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using clientcards::Tfrm_NewMordaDocumentaEdit;
using common::TDocComponent;
using common::Tmkrt_CatalogEditDocumenta;

// These keys do double duty: SetUp stores them as idPageDocument of the element rows, and OpenItem
// finds the menu item of the page by the same text, so both sides must change together.
constexpr const char* kGeneral = "22222222-0000-0000-0000-000000000001"; // "Общий", the first group's page
constexpr const char* kSummary = "22222222-0000-0000-0000-000000000003"; // "Итог", the last default page

// Prepares one document kind with a page of elements and offers helpers to drive it. SetUp only
// writes the database and readies the reference book library. A test then calls Open, which builds
// the window and shows the default page, and OpenItem for any further page. The remaining helpers
// read the components of the built pages, the batches sent to the server and the calls made to the
// library.
class CatalogPagesTest : public clientcards::testing::DocumentTest {
protected:
    // Only the form is held by a smart pointer. The frame is created with the form as its owner
    // and the pages belong to the frame, so both raw pointers are null before Open and dangle once
    // the form is reset.
    std::unique_ptr<vcl::TForm> form;
    Tfrm_NewMordaDocumentaEdit* frame = nullptr;
    Tmkrt_CatalogEditDocumenta* pages = nullptr;

    void SetUp() override {
        DocumentTest::SetUp();
        // the kind's layout is of the second version; its first group is flagged default too
        Exec("update dbo.cfg_HH_DOC_CODES set idFormVersion=2, H_DIAGNOS=1, H_RECOMEND=1 where HH_DOC_CODE=N'EXM'");
        // With this flag more than one group is marked default, so the menu test can tell that the
        // last flagged page wins over the first.
        Exec("update dbo.cfg_mkn_newmodel set isdefault=1 where idf='{11111111-0000-0000-0000-000000000001}'");
        // "Общий": the DIV "Показатели" at 300 with three elements, two elements outside any DIV, one of a
        // DIV the page does not have
        Exec(std::string("insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, "
                         "id_element, idTypeElement, hh_discrfield, is_not_see_caption, ishaveEdism, NameEdismLab, "
                         "idPosition, hh_namefield, isHaveNorms, minValue, maxValue, hh_spr, hh_spr_key, hh_spr_list, "
                         "xLeftElement, xTopElement, xEditWidth, xEditHeight) values "
                         "(newid(), N'EXM', '") + kGeneral + "', 1, N'div-a', null, N'Показатели', 0, 0, null, 1, null, 0, "
             "null, null, null, null, null, 300, 10, 250, null), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, null, 1, N'Температура', 0, 1, N'°C', 1, N'TEMPERATURE', 1, "
             "37.5, 39.2, null, null, null, 50, 40, 60, 21), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, null, 4, N'Вакцинирован', 0, 0, null, 2, N'IS_VACC', 0, "
             "null, null, null, null, null, 0, 70, null, null), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, N'div-a', 3, N'Порода', 0, 0, null, 3, N'ID_BREED', 0, null, "
             "null, N'7', N'IDP', N'Poroda_Name', 999, 100, 120, 21), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, N'div-a', 2, N'Анамнез', 1, 0, null, 4, N'ANAMNESIS', 0, null, "
             "null, null, null, null, 0, 130, 200, 60), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, N'div-a', 1, N'Вес', 0, 1, N'кг', 5, N'WEIGHT', 1, null, 5, "
             "null, null, null, 0, 200, 50, 21), "
             "(newid(), N'EXM', '" + kGeneral + "', 0, N'div-x', 9, N'Жалобы', 0, 0, null, 6, N'COMPLAINT', 0, null, "
             "null, null, null, null, 77, 230, 150, 21)");
        // The library is looked up in the module folder, so the folder has to be set before Load.
        // Clearing its call record makes RefBookCalls report only what the current test caused.
        common::ReleaseRefBooks();
        os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
        os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    }
    // The form goes first, while the connection its document uses still exists, and the module
    // folder is put back so that later tests do not inherit it. The base fixture is torn down
    // last.
    void TearDown() override {
        form.reset();
        common::ReleaseRefBooks();
        os::SetModuleFolder({});
        DocumentTest::TearDown();
    }
    // A new document of the kind in the edit frame on a shown window.
    void Open() {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfrm_NewMordaDocumentaEdit(form.get());
        // The connection, clinic, login, card and kind are set before NewDocument, and
        // ShowDocument follows it. DocKind must be the kind SetUp moved to the second layout
        // version, otherwise the inserted elements belong to another kind.
        auto& doc = *frame->Document;
        doc.SetRemoteServer(&connection);
        doc.IdGlobalClinic = kClinic;
        doc.SetLogin("Иванова");
        doc.IdKart = "K1";
        doc.DocKind = "EXM";
        doc.ParentCode = "XX";
        doc.NewDocument();
        frame->ShowDocument();
        form->Show();
        // Taken only after ShowDocument; every later helper works through this pointer.
        pages = frame->CatalogPages;
    }
    // Selects the menu item of the code and opens it.
    void OpenItem(const std::string& code) {
        // A failed ASSERT here leaves this helper only, and the calling test runs on with the
        // earlier page still active.
        common::TmkDataItem* item = pages->DocumentMenu->DataItems().FindByCode(code);
        ASSERT_NE(item, nullptr) << code;
        pages->DocumentMenu->SetSelected(item->Node);
        pages->OpenSelectedPage();
    }
    // Searches the components of all open pages together and returns the first with that field. It
    // gives null until the page holding the field has been opened, and callers dereference the
    // result directly, so OpenItem must come first.
    TDocComponent* Element(const std::string& field) {
        for (int i = 0; i < pages->Components().Count(); ++i)
            if (pages->Components().GetItem(i)->DataField == field) return pages->Components().GetItem(i);
        return nullptr;
    }
    // The library hands out a plain character pointer; returning a std::string copies the text at
    // once, so a later call into the library cannot change a result already taken.
    std::string RefBookCalls() {
        return os::TLibrary::Load("refbooks")->Function<const char* (*)()>("RefbooksCalls")();
    }
    // Goes through the recorded commands to the end and keeps the latest match, so after a page is
    // built twice it shows the second batch. The result is empty if no page was requested.
    std::string LastElementBatch() {
        std::string last;
        for (const std::string& text : connection.proxy->commandTexts)
            if (text.find("prsys_cfg_getListComponentsOfDocumentOnPage") != std::string::npos) last = text;
        return last;
    }
    // One batch is sent for each page built, so this count tells a page that was built from one
    // that was merely activated.
    int ElementBatches() {
        int n = 0;
        for (const std::string& text : connection.proxy->commandTexts)
            if (text.find("prsys_cfg_getListComponentsOfDocumentOnPage") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(CatalogPagesTest, TheMenuHoldsTheKindsPagesAndTheDocumentsItemsAndOpensTheLastDefaultPage) {
    vcl::TDialogScript script; // a default group shows no box
    Open();
    EXPECT_TRUE(pages->Visible());
    EXPECT_EQ(pages->Parent(), frame->tabSheetDocument);
    EXPECT_EQ(pages->HhDocCode, "EXM");
    std::vector<std::string> menu;
    // Each entry becomes its level, a blank and its caption, so one comparison covers order,
    // nesting and text: "0" marks a group and "1" an item inside it.
    for (int i = 0; i < pages->DocumentMenu->Items().Count(); ++i)
        menu.push_back(std::to_string(pages->DocumentMenu->Items().Item(i)->Level()) + " " +
                       pages->DocumentMenu->Items().Item(i)->Text());
    EXPECT_EQ(menu, (std::vector<std::string>{"0 Осмотр", "1 Общий", "1 Анамнез", "0 Заключение", "1 Итог",
                                              "1 Пустая", "0 Дополнительно", "1 Диагнозы", "1 Рекомендации"}));
    // "Итог" is the last page flagged default
    EXPECT_EQ(pages->DocumentMenu->DefaultItemCode(), kSummary);
    // No item was opened by hand, so this single tab comes from the default page alone.
    ASSERT_EQ(pages->RzPageControl1->PageCount(), 1);
    EXPECT_EQ(pages->RzPageControl1->ActivePage()->Caption(), "Итог");
    EXPECT_EQ(pages->PageOfSheet(pages->RzPageControl1->ActivePage()), kSummary);
    // the document's data row on the hidden grid, its header row on the header source
    EXPECT_EQ(pages->DBGridEh1->DataSource(), frame->Document->GetDataSource());
    EXPECT_EQ(pages->HeaderSource()->DataSet(), &frame->Document->HeaderData());
    // the kind's reference books, table book first
    ASSERT_EQ(pages->Spravochniks().Count(), 2);
    EXPECT_EQ(pages->Spravochniks().GetItem(0)->Code, "1");
    EXPECT_EQ(pages->Spravochniks().GetItem(0)->Name, "7");
    EXPECT_EQ(pages->Spravochniks().GetItem(0)->TableName, "poroda");
    // The first argument separates the sorts of book: 1 finds this one, while the table book "7"
    // is found with 0 in the look-up check further down.
    EXPECT_EQ(pages->Spravochniks().Find(1, kAppetiteBook), pages->Spravochniks().GetItem(1));
    EXPECT_EQ(pages->Spravochniks().GetItem(1)->DataSet->RecordCount(), 2);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CatalogPagesTest, ElementsStandRightAlignedInTheirGroups) {
    Open();
    OpenItem(kGeneral);
    // SetUp inserts seven rows for this page. The one with isDivCaption set becomes the DIV and
    // the other six become components.
    ASSERT_EQ(pages->Components().Count(), 6);
    ASSERT_EQ(pages->Divs().Count(), 1);
    const common::TDocDiv& div = *pages->Divs().GetItem(0);
    ASSERT_TRUE(div.Control);
    EXPECT_EQ(div.Control->Left(), 300);
    EXPECT_EQ(div.Control->Top(), 10);
    EXPECT_EQ(div.Control->Width(), 250);
    EXPECT_EQ(div.Control->HeaderText(), "Показатели");
    EXPECT_TRUE(div.Control->HeaderLabel()->Font().Style() & vcl::fsBold);
    EXPECT_EQ(div.Control->HeaderLabel()->Font().Size(), 10);
    EXPECT_EQ(div.Control->Parent(), Element("TEMPERATURE")->Editor->Parent());

    // Editor widths depend on their captions and units, so the expected edges are worked out from
    // the real controls instead of fixed numbers.
    auto widest = [&](std::initializer_list<const char*> fields) {
        int w = 0;
        for (const char* f : fields) w = std::max(w, Element(f)->Editor->Width());
        return w;
    };
    // A group shares one right edge: its left base plus its widest editor. The base is 10 outside
    // any DIV and the DIV's own left, 300, inside it. If the widest editor in the DIV were 200
    // wide, the edge would be 500 and an editor of 150 would start at 350. The stored left of 50
    // for TEMPERATURE or 999 for ID_BREED therefore has no effect.
    const int outside = 10 + widest({"TEMPERATURE", "IS_VACC"});
    const int inDiv = 300 + widest({"ID_BREED", "ANAMNESIS", "WEIGHT"});
    struct Case {
        const char* field;
        int right; // the right edge, or -1 where the left edge is kept
        int left;
        int top;
    } cases[] = {
        {"TEMPERATURE", outside, 0, 40}, {"IS_VACC", outside, 0, 70},    {"ID_BREED", inDiv, 0, 100},
        {"ANAMNESIS", inDiv, 0, 130},    {"WEIGHT", inDiv, 0, 200},      {"COMPLAINT", -1, 77, 230},
    };
    // COMPLAINT names "div-x", for which the page has no DIV row, so it joins neither group and
    // stays at its stored left of 77. Tops are the stored values for all six, as alignment moves
    // editors sideways only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const common::Tmks_CustomEdit& editor = *Element(c.field)->Editor;
        if (c.right >= 0) EXPECT_EQ(editor.Left() + editor.Width(), c.right);
        else EXPECT_EQ(editor.Left(), c.left);
        EXPECT_EQ(editor.Top(), c.top);
        // The component record keeps its own left, which has to follow the control after
        // alignment.
        EXPECT_EQ(Element(c.field)->Left(), editor.Left());
        // layout 2: the editor right of its caption and unit
        EXPECT_EQ(editor.Layout(), 2);
        EXPECT_EQ(editor.Editor()->Left(), editor.UnitLabel()->Left() + editor.UnitLabel()->Width() + editor.GapHorizontal);
    }
    // the widths differ, so the right alignment moved them apart
    EXPECT_NE(Element("TEMPERATURE")->Editor->Left(), Element("IS_VACC")->Editor->Left());
}

TEST_F(CatalogPagesTest, ElementKindsBindingsAndTheirSettings) {
    vcl::TDialogScript script; // NULL bounds show no box
    Open();
    OpenItem(kGeneral);
    data::TDataSource* row = frame->Document->GetDataSource();
    // The kind is not the stored idTypeElement: 1 gives 1, 2 gives 3 (memo), 3 gives 2 (look-up),
    // 4 gives 5 (check box), and the unknown 9 falls back to 0, a plain editor without binding.
    struct Case {
        const char* field;
        int kind;
        const char* caption;
        bool bound;
        double min, max;
        int editWidth, editHeight;
    } cases[] = {
        {"TEMPERATURE", 1, "Температура", true, 37.5, 39.2, 60, 21},
        {"IS_VACC", 5, "Вакцинирован", true, 0, 0, 10, 21}, // unreadable sizes: 10 and 21
        {"ID_BREED", 2, "Порода", true, 0, 0, 120, 21},
        {"ANAMNESIS", 3, " ", true, 0, 0, 200, 60}, // its caption hidden: one blank
        {"WEIGHT", 1, "Вес", true, 0, 5, 50, 21},    // a NULL lower bound stays 0
        {"COMPLAINT", 0, "Жалобы", false, 0, 0, 150, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TDocComponent& e = *Element(c.field);
        common::Tmks_CustomEdit& editor = *e.Editor;
        EXPECT_EQ(e.EditKind, c.kind);
        EXPECT_EQ(editor.EditKind(), c.kind);
        EXPECT_EQ(editor.CaptionLabel()->Caption(), c.caption);
        EXPECT_EQ(editor.DataField(), c.field);
        // The cast succeeds only for a data-aware control. COMPLAINT still carries its field name
        // in the wrapper, yet its inner control has no link to the data row.
        auto* link = dynamic_cast<vcl::TDBControlLink*>(editor.Editor());
        EXPECT_EQ(link != nullptr, c.bound);
        if (link) {
            EXPECT_EQ(link->DataSource(), row);
            EXPECT_EQ(link->DataField(), c.field);
        }
        EXPECT_DOUBLE_EQ(editor.MinValue, c.min);
        EXPECT_DOUBLE_EQ(editor.MaxValue, c.max);
        EXPECT_EQ(editor.Editor()->Width(), c.editWidth);
        EXPECT_EQ(editor.Editor()->Height(), c.editHeight);
        EXPECT_FALSE(editor.Movable());
    }
    // The TEMPERATURE row has isHaveNorms and ishaveEdism set to 1 and carries a unit; the IS_VACC
    // row has ishaveEdism 0 and so shows none.
    EXPECT_TRUE(Element("TEMPERATURE")->Editor->CheckRange());
    EXPECT_EQ(Element("TEMPERATURE")->Editor->UnitText(), "°C");
    EXPECT_FALSE(Element("IS_VACC")->Editor->ShowUnit());
    // the look-up lists the table book of its code
    auto& breed = static_cast<common::Tmks_DBLookUpEdit&>(*Element("ID_BREED")->Editor);
    // The element stores only the book's code, "7", and the list source must be the very data
    // source held by the loaded book, not a second copy.
    EXPECT_EQ(breed.LookUp()->ListSource(), pages->Spravochniks().Find(0, "7")->DataSource.get());
    EXPECT_EQ(breed.ExtraFieldName(), "7");
    EXPECT_EQ(breed.KeyFieldNames(), "IDP");
    EXPECT_EQ(breed.ListFieldNames(), "Poroda_Name");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CatalogPagesTest, ValuesTypedReachTheDocumentsDataRow) {
    Open();
    OpenItem(kGeneral);
    data::TClientDataSet& row = frame->Document->DocumentData();
    // Typing goes to the focused control of the form, hence SetFocus first. DoExit is called by
    // hand because a data-aware editor passes its text to the field when it is left.
    auto type = [&](const char* field, const std::string& text) {
        vcl::TWinControl* editor = static_cast<vcl::TWinControl*>(Element(field)->Editor->Editor());
        editor->SetFocus();
        vcl::TInput::Type(form.get(), text);
        editor->DoExit();
    };
    type("TEMPERATURE", "38");
    type("ANAMNESIS", "Кашель два дня");
    type("COMPLAINT", "ничего"); // the plain editor has no binding
    auto* vacc = static_cast<common::Tmks_DBCheckBox&>(*Element("IS_VACC")->Editor).CheckBox();
    // The field is null in the new document, and one click on the check box must turn it into
    // true.
    vcl::TInput::Click(vacc);
    EXPECT_EQ(row.FieldByName("TEMPERATURE").AsFloat(), 38);
    EXPECT_EQ(row.FieldByName("ANAMNESIS").AsString(), "Кашель два дня");
    EXPECT_TRUE(row.FieldByName("IS_VACC").AsBoolean());
    EXPECT_TRUE(row.FieldByName("COMPLAINT").IsNull());
}

TEST_F(CatalogPagesTest, OnlyF3OpensTheLookupsReferenceBook) {
    vcl::TDialogScript script;
    // The book opens as a modal form, so the script cancels it; without this answer F3 would have
    // nothing to end the dialog.
    script.OnModal("frmRefBook", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrCancel); });
    Open();
    OpenItem(kGeneral);
    auto* combo = static_cast<common::Tmks_DBLookUpEdit&>(*Element("ID_BREED")->Editor).LookUp();
    // Keys a look-up commonly reacts to, such as Down, F4 and Return, must not reach the library;
    // the record stays empty until F3.
    for (int key : {vcl::VK_DOWN, vcl::VK_F4, int('A'), vcl::VK_RETURN}) combo->OnKeyUp(combo, key, 0);
    EXPECT_EQ(RefBookCalls(), "");
    int f3 = vcl::VK_F3;
    combo->OnKeyUp(combo, f3, 0);
    // the book's name from its code, the worker's user id (the login's)
    EXPECT_EQ(RefBookCalls(), "LoadSpravN_User|poroda|0|1|1\n");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CatalogPagesTest, CtrlAloneOnAMemoOpensTheInputAssistant) {
    Open();
    OpenItem(kGeneral);
    auto* memo = static_cast<common::Tmks_DBMemo&>(*Element("ANAMNESIS")->Editor).Memo();
    ASSERT_FALSE(pages->MediaTree->Visible());
    EXPECT_EQ(pages->MediaTree->Width(), 600);
    EXPECT_EQ(pages->MediaTree->Height(), 400);
    // The match on the shift state is exact: Ctrl together with Shift is refused just like no key
    // or Shift alone.
    for (vcl::TShiftState shift : {vcl::TShiftState(vcl::ssCtrl | vcl::ssShift), vcl::TShiftState(0),
                                   vcl::TShiftState(vcl::ssShift)}) {
        vcl::TInput::MouseUp(memo, vcl::mbLeft, shift, 5, 5);
        EXPECT_FALSE(pages->MediaTree->Visible()) << shift;
    }
    vcl::TInput::MouseUp(memo, vcl::mbLeft, vcl::ssCtrl, 5, 5);
    EXPECT_TRUE(pages->MediaTree->Visible());
    EXPECT_EQ(pages->MediaTree->FieldName(), "ANAMNESIS");
    EXPECT_EQ(pages->MediaTree->DocCode(), "EXM");
    // The assistant is bound to the memo that was clicked, by control as well as by field name and
    // document kind.
    EXPECT_EQ(pages->MediaTree->List().Target(), memo);
}

TEST_F(CatalogPagesTest, AnOpenPageIsActivatedAndAClosedOneBuiltAgain) {
    // A marker text: if building a page put its batch on the clipboard, the comparison below would
    // find something else.
    vcl::Clipboard().SetAsText("before");
    Open();
    // Open has already built the default page, and dropping its commands lets the counts below
    // start from zero.
    connection.proxy->commandTexts.clear();
    pages->SetGlDocumCode(""); // a header row without a global code
    OpenItem(kGeneral);
    EXPECT_EQ(ElementBatches(), 1);
    ASSERT_EQ(pages->RzPageControl1->PageCount(), 2);
    // Kept to compare by identity later: returning to the page must give this same sheet, not a
    // new one with the same caption.
    vcl::TTabSheet* general = pages->RzPageControl1->ActivePage();
    EXPECT_EQ(general->Caption(), "Общий");
    // without a global code the batch passes null; the batch stays off the clipboard
    EXPECT_NE(LastElementBatch().find("set @gl_docum_code=null;"), std::string::npos) << LastElementBatch();
    EXPECT_EQ(vcl::Clipboard().AsText(), "before");

    OpenItem(kSummary);
    EXPECT_EQ(pages->RzPageControl1->ActivePage()->Caption(), "Итог");
    OpenItem(kGeneral); // activated, not built again
    EXPECT_EQ(pages->RzPageControl1->ActivePage(), general);
    EXPECT_EQ(pages->RzPageControl1->PageCount(), 2);
    EXPECT_EQ(ElementBatches(), 1);

    // closing drops the page's records with its controls; the last tab becomes active
    bool allow = true;
    // The handler removes the sheet itself and then sets allow to false, so the page control does
    // not go on to close a tab on its own. Hence allow is false although the page count has
    // dropped to one.
    pages->PageCloseClick(pages->RzPageControl1, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(pages->RzPageControl1->PageCount(), 1);
    EXPECT_EQ(pages->RzPageControl1->ActivePage()->Caption(), "Итог");
    EXPECT_EQ(pages->RzLabel1->Caption(), "Итог");
    // The tab left open, "Итог", has no elements in SetUp, so zero shows that the records of the
    // closed page are gone.
    EXPECT_EQ(pages->Components().Count(), 0);
    EXPECT_EQ(pages->Divs().Count(), 0);
    pages->AlignDivs(); // reaches no freed control

    pages->SetGlDocumCode("{0D0C0B0A-1111-2222-3333-444455556666}");
    OpenItem(kGeneral);
    // The commands were not cleared after the first build, so 2 means exactly one further batch.
    // The code set just before must already be in it, as the batch takes it at the time the page
    // is built.
    EXPECT_EQ(ElementBatches(), 2);
    EXPECT_NE(LastElementBatch().find("set @gl_docum_code='{0D0C0B0A-1111-2222-3333-444455556666}';"),
              std::string::npos);
    // Six and not twelve: the records of the first build were dropped on closing and not added to.
    EXPECT_EQ(pages->Components().Count(), 6);
    EXPECT_EQ(pages->Divs().Count(), 1);
    // Alignment must hold for the rebuilt controls too: the right edge is again 300 plus the
    // widest of the three editors in the DIV.
    EXPECT_EQ(Element("ID_BREED")->Editor->Left() + Element("ID_BREED")->Editor->Width(),
              300 + std::max({Element("ID_BREED")->Editor->Width(), Element("ANAMNESIS")->Editor->Width(),
                              Element("WEIGHT")->Editor->Width()}));
}

TEST_F(CatalogPagesTest, TheDiagnosesAndRecommendationsItemsPutTheirPagesOnTheirTabs) {
    Open();
    // The document's own items have short codes of their own instead of page keys, but are opened
    // through the same menu path.
    OpenItem("xd1");
    vcl::TTabSheet* sheet = pages->RzPageControl1->ActivePage();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Caption(), "Диагнозы");
    common::Tfr_newListDiagnosSee* diagnoses = nullptr;
    // The sheet owns the page placed on it, so it is found among the sheet's components by type;
    // the loop stops at the first match and leaves null if there is none.
    for (int i = 0; i < sheet->ComponentCount() && !diagnoses; ++i)
        diagnoses = dynamic_cast<common::Tfr_newListDiagnosSee*>(sheet->Components(i));
    ASSERT_NE(diagnoses, nullptr);
    // Diagnoses and recommendations work on the header row, unlike the elements of a catalogue
    // page, which are bound to the data row.
    EXPECT_EQ(diagnoses->dsclPervPriem()->DataSet(), &frame->Document->HeaderData());
    // "Рекомендации": the recommendations page on the header row
    OpenItem("xd2");
    sheet = pages->RzPageControl1->ActivePage();
    EXPECT_EQ(sheet->Caption(), "Рекомендации");
    common::Tfr_newVidRecomendation* recommendations = nullptr;
    for (int i = 0; i < sheet->ComponentCount() && !recommendations; ++i)
        recommendations = dynamic_cast<common::Tfr_newVidRecomendation*>(sheet->Components(i));
    ASSERT_NE(recommendations, nullptr);
    EXPECT_EQ(recommendations->dsDoc()->DataSet(), &frame->Document->HeaderData());
    // The login given to the document in Open has to be passed on to this page.
    EXPECT_EQ(recommendations->Login, "Иванова");
}

} // namespace
