// The pages of a multi-page kind: the stored layout, the page host and the designer's placing, automatic
// layout and saving; the kind editor with its designer under the real fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/designer/Tfr_vnseedoc.h"
#include "modules/formsmith/kinds/Tfr_EditD.h"
#include "modules/formsmith/pages/PageLayout.h"
#include "modules/formsmith/pages/Tfr_multipages.h"

#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace {

using formsmith::ReadPageLayout;
using formsmith::Tfr_multipages;
using formsmith::Tfr_vnseedoc;
using formsmith::WritePageLayout;

// Checks page layouts at two levels: the pure write and read of a layout blob on a bare panel,
// then the designer working on pages stored in the database. In the second part a fixture seeds
// one section with two pages, and Designer() builds the frame on first use, so a test inserts its
// own rows before calling it. Controls are placed into the container of the page host, saved with
// the page's row and read back when the page is opened again. The last test hosts the whole kind
// editor and measures its captions.
constexpr const char* kDesignerRoot = "E0000000-0000-4000-8000-000000000001";
// The section hangs under the root and both pages under the section; the root is also what the
// kind is made with and what the designer gets as PageRoot.
constexpr const char* kDesignerSection = "E0000000-0000-4000-8000-000000000002";
constexpr const char* kDesignerPage1 = "E0000000-0000-4000-8000-000000000003";
constexpr const char* kDesignerPage2 = "E0000000-0000-4000-8000-000000000004";

// A page container with a label and a text editor, as the designer leaves one.
std::string SampleLayout() {
    vcl::TRzPanel panel(nullptr);
    panel.SetBounds(10, 0, 500, 300);
    auto* label = new vcl::TRzLabel(&panel);
    label->SetName("RzLabel1");
    label->SetParent(&panel);
    label->SetCaption("Глаз");
    // With automatic sizing on, the label could follow its caption instead of keeping the 60 by 17
    // that is set next.
    label->SetAutoSize(false);
    label->SetBounds(12, 14, 60, 17);
    auto* edit = new vcl::TcxDBTextEdit(&panel);
    edit->SetName("cxDBTextEdit2");
    edit->SetParent(&panel);
    edit->SetBounds(80, 40, 121, 21);
    edit->SetDataField("VISUS");
    // Serves the refused cases, where its name is changed into a second RzLabel1.
    auto* second = new vcl::TRzLabel(&panel);
    second->SetName("RzLabel9");
    second->SetParent(&panel);
    return WritePageLayout(&panel);
}

// Changes the first occurrence alone. The callers swap names of equal length, 8 characters for 8,
// so the lengths stored in the blob stay true and the name is the one thing wrong. A text that is
// not found fails the test and returns the blob unchanged.
std::string Replaced(std::string blob, const std::string& from, const std::string& to) {
    const auto at = blob.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) blob.replace(at, from.size(), to);
    return blob;
}

// The wrapper: 0xFF, type 10, "MKKVO", flags 0x1030, the image length; the image reads back.
TEST(PageLayout, WrittenInItsWrapperAndReadBack) {
    const std::string blob = SampleLayout();
    // The wrapper is 15 bytes, 11 fixed ones and 4 of length; the reads by index below need them
    // to exist.
    ASSERT_GT(blob.size(), 15u);
    // The length 11 is given because the literal holds zero bytes, at which it would otherwise
    // end. The two bytes added from the blob belong to the image length, which is checked
    // separately below.
    EXPECT_EQ(blob.substr(0, 13), std::string("\xFF\x0A\x00MKKVO\x00\x30\x10", 11) + blob.substr(11, 2));
    // Low byte first: an image of 300 bytes is stored as 44, 1, 0, 0, and 44 + 1 * 256 gives 300
    // again. The casts to unsigned char keep bytes above 127 from turning negative, and the last
    // byte is widened before its shift by 24 so that it cannot run into the sign bit of an int.
    const std::uint32_t length = static_cast<unsigned char>(blob[11]) | static_cast<unsigned char>(blob[12]) << 8 |
                                 static_cast<unsigned char>(blob[13]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(blob[14])) << 24;
    EXPECT_EQ(length, blob.size() - 15);

    vcl::TRzPanel panel(nullptr);
    ReadPageLayout(blob, &panel);
    EXPECT_EQ(panel.Width(), 500);
    auto* label = vcl::FindAs<vcl::TRzLabel>(panel, "RzLabel1");
    auto* edit = vcl::FindAs<vcl::TcxDBTextEdit>(panel, "cxDBTextEdit2");
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(label->Caption(), "Глаз");
    EXPECT_EQ(std::vector<int>({label->Left(), label->Top(), edit->Left(), edit->Top(), edit->Width()}),
              std::vector<int>({12, 14, 80, 40, 121}));
    EXPECT_EQ(edit->DataField(), "VISUS");
    // Writing what was read must give the same bytes, so opening and saving an untouched page does
    // not alter it.
    EXPECT_EQ(WritePageLayout(&panel), blob);
}

