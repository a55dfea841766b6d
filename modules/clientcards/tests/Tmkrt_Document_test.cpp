// The visit document object over the real server in-process: a new document of the sample kind with its
// pages from stored layouts, the kind flags, the generator without a number, the look-ups and their F3, the
// input assistant of memos and the required fields.

#include "DocumentFixture.h"

#include "modules/clientcards/documents/DocumentHooks.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include "common/foundation/ButtonPictures.h"
#include "textfit/TextFit.h"
#include "vcl/GroupBar.h"
#include "vcl/StockPictures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using clientcards::Tmkrt_Document;
using clientcards::Tmkrt_DocumentPage;
using data::TDataSetState;

// An empty fixture that gives these tests their own suite and serves as the base that
// DocumentObjectPicturesTest extends with fonts and pictures.
class DocumentObjectTest : public clientcards::testing::DocumentTest {};

// The checks run on one unsaved document, and the later ones change it: the appetite field is
// written and a menu item clicked. The checks of the start state, such as the default page,
// therefore have to come before them.
TEST_F(DocumentObjectTest, ANewDocumentGetsItsRowsAndTheStoredPagesBoundToThem) {
    vcl::TDialogScript script;
    // Counted before the document exists, so the look-up's list can be compared with the table
    // whatever number of rows the sample data holds.
    const int poroda = Count("dbo.poroda");
    auto doc = MakeDocument();
    doc->NewDocument();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(script.Shown().empty());

    EXPECT_EQ(doc->DocumCode, "101");
    EXPECT_EQ(doc->KindGuid, kKindGuid);
    EXPECT_EQ(doc->IdOperator, 42);
    EXPECT_EQ(doc->IdFilial, 1);
    EXPECT_EQ(doc->TableName, "doc_exam");
    EXPECT_TRUE(doc->H_USLUG);
    EXPECT_FALSE(doc->H_BILLS);
    EXPECT_EQ(doc->FormVersion, 1); // NULL counts as the stored layouts

    data::TClientDataSet& h = doc->HeaderData();
    // The insert state means the row exists only in the client data set so far. The check is fatal
    // because the field checks below need that row.
    ASSERT_EQ(h.State(), TDataSetState::dsInsert);
    EXPECT_EQ(h.FieldByName("docum_code").AsString(), "101");
    EXPECT_TRUE(h.FieldByName("docum_code_p").IsNull());
    EXPECT_EQ(h.FieldByName("IDKart_P").AsString(), "K1");
    EXPECT_EQ(h.FieldByName("HH_DOC_CODE").AsString(), "EXM");
    EXPECT_EQ(h.FieldByName("idclinik_p").AsInteger(), 1);
    // 42 is the doctor belonging to the login, not the login's user id, which is 1; the two must
    // not be swapped when the row is filled.
    EXPECT_EQ(h.FieldByName("iddoctor").AsInteger(), 42);
    EXPECT_EQ(h.FieldByName("idOperator").AsInteger(), 42);
    EXPECT_EQ(h.FieldByName("idglobal_clinic").AsString(), kClinic);
    EXPECT_EQ(doc->GetGlDocumCode().size(), 38u);
    data::TClientDataSet& d = doc->DocumentData();
    ASSERT_EQ(d.State(), TDataSetState::dsInsert);
    EXPECT_EQ(d.FieldByName("DOCUM_CODE").AsString(), "101");
    EXPECT_EQ(d.FieldByName("IDKART").AsString(), "K1");

    // two groups of two pages in the left menu, one tab sheet per page
    ASSERT_EQ(doc->GroupBar()->GroupCount(), 2);
    EXPECT_EQ(doc->GroupBar()->Groups(0).Caption(), "Осмотр");
    EXPECT_EQ(doc->GroupBar()->Groups(1).Items(1).Caption(), "Пустая");
    // Fatal, because the loop and the checks after it read pages 0 to 3 by index.
    ASSERT_EQ(doc->Pages().Count(), 4);
    EXPECT_EQ(doc->PageControl()->PageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const Tmkrt_DocumentPage& page = doc->Pages().GetItem(i);
        // Kind 0 marks a page that comes from a stored layout; the pages added by the section
        // flags carry kinds from 1 up.
        EXPECT_EQ(page.Kind, 0);
        // The page's index in Pages() is the link between its parts: the tab sheet and the menu
        // item both carry it in Tag, so inserting or reordering pages without renewing the tags
        // would break the match.
        EXPECT_EQ(page.TabSheet->Tag(), i);
        EXPECT_EQ(page.MenuItem->Tag(), i);
        EXPECT_EQ(page.TabSheet->Caption(), page.Caption);
    }
    // the last default page is shown
    EXPECT_EQ(doc->PageControl()->ActivePage(), doc->Pages().GetItem(2).TabSheet);
    EXPECT_EQ(doc->CaptionLabel()->Caption(), "Итог");
    // a page without layout has its sheet and item but no panels
    const Tmkrt_DocumentPage& empty = doc->Pages().GetItem(3);
    // The outer panel object exists but was never placed on the sheet, so code that walks the
    // pages can't rely on its having a parent.
    EXPECT_EQ(empty.OuterPanel->Parent(), nullptr);
    EXPECT_EQ(empty.InnerPanel->ComponentCount(), 0);

    // every data control on the data row; the look-ups on their books, the user-value book by its own type
    for (auto [page, name] : {std::pair{0, "edTemp"}, {0, "edWeight"}, {0, "lcBreed"}, {0, "chVacc"},
                              {1, "mmAnamnesis"}, {2, "lcAppetite"}, {2, "deNext"}, {2, "cbComplaint"}}) {
        SCOPED_TRACE(name);
        // Fetched as the common data link type, so one loop covers controls of different classes,
        // such as the memo and the look-ups that are fetched by their own class below.
        auto* bound = PageControl<vcl::TDBControlLink>(*doc, page, name);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->DataSource(), doc->GetDataSource());
    }
    ASSERT_EQ(doc->Spravochniks().Count(), 2);
    auto* breed = PageControl<vcl::TcxDBLookupComboBox>(*doc, 0, "lcBreed");
    auto* appetite = PageControl<vcl::TcxDBLookupComboBox>(*doc, 2, "lcAppetite");
    // A book is found by its type and code together: type 0 with "7" is the one filled from
    // poroda, type 1 with kAppetiteBook is the user-value book.
    EXPECT_EQ(breed->ListSource(), doc->Spravochniks().Find(0, "7")->Source.get());
    EXPECT_EQ(doc->Spravochniks().Find(0, "7")->Data->RecordCount(), poroda);
    EXPECT_EQ(appetite->ListSource(), doc->Spravochniks().Find(1, kAppetiteBook)->Source.get());
    EXPECT_EQ(doc->Spravochniks().Find(1, kAppetiteBook)->Data->ProviderName(), "dsdsclspTs2");
    auto* memo = PageControl<vcl::TcxDBMemo>(*doc, 1, "mmAnamnesis");
    EXPECT_EQ(memo->Hint(), "Клавиша Ctrl + левая кнопка мыши активизируют окно Ассистента ввода");
    EXPECT_TRUE(memo->ShowHint());

    // the look-up shows its book's value of the row
    d.FieldByName("ID_APPETITE").SetAsInteger(2);
    EXPECT_EQ(appetite->Text(), "плохой");

    // a clicked page item shows its page
    doc->GroupBar()->ClickItem(0, 1);
    EXPECT_EQ(doc->PageControl()->ActivePage(), doc->Pages().GetItem(1).TabSheet);
    EXPECT_EQ(doc->CaptionLabel()->Caption(), "Анамнез");
}

