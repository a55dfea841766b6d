// The element properties of a page's control: the property inspector, the data tab by class, the field's
// description, mandatory flag and reference book, the binding of a system book, the form under the real
// fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/props/PropsLists.h"
#include "modules/formsmith/props/TForm2.h"
#include "modules/formsmith/props/TmkfDop.h"
#include "modules/formsmith/pages/PageLayout.h"

#include "vcl/DBCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/PropertyGrid.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

namespace {

using formsmith::TForm2;

bool PaintsText(vcl::TControl& control, const std::string& text) {
    for (const auto& op : control.PaintToOps())
        if ((op.Kind == vcl::TDrawKind::Text || op.Kind == vcl::TDrawKind::DrawText) && op.Text == text) return true;
    return false;
}

class ElementPropsTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("EP1", "Анализ крови", "doc_ep1", "E1000000-0000-4000-8000-000000000001");
        Exec("create table dbo.repl_doc_ep1 (DOCUM_CODE varchar(19) not null, idglobal_clinic uniqueidentifier not null, "
             "HB nvarchar(50) null)");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, idPosition, IDDDDD) "
             "values (N'EP1', N'HB', N'Гемоглобин', 167, 1, 'F1000000-0000-4000-8000-000000000001')");
        page.SetBounds(0, 0, 400, 300);
        label = new vcl::TRzLabel(&page);
        label->SetName("RzLabel1");
        label->SetParent(&page);
        label->SetCaption("Глаз");
        edit = new vcl::TcxDBTextEdit(&page);
        edit->SetName("cxDBTextEdit2");
        edit->SetParent(&page);
        edit->SetDataField("HB");
        lookup = new vcl::TcxDBLookupComboBox(&page);
        lookup->SetName("cxDBLookupComboBox3");
        lookup->SetParent(&page);
        lookup->SetDataField("HB");
        form = std::make_unique<TForm2>(nullptr);
        form->KindCode = "EP1";
        form->TNN = "doc_ep1";
        form->SetRemoteServer(&connection);
    }
    void TearDown() override {
        form.reset();
        FormsmithTest::TearDown();
    }
    vcl::TRzPanel page{nullptr};
    vcl::TRzLabel* label = nullptr;
    vcl::TcxDBTextEdit* edit = nullptr;
    vcl::TcxDBLookupComboBox* lookup = nullptr;
    std::unique_ptr<TForm2> form;
};

// The inspector lists the published properties and writes them through the registry: a caption set
// there shows on the control's display list; a value the property cannot take is refused and the old
// one stays; the cell editor writes on Enter.
TEST_F(ElementPropsTest, TheInspectorEditsPublishedProperties) {
    form->InspectControl(label);
    auto& inspector = *form->Inspector;
    const auto& names = inspector.PropertyNames();
    for (const char* p : {"Name", "Left", "Caption", "Font.Color", "Visible"})
        EXPECT_NE(std::find(names.begin(), names.end(), p), names.end()) << p;
    EXPECT_EQ(inspector.PropertyText("Caption"), "Глаз");
    inspector.SetPropertyText("Caption", "Острота зрения");
    EXPECT_EQ(label->Caption(), "Острота зрения");
    EXPECT_TRUE(PaintsText(*label, "Острота зрения"));
    inspector.SetPropertyText("Font.Color", "clRed");
    EXPECT_EQ(label->Font().Color(), vcl::clRed);
    inspector.SetPropertyText("Left", "37");
    EXPECT_EQ(label->Left(), 37);
    EXPECT_ANY_THROW(inspector.SetPropertyText("Left", "abc"));
    EXPECT_EQ(label->Left(), 37);
    EXPECT_ANY_THROW(inspector.SetPropertyText("NoSuch", "1"));
    inspector.SetPropertyText("Name", "lbEye");
    EXPECT_EQ(label->Name(), "lbEye");
    EXPECT_EQ(form->lbCompName->Caption(), "lbEye");
    EXPECT_ANY_THROW(inspector.SetPropertyText("Name", "1 eye"));
    EXPECT_EQ(label->Name(), "lbEye");

    // the cell editor over the Caption row
    const auto at = std::find(names.begin(), names.end(), "Caption") - names.begin();
    inspector.SetRow(static_cast<int>(at) + 1);
    inspector.EditCurrent();
    ASSERT_TRUE(inspector.Editor()->Visible());
    EXPECT_EQ(inspector.Editor()->Text(), "Острота зрения");
    inspector.Editor()->SetText("Поле зрения");
    int key = vcl::VK_RETURN;
    inspector.Editor()->OnKeyDown(inspector.Editor(), key, 0);
    EXPECT_FALSE(inspector.Editor()->Visible());
    EXPECT_EQ(label->Caption(), "Поле зрения");
    EXPECT_TRUE(PaintsText(inspector, "Поле зрения"));

    // a data editor's data field through its vendor name
    form->InspectControl(lookup);
    inspector.SetPropertyText("Properties.KeyFieldNames", "ID_X");
    EXPECT_EQ(lookup->KeyField(), "ID_X");
}