// A layout with a class outside the designer's, a name that is no identifier or a name twice is refused
// before anything is made.
TEST(PageLayout, RefusedLayoutsMakeNothing) {
    const std::string good = SampleLayout();
    // Made by the writer itself, which takes a TButton, so the wrapper and the image are well
    // formed and the reader must refuse the class.
    std::string foreign;
    {
        vcl::TRzPanel panel(nullptr);
        auto* button = new vcl::TButton(&panel);
        button->SetName("Button1");
        button->SetParent(&panel);
        foreign = WritePageLayout(&panel);
    }
    struct Case {
        const char* what;
        std::string blob;
        // Text that the exception's message must contain. For the doubled name it is the second
        // spelling, rzlabel1, which differs from RzLabel1 in case only and still counts as the
        // same name.
        const char* reason;
    } cases[] = {
        {"another class", foreign, "TButton"},
        {"a name with a digit first", Replaced(good, "RzLabel1", "1zLabel1"), "1zLabel1"},
        {"a name twice", Replaced(good, "RzLabel9", "rzlabel1"), "rzlabel1"},
        {"another wrapper", "\x01" + good.substr(1), ""},
        {"no wrapper", good.substr(15), ""},
        {"cut short", good.substr(0, good.size() - 9), ""},
    };
    for (const auto& c : cases) {
        vcl::TRzPanel panel(nullptr);
        try {
            ReadPageLayout(c.blob, &panel);
            // Reached only when the read did not throw.
            ADD_FAILURE() << c.what << ": read";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
        // Holds for the doubled name too, where the first label alone would have been acceptable:
        // the check must be finished before the first control is made.
        EXPECT_EQ(panel.ComponentCount(), 0) << c.what;
    }
}

// Gives each test a kind with one section and two pages, and a form to hold the designer.
class DesignerTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("PG1", "Осмотр с листами", "doc_pg1", kDesignerRoot);
        // Первая has isdefault 1 and is therefore the page that OpenPages shows; neither page has
        // a layout yet.
        Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault) values "
             "('" + std::string(kDesignerSection) + "', '" + kDesignerRoot + "', N'Раздел', 1, 1, 1, 0), "
             "('" + kDesignerPage1 + "', '" + kDesignerSection + "', N'Первая', 0, 0, 2, 1), "
             "('" + kDesignerPage2 + "', '" + kDesignerSection + "', N'Вторая', 0, 0, 3, 0)");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1100, 760);
    }
    void TearDown() override {
        // The form goes first, since the designer inside it holds the connection of the base
        // fixture.
        form.reset();
        FormsmithTest::TearDown();
    }
    Tfr_vnseedoc& Designer() {
        // Built on the first call and kept, so later calls give the same frame with its placed
        // controls. The connection, root, kind and table name are set before OpenPages, which
        // reads the pages.
        if (!designer) {
            designer = new Tfr_vnseedoc(form.get());
            designer->SetParent(form.get());
            designer->SetAlign(vcl::alClient);
            designer->SetRemoteServer(&connection);
            designer->PageRoot = kDesignerRoot;
            designer->KindCode = "PG1";
            designer->TNN = "doc_pg1";
            designer->SetEditable(true);
            designer->OpenPages();
        }
        return *designer;
    }
    // Adds one field description to the kind. The position is padded to the last twelve digits of
    // the id, so 10 ends in 000000000010; two fields of one test need different positions to get
    // different ids.
    void Describe(const std::string& name, int type, const std::string& caption, int position) {
        char id[40];
        std::snprintf(id, sizeof id, "F0000000-0000-4000-8000-%012d", position);
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, idPosition, IDDDDD) "
             "values (N'PG1', N'" + name + "', N'" + caption + "', " + std::to_string(type) + ", " +
             std::to_string(position) + ", '" + id + "')");
    }
    std::unique_ptr<vcl::TForm> form;
    // Owned by the form and deleted with it in TearDown.
    Tfr_vnseedoc* designer = nullptr;
};