TEST_F(DocumentObjectTest, AHighPageScrollsByItsBarAndTheWheel) {
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    Tmkrt_DocumentPage& page = doc->Pages().GetItem(1);
    EXPECT_EQ(page.OuterPanel->Parent(), page.TabSheet);
    EXPECT_EQ(page.ScrollBar->Parent(), page.OuterPanel);
    EXPECT_EQ(page.InnerPanel->Parent(), page.OuterPanel);
    // The inner panel takes its height from its controls, and the scroll range is worked out from
    // that height.
    EXPECT_TRUE(page.InnerPanel->AutoSize());
    // An aligned panel gets its size from its parent, so the alignment goes first; otherwise the
    // fixed bounds set next would not hold.
    page.OuterPanel->SetAlign(vcl::alNone);
    page.OuterPanel->SetBounds(0, 0, 600, 400);
    EXPECT_TRUE(page.ScrollBar->Visible());
    // The range is the part of the content that does not fit: an inner panel 1000 high in an outer
    // one of 400 would give 600.
    EXPECT_EQ(page.ScrollBar->Max(), page.InnerPanel->Height() - 400);
    bool handled = false;
    // The handler is called directly. A delta of -120 is one wheel notch down and moves the page
    // by 5, so two notches give position 10 and Top -10; the notch up afterwards brings Top back
    // to -5.
    page.OuterPanel->OnMouseWheel(page.OuterPanel, 0, -120, {}, handled);
    page.OuterPanel->OnMouseWheel(page.OuterPanel, 0, -120, {}, handled);
    EXPECT_EQ(page.ScrollBar->Position(), 10);
    EXPECT_EQ(page.InnerPanel->Top(), -10);
    page.OuterPanel->OnMouseWheel(page.OuterPanel, 0, 120, {}, handled);
    EXPECT_EQ(page.InnerPanel->Top(), -5);
    // a page that fits hides its bar
    page.OuterPanel->SetBounds(0, 0, 600, 2000);
    EXPECT_FALSE(page.ScrollBar->Visible());
    EXPECT_EQ(page.ScrollBar->Position(), 0);
    EXPECT_EQ(script.Problems(), "");
}