// The data tab by the control's class: header and groups; the field's presence in the descriptions and
// the table; a control of another class leaves the tab as it was.
TEST_F(ElementPropsTest, TheDataTabFollowsTheControlsClass) {
    form->InspectControl(label);
    EXPECT_EQ(form->lbHeader->Caption(), "Текстовая метка");
    EXPECT_TRUE(form->gbLabel->Visible());
    EXPECT_FALSE(form->gbField->Visible());
    EXPECT_EQ(form->edLabelText->Text(), "Глаз");
    form->edLabelText->SetText("Правый глаз");
    EXPECT_EQ(label->Caption(), "Правый глаз");

    form->InspectControl(edit);
    EXPECT_EQ(form->lbHeader->Caption(), "Редактор значения");
    EXPECT_FALSE(form->gbLabel->Visible());
    EXPECT_TRUE(form->gbField->Visible());
    EXPECT_FALSE(form->gbSprav->Visible());
    EXPECT_EQ(form->edFieldName->Text(), "HB");
    EXPECT_EQ(form->lbDescr->Caption(), "Гемоглобин");
    EXPECT_EQ(form->lbInDescr->Caption(), "ИМЕЕТСЯ");
    EXPECT_EQ(form->lbInBase->Caption(), "ИМЕЕТСЯ");
    EXPECT_EQ(form->lbControl->Caption(), "ВЫКЛЮЧЕНО");
    EXPECT_EQ(form->lbCompName->Caption(), "cxDBTextEdit2");

    form->ChooseField("NOPE");
    EXPECT_EQ(edit->DataField(), "NOPE");
    EXPECT_EQ(form->lbInDescr->Caption(), "ОТСУТСВУЕТ");
    EXPECT_EQ(form->lbInBase->Caption(), "ОТСУТСВУЕТ");
    EXPECT_EQ(form->lbInBase->Font().Color(), vcl::clRed);

    vcl::TButton other(&page);
    form->InspectControl(&other);
    EXPECT_EQ(form->lbHeader->Caption(), "Редактор значения");
    EXPECT_EQ(form->edFieldName->Text(), "NOPE");

    form->InspectControl(lookup);
    EXPECT_EQ(form->lbHeader->Caption(), "Ссылка на Справочник");
    EXPECT_TRUE(form->gbSprav->Visible());
}

// The description keeps an apostrophe; the mandatory flag pressed twice is as before; a book created for
// a text edit changes none of its properties; a look-up gets ID_ and N_ of the new table.
TEST_F(ElementPropsTest, DescriptionFlagAndNewBook) {
    form->InspectControl(edit);
    form->EditDescription("Гемоглобин 'Hb'");
    EXPECT_EQ(Scalar("select HH_DISCRFIELD from dbo.cfg_MKUSER_GLOBAL where HH_NAMEFIELD = N'HB'"), "Гемоглобин 'Hb'");
    EXPECT_EQ(form->lbDescr->Caption(), "Гемоглобин 'Hb'");
    form->ToggleMandatory();
    EXPECT_EQ(form->lbControl->Caption(), "ВКЛЮЧЕНО");
    form->ToggleMandatory();
    EXPECT_EQ(form->lbControl->Caption(), "ВЫКЛЮЧЕНО");
    EXPECT_EQ(Scalar("select cast(iscontrol as int) from dbo.cfg_MKUSER_GLOBAL where HH_NAMEFIELD = N'HB'"), "0");

    vcl::TDialogScript dialogs;
    dialogs.SetAcceptPlainMessages(true);
    form->CreateReferenceBook("HBBOOK");
    EXPECT_EQ(edit->DataField(), "HB");
    form->InspectControl(lookup);
    form->CreateReferenceBook("HBBOOK2");
    EXPECT_EQ(lookup->KeyField(), "ID_HBBOOK2");
    EXPECT_EQ(lookup->ListField(), "N_HBBOOK2");
}

// Editing the binding of a system book for a field without a description says so and writes nothing;
// with one, the key and list columns and the book are written to the description.
TEST_F(ElementPropsTest, BindingASystemBook) {
    const int books = Count("select count(*) from dbo.cfg_AA_SS_TABLES");
    if (books == 0)
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_DISCR) values (901, N'cfg_MKUSER_SPR', N'Книги')");
    vcl::TForm host(nullptr);
    {
        formsmith::Tmk_ListAllSpravochniks list(&host, &connection, "EP1", "NOFIELD");
        list.LoadData();
        ASSERT_FALSE(list.clLoadData->IsEmpty());
        const std::string before = Scalar("select count(*) from dbo.cfg_MKUSER_GLOBAL");
        vcl::TDialogScript dialogs;
        dialogs.SetAcceptPlainMessages(true);
        list.EditRecord(2);
        EXPECT_NE(dialogs.Texts().front().find("Необходимо вначале создать поле, а потом прикреплять справочник!"),
                  std::string::npos);
        EXPECT_FALSE(list.rzEditPanel->Visible());
        EXPECT_EQ(Scalar("select count(*) from dbo.cfg_MKUSER_GLOBAL"), before);
    }
    formsmith::Tmk_ListAllSpravochniks list(&host, &connection, "EP1", "HB");
    list.LoadData();
    list.EditRecord(2);
    ASSERT_TRUE(list.rzEditPanel->Visible());
    ASSERT_GT(list.Editor->cbKey->Items().Count(), 1);
    list.Editor->cbKey->SetItemIndex(0);
    list.Editor->cbList->SetItemIndex(1);
    const std::string key = list.Editor->cbKey->Text(), shown = list.Editor->cbList->Text();
    const std::string code = list.clLoadData->FieldByName("spr_code").AsString();
    list.SaveEditData();
    EXPECT_EQ(Rows("select cast(HH_SPR as nvarchar(20)), hh_kind, HH_SPR_KEY, HH_SPR_LIST from dbo.cfg_MKUSER_GLOBAL "
                   "where HH_NAMEFIELD = N'HB'"),
              std::vector<std::string>{code + "|S|" + key + "|" + shown});
}