// The sections with their pages; the default page opens at once, empty: "Пусто", 600 by 450.
TEST_F(DesignerTest, TheDefaultPageOpensInTheEmptyState) {
    auto& pages = *Designer().Pages();
    ASSERT_EQ(pages.Sections().size(), 1u);
    EXPECT_EQ(pages.Sections()[0].first, "Раздел");
    EXPECT_EQ(pages.Sections()[0].second, (std::vector<std::string>{"Первая", "Вторая"}));
    // The id was inserted bare and comes back in braces, so a comparison with the constant has to
    // add them.
    EXPECT_EQ(pages.PageId, std::string("{") + kDesignerPage1 + "}");
    EXPECT_EQ(pages.lbCaption->Caption(), "Раздел \\ Первая");
    EXPECT_EQ(pages.Container->Caption(), "Пусто");
    EXPECT_EQ(pages.Container->Width(), 600);
    EXPECT_EQ(pages.Container->Height(), 450);
    EXPECT_EQ(pages.Container->Color(), vcl::TColor(Tfr_multipages::kEmptyColor));
}

// A page whose layout does not read says so and opens empty.
TEST_F(DesignerTest, AnUnreadablePageSaysSoAndOpensEmpty) {
    // The wrapper is like the writer's, with a length of 1 and one byte of image, so it is the
    // image that fails to read.
    Exec("update dbo.cfg_MKN_NEWMODEL set dfmsee = 0xFF0A004D4B4B564F0030100100000000 where idf = '" +
         std::string(kDesignerPage2) + "'");
    auto& pages = *Designer().Pages();
    vcl::TDialogScript script;
    script.Answer("Страница Вторая не прочитана", vcl::mrOk);
    // Both indexes start at 0: the first section, its second page.
    pages.OpenPage(0, 1);
    EXPECT_EQ(pages.Container->Caption(), "Пусто");
    EXPECT_EQ(pages.Container->ComponentCount(), 0);
    EXPECT_EQ(script.Problems(), "");
}

// Names by the placement counter (a taken name: the components with the new one, plus 1), the tool back
// to "Select", and a save that keeps every name and position and adds a line to the page's history.
TEST_F(DesignerTest, PlacedControlsAreNamedAndSavedAsPlaced) {
    auto& d = Designer();
    auto& pages = *d.Pages();
    d.ChooseTool("TRzLabel");
    d.PageMouseDown(*pages.Container, vcl::mbLeft, {}, 15, 20);
    EXPECT_EQ(d.Tool(), "");
    d.PageMouseDown(*pages.Container, vcl::mbLeft, {}, 300, 300); // no tool: nothing placed
    d.ChooseTool("TcxDBTextEdit");
    d.PageMouseDown(*pages.Container, vcl::mbLeft, {}, 40, 60);
    // Put in by hand, past the designer's counter, to occupy the name that the next placement
    // would take.
    auto* taken = new vcl::TRzLabel(pages.Container);
    taken->SetName("RzLabel3");
    taken->SetParent(pages.Container);
    // The counter reaches 3, but RzLabel3 is taken. The container now holds four components with
    // the new one, and 4 + 1 names it RzLabel5.
    d.PlaceControl("TRzLabel", 90, 100);
    // The counter went on from 3 in spite of the clash, so the check box gets 4.
    d.PlaceControl("TcxDBCheckBox", 120, 140);
    std::vector<std::string> placed;
    for (int i = 0; i < pages.Container->ComponentCount(); ++i) {
        auto* c = static_cast<vcl::TControl*>(pages.Container->Components(i));
        placed.push_back(c->Name() + " " + c->ClassName() + " " + std::to_string(c->Left()) + "," +
                         std::to_string(c->Top()));
    }
    // Components come in the order of creation. RzLabel3 stands at 0,0 because the test never
    // positioned it.
    const std::vector<std::string> expected = {"RzLabel1 TRzLabel 15,20", "cxDBTextEdit2 TcxDBTextEdit 40,60",
                                               "RzLabel3 TRzLabel 0,0", "RzLabel5 TRzLabel 90,100",
                                               "cxDBCheckBox4 TcxDBCheckBox 120,140"};
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(vcl::FindAs<vcl::TRzLabel>(*pages.Container, "RzLabel1")->Caption(), "Надпись");

    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите сохранить данные?", vcl::mrNo);
    // Answering No returns false and must leave dfmsee null in the database.
    EXPECT_FALSE(d.SaveAfterQuestion());
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKN_NEWMODEL where dfmsee is not null"), 0);
    script.Answer("Вы действительно хотите сохранить данные?", vcl::mrYes);
    EXPECT_TRUE(d.SaveAfterQuestion());
    EXPECT_EQ(Count("select count(*) from dbo.cfg_mkn_newmodelHistory where idf = '" + std::string(kDesignerPage1) + "'"), 1);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKN_NEWMODEL where dfmsee is not null"), 1);

    // Leaving for the other page empties the container, so the controls compared after the return
    // were read from the saved layout.
    pages.OpenPage(0, 1);
    EXPECT_EQ(pages.Container->ComponentCount(), 0);
    pages.OpenPage(0, 0);
    placed.clear();
    for (int i = 0; i < pages.Container->ComponentCount(); ++i) {
        auto* c = static_cast<vcl::TControl*>(pages.Container->Components(i));
        placed.push_back(c->Name() + " " + c->ClassName() + " " + std::to_string(c->Left()) + "," +
                         std::to_string(c->Top()));
    }
    EXPECT_EQ(placed, expected);
    // A page with a layout does not carry the caption of the empty state.
    EXPECT_EQ(pages.Container->Caption(), "");
    EXPECT_EQ(script.Problems(), "");
}