// The kind's flags and the header fields of a new document by kind and parent.
TEST_F(DocumentObjectTest, KindFlagsAndTheNewHeaderRowByKindAndParent) {
    struct Case {
        const char* kind;
        // "XX" stands for no parent and ends as NULL in docum_code_p; another code, such as "77",
        // is stored as it is.
        const char* parent;
        bool parentNull;
        bool waiting; // rsp_isSet true, rsp_isByRecord false, a time of day
        bool sheetWait;
        bool bills;
    } cases[] = {
        {"EXM", "XX", true, false, false, false},
        {"QV", "77", false, true, true, true},
        {"NOF", "XX", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vcl::TDialogScript script;
        auto doc = MakeDocument(c.kind);
        // Set before NewDocument, which fills the header row from it.
        doc->ParentCode = c.parent;
        doc->NewDocument();
        EXPECT_EQ(script.Problems(), "");
        data::TClientDataSet& h = doc->HeaderData();
        ASSERT_EQ(h.State(), TDataSetState::dsInsert);
        EXPECT_EQ(h.FieldByName("docum_code_p").IsNull(), c.parentNull);
        if (!c.parentNull) {
            EXPECT_EQ(h.FieldByName("docum_code_p").AsString(), c.parent);
        }
        // For a kind that does not wait, the field may be NULL, so NULL and false both count as
        // not set.
        EXPECT_EQ(!h.FieldByName("rsp_isSet").IsNull() && h.FieldByName("rsp_isSet").AsBoolean(), c.waiting);
        // NULL and false differ here: a waiting document gets an explicit false, the others leave
        // the field NULL.
        EXPECT_EQ(h.FieldByName("rsp_isByRecord").IsNull(), !c.waiting);
        if (c.waiting) {
            EXPECT_FALSE(h.FieldByName("rsp_isByRecord").AsBoolean());
            // A date-time value counts days, with the time of day as its fraction: noon alone is
            // 0.5, so a value below 1.0 carries no date.
            EXPECT_LT(h.FieldByName("rsp_timeRecord").AsDateTime().Value(), 1.0); // the time part only
        }
        EXPECT_EQ(doc->SheetWait, c.sheetWait);
        EXPECT_EQ(doc->H_BILLS, c.bills);
        EXPECT_EQ(doc->FormVersion, 1);
        // This kind ends with no pages and these flags off, yet its header row was inserted like
        // the others, as checked above.
        if (std::string(c.kind) == "NOF") {
            EXPECT_FALSE(doc->H_USLUG || doc->H_DIAGNOS || doc->H_CONTROL_DIAG || doc->H_NAPRAV);
            EXPECT_EQ(doc->Pages().Count(), 0);
        }
    }
}

TEST_F(DocumentObjectTest, WithoutANumberNothingIsInsertedAndTheGeneratorIsChecked) {
    // With the generator table empty the document can't get a number. The row numbered 250 added
    // next gives the generator check a highest number to start from.
    Exec("delete from dbo.sys_code_generators");
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE) values ('" +
         std::string(kClinic) + "', N'250', N'EXM')");
    {
        vcl::TDialogScript script;
        script.Answer(vcl::mrOk);
        auto doc = MakeDocument();
        doc->NewDocument();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Texts(),
                  std::vector<std::string>{"Необходимо синхронизировать генератор номеров документов! Закройте документ!"});
        // The header is not in insert state and the data set is not even open, so the refused
        // document holds no half-made row.
        EXPECT_NE(doc->HeaderData().State(), TDataSetState::dsInsert);
        EXPECT_FALSE(doc->DocumentData().Active());
        EXPECT_EQ(doc->Pages().Count(), 0);
        EXPECT_EQ(doc->DocumCode, "");
        // Only the presence of the call among the recorded statements matters, not its position.
        EXPECT_GE(IndexOf(TakeTexts(), "exec dbo.prsys_admin_GeneratorCheck"), 0);
    }
    // the check set the generator up after the clinic's highest number
    vcl::TDialogScript script;
    // A second document is made because the first one stays without a number. The highest stored
    // number is 250, so this one gets 251.
    auto doc = MakeDocument();
    doc->NewDocument();
    EXPECT_EQ(doc->DocumCode, "251");
    EXPECT_EQ(script.Problems(), "");
}

