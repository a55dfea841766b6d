// The recommendations page of a visit document over the real server in-process and the stand-in of the
// local clinic web service on loopback: the editing page loaded by its menu item, the print and history
// requests in the host's print window, and the templates panel with its preview and copy.

#include "DocumentFixture.h"
#include "JournalWebFixture.h"

#include "modules/clientcards/documents/DocumentEditPanels.h"

#include "common/documents/Tfr_newVidRecomendation.h"
#include "common/foundation/PrintWebForm.h"
#include "common/tests/CopyingPageEngine.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using clientcards::Tmkrt_Document;
using common::Tfr_newVidRecomendation;

class RecommendationsTest : public clientcards::testing::WithClinicWeb<clientcards::testing::DocumentTest> {
protected:
    std::unique_ptr<vcl::TForm> printWindow;
    common::Tfr_printWebForm* printForm = nullptr;
    std::unique_ptr<Tmkrt_Document> doc;

    void SetUp() override {
        WithClinicWeb::SetUp();
        Exec("update dbo.cfg_HH_DOC_CODES set H_RECOMEND=1 where HH_DOC_CODE=N'EXM'");
        // the card's print window with its view, as the card window makes them
        printWindow = std::make_unique<vcl::TForm>(nullptr);
        printWindow->SetName("frmRecomPrint");
        printForm = new common::Tfr_printWebForm(printWindow.get());
        printForm->SetRemoteServer(&connection);
        printForm->LoadServiceSettings();
    }
    void TearDown() override {
        doc.reset();
        printWindow.reset();
        WithClinicWeb::TearDown();
    }
    // A new document of the kind with the recommendations section, its page and its frame.
    Tfr_newVidRecomendation& OpenDocument() {
        doc = MakeDocument();
        doc->WebForm = printForm;
        doc->NewDocument();
        for (int i = 0; i < doc->Pages().Count(); ++i)
            if (doc->Pages().GetItem(i).Kind == 4) page = i;
        auto* frame = dynamic_cast<Tfr_newVidRecomendation*>(doc->Pages().GetItem(page).Frame);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    std::string GlobalCode() { return doc->HeaderData().FieldByName("gl_docum_code").AsString(); }
    static std::string HeaderOf(const outside::TClinicWebService::Call& call, const std::string& name) {
        for (const auto& [n, v] : call.Headers)
            if (rtl::SameText(n, name)) return v;
        return {};
    }
    // The print window's modal show, answered once its page came.
    void ClosePrintWindowWhenShown(vcl::TDialogScript& script, std::vector<std::string>& captions) {
        script.OnModal("frmRecomPrint", [&captions, this](vcl::TCustomForm& form) {
            printForm->WebChromium->WaitForLoad();
            captions.push_back(form.Caption());
            form.SetModalResult(vcl::mrOk);
        });
    }
    int page = -1;
};

// The page's item loads the editing page of the web service with the global code in its braces, and
// loads it again on every click; the page shows "Выполняется запрос..." until the service answers.
TEST_F(RecommendationsTest, TheMenuItemLoadsTheEditingPageWithTheGlobalCodeEveryTime) {
    vcl::TDialogScript script;
    Tfr_newVidRecomendation& frame = OpenDocument();
    EXPECT_EQ(frame.dsDoc()->DataSet(), &doc->HeaderData());
    EXPECT_EQ(frame.PrintForm(), printForm);
    EXPECT_EQ(frame.Login, "Иванова");
    EXPECT_TRUE(service.Log().empty()) << "nothing is requested before the item is chosen";
    const std::string code = GlobalCode();
    ASSERT_EQ(code.front(), '{');

    int group = -1;
    for (int g = 0; g < doc->GroupBar()->GroupCount(); ++g)
        if (doc->GroupBar()->Groups(g).Caption() == "Рекомендации") group = g;
    ASSERT_GE(group, 0);
    EXPECT_EQ(doc->GroupBar()->Groups(group).Items(0).Caption(), "Внести рекомендации");
    doc->GroupBar()->ClickItem(group, 0);
    EXPECT_EQ(frame.EditPage->WebChromium->MainFrameSource(), "Выполняется запрос...\r\n");
    frame.EditPage->WebChromium->WaitForLoad();
    EXPECT_EQ(doc->PageControl()->ActivePage(), doc->Pages().GetItem(page).TabSheet);
    doc->GroupBar()->ClickItem(group, 0);
    frame.EditPage->WebChromium->WaitForLoad();
    EXPECT_EQ(script.Problems(), "");

    const auto calls = service.CallsTo("/v10/recom/edit");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.HttpMethod, "GET");
        EXPECT_EQ(call.Body, "gl-docum-code=" + code);
        EXPECT_EQ(HeaderOf(call, "Authorization"), kFrameKey);
    }
    EXPECT_NE(frame.EditPage->WebChromium->MainFrameSource().find(code), std::string::npos);
    EXPECT_FALSE(frame.EditPage->ShowToolbar());
}