// The automatic layout: caption and editor per field by type, a date with its time editor on one line, a
// check box without caption, and a new column at 265 once top reaches the container's height minus 30.
TEST_F(DesignerTest, TheAutomaticLayout) {
    Describe("DATA", 61, "Дата осмотра", 1);
    Describe("FLAG", 104, "Повторно", 2);
    Describe("NOTE", 35, "Заметки", 3);
    Describe("IDKART", 56, "Карта", 4); // a fixed field: not placed
    // Eight more text fields, at positions 10 to 17 and so after the first four, are there to
    // overflow the height set below and force a second column.
    for (int i = 0; i < 8; ++i) Describe("T" + std::to_string(i), 167, "Текст " + std::to_string(i), 10 + i);
    auto& d = Designer();
    auto* container = d.Pages()->Container;
    // Set before the layout runs, since it works from this height: 300 - 30 gives the limit of
    // 270.
    container->SetBounds(10, 0, 600, 300);
    d.N11Click();
    // Looks a control up by name. A missing one is recorded as a failure and replaced by a spare
    // label, so the checks that follow can go on without a null pointer.
    auto at = [&](const std::string& name) -> vcl::TControl* {
        for (int i = 0; i < container->ComponentCount(); ++i)
            if (container->Components(i)->Name() == name) return static_cast<vcl::TControl*>(container->Components(i));
        ADD_FAILURE() << name << " not placed";
        static vcl::TRzLabel none(nullptr);
        return &none;
    };
    auto* date = at("dat_DATA");
    auto* time = at("tim_DATA");
    EXPECT_EQ(at("lab_DATA")->Left(), 10);
    EXPECT_EQ(at("lab_DATA")->Top(), 10);
    EXPECT_EQ(at("lab_DATA")->Caption(), "Дата осмотра");
    EXPECT_EQ(date->Left(), 20);
    // The editor stands under its label with a gap of 2: a label 17 high would put it at 10 + 17 +
    // 2 = 29. It is also indented by 10 against the label.
    EXPECT_EQ(date->Top(), 10 + at("lab_DATA")->Height() + 2);
    EXPECT_EQ(time->Top(), date->Top());
    EXPECT_EQ(time->Left(), date->Left() + date->Width() + 10);
    EXPECT_EQ(time->ClassName(), "TcxDBTimeEdit");
    // The time editor is bound to the same field as the date editor, each showing its part of one
    // value.
    EXPECT_EQ(dynamic_cast<vcl::TDBControlLink*>(time)->DataField(), "DATA");
    auto* flag = at("log_FLAG");
    // A check box carries the caption itself, so it starts at the label's left edge, not at the
    // editors' indent, and has no lab_ control.
    EXPECT_EQ(flag->Left(), 10);
    EXPECT_EQ(flag->Top(), date->Top() + date->Height() + 2);
    EXPECT_EQ(flag->Width(), 250);
    EXPECT_EQ(flag->Caption(), "Повторно");
    EXPECT_EQ(container->FindComponent("lab_FLAG"), nullptr);
    EXPECT_EQ(at("mem_NOTE")->ClassName(), "TcxDBMemo");
    // The name that the field would have had if it were placed.
    EXPECT_EQ(container->FindComponent("int_IDKART"), nullptr);

    // the column wraps after the first field whose editor's bottom (plus 2) reaches 270
    int column2 = -1;
    // Finds the first text field whose label stands in the second column; the value stays -1 if
    // the layout never wrapped.
    for (int i = 0; i < 8; ++i)
        if (at("lab_T" + std::to_string(i))->Left() == 265) {
            column2 = i;
            break;
        }
    // The field before this one is looked up below, so it must not be T0.
    ASSERT_GT(column2, 0);
    EXPECT_EQ(at("lab_T" + std::to_string(column2))->Top(), 10);
    auto* last = at("int_T" + std::to_string(column2 - 1));
    EXPECT_EQ(last->Left(), 20);
    // The limit is tested after a field is placed, so the last editor of a column may itself reach
    // past 270; the next field then starts at the top.
    EXPECT_GE(last->Top() + last->Height() + 2, 270);
    // Only with two text fields in the first column is there an earlier one to show that the wrap
    // did not come too soon.
    if (column2 > 1) {
        auto* before = at("int_T" + std::to_string(column2 - 2));
        EXPECT_LT(before->Top() + before->Height() + 2, 270);
    }
    EXPECT_EQ(at("int_T" + std::to_string(column2))->Left(), 275);

    // a second run places nothing twice
    const int placed = container->ComponentCount();
    // The fields already have their controls, found by name, so the count must not change.
    d.N11Click();
    EXPECT_EQ(container->ComponentCount(), placed);
}

