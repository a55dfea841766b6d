// The record panel: opening a record to reception in one of three modes, saving and deleting it.

#include "common/schedule/Tpanel_AddEditRecord.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TelegramBot.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tfr_ExpressRecClient.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <typeinfo>

namespace common {

namespace {

// Goes into id_recordstatus of each record that ReadRecord starts in mode 1.
constexpr const char* kNewStatus = "C33F3983-8003-4BC2-A415-C268FB469DEA";

// "nn" is minutes, since "mm" is the month: 05.03.2024 09:07:00.
std::string Shown(rtl::TDateTime t) {
    return rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", t);
}

// typeid on a reference to a polymorphic type gives the object's real class, so the message names
// the derived exception and not std::exception.
std::string ExceptionClass(const std::exception& e) {
    return vcl::ClassNameOf(typeid(e));
}

} // namespace

// The frame belongs to the inner form and the worker to the panel, so neither raw pointer is
// deleted here. The size set from the frame is a starting value; the day grid replaces it with its
// own, for example 800 by 550.
Tpanel_AddEditRecord::Tpanel_AddEditRecord(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    frame_ = new Tfr_ExpressRecClient(Form());
    frame_->SetParent(Form());
    frame_->SetAlign(vcl::alClient);
    worker_ = new TmySQL_Work(this);
    SetPanelSize(frame_->Width() + 20, frame_->Height() + 30);
}

// In the VCL this call marks the component and what it owns as being destroyed; it is made while
// this class's part of the object still exists.
Tpanel_AddEditRecord::~Tpanel_AddEditRecord() {
    Destroying();
}

// The connection is kept three times: here for the datasets made in RunStatement and DoApply, in
// the worker and in the frame. All three must change together.
void Tpanel_AddEditRecord::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    worker_->SetRemoteServer(server);
    frame_->SetRemoteServer(server);
}

// ---- opening

void Tpanel_AddEditRecord::OpenRecord(int mode) {
    // mode_ is kept for DoApply, which deletes only in mode 3. DoOk goes by the frame's
    // OperationCode instead, so the caller must set both consistently, along with the frame's ids
    // and times, before this call. A transfer also opens in mode 2 and differs by the frame's
    // TransferMode.
    mode_ = mode;
    auto& f = *frame_;
    auto* chrome = Form();
    // The same panel serves successive openings, so each branch sets all three buttons and does
    // not rely on what the last mode left.
    if (mode == 3) {
        chrome->rzBtnSet->SetVisible(true);
        chrome->rzBtnSet->SetCaption("Удалить");
        chrome->rzBtnOk->SetVisible(false);
        chrome->rzBtnCancel->SetVisible(true);
    } else {
        chrome->rzBtnSet->SetVisible(false);
        chrome->rzBtnOk->SetVisible(true);
        chrome->rzBtnCancel->SetVisible(true);
        // Undoes the disabling done by an earlier delete, and hides a notice left by an earlier
        // refusal.
        f.pnlEdit->SetEnabled(true);
        f.SetNoticeShown(false);
    }
    // The row must be read before LoadLists, which takes both clinics from it.
    ReadRecord(mode);
    if (mode == 1) {
        f.lbAuthorValue->SetCaption(Tfr_ExpressRecClient::GetWindowsUserName());
        f.ShowRecordStatus();
        f.lbLastChangeValue->SetCaption(Shown(rtl::Now()));
    } else if (mode == 2) {
        f.lbAuthorValue->SetCaption(Tfr_ExpressRecClient::GetWindowsUserName());
        f.ShowRecordStatus();
    } else {
        f.pnlEdit->SetEnabled(false);
        f.ShowRecordStatus();
    }
    LoadLists();
}

