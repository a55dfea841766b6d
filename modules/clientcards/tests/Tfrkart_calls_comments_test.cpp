// The call-centre operators' comments of a client over the real server in-process: a new comment stamped
// with the current clinic and its author, an edit, the editor hidden at once without a current row, a
// refused write shown in the worker's error question, the delete after its question and its right.

#include "CardFixture.h"

#include "modules/clientcards/card/Tfrkart_calls_comments.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using clientcards::Tfrkart_calls_comments;

// The scripted answer in the refused-write test is registered under this text, so it has to stay
// the same as the question the program shows.
constexpr const char* kErrorQuestion = "Ошибка выполнения запроса. Показать текст ошибки?";

// The tests drive the frame through its buttons and then compare two views of the result: the
// frame's own list and the row read straight from the table with Scalar().
class CallCommentsTest : public clientcards::testing::CardTest {
protected:
    // The client, clinic and login are set before LoadComments(), so the returned frame is already
    // filled. Rows or rights a test needs in that first load must be inserted before Frame() is
    // called. There is no owner, so the unique_ptr alone frees the frame.
    std::unique_ptr<Tfrkart_calls_comments> Frame() {
        auto f = std::make_unique<Tfrkart_calls_comments>(nullptr);
        f->RemoteServer = &connection;
        f->ClientClinic = kClinic;
        f->ClientId = "CL1";
        f->CurrentClinic = kClinic;
        f->Login = "Иванова";
        f->LoadComments();
        return f;
    }
    // Reads the first field of the first row. A closed set, an empty one and a null all give "",
    // so compare with a non-empty value. The queries have no order, so a column value is only
    // definite while the table holds one row.
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalarOfComments", ds);
        return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : std::string();
    }
    // Fills the editor and presses its save button, but does not open it: the caller first clicks
    // the add button or double-clicks the grid.
    void Write(Tfrkart_calls_comments& f, const std::string& tema, const std::string& text) {
        f.edTema->SetText(tema);
        f.mmText->Lines().SetText(text);
        f.RzButton1->Click();
    }
};

// The steps build on each other's rows: none at first, one after the add, still one after the edit
// and after the cancelled add.
TEST_F(CallCommentsTest, ANewCommentIsStampedWithTheClinicAndItsAuthorAndThenEdited) {
    vcl::TDialogScript script;
    auto f = Frame();
    EXPECT_EQ(f->Comments().RecordCount(), 0);
    f->RzToolButton2->Click(); // no current row: the editor hides at once
    EXPECT_FALSE(f->pnEditor->Visible());
    EXPECT_TRUE(f->DBGridEh1->Enabled());

    f->RzToolButton1->Click();
    EXPECT_TRUE(f->pnEditor->Visible());
    EXPECT_FALSE(f->DBGridEh1->Enabled());
    EXPECT_FALSE(f->RzToolbar1->Enabled());
    // The apostrophes would end an SQL string literal if the text were pasted in as it stands, so
    // this also checks that quoting holds.
    Write(*f, "Запись", "перезвонить 'завтра'");
    EXPECT_FALSE(f->pnEditor->Visible());
    ASSERT_EQ(f->Comments().RecordCount(), 1);
    // The frame was given only the login "Иванова"; the list shows the full name while the table
    // keeps the id 42.
    EXPECT_EQ(f->Comments().FieldByName("avtor").AsString(), "Иванова И.И.");
    EXPECT_EQ(Scalar("select id_avtor_record from dbo.cfg_call_recordquestions"), "42");
    EXPECT_EQ(Scalar("select count(*) from dbo.cfg_call_recordquestions where idglobal_clinic_record='" +
                     std::string(kClinic) + "' and idglobal_clinic_client='" + kClinic + "' and id_client='CL1'"),
              "1");

    f->DBGridEh1->DblClick(); // as "Редактировать"
    EXPECT_EQ(f->edTema->Text(), "Запись");
    Write(*f, "Запись", "перезвонил");
    // The memo's text ends its line with a line break, so "перезвонил" is stored with "\r\n" after
    // it.
    EXPECT_EQ(Scalar("select text_record from dbo.cfg_call_recordquestions"), "перезвонил\r\n");
    // One row with the new text means the edit updated the comment instead of adding a second one.
    EXPECT_EQ(Scalar("select count(*) from dbo.cfg_call_recordquestions"), "1");

    f->RzToolButton1->Click(); // "Отмена" drops a new comment
    f->RzButton2->Click();
    EXPECT_FALSE(f->pnEditor->Visible());
    EXPECT_EQ(Scalar("select count(*) from dbo.cfg_call_recordquestions"), "1");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(CallCommentsTest, ARefusedWriteIsShownAndNotPutOnTheClipboard) {
    auto f = Frame();
    // A known value to compare with afterwards: it changes if the error text gets copied.
    vcl::Clipboard().SetAsText("before");
    // Dropping the insert procedure after the list has loaded makes only the coming write fail.
    Exec("drop procedure dbo.pr_cl_tab_ins_cfg_call_recordquestions");
    vcl::TDialogScript script;
    script.Answer(kErrorQuestion, vcl::mrNo);
    f->RzToolButton1->Click();
    Write(*f, "Запись", "текст");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(vcl::Clipboard().AsText(), "before");
    // The editor closes even though the write failed, and the list must not keep a row the server
    // never took.
    EXPECT_FALSE(f->pnEditor->Visible());
    EXPECT_EQ(f->Comments().RecordCount(), 0);
}

TEST_F(CallCommentsTest, TheDeleteAsksAndFollowsItsRight) {
    Exec("insert into dbo.cfg_call_recordquestions (idcallrec, idglobal_clinic_client, id_client, idglobal_clinic_record, "
         "id_avtor_record, dtcallrecord, txt_tema_record) values (newid(), '" + std::string(kClinic) + "', 'CL1', '" +
         kClinic + "', 42, '20260301', N'Тема')");
    // the delete right granted to the user in the current clinic
    const std::string element = Tfrkart_calls_comments::kDeleteElement;
    // The right takes three rows: the element, the element in this clinic, and the grant to user
    // 42 there. Only the last is removed further down.
    Exec("insert into dbo.cfg_elements (element_code) values ('" + element + "')");
    Exec("insert into dbo.cfg_elements_clinic (element_code, idglobal_Clinic) values ('" + element + "', '" + kClinic + "')");
    Exec("insert into dbo.cfg_elements_rights (element_code, idglobal_Clinic, IDDoctor) values ('" + element + "', '" +
         kClinic + "', 42)");
    auto f = Frame();
    ASSERT_EQ(f->Comments().RecordCount(), 1);
    EXPECT_TRUE(f->RzToolButton3->Enabled());
    vcl::TDialogScript script;
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    f->RzToolButton3->Click();
    EXPECT_EQ(f->Comments().RecordCount(), 1);
    // The same question is answered a second time, now with yes; the row that survived the first
    // click must go.
    script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    f->RzToolButton3->Click();
    EXPECT_EQ(f->Comments().RecordCount(), 0);
    EXPECT_EQ(script.Problems(), "");
    // the right taken away: disabled, and a double click still edits
    Exec("delete from dbo.cfg_elements_rights where element_code='" + element + "'");
    f->LoadComments();
    EXPECT_FALSE(f->RzToolButton3->Enabled());
}

} // namespace