// F3 on a look-up opens the reference book editor of its field's book; the list is read again afterwards.
TEST_F(DocumentObjectTest, F3OpensTheBookOfTheLookupsField) {
    // A library kept from earlier use is released before the folder changes, so that the next load
    // takes the one in the test's folder. Its call record is then cleared, because the whole
    // record is compared at the end.
    common::ReleaseRefBooks();
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    // A second user with ID 9 and another login. The expected calls carry 1, so taking the id from
    // the wrong row would show.
    Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
         "(newid(), '" + std::string(kClinic) + "', 9, 49, N'other', N'Другой')");
    {
        vcl::TDialogScript script;
        // The editor is closed with cancel, so the renewed list below shows that the book is read
        // again even when the editor was not confirmed.
        script.OnModal("frmRefBook", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
        script.Answer("Err GetTableName()", vcl::mrOk);
        auto doc = MakeDocument();
        doc->NewDocument(); // the user id of the login: 1
        auto* breed = PageControl<vcl::TcxDBLookupComboBox>(*doc, 0, "lcBreed");
        auto* appetite = PageControl<vcl::TcxDBLookupComboBox>(*doc, 2, "lcAppetite");
        const int poroda = Count("dbo.poroda");
        // Inserted directly in the table after the book was loaded; the document's list can't show
        // this row until F3 makes it read the book again.
        Exec("insert into dbo.poroda (IDP, ID_Vid, Poroda_Name) values (3, 1, N'Пудель')");
        for (auto* lookup : {breed, appetite}) {
            // The key is a variable of its own for each call, since a VCL key handler may change
            // the key it is given.
            int key = vcl::VK_F3;
            lookup->OnKeyUp(lookup, key, 0);
        }
        EXPECT_EQ(doc->Spravochniks().Find(0, "7")->Data->RecordCount(), poroda + 1); // read again
        // other keys do nothing
        int f4 = vcl::VK_F4;
        breed->OnKeyUp(breed, f4, 0);
        // a look-up whose field has no setting: the error, then the editor with no book
        breed->SetDataField("WEIGHT");
        int key = vcl::VK_F3;
        breed->OnKeyUp(breed, key, 0);
        EXPECT_EQ(script.Problems(), "");
    }
    auto lib = os::TLibrary::Load("refbooks");
    // Three lines for three presses of F3: the breed book, the appetite book, and an empty book
    // name for WEIGHT. The F4 press leaves no line.
    EXPECT_EQ(std::string(lib->Function<const char* (*)()>("RefbooksCalls")()),
              std::string("LoadSpravN_User|poroda|0|1|1\nLoadSpravN_User|") + kAppetiteBook +
                  "|0|1|1\nLoadSpravN_User||0|1|1\n");
    common::ReleaseRefBooks();
    // The module folder is global, so it is put back for the tests that follow.
    os::SetModuleFolder({});
}