// Mode 1 starts a new row in the dataset; the other modes load the stored row, and mode 2 also
// puts it into edit state. Nothing is written to the database here: DoOk builds the SQL from the
// dataset.
void Tpanel_AddEditRecord::ReadRecord(int mode) {
    auto& f = *frame_;
    auto& r = *f.clExpressInsRec;
    r.Close();
    if (mode == 1) {
        // The fresh GUID matches no record, so the query brings only the columns, and the Insert
        // below starts the new row in them.
        f.RecordId = worker_->NewGUID();
        worker_->OpenQuery(" select * from vsh_repl_mkrtu_record_to_priem \r\n where idrrr=" +
                               TmySQL_Work::Quoted(f.RecordId) +
                               " AND \r\n idglobal_clinic=" + TmySQL_Work::Quoted(f.IdGlobalClinic),
                           "dsclExpressInsRec", r);
        worker_->ShowErrors();
        // If the query could not be opened there are no columns to fill, so the insert is skipped.
        if (!r.Active()) return;
        // One reading of the clock feeds dtrec, dtcreate and dtsynchr, so the three are equal in a
        // new record.
        const rtl::TDateTime now = rtl::Now();
        r.Insert();
        r.FieldByName("idrrr").SetAsString(f.RecordId);
        r.FieldByName("iddoctor").SetAsInteger(f.IdDoctor);
        r.FieldByName("dtbeg").SetAsDateTime(f.DtBegin);
        r.FieldByName("dtend").SetAsDateTime(f.DtEnd);
        r.FieldByName("dtrec").SetAsDateTime(now);
        r.FieldByName("dtcreate").SetAsDateTime(now);
        r.FieldByName("dtsynchr").SetAsDateTime(now);
        r.FieldByName("idglobal_clinic").SetAsString(f.IdGlobalClinic);
        r.FieldByName("id_operator_global_clinic").SetAsString(f.IdOperatorGlobalClinic);
        r.FieldByName("idoperator").SetAsInteger(f.IdOperator);
        r.FieldByName("isRealKart").SetAsBoolean(f.IsRealKart());
        r.FieldByName("idKart").SetAsString(f.IdKart());
        if (!f.IdGlobalClinicKart().empty())
            r.FieldByName("idglobal_clinic_Kart").SetAsString(f.IdGlobalClinicKart());
        r.FieldByName("id_recordstatus").SetAsString(kNewStatus);
        // Without this setting the three client fields stay unset here, and DoOk refuses to save
        // while any of them is null.
        if (f.WriteKartData()) {
            r.FieldByName("client_fio").SetAsString(f.ClientFio());
            r.FieldByName("client_phone").SetAsString(f.ClientPhone());
            r.FieldByName("pet_info").SetAsString(f.PetInfo());
        }
        return;
    }
    // Global mode reads the view, otherwise the local table is read. Saving and deleting go to
    // repl_mkrtu_record_to_priem in both cases, so that table must have every column read here.
    const std::string sql =
        f.IsGlobal
            ? "select * from vsh_repl_mkrtu_record_to_priem where idrrr=" + TmySQL_Work::Quoted(f.RecordId)
            : "select * from mkrtu_record_to_priem where idrrr=" + TmySQL_Work::Quoted(f.RecordId);
    worker_->OpenQuery(sql, "dsclExpressInsRec", r);
    worker_->ShowErrors();
    // Mode 3 stops here and the row stays out of edit state, because the deletion needs only its
    // keys.
    if (mode != 2 || !r.Active() || r.IsEmpty()) return;
    if (f.IsGlobal) f.IdOperatorGlobalClinic = r.FieldByName("id_operator_global_clinic").AsString();
    // A null isRealKart counts as false.
    f.SetRealKart(!r.FieldByName("isRealKart").IsNull() && r.FieldByName("isRealKart").AsBoolean());
    // Shows the stored time of the last change; it must be read before dtrec is overwritten with
    // the current time below.
    f.lbLastChangeValue->SetCaption(
        r.FieldByName("dtrec").IsNull() ? std::string() : Shown(r.FieldByName("dtrec").AsDateTime()));
    // The row is in edit state from the start, so DoCancel can drop the new stamps together with
    // the user's changes.
    r.Edit();
    const rtl::TDateTime now = rtl::Now();
    r.FieldByName("dtrec").SetAsDateTime(now);
    r.FieldByName("dtsynchr").SetAsDateTime(now);
}