TEST_F(DesignerTest, ASystemKindsCommandsAreDisabled) {
    auto& d = Designer();
    // Switched off after the pages are open, so the commands must follow the change at once and
    // not only at creation.
    d.SetEditable(false);
    for (auto* item : {d.miPalette, d.miCatalogue, d.miObjects, d.miShow, d.miSave, d.miColour})
        EXPECT_FALSE(item->Enabled()) << item->Caption();
    // The automatic layout and clearing stay available; saving is among the commands disabled
    // above.
    EXPECT_TRUE(d.miAutoLayout->Enabled());
    EXPECT_TRUE(d.miClear->Enabled());
}

// The kind editor with the page designer open, as a user sees it.
TEST_F(DesignerTest, TheKindEditorFitsItsTextsUnderTheRealFonts) {
    // In force before the window is built and until after it is gone, so the captions are measured
    // with these fonts throughout.
    textfit::RealFonts fonts;
    Describe("DATA", 61, "Дата осмотра", 1);
    Describe("DIAG", 167, "Диагноз", 2);
    Describe("FLAG", 104, "Повторный приём", 3);
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1100, 760);
    window.SetCaption("Документ: PG1 (Осмотр с листами)");
    auto* editor = new formsmith::Tfr_EditD(&window);
    editor->SetParent(&window);
    editor->SetAlign(vcl::alClient);
    editor->RemoteServer = &connection;
    editor->KindCode = "PG1";
    editor->LoadKind();
    for (const char* button : {"btGeneral", "btTable", "btLook"}) {
        auto* b = vcl::FindAs<vcl::TButton>(*editor, button);
        // The handler is called directly to switch the editor's content; the header must then
        // repeat the caption of the button.
        b->OnClick(b);
        window.Show();
        EXPECT_EQ(editor->lbHeader->Caption(), b->Caption());
        const std::string tag = button;
        if (tag == "btLook") {
            // Once btLook has been handled the content is the designer. Its page starts empty, so
            // the automatic layout fills it with the three described fields and their captions are
            // measured too.
            auto* d = dynamic_cast<Tfr_vnseedoc*>(editor->Content());
            ASSERT_TRUE(d);
            d->N11Click();
        }
        // Taken anew for each button, after the window is shown and the content is in place.
        const auto report = textfit::CutCaptions(window);
        EXPECT_EQ(textfit::Describe(report.cut), "") << tag;
        EXPECT_EQ(textfit::Describe(report.blank), "") << tag;
    }
}

} // namespace