// "Печать рекомендаций" and "История рекомендаций" post their JSON-RPC method with the code without its
// braces in the host's print window, captioned, and show that window modally.
TEST_F(RecommendationsTest, PrintAndHistoryPostTheirMethodsInThePrintWindow) {
    vcl::TDialogScript script;
    std::vector<std::string> captions;
    ClosePrintWindowWhenShown(script, captions);
    ClosePrintWindowWhenShown(script, captions);
    Tfr_newVidRecomendation& frame = OpenDocument();
    std::string bare = GlobalCode();
    bare = bare.substr(1, bare.size() - 2);

    frame.btnPrint->Click();
    frame.btnHistory->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(captions, (std::vector<std::string>{"Печать рекомендаций", "История рекомендаций"}));
    const auto calls = service.CallsTo("/rpc");
    ASSERT_EQ(calls.size(), 2u);
    const char* methods[] = {"print.recomendation", "recomendations"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(methods[i]);
        EXPECT_EQ(calls[i].HttpMethod, "POST");
        EXPECT_EQ(calls[i].RpcMethod, methods[i]);
        EXPECT_EQ(calls[i].Params, "{\"gl-docum-code\" : \"" + bare + "\"}");
        EXPECT_EQ(calls[i].RpcId.find('{'), std::string::npos);
        EXPECT_EQ(calls[i].RpcId.size(), 36u);
        EXPECT_EQ(HeaderOf(calls[i], "Authorization"), kLinkKey) << "the link service's key";
    }
    EXPECT_NE(calls[0].RpcId, calls[1].RpcId);
    EXPECT_FALSE(frame.btnSave->Visible());
}