void Tpanel_AddEditRecord::LoadLists() {
    auto& f = *frame_;
    auto& r = *f.clExpressInsRec;
    // The frame's clinics are the fallback. The row's own values replace them when it has any, so
    // an existing record lists the doctors of the clinics it was made with.
    std::string clinic = f.IdGlobalClinic, operatorClinic = f.IdOperatorGlobalClinic;
    Quietly([&] {
        if (!r.Active() || r.IsEmpty()) return;
        clinic = r.FieldByName("idglobal_clinic").AsString();
        if (!r.FieldByName("id_operator_global_clinic").IsNull())
            operatorClinic = r.FieldByName("id_operator_global_clinic").AsString();
    });
    auto doctors = [&](const std::string& id) {
        return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                   "set @idglobal_Clinic=" + TmySQL_Work::Quoted(id) + ";",
                                   "exec dbo.prsys_raspis_getListDoctors @idglobal_Clinic;"});
    };
    // An empty clinic is reported instead of queried, and the other lists are still loaded.
    if (clinic.empty()) {
        vcl::ShowMessage("Пустой код _idglobal_clinic");
    } else {
        worker_->OpenQuery(doctors(clinic), "cldocSeeDr", *f.cldocSeeDr);
        worker_->ShowErrors();
    }
    if (operatorClinic.empty()) {
        vcl::ShowMessage("Пустой код _id_operator_global_clinic");
    } else {
        worker_->OpenQuery(doctors(operatorClinic), "cldocSeeDrs2", *f.cldocSeeDr2);
        worker_->ShowErrors();
    }
    worker_->OpenQuery("exec dbo.prsys_sp_statusrecord;", "dsclspStatusRecord", *f.clspStatusRecord);
    worker_->ShowErrors();
}

// ---- closing

void Tpanel_AddEditRecord::ClosePanel() {
    // Visibility is compared before and after the base call, so a close that leaves the panel
    // visible reloads nothing.
    const bool wasShown = Visible();
    TmkS_CustomFormPanel::ClosePanel();
    // one reload per close (OK closes twice: in DoOk and after it)
    if (wasShown && !Visible() && OnRefresh) Quietly([&] { OnRefresh(); });
}

void Tpanel_AddEditRecord::DoCancel() {
    // Drops an unfinished insert or edit. Errors are ignored so that the base can still close the
    // panel.
    auto& r = *frame_->clExpressInsRec;
    Quietly([&] {
        if (r.State() == data::TDataSetState::dsInsert || r.State() == data::TDataSetState::dsEdit)
            r.Cancel();
    });
    TmkS_CustomFormPanel::DoCancel();
}

// ---- writing

std::string Tpanel_AddEditRecord::InsertSQL() const {
    // Columns and values are built in one loop, so their positions match; the comma goes before
    // each item but the first, as in "(a,b) values (x,y)". Every field of the dataset is written,
    // including those the user never touched.
    auto& r = *frame_->clExpressInsRec;
    std::string columns, values;
    for (int i = 0; i < r.FieldCount(); ++i) {
        const data::TField& field = r.Fields()[i];
        columns += (i ? "," : "") + field.FieldName();
        values += (i ? "," : "") + Tfr_ExpressRecClient::FieldToSQLLiteral(field);
    }
    return "insert into repl_mkrtu_record_to_priem (" + columns + ") values (" + values + ")";
}

std::string Tpanel_AddEditRecord::UpdateSQL() const {
    // Every field is set, the keys included, and the where clause uses the dataset's current key
    // values. An edit must therefore leave idrrr and idglobal_clinic as they were read, or the
    // stored row is not found.
    auto& r = *frame_->clExpressInsRec;
    std::string sets;
    for (int i = 0; i < r.FieldCount(); ++i) {
        const data::TField& field = r.Fields()[i];
        sets += (i ? "," : "") + field.FieldName() + "=" + Tfr_ExpressRecClient::FieldToSQLLiteral(field);
    }
    return "update repl_mkrtu_record_to_priem set " + sets +
           " where idrrr=" + Tfr_ExpressRecClient::FieldToSQLLiteral(r.FieldByName("idrrr")) +
           " and idglobal_clinic=" +
           Tfr_ExpressRecClient::FieldToSQLLiteral(r.FieldByName("idglobal_clinic"));
}

void Tpanel_AddEditRecord::RunStatement(const std::string& sql, const std::string& provider) {
    // The provider must exist before the dataset names it. The dataset refers to it with a "ds"
    // prefix: "clexdatamySd" becomes "dsclexdatamySd". Nothing is caught here, so a failure
    // reaches the caller.
    worker_->MakeProvider(provider);
    data::TClientDataSet ds;
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("ds" + provider);
    ds.SetCommandText(sql);
    ds.Execute();
}

// Returns true so that a check reads "if (bad && Refused(...)) return;": the notice appears only
// when the condition holds, and CanClose = false keeps the panel open.
bool Tpanel_AddEditRecord::Refused(const std::string& notice) {
    frame_->ShowNotice(notice);
    CanClose = false;
    return true;
}