// The norms of a field: a new row written with the kind and field; the list shows it.
TEST_F(ElementPropsTest, TheNormsOfAField) {
    vcl::TForm host(nullptr);
    formsmith::Tmk_ListNormsTypeA list(&host, &connection, "EP1", "HB");
    list.LoadData();
    list.EditRecord(1);
    ASSERT_TRUE(list.rzEditPanel->Visible());
    if (list.Editor->cbVid->Items().Count() > 0) list.Editor->cbVid->SetItemIndex(0);
    list.Editor->edMin->SetText("120");
    list.Editor->edMax->SetText("160.5");
    list.SaveEditData();
    EXPECT_EQ(Rows("select hh_doc_Code, hh_namefield, minValue, maxValue from dbo.cfg_lab_normpokas"),
              std::vector<std::string>{"EP1|HB|120|160.5"});
    EXPECT_EQ(list.clLoadData->RecordCount(), 1);
}

// The stored form linked to a grid: shown under its caption; a form with a class no layout may hold is
// refused with its error and the panel stays empty; no link, nothing shown.
TEST_F(ElementPropsTest, TheLinkedFormOfAGrid) {
    auto stored = [&](const std::string& caption, const std::string& image, int tag) {
        static int n = 0;
        char id[40];
        std::snprintf(id, sizeof id, "F3000000-0000-4000-8000-%012d", ++n);
        Exec(std::string("insert into dbo.cfg_IF_FORMS (IDFORM, CaptionForm, imageform) values ('") + id + "', N'" + caption +
             "', " + common::TmySQL_Work::BinaryLiteral(image) + ")");
        Exec("insert into dbo.cfg_IF_LINKFORMS (IDTAG, IDDOC, idform) values (" + std::to_string(tag) + ", N'P1', '" + id + "')");
    };
    vcl::TRzPanel panel(nullptr);
    auto* l = new vcl::TRzLabel(&panel);
    l->SetName("RzLabel1");
    l->SetParent(&panel);
    l->SetCaption("Доза");
    stored("Прививки", formsmith::WritePageLayout(&panel), 5);
    vcl::TForm other(nullptr);
    auto* button = new vcl::TButton(&other);
    button->SetName("Button1");
    button->SetParent(&other);
    stored("Чужая", formsmith::WritePageLayout(&other), 6);

    formsmith::TmkfDop form(nullptr);
    form.SetRemoteServer(&connection);
    form.PageId = "P1";
    form.GridTag = 5;
    ASSERT_TRUE(form.LoadStoredForm());
    EXPECT_EQ(form.Caption(), "Прививки");
    EXPECT_TRUE(vcl::FindAs<vcl::TRzLabel>(*form.RCont->Components(0), "RzLabel1"));

    formsmith::TmkfDop refused(nullptr);
    refused.SetRemoteServer(&connection);
    refused.PageId = "P1";
    refused.GridTag = 6;
    vcl::TDialogScript dialogs;
    dialogs.Answer(vcl::mrOk);
    EXPECT_FALSE(refused.LoadStoredForm());
    EXPECT_EQ(refused.RCont->ComponentCount(), 0);
    EXPECT_NE(dialogs.Texts().front().find("TButton"), std::string::npos) << dialogs.Texts().front();

    formsmith::TmkfDop none(nullptr);
    none.SetRemoteServer(&connection);
    none.PageId = "P1";
    none.GridTag = 7;
    EXPECT_FALSE(none.LoadStoredForm());
}

// The form as a user sees it, both tabs.
TEST_F(ElementPropsTest, TheFormFitsItsTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    TForm2 shown(nullptr);
    shown.KindCode = "EP1";
    shown.TNN = "doc_ep1";
    shown.SetRemoteServer(&connection);
    shown.InspectControl(lookup);
    shown.Show();
    for (int tab : {0, 1}) {
        shown.PageControl1->SetActivePageIndex(tab);
        const auto report = textfit::CutCaptions(shown);
        EXPECT_EQ(textfit::Describe(report.cut), "") << tab;
    }
}

} // namespace
