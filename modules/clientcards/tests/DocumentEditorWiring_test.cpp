// What the document editor and its document bring together, over the real server in-process on the sample
// kind "EXM" (DocumentFixture.h): the document's blank as its page host, the memos' input assistant of the
// comment templates, the directions ready for closing after a save, and the personal templates of "Шаблоны".

#include "DocumentFixture.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfr_Bolvanka.h"
#include "modules/clientcards/documents/Tfr_listShablones.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/TmkDirections.h"

#include "common/documents/Tmk_CustomMediaTree.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfrm_NewMordaDocumentaEdit;

class DocumentEditorWiringTest : public clientcards::testing::DocumentTest {};

// The blank holds the document's menu and caption; its page control sits beside the menu; "Спрятать меню"
// hides the menu behind the strip.
TEST_F(DocumentEditorWiringTest, TheDocumentIsBuiltOnItsBlank) {
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    clientcards::Tfr_Bolvanka* blank = doc->Blank();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(doc->PageHost(), blank);
    EXPECT_EQ(doc->GroupBar(), blank->RzGroupBar1);
    EXPECT_EQ(doc->CaptionLabel(), blank->RzLabel1);
    EXPECT_EQ(doc->PageControl()->Parent(), blank);
    EXPECT_EQ(blank->RzGroupBar1->GroupCount(), 2);
    EXPECT_EQ(doc->CaptionLabel()->Caption(), "Итог");
    blank->HideMenu();
    EXPECT_FALSE(blank->RzSizePanel1->Visible());
    EXPECT_TRUE(blank->RzPanel8->Visible());
    EXPECT_EQ(script.Problems(), "");
}

// With the card library's services registered, Ctrl on a memo opens the comment templates of its field and
// kind; a double click on a template writes it into the document's data row.
TEST_F(DocumentEditorWiringTest, TheMemoAssistantIsTheCommentTemplatesPanel) {
    Exec("insert into dbo.cfg_hh_doc_usercomments (id_usercomm, hh_doc_code, FieldNameParent, valueComm) values "
         "(newid(), N'EXM', N'ANAMNESIS', N'Шерсть блестит'), (newid(), N'EXM', N'WEIGHT', N'другое поле')");
    clientcards::RegisterDocumentServices();
    vcl::TDialogScript script;
    auto doc = MakeDocument();
    doc->NewDocument();
    common::Tmk_CustomMediaTree* panel = nullptr;
    for (int i = 0; i < doc->PageHost()->ComponentCount() && !panel; ++i)
        panel = dynamic_cast<common::Tmk_CustomMediaTree*>(doc->PageHost()->Components(i));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Visible());
    auto* memo = PageControl<vcl::TcxDBMemo>(*doc, 1, "mmAnamnesis");
    ASSERT_NE(memo, nullptr);
    memo->OnMouseUp(memo, vcl::mbLeft, vcl::ssCtrl, 5, 5);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), "Ассистент ввода данных");
    EXPECT_EQ(panel->FieldName(), "ANAMNESIS");
    EXPECT_EQ(panel->DocCode(), "EXM");
    EXPECT_EQ(panel->List().Target(), memo);
    auto& grid = *panel->List().DBGridEh1;
    ASSERT_NE(grid.DataSource(), nullptr);
    ASSERT_EQ(grid.DataSource()->DataSet()->RecordCount(), 1);
    grid.OnDblClick(&grid);
    EXPECT_EQ(doc->DocumentData().FieldByName("ANAMNESIS").AsString(), "Шерсть блестит");
    doc.reset();
    clientcards::RegisterInputAssistantFactory(nullptr);
    EXPECT_EQ(script.Problems(), "");
}

// After a save the document shows its directions ready for closing; a document without any shows nothing.
TEST_F(DocumentEditorWiringTest, TheSaveShowsTheDirectionsReadyForClosing) {
    for (bool directions : {false, true}) {
        SCOPED_TRACE(directions);
        vcl::TDialogScript script;
        auto doc = MakeDocument();
        doc->NewDocument();
        ASSERT_NE(doc->DirectionsForm(), nullptr);
        EXPECT_FALSE(doc->DirectionsForm()->Visible());
        if (directions)
            Exec("insert into dbo.repl_kiosk_directions (id_direct, idglobal_clinic, docum_Code, gl_docum_code_close, "
                 "dt_naprav, name_kind_naprav, open_doctor, open_operator, dt_close) values (newid(), '" +
                 std::string(kClinic) + "', N'D-10', '" + doc->GetGlDocumCode() + "', '20261215 10:00:00', N'Рентген', "
                 "42, 42, null)");
        auto& d = doc->DocumentData();
        d.FieldByName("TEMPERATURE").SetAsFloat(38.0);
        d.FieldByName("ANAMNESIS").SetAsString("x");
        d.FieldByName("WEIGHT").SetAsFloat(3.5);
        doc->Save();
        EXPECT_EQ(doc->DirectionsForm()->Visible(), directions);
        if (directions) {
            EXPECT_EQ(doc->DirectionsForm()->GlDocumCode(), doc->GetGlDocumCode());
            EXPECT_EQ(doc->DirectionsForm()->IdOperator(), doc->IdOperator);
        }
        EXPECT_EQ(script.Problems(), "");
    }
}

// "Шаблоны" opens the kind's personal templates in a modal window over the document's data row with the
// frame's "Сохранить"; on a visit it is refused and nothing opens.
TEST_F(DocumentEditorWiringTest, TemplatesOpenOverTheDocumentsDataRow) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfrm_NewMordaDocumentaEdit(&form);
    auto& doc = *frame->Document;
    doc.SetRemoteServer(&connection);
    doc.IdGlobalClinic = kClinic;
    doc.SetLogin("Иванова");
    doc.IdKart = "K1";
    doc.DocKind = "EXM";
    doc.ParentCode = "XX";
    vcl::TDialogScript script;
    doc.NewDocument();
    frame->ShowDocument();
    int opened = 0;
    script.OnModal("frmListShablones", [&](vcl::TCustomForm& window) {
        ++opened;
        clientcards::Tfr_listShablones* list = nullptr;
        for (int i = 0; i < window.ComponentCount() && !list; ++i)
            list = dynamic_cast<clientcards::Tfr_listShablones*>(window.Components(i));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->DocKind, "EXM");
        EXPECT_EQ(list->Login, "Иванова");
        EXPECT_EQ(list->RemoteServer(), &connection);
        EXPECT_EQ(list->SaveButton, frame->rzSaveBtn);
        EXPECT_EQ(list->dsUprav().DataSet(), &doc.DocumentData());
        EXPECT_TRUE(list->clLSTofSha().Active());
        EXPECT_EQ(window.Caption(), "Список Личных шаблонов: Иванова");
        window.SetModalResult(vcl::mrCancel);
    });
    frame->RzButton1->Click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