void Tpanel_AddEditRecord::DoOk() {
    // Reset because an earlier refusal left it false. The steps then run in a fixed order: post
    // the input, check contacts, order of times, overlap and working hours, write the record and
    // notify, and finally let the base finish. A refusal at any check returns before anything is
    // written.
    CanClose = true;
    auto& f = *frame_;
    auto& r = *f.clExpressInsRec;
    // 1.
    if (r.State() == data::TDataSetState::dsInsert || r.State() == data::TDataSetState::dsEdit) r.Post();
    // 2.
    if (r.FieldByName("client_fio").IsNull() && Refused("Отсутствуют контактные данные по клиенту!")) return;
    if (r.FieldByName("client_phone").IsNull() && Refused("Отсутствует телефон!")) return;
    if (r.FieldByName("pet_info").IsNull() && Refused("Отсутствует информация по животному!")) return;
    // 3.
    const rtl::TDateTime begin = r.FieldByName("dtbeg").AsDateTime();
    const rtl::TDateTime end = r.FieldByName("dtend").AsDateTime();
    if (begin.Value() > end.Value()) {
        r.Edit();
        // Keeps the end's time but moves it to the day of the beginning: begin 10.03 14:00 with
        // end 09.03 15:00 gives end 10.03 15:00. The save is still refused, so the user sees the
        // corrected value and confirms again. Equal times pass the check.
        r.FieldByName("dtend").SetAsDateTime(
            rtl::TDateTime(rtl::DateOf(begin).Value() + rtl::TimeOf(end).Value()));
        r.Post();
        Refused("Дата окончания меньше даты начала");
        return;
    }
    // 4.
    f.SetRemoteServer(remoteServer_);
    // CheckCrossTime returns true when the time is free.
    if (!f.CheckCrossTime() && Refused("Временной диапазон занят !!!")) return;
    // 5.
    const int work = f.CheckDoctorWorkTime();
    // -1 means the check itself failed and blocks the save; 0 means outside the doctor's hours and
    // needs the user's consent; other values pass.
    if (work == -1) {
        vcl::MessageDlg("Ошибка при проверки времени работы", vcl::mtError, vcl::mbOK);
        CanClose = false;
        return;
    }
    if (work == 0 &&
        vcl::MessageDlg("Вы пытаетесь записать вне диапазона рабочего времени врача! Продолжить?",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) {
        CanClose = false;
        return;
    }
    const std::string id = r.FieldByName("idrrr").AsString();
    if (f.OperationCode == 1) {
        // 6. a failed insert keeps the panel open with the data and tells nobody
        bool inserted = false;
        try {
            RunStatement(InsertSQL(), "clexdatamySd");
            // Set only once the insert has gone through, so the handler can tell a failed insert
            // from a failed notification. In the second case the record already exists, and the
            // panel goes on to close, since another OK would insert it again.
            inserted = true;
            if (f.InformDoctor()) f.SendSMSToDoctor(f.OperationCode, id);
            if (f.NotifyDoctor()) f.SendTelegramToDoctor(f.OperationCode, id);
            f.SetRemoteServer(remoteServer_);
            f.SendToSubscribers(f.OperationCode, id);
            if (f.NotifyClient()) f.QueueClientMessage(1, id);
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg(ExceptionClass(e) +
                                ". Не могу вставить запись! из-за Ошибки, с сообщением : " + e.Message(),
                            vcl::mtError, vcl::mbOK);
            if (!inserted) {
                CanClose = false;
                // Step 1 has already posted the row, so it is reopened for the user to correct and
                // try again.
                Quietly([&] { r.Edit(); });
                return;
            }
        }
    } else if (f.OperationCode == 2) {
        // 7. (a failure of the update reaches the caller)
        RunStatement(UpdateSQL(), "clUpexdatamySd");
        // Reached only after the update succeeded, as RunStatement throws otherwise; nobody hears
        // of a change that was not saved.
        if (f.InformDoctor()) f.SendSMSToDoctor(f.OperationCode, id);
        if (f.NotifyDoctor()) f.SendTelegramToDoctor(f.OperationCode, id);
        f.SetRemoteServer(remoteServer_);
        f.SendToSubscribers(f.OperationCode, id);
        // The client gets a message about a transfer only, not about an ordinary edit.
        if (f.TransferMode() && f.NotifyClient()) f.QueueClientMessage(11, id);
    }
    // 8.
    TmkS_CustomFormPanel::DoOk();
}

// ---- deleting

std::string Tpanel_AddEditRecord::DeleteBatch(bool notifyClient) const {
    auto& r = *frame_->clExpressInsRec;
    const std::string id = r.FieldByName("idrrr").AsString();
    // the client's message is queued inside the transaction, while the row still exists
    std::string batch = "set xact_abort on;\r\n" +
                        Tfr_ExpressRecClient::ClientMessageDeclarations(3, worker_->GetClinicID(), id);
    // Without notification only the exec is left out. The declarations stay, because the closing
    // select names their variables.
    const std::string queue = notifyClient ? Tfr_ExpressRecClient::ClientMessageExec() : "";
    // Queuing, the subscribers' part and the delete share one transaction, so a failed delete also
    // takes back what was queued. The @@ROWCOUNT test must directly follow the delete, because the
    // next statement resets the counter; zero rows raises 50001. The bare throw passes the error
    // on after the rollback, so the client sees an exception and not a result.
    batch +=
        "begin try\r\nbegin transaction;\r\n" + queue + Tfr_ExpressRecClient::SubscribersBatch(3, id) +
        "\r\ndelete from repl_mkrtu_record_to_priem where idrrr=" + TmySQL_Work::Quoted(id) +
        " and idglobal_clinic=" + TmySQL_Work::Quoted(r.FieldByName("idglobal_clinic").AsString()) + ";\r\n" +
        "if @@ROWCOUNT = 0 throw 50001, N'Запись на прием не найдена', 1;\r\n" + "commit transaction;\r\n" +
        "end try\r\nbegin catch\r\nif @@TRANCOUNT > 0 rollback transaction;\r\nthrow;\r\nend catch;\r\n" +
        "select @ErrCode as ErrCode, @MessageText as MessageText, @Phone as Phone;";
    return batch;
}

void Tpanel_AddEditRecord::DoApply() {
    CanClose = true;
    auto& f = *frame_;
    auto& r = *f.clExpressInsRec;
    // In the other modes, or without a loaded row, nothing is deleted and only the base's part
    // runs.
    if (mode_ == 3 && r.Active() && !r.IsEmpty()) {
        const std::string id = r.FieldByName("idrrr").AsString();
        // the doctor's texts are read while the record exists, and sent only after it is gone
        TDoctorNotice sms, telegram;
        // A text that cannot be read leaves its notice as constructed and does not hold up the
        // deletion.
        if (f.InformDoctor()) Quietly([&] { sms = f.ReadSMSForDoctor(3, id); });
        if (f.NotifyDoctor()) Quietly([&] { telegram = f.ReadTelegramForDoctor(3, id); });
        f.SetRemoteServer(remoteServer_);
        data::TClientDataSet result;
        bool deleted = false;
        try {
            worker_->MakeProvider("clexdatamyqw");
            result.SetRemoteServer(remoteServer_);
            result.SetProviderName("dsclexdatamyqw");
            result.SetCommandText(DeleteBatch(f.NotifyClient()));
            // Open and not Execute, because the batch ends in a select whose single row is read
            // below.
            result.Open();
            // Reached only if the batch raised no error, so the messages below are never sent for
            // a record that is still there.
            deleted = true;
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Запись не удалена: " + e.Message(), vcl::mtError, vcl::mbOK);
        }
        if (deleted) {
            f.DeliverSMSToDoctor(sms);
            f.DeliverTelegramToDoctor(telegram);
            if (f.NotifyClient()) {
                // -1 stands for no usable answer, whether the code is null or reading it failed;
                // only 0 lets the message go out.
                int code = -1;
                std::string phone, text;
                Quietly([&] {
                    code = result.FieldByName("ErrCode").IsNull() ? -1
                                                                  : result.FieldByName("ErrCode").AsInteger();
                    phone = result.FieldByName("Phone").AsString();
                    text = result.FieldByName("MessageText").AsString();
                });
                // Phone and text were worked out on the server before the row was deleted, as they
                // could not be read from it now.
                if (code == 0) f.SendClientMessage(phone, text);
            }
        }
    }
    TmkS_CustomFormPanel::DoApply();
}

} // namespace common
