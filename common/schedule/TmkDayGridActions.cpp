// TmkDayGrid's actions: the cell menu by tag, the record under the action point, the header double
// clicks (notes zone on the right 18 pixels, rule zone on the left 18 - the rule zone wins -, the doctor's
// week in between), the note entry, the three status changes with their reload, opening the client card
// and the print list of the day.

#include "common/schedule/TmkDayGrid.h"

#include "common/entry/ClientCards.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace common {

// An empty entry makes the call a no-op; calling an unset std::function would throw
// std::bad_function_call. The other operations are tested in the same way before they are called.
void TmkDayGrid::AddRecord() {
    if (auto& op = RecordOperations().AddRecord) op(*this);
}

// The item is known by its Tag alone, so the tags given to the menu items must match these cases.
// Tags 56 to 61 go to ClickOnNonBaseClientRec as actions 3 to 8, which is the tag less 53: tag 59
// becomes action 6. Action 0, editing, has no tag here.
void TmkDayGrid::RecordMenuClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item) return;
    switch (item->Tag()) {
    case 55:
        AddRecord();
        break;
    case 56:
        ClickOnNonBaseClientRec(3);
        break;
    case 57:
        ClickOnNonBaseClientRec(4);
        break;
    case 58:
        ClickOnNonBaseClientRec(5);
        break;
    case 59:
        ClickOnNonBaseClientRec(6);
        break;
    case 60:
        ClickOnNonBaseClientRec(7);
        break;
    case 61:
        ClickOnNonBaseClientRec(8);
        break;
    case 77:
        vcl::ShowMessage("Служебная информация для отладки");
        vcl::ShowMessage(userTimeWorks_->AsDebugText());
        vcl::ShowMessage(records_->AsDebugText());
        break;
    default:
        break;
    }
}

// Views 0 and 1 hold one doctor, so every column leads to doctor 0; in views 2 and 3 column 4
// leads to doctor 3. The doctor, his clinic and the time under the point must all match a record.
TNonBaseClientRecord* TmkDayGrid::RecordAtActionPoint() {
    int col = -1, row = -1;
    MouseToCell(actionPoint_.X, actionPoint_.Y, col, row);
    if (row < 0 || col < 1) return nullptr;
    const int index = dayView_ == 0 || dayView_ == 1 ? 0 : col - 1;
    if (index < 0 || index >= doctors_->Count()) return nullptr;
    const TDoctor& doctor = *doctors_->Items(index);
    // This is set even when no record is found below; AddNote and LoadDoctorData read it later as
    // the doctor's clinic.
    IdGlobalClinicDoctor = doctor.IdGlobalClinic();
    const rtl::TDateTime t = ActionTime(actionPoint_);
    // Walking from the end makes the later record win where two overlap: if records 2 and 5 both
    // cover the time, 5 is returned.
    for (int i = records_->Count() - 1; i >= 0; --i) {
        auto* r = records_->Items(i);
        if (!r->RecordAt(doctor.IdDoctor(), doctor.IdGlobalClinic(), t).empty()) return r;
    }
    return nullptr;
}

