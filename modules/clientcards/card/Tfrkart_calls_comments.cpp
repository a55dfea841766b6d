/*
 * Lists the call comments of one client and adds, changes or deletes them. The grid shows a
 * read-only list, while a second dataset holds the one record being edited, and the text editors
 * are filled and read by hand. A new or changed record goes from Edit through BeginEdit to the
 * save button, which posts it locally, has the worker write it to the table and loads the list
 * again. The client, clinic, login and server fields have to be set before LoadComments.
 */
#include "modules/clientcards/card/Tfrkart_calls_comments.h"

#include "modules/clientcards/card/CardFrameKit.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Null and empty text both come back as an empty string, so callers can test a key with one check.
std::string CallTextOf(data::TClientDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

Tfrkart_calls_comments::Tfrkart_calls_comments(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()), row_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())), work_(new TmySQL_Work(this)) {
    vcl::ReadFormFile(*this, "Tfrkart_calls_comments.vfm");
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pnEditor = FindAs<vcl::TRzPanel>(*this, "pnEditor");
    edTema = FindAs<vcl::TEdit>(*this, "edTema");
    mmText = FindAs<vcl::TMemo>(*this, "mmText");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    // Mode 1 makes a new record, and 2 opens the current one; a double click in the grid does the
    // same as the second button.
    RzToolButton1->OnClick = [this](vcl::TObject*) { Edit(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { Edit(2); };
    RzToolButton3->OnClick = [this](vcl::TObject* s) { RzToolButton3Click(s); };
    DBGridEh1->SetDataSource(source_.get());
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { Edit(2); };
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    // Cancelling just closes the panel. Whatever was typed stays in the editors and never reaches
    // the record.
    RzButton2->OnClick = [this](vcl::TObject*) { HideEditor(); };
}

Tfrkart_calls_comments::~Tfrkart_calls_comments() = default;

void Tfrkart_calls_comments::LoadComments() {
    try {
        kit::BindOn(*list_, RemoteServer, "clTabListQv",
                    "exec dbo.pr_select_v01_cfg_call_recordquestions " + TmySQL_Work::Quoted(ClientId) + "," +
                        TmySQL_Work::Quoted(ClientClinic));
        list_->Open();
        // Set after opening; changes go through the separate row dataset and come back with the
        // next load.
        list_->SetReadOnly(true);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
    // This part runs even when the list failed to load, as both handlers above just show the
    // message. The worker needs the server, clinic and login before the access check below.
    work_->SetRemoteServer(RemoteServer);
    work_->ClinicId = CurrentClinic;
    work_->Login = Login;
    // Deleting is offered just when the check returns 0; any other result disables the button.
    RzToolButton3->SetEnabled(work_->CheckElementAccess(kDeleteElement) == 0);
}

void Tfrkart_calls_comments::ShowEditor() {
    pnEditor->SetVisible(true);
    // With the grid and the toolbar disabled, the current row cannot be changed there and no
    // second edit can start while the panel is open. HideEditor has to undo this on each way out.
    DBGridEh1->SetEnabled(false);
    RzToolbar1->SetEnabled(false);
}

void Tfrkart_calls_comments::HideEditor() {
    pnEditor->SetVisible(false);
    DBGridEh1->SetEnabled(true);
    RzToolbar1->SetEnabled(true);
}

void Tfrkart_calls_comments::Edit(int mode) {
    ShowEditor();
    // The panel is made visible first, since a control in a hidden panel cannot take the focus.
    if (edTema->CanFocus()) edTema->SetFocus();
    BeginEdit(mode);
}

void Tfrkart_calls_comments::BeginEdit(int mode) {
    std::string key;
    if (mode == 1) {
        // A fresh key matches no row, so the select below opens an empty set that still has the
        // table's columns, ready for Insert.
        key = work_->NewGUID();
    } else {
        key = list_->Active() && !list_->IsEmpty() ? CallTextOf(*list_, "idcallrec") : std::string();
        // With no current record there is nothing to edit, so the panel that Edit has just opened
        // is closed again.
        if (key.empty()) {
            HideEditor();
            return;
        }
    }
    kit::BindOn(*row_, RemoteServer, "clInsCallRecQuer",
                TmySQL_Work::Lines({"   select * from  [dbo].[cfg_call_recordquestions] ",
                                    "   where idcallrec=" + TmySQL_Work::Quoted(key)}));
    row_->Open();
    if (mode == 1) {
        row_->Insert();
        // One reading of the clock serves both date fields, so they are equal in a new record.
        const rtl::TDateTime now = rtl::Now();
        row_->FieldByName("idcallrec").SetAsString(key);
        row_->FieldByName("idglobal_clinic_client").SetAsString(ClientClinic);
        row_->FieldByName("id_client").SetAsString(ClientId);
        row_->FieldByName("idglobal_clinic_record").SetAsString(CurrentClinic);
        // The doctor is looked up by login and clinic; a result that is not a number is stored as
        // 0.
        row_->FieldByName("id_avtor_record").SetAsInteger(rtl::StrToIntDef(work_->GetDoctorIdByLogin(Login, CurrentClinic), 0));
        row_->FieldByName("dtput").SetAsDateTime(now);
        row_->FieldByName("dtcallrecord").SetAsDateTime(now);
        edTema->SetText("");
        mmText->Lines().Clear();
    } else {
        row_->Edit();
        // The record is read afresh by its key, so the editors show the text in the table and not
        // the one loaded earlier into the list.
        edTema->SetText(CallTextOf(*row_, "txt_tema_record"));
        mmText->Lines().SetText(CallTextOf(*row_, "text_record"));
    }
}

void Tfrkart_calls_comments::RzButton1Click(vcl::TObject*) {
    // The state is saved before Post, which ends the insert or edit state; the choice between
    // inserting and updating below depends on it.
    const auto state = row_->State();
    if (row_->Active() && (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit)) {
        row_->FieldByName("txt_tema_record").SetAsString(edTema->Text());
        row_->FieldByName("text_record").SetAsString(mmText->Lines().Text());
        row_->Post();
        work_->SetRemoteServer(RemoteServer);
        // The worker takes the values from the posted row and writes them to the table named next.
        // Old errors are cleared so that ShowErrors reports just this write.
        work_->SetDefaultDataSet(row_.get());
        work_->TableName = "cfg_call_recordquestions";
        work_->Errors().Clear();
        if (state == data::TDataSetState::dsInsert)
            work_->InsertRecordUniversal();
        else
            work_->UpdateRecordUniversal();
        // a refused write is shown, never left on the clipboard unseen
        work_->ShowErrors();
    }
    // Reached on each path, including a refused write or a row that was not being edited, so the
    // grid and toolbar are enabled again.
    HideEditor();
    LoadComments();
}

void Tfrkart_calls_comments::RzToolButton3Click(vcl::TObject*) {
    const std::string key = list_->Active() && !list_->IsEmpty() ? CallTextOf(*list_, "idcallrec") : std::string();
    // An empty or closed list ends here, before the question is asked.
    if (key.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    // A separate worker on the stack keeps the errors of this deletion apart from those of work_.
    TmySQL_Work worker(nullptr);
    worker.SetRemoteServer(RemoteServer);
    worker.ExecSQLCollect("exec [dbo].[pr_cl_tab_del_cfg_call_recordquestions] " + TmySQL_Work::Quoted(key));
    if (worker.ErrorCount() > 0) vcl::MessageDlg(worker.GetErrorText(), vcl::mtError, vcl::mbOK);
    // The list is loaded again after an error too, so it shows what the table holds.
    LoadComments();
}

} // namespace clientcards