// A header without the global code: its command text is shown and the page goes out with an empty code.
TEST_F(RecommendationsTest, AMissingGlobalCodeShowsTheHeadersBatchAndSendsAnEmptyCode) {
    vcl::TForm host(nullptr);
    auto* frame = new Tfr_newVidRecomendation(&host);
    frame->SetParent(&host);
    frame->SetRemoteServer(&connection);
    data::TClientDataSet header;
    work->OpenQuery("select 1 as DOCUM_CODE", "clRecomNoCode", header);
    frame->dsDoc()->SetDataSet(&header);
    vcl::TDialogScript script;
    script.Answer("select 1 as DOCUM_CODE", vcl::mrOk);
    frame->ShowRecomEditPage();
    frame->EditPage->WebChromium->WaitForLoad();
    EXPECT_EQ(script.Problems(), "");
    const auto calls = service.CallsTo("/v10/recom/edit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Body, "gl-docum-code=");
    frame->dsDoc()->SetDataSet(nullptr);
}

// The templates panel: the list read when it opens, the current template previewed while "просмотр" is
// ticked, nothing loaded while it is not, "В буфер" copying the previewed page (nothing before any
// preview) and hiding the panel; a list that cannot be read shows its message with the batch.
class RecommendationTemplatesTest : public RecommendationsTest {
protected:
    common::testing::CopyingEngine engine;
    web::TEngine* previousEngine = nullptr;
    void SetUp() override {
        previousEngine = web::InstallEngine(&engine);
        RecommendationsTest::SetUp();
        Exec("insert into dbo.repl_HH_SHABLONES (IDShablone, idglobal_clinic, NShablone, ShabloneTXT, SelfShablone, "
             "IDDoctor) values ('{33333333-0000-0000-0000-000000000001}', '" + std::string(kClinic) +
             "', N'Вакцинация', N'<p>Через 21 день</p>', 0, 42), ('{33333333-0000-0000-0000-000000000002}', null, "
             "N'Диета', N'<p>Корм O''Brien</p>', 1, 42)");
        vcl::Clipboard().SetAsText("прежнее");
    }
    void TearDown() override {
        RecommendationsTest::TearDown();
        vcl::Clipboard().Clear();
        web::InstallEngine(previousEngine);
    }
};

TEST_F(RecommendationTemplatesTest, PreviewFollowsTheCurrentTemplateAndTheCopyTakesIt) {
    vcl::TDialogScript script;
    Tfr_newVidRecomendation& frame = OpenDocument();
    EXPECT_FALSE(frame.pnlTemplates->Visible());
    EXPECT_TRUE(frame.chkPreview->Checked());
    frame.btnToClipboard->Click();
    EXPECT_EQ(vcl::Clipboard().AsText(), "прежнее") << "nothing previewed yet, nothing copied";

    frame.btnTemplates->Click();
    EXPECT_TRUE(frame.pnlTemplates->Visible());
    data::TClientDataSet& list = frame.clShablRecSeeX();
    ASSERT_TRUE(list.Active());
    ASSERT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.ProviderName(), "dsclLepRepRec");
    EXPECT_EQ(list.FieldByName("NShablone").AsString(), "Вакцинация");
    EXPECT_EQ(list.FieldByName("NameDoc").AsString(), "Иванова И.И.");
    EXPECT_TRUE(frame.wbPreview->Visible());
    frame.wbPreview->WaitForLoad();
    EXPECT_NE(frame.wbPreview->MainFrameSource().find("Через 21 день"), std::string::npos);
    EXPECT_EQ(frame.wbPreview->MainFrameUrl(), Tfr_newVidRecomendation::kPreviewAddress);
    list.Next();
    frame.wbPreview->WaitForLoad();
    EXPECT_NE(frame.wbPreview->MainFrameSource().find("Корм O'Brien"), std::string::npos);
    EXPECT_EQ(list.FieldByName("SGS").AsString(), "*") << "a personal template is marked";

    frame.chkPreview->Click();
    EXPECT_FALSE(frame.wbPreview->Visible());
    list.First();
    frame.wbPreview->WaitForLoad();
    EXPECT_NE(frame.wbPreview->MainFrameSource().find("Корм O'Brien"), std::string::npos)
        << "unticked, moving loads nothing";
    frame.chkPreview->Click();
    EXPECT_TRUE(frame.wbPreview->Visible());

    frame.btnToClipboard->Click();
    EXPECT_FALSE(frame.pnlTemplates->Visible());
    EXPECT_NE(vcl::Clipboard().AsHtml().find("Корм O'Brien"), std::string::npos);

    // Enter in the grid copies as well
    frame.btnTemplates->Click();
    list.Next();
    frame.wbPreview->WaitForLoad();
    vcl::Clipboard().Clear();
    int enter = vcl::VK_RETURN;
    frame.grdTemplates->OnKeyDown(frame.grdTemplates, enter, {});
    EXPECT_FALSE(frame.pnlTemplates->Visible());
    EXPECT_NE(vcl::Clipboard().AsText().find("Корм O'Brien"), std::string::npos);

    Exec("drop procedure dbo.pr_cl_select_listshablones_recom");
    script.Answer("\rexec dbo.pr_cl_select_listshablones_recom NULL", vcl::mrOk);
    frame.btnTemplates->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(list.Active());
    EXPECT_TRUE(frame.pnlTemplates->Visible());
}

// ---- the edit panels of the directions, prescriptions and templates lists

class DocumentEditPanelsTest : public clientcards::testing::DocumentTest {};

// The closing panel shows the doctor of id_doctor_close once its user has bound it; the direction's
// editor shows the opening doctor over its own doctors source.
TEST_F(DocumentEditPanelsTest, TheDirectionPanelsShowTheDoctorOfTheirField) {
    data::TClientDataSet doctors, row;
    work->OpenQuery("select 7 as idDoctor, N'Петров' as NameDoc union all select 9, N'Сидоров'", "clEdPanDoctors",
                    doctors);
    work->OpenQuery("select 1 as id_kind_naprav, N'к кардиологу' as txt_comments, 7 as id_doctor_open, "
                    "9 as id_doctor_close",
                    "clEdPanRow", row);
    vcl::TForm form(nullptr);
    auto* closing = new clientcards::Tfruser_ConfermNaprav(&form);
    EXPECT_EQ(closing->Parent(), &form);
    EXPECT_EQ(closing->Align(), vcl::alClient) << "docked into its owner";
    closing->dsMainData()->SetDataSet(&row);
    closing->dsclListDoctrs()->SetDataSet(&doctors);
    closing->lcDoctorClose->SetDataField("id_doctor_close");
    closing->lcDoctorClose->SetListSource(closing->dsclListDoctrs());
    closing->lcDoctorClose->SetKeyField("idDoctor");
    closing->lcDoctorClose->SetListField("NameDoc");
    EXPECT_EQ(closing->lcDoctorClose->Text(), "Сидоров");

    auto* direction = new clientcards::Tfruser_EditNaprav(&form);
    direction->dsMainData()->SetDataSet(&row);
    direction->dsclListDoctrs()->SetDataSet(&doctors);
    direction->lcDoctorOpen->SetKeyField("idDoctor");
    direction->lcDoctorOpen->SetListField("NameDoc");
    EXPECT_EQ(direction->lcDoctorOpen->Text(), "Петров");
    EXPECT_EQ(direction->mmComments->Text(), "к кардиологу");
    EXPECT_EQ(direction->lcKind->DataField(), "id_kind_naprav");
}