// The input assistant of a memo opens on a mouse release with exactly Ctrl held.
class RecordingAssistant : public clientcards::IInputAssistant {
public:
    // A reference to the factory's list, so the factory has to outlive the assistants it makes.
    // Their calls land in one list, in the order they happen.
    std::vector<std::string>& log;
    explicit RecordingAssistant(std::vector<std::string>& l) : log(l) {}
    void SetCaption(const std::string& c) override { log.push_back("caption " + c); }
    void SetFieldName(const std::string& f) override { log.push_back("field " + f); }
    void SetKindCode(const std::string& k) override { log.push_back("kind " + k); }
    void SetRemoteServer(remote::TCustomRemoteServer* s) override { log.push_back(s ? "server" : "no server"); }
    void Load() override { log.push_back("load"); }
    void Show() override { log.push_back("show"); }
    void SetTarget(vcl::TWinControl* m, const std::string& cls) override { log.push_back("target " + m->Name() + " " + cls); }
};
class RecordingAssistants : public clientcards::IInputAssistantFactory {
public:
    std::vector<std::string> log;
    std::unique_ptr<clientcards::IInputAssistant> Create(vcl::TWinControl*) override {
        return std::make_unique<RecordingAssistant>(log);
    }
};

TEST_F(DocumentObjectTest, TheMemoAssistantOpensOnlyWithExactlyCtrl) {
    RecordingAssistants assistants;
    // The factory is registered by plain pointer and stays owned by this test, so it must live
    // until it is unregistered at the end.
    clientcards::RegisterInputAssistantFactory(&assistants);
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    // Creating the document already makes one assistant, the multi-line text editor, and gives it
    // a caption, but does not load or show it.
    EXPECT_EQ(assistants.log, (std::vector<std::string>{"caption Редактор многострочного текста"}));
    auto* memo = PageControl<vcl::TcxDBMemo>(*doc, 1, "mmAnamnesis");
    // The shift state is compared as a whole: Ctrl alone opens the assistant with either button,
    // while Ctrl together with Shift, or with the left-button flag, does not.
    const struct {
        vcl::TShiftState shift;
        vcl::TMouseButton button;
        bool opens;
    } cases[] = {{vcl::ssCtrl, vcl::mbLeft, true},           {vcl::ssCtrl, vcl::mbRight, true},
                 {vcl::ssCtrl | vcl::ssShift, vcl::mbLeft, false}, {vcl::ssCtrl | vcl::ssLeft, vcl::mbLeft, false},
                 {vcl::ssAlt, vcl::mbLeft, false},            {0, vcl::mbLeft, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        assistants.log.clear();
        memo->OnMouseUp(memo, c.button, c.shift, 5, 5);
        // The order matters: field, kind and server are set before the load, and the memo becomes
        // the target only after the window is shown.
        if (c.opens)
            EXPECT_EQ(assistants.log,
                      (std::vector<std::string>{"caption Ассистент ввода данных", "field ANAMNESIS", "kind EXM", "server",
                                                "load", "show", "target mmAnamnesis TcxDBMemo"}));
        else
            EXPECT_TRUE(assistants.log.empty());
    }
    // The document goes first, while the factory it used is still registered; left to the end of
    // the scope, it would be destroyed after the factory was unregistered.
    doc.reset();
    clientcards::RegisterInputAssistantFactory(nullptr);
    EXPECT_EQ(script.Problems(), "");
}

// Tells whether the colour really reaches the painting and not just the property. 255 is pure red,
// as the low byte of a VCL colour is the red part.
bool PaintsRequiredColour(vcl::TControl& control) {
    for (const vcl::TDrawOp& op : control.PaintToOps())
        if (op.BrushColor == 255) return true;
    return false;
}

TEST_F(DocumentObjectTest, RequiredFieldsAreMarkedAndBlockTheSave) {
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    // The names keep the letter case of the setting, hence "weight". IsRequiredField ignores case,
    // while the colouring compares the names exactly.
    EXPECT_EQ(doc->RequiredFields(), (std::vector<std::string>{"TEMPERATURE", "ANAMNESIS", "weight"}));
    EXPECT_TRUE(doc->IsRequiredField("Weight"));
    doc->Pages().MarkRequiredFields();
    auto* temp = PageControl<vcl::TcxDBTextEdit>(*doc, 0, "edTemp");
    auto* weight = PageControl<vcl::TcxDBTextEdit>(*doc, 0, "edWeight");
    auto* memo = PageControl<vcl::TcxDBMemo>(*doc, 1, "mmAnamnesis");
    EXPECT_EQ(temp->Color(), 255);
    EXPECT_EQ(memo->Color(), 255);
    EXPECT_NE(weight->Color(), 255); // the setting's letter case differs: not coloured
    EXPECT_TRUE(PaintsRequiredColour(*temp));
    EXPECT_FALSE(PaintsRequiredColour(*weight));
    for (int i : {0, 1}) {
        // Page 0 has two empty required fields but counts one: "weight" differs in case from the
        // control's field, so only TEMPERATURE is counted. Page 1 counts ANAMNESIS.
        EXPECT_EQ(doc->Pages().GetItem(i).EmptyCount, 1);
        EXPECT_EQ(doc->Pages().GetItem(i).TabSheet->Color(), 255);
        EXPECT_EQ(doc->Pages().GetItem(i).MenuItem->ImageIndex(), 0);
    }
    EXPECT_EQ(doc->Pages().GetItem(2).MenuItem->ImageIndex(), -1);

    // filled in: the page's mark goes, the editor keeps its colour; the save still waits for "weight"
    doc->DocumentData().FieldByName("TEMPERATURE").SetAsFloat(38.1);
    doc->DocumentData().FieldByName("ANAMNESIS").SetAsString("ест плохо");
    script.Answer("Имеются незаполненные поля! Сохранение невозможно!", vcl::mrOk);
    // The refused save still refreshes the marks: page 0 drops from one empty field to none,
    // although the empty weight, which the page does not count, blocks the save.
    doc->Save();
    EXPECT_EQ(doc->Pages().GetItem(0).EmptyCount, 0);
    EXPECT_EQ(doc->Pages().GetItem(0).TabSheet->Color(), vcl::clBtnFace);
    EXPECT_EQ(doc->Pages().GetItem(0).MenuItem->ImageIndex(), -1);
    EXPECT_EQ(temp->Color(), 255);
    EXPECT_EQ(doc->HeaderData().State(), TDataSetState::dsInsert); // nothing written
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("dbo.repl_hh_history_documents"), 0);
}