void TmkDayGrid::ClickOnNonBaseClientRec(int action) {
    // Cleared before the search, so a click on an empty place does not leave the code of an
    // earlier record behind.
    selectedRecordCode_.clear();
    TNonBaseClientRecord* record = RecordAtActionPoint();
    if (!record) return;
    // The id is copied because the status actions reload records_, after which the record pointer
    // must not be used.
    const std::string id = record->IdRecord();
    const auto ask = [](const std::string& text) {
        return vcl::MessageDlg(text, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
    };
    auto& ops = RecordOperations();
    switch (action) {
    case 0:
        // The edit, delete and transfer entries receive only the grid, so the code has to be
        // stored before they are called. Actions 6 to 8 pass the id directly and leave the stored
        // code empty.
        selectedRecordCode_ = id;
        if (ops.EditRecord) ops.EditRecord(*this);
        break;
    case 3:
        selectedRecordCode_ = id;
        if (ops.DeleteRecord) ops.DeleteRecord(*this);
        break;
    case 4:
        selectedRecordCode_ = id;
        try {
            // The card's own worker needs the grid's server before it loads. The button is clicked
            // only after a load that did not raise, so a failed load shows its error and opens no
            // card.
            karta_->Worker().SetRemoteServer(remoteServer_);
            karta_->LoadFromRecordToPriem(id, IdGlobalClinic);
            if (OpenCardButton) OpenCardButton->Click();
        } catch (const std::exception& e) {
            vcl::MessageDlg(std::string("Текст ошибки: ") + e.what(), vcl::mtError, vcl::mbOK);
        }
        break;
    case 5:
        selectedRecordCode_ = id;
        if (ops.TransferRecord) ops.TransferRecord(*this);
        break;
    case 6:
        if (ask("Установить статус \"Запись подтверждена клиентом\"?")) ConfirmRecord(id);
        break;
    case 7:
        if (ask("Установить статус \"Клиент не явился\"?")) SetClientNotCame(id);
        break;
    case 8:
        if (ask("Установить статус \"Клиент явился\"?")) SetClientCame(id);
        break;
    default:
        break;
    }
}

// A reload that raises rtl::Exception is dropped here, and the grid is repainted with whatever the
// collections hold by then.
void TmkDayGrid::ReloadAfterChange() {
    try {
        if (dayView_ == 0 || dayView_ == 1)
            prsys_RefreshData();
        else
            LoadDoctorsDay();
    } catch (const rtl::Exception&) {
    }
    Invalidate();
}

void TmkDayGrid::StatusChange(const std::string& recordId,
                              const std::function<void(TmkDayGrid&, const std::string&)>& operation) {
    // The grid takes no input while the operation and the reload run, so a second click cannot
    // start another change in between.
    SetEnabled(false);
    worker_->SetRemoteServer(remoteServer_);
    if (operation) operation(*this, recordId);
    ReloadAfterChange();
    SetEnabled(true);
}

void TmkDayGrid::SetClientCame(const std::string& recordId) {
    StatusChange(recordId, RecordOperations().ClientCame);
}

void TmkDayGrid::SetClientNotCame(const std::string& recordId) {
    StatusChange(recordId, RecordOperations().ClientNotCame);
}

void TmkDayGrid::ConfirmRecord(const std::string& recordId) {
    StatusChange(recordId, RecordOperations().ConfirmRecord);
}

// Works only on the header row of the week view. The notes of that view are loaded without a
// clinic, hence the count by doctor and day alone and the empty clinic passed on.
void TmkDayGrid::ClickOnNoteofDoctor(int) {
    int col = -1, row = -1;
    MouseToCell(actionPoint_.X, actionPoint_.Y, col, row);
    if (row != 0 || col < 1 || dayView_ != 0) return;
    const rtl::TDateTime d = ColumnDay(col);
    if (notes_->CountForDay(IdDoctor, d) > 0 && NoteWindows().ShowNotes)
        NoteWindows().ShowNotes(*this, IdDoctor, std::string(), false, d);
}

void TmkDayGrid::ClickOnWeekRaspisanieOfDoctor() {
    int col = -1, row = -1;
    MouseToCell(actionPoint_.X, actionPoint_.Y, col, row);
    if (dayView_ != 3 || row != 0 || col < 1 || col - 1 >= doctors_->Count()) return;
    const TDoctor& doctor = *doctors_->Items(col - 1);
    // Set before the zone is known, so a click on the notes or rule zone also makes this doctor
    // the grid's current one.
    IdDoctor = doctor.IdDoctor();
    int before = 0;
    // Adds up the columns on screen to the left of the clicked one: the fixed ones and those from
    // LeftCol on. With one fixed column of 50, doctor columns of 300, lines of 1 and LeftCol 2,
    // column 3 starts at 51 + 301 = 352. A point at X 640 then gives x = 288, which is at least
    // 300 - 18 = 282 and so falls in the notes zone.
    for (int c = 0; c < col; ++c)
        before += c < FixedCols() || c >= LeftCol() ? ColWidths(c) + GridLineWidth() : 0;
    const int x = actionPoint_.X - before, w = ColWidths(col);
    enum { Middle, Notes, Rule } zone = Middle;
    if (x >= w - 18 && x <= w) zone = Notes;
    // Tested second so that it overrides the notes zone in a column narrower than 36: at width 30,
    // x = 15 meets both conditions and ends as Rule.
    if (x >= 1 && x <= 18) zone = Rule;
    switch (zone) {
    case Notes:
        if (notes_->CountForDayAndClinic(doctor.IdDoctor(), doctor.IdGlobalClinic(), currentDate_) > 0 &&
            NoteWindows().ShowNotes)
            NoteWindows().ShowNotes(*this, doctor.IdDoctor(), doctor.IdGlobalClinic(), GlobalMode,
                                    currentDate_);
        break;
    case Rule:
        if (!doctor.RecordByCallText().empty()) vcl::ShowMessage(doctor.RecordByCallText());
        break;
    case Middle:
        DoctorHeaderClick();
        break;
    }
}

void TmkDayGrid::DoctorHeaderClick() {
    if (OnDoctorHeaderClick) OnDoctorHeaderClick(this);
}

void TmkDayGrid::AddNote() {
    int col = -1, row = -1;
    MouseToCell(actionPoint_.X, actionPoint_.Y, col, row);
    // The grid's own doctor and clinic serve unless the point lies on a doctor's column of view 3.
    int doctor = IdDoctor;
    std::string clinic = IdGlobalClinicDoctor;
    if (dayView_ == 3 && col >= 1 && col - 1 < doctors_->Count()) {
        doctor = doctors_->Items(col - 1)->IdDoctor();
        clinic = doctors_->Items(col - 1)->IdGlobalClinic();
    }
    // Stays 0, meaning no day, in view 2 and for a point on the time bar of the week view.
    rtl::TDateTime day;
    if (dayView_ == 0 && col >= 1) day = ColumnDay(col);
    if (dayView_ == 1 || dayView_ == 3) day = currentDate_;
    if (NoteWindows().AddNote) NoteWindows().AddNote(*this, doctor, clinic, day);
    if (dayView_ == 3) {
        Quietly([&] { LoadNoteOfDaysList(); });
    }
    Invalidate();
}

// Views 0, 1 and 2 reload their data, while view 3 is only repainted, since AddNote reloads its
// notes itself.
void TmkDayGrid::NotesChanged() {
    if (dayView_ == 0 || dayView_ == 1) LoadDoctorData();
    if (dayView_ == 2) LoadAllDoctorsInDay();
    Invalidate();
}

void TmkDayGrid::DoctorLookupChange(data::TDataSet* lookupData) {
    if (!lookupData || !lookupData->Active()) return;
    data::TField* id = lookupData->FindField("iddoctor");
    if (!id || id->IsNull()) return;
    IdDoctor = id->AsInteger();
    // Must run before the name is looked up, because it sets IdGlobalClinic, which LoadDoctorName
    // is given below.
    LoadDoctorData();
    if (DoctorNameLabel) DoctorNameLabel->SetCaption(LoadDoctorName(IdDoctor, IdGlobalClinic));
    Invalidate();
}

void TmkDayGrid::LoadForm_From_dll_mktp(int mode, const std::string& card) {
    SeeClientCard(operator_->Login, operator_->Password, card, CardOpenCode(mode), remoteServer_);
}

void TmkDayGrid::PrintDayRecords() {
    data::TClientDataSet ds;
    worker_->SetRemoteServer(remoteServer_);
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @dt datetime;",
                            "set @idglobal_clinic=dbo.getClinicID();",
                            "set @dt='" + rtl::FormatDateTime("yyyymmdd", currentDate_) + "'" + ";",
                            "select dbo.repl_fn_HTML_PRINT_NonBaseClientRecords(@idglobal_clinic,@dt)"}),
        "clPrintRaspDoctrs", ds);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    // Without the web form there is nowhere to put the page, so the method ends after reporting
    // the query's errors.
    if (!PrintWebForm) return;
    PrintWebForm->SetRemoteServer(remoteServer_);
    PrintWebForm->HtmlLines().Clear();
    try {
        // The batch returns the whole page as one value in the first field. If reading it raises,
        // the error text takes the page's place and the window still opens.
        PrintWebForm->HtmlLines().SetText(ds.Fields()[0].AsString());
    } catch (const std::exception& e) {
        PrintWebForm->HtmlLines().SetText(e.what());
    }
    if (PrintForm) PrintForm->Show();
    PrintWebForm->ShowHtml();
}

} // namespace common