// The prescription's editors and the fields they edit; the trade name shows its name and number.
TEST_F(DocumentEditPanelsTest, ThePrescriptionEditorsEditTheirFields) {
    vcl::TForm form(nullptr);
    auto* panel = new clientcards::Tfr_edit_Prescription(&form);
    EXPECT_EQ(panel->Align(), vcl::alClient);
    struct Case {
        vcl::TDBControlLink* editor;
        const char* field;
    } cases[] = {{panel->lcTradeName, "id_trade_name_drug"},  {panel->edDosage, "dosage"},
                 {panel->edDose, "dose"},                     {panel->edFrequency, "frequency"},
                 {panel->edDuration, "duration"},             {panel->edApplicationTime, "application_time"},
                 {panel->mmMethod, "method_of_application"},  {panel->lcDoctor, "idDoctor"},
                 {panel->lcUrgent, "id_urgent_or_immediate"}, {panel->lcRelativeFeeding, "id_time_use_relative_feeding"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.editor->DataSource(), panel->dsMainD()) << c.field;
        EXPECT_EQ(c.editor->DataField(), c.field);
    }
    EXPECT_EQ(panel->lcDoctor->KeyField(), "IdDoctor");
    EXPECT_EQ(panel->lcUrgent->ListField(), "name_urgent_or_immediate");
    EXPECT_EQ(panel->lcRelativeFeeding->ListField(), "name_relative_feeding");
    ASSERT_EQ(panel->TradeNameColumns().size(), 2u);
    EXPECT_EQ(panel->TradeNameColumns()[1].Caption, "Рег №");

    data::TClientDataSet names, row;
    work->OpenQuery("select 5 as id_trade_name_drug, N'Амоксиклав' as name_trade_name_drug, N'ЛС-001' as "
                    "registration_number",
                    "clEdPanNames", names);
    work->OpenQuery("select 5 as id_trade_name_drug, N'2 р/д' as frequency", "clEdPanPresc", row);
    data::TDataSource namesSource(&names);
    panel->dsMainD()->SetDataSet(&row);
    panel->lcTradeName->SetListSource(&namesSource);
    EXPECT_EQ(panel->lcTradeName->Text(), "Амоксиклав ЛС-001");
    EXPECT_EQ(panel->edFrequency->Text(), "2 р/д");
    panel->lcTradeName->SetListSource(nullptr);
}

// The template's topic editor in a form of its own: the form sized around it, captioned and centred.
TEST_F(DocumentEditPanelsTest, TheTemplateTopicEditorSizesItsForm) {
    vcl::TForm form(nullptr);
    auto* editor = new clientcards::Tfr_newrec(&form);
    EXPECT_EQ(form.Caption(), "Ввод/Редактирование личной рекомендации");
    EXPECT_EQ(form.Width(), clientcards::Tfr_newrec::kWidth + 20);
    EXPECT_EQ(form.Height(), clientcards::Tfr_newrec::kHeight + 30);
    EXPECT_EQ(editor->Align(), vcl::alClient);
    EXPECT_EQ(form.Position(), vcl::poMainFormCenter);
    data::TClientDataSet row;
    work->OpenQuery("select N'Вакцинация' as NShablone, cast(1 as bit) as SelfShablone", "clEdPanTopic", row);
    editor->dsMainData()->SetDataSet(&row);
    EXPECT_EQ(editor->edTopic->Text(), "Вакцинация");
    EXPECT_TRUE(editor->chkSelf->Checked());
    EXPECT_EQ(editor->lbRecommendation->Caption(), "Рекомендация");
}

} // namespace