// With the real renderer's icons and the product's pictures, a page's menu item marked for its empty
// required fields draws the mark's picture (the document's image list comes without pictures).
class DocumentObjectPicturesTest : public DocumentObjectTest {
protected:
    textfit::RealFonts fonts;
    void SetUp() override {
        DocumentObjectTest::SetUp();
        // The pictures go into a global table after the base set-up; TearDown empties it again
        // once the base has finished.
        common::InstallButtonPictures();
    }
    void TearDown() override {
        DocumentObjectTest::TearDown();
        vcl::InstallStockTable(nullptr);
    }
};

TEST_F(DocumentObjectPicturesTest, APageMarkedForItsEmptyRequiredFieldsShowsTheMarksPicture) {
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    // Each call paints the bar anew and counts its picture operations, so the two counts compare
    // the bar before and after the marking.
    auto pictures = [&] {
        int n = 0;
        for (const vcl::TDrawOp& op : doc->GroupBar()->PaintToOps())
            n += op.Kind == vcl::TDrawKind::Picture;
        return n;
    };
    const int before = pictures();
    doc->Pages().MarkRequiredFields();
    ASSERT_EQ(doc->Pages().GetItem(0).MenuItem->ImageIndex(), 0);
    // Compared with the earlier count, so pictures the bar draws anyway don't matter: pages 0 and
    // 1 are marked and add one picture each.
    EXPECT_EQ(pictures(), before + 2) << "the two marked pages";
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
