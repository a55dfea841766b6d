/*
 * Lets a user write a note for a doctor and read or delete the notes of one day, on behalf of the
 * day grid. A static initialiser puts two functions into NoteWindows(), and the grid reaches the
 * windows through them. A new note is prepared as a row in a client dataset and goes to the server
 * only on Save, while the pop-up runs its select anew each time it is shown. RemoteServer and the
 * ids must be set before NewNote or LoadNotes, because both use them at once and without a test.
 */
#include "common/schedule/NotesOfDay.h"

#include "common/schedule/TmkDayGrid.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// The provider the server makes for name: "ds" + name; the dataset is bound to it and to the server.
void BindProvider(remote::TCustomRemoteServer* server, data::TClientDataSet& ds, const std::string& name) {
    // Receives the server's answer by reference and is not read afterwards; a failed call shows
    // itself as an exception. Callers pass a dataset that is closed, either newly made or closed
    // just before.
    rtl::Variant answer;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(answer)});
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + name);
}

std::string Stamp(rtl::TDateTime dt) {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", dt);
}

// The day grid's note windows: a new note in a modal window owned by the grid; the notes of a day in the
// grid's one pop-up, placed where the grid's action happened.
void AddNoteOfGrid(TmkDayGrid& grid, int doctor, const std::string&, rtl::TDateTime day) {
    // The form lives on the stack and owns the frame, so both are gone when the modal loop ends.
    // The frame's fields are filled before NewNote, which copies them into the new row.
    vcl::TForm form(&grid);
    form.SetCaption("Добавление заметки по врачу");
    form.SetPosition(vcl::poMainFormCenter);
    auto* entry = new Tfr_InsertNotes(&form);
    entry->IdDoctor = doctor;
    entry->RemoteServer = grid.RemoteServer();
    entry->NoteDate = day;
    entry->NewNote();
    form.ShowModal();
}

void ShowNotesOfGrid(TmkDayGrid& grid, int doctor, const std::string& clinic, bool isGlobal, rtl::TDateTime day) {
    // The pop-up is found by its component name, so that name must stay the same in the form file;
    // with another one each call would create a further window.
    auto* popup = dynamic_cast<Tfrm_SeeInfoAboutNote*>(grid.FindComponent("frm_SeeInfoAboutNote"));
    if (!popup) {
        popup = new Tfrm_SeeInfoAboutNote(&grid);
        popup->SetAlphaBlend(true);
        popup->SetAlphaBlendValue(250);
        // The grid is captured by reference, which holds because it owns the pop-up and so
        // outlives it.
        popup->ReloadButton->OnClick = [&grid](vcl::TObject*) { grid.NotesChanged(); };
    }
    // Set on every call, not just at creation, since the same window serves other doctors, clinics
    // and days.
    popup->RemoteServer = grid.RemoteServer();
    popup->IdDoctor = doctor;
    popup->IdGlobalClinic = clinic;
    popup->IsGlobal = isGlobal;
    popup->Day = day;
    popup->LoadNotes();
    // The action point is in the grid's own coordinates, while a form's left and top count from
    // the screen.
    const vcl::TPoint at = grid.ClientToScreen(grid.ActionPoint());
    popup->SetLeft(at.X);
    popup->SetTop(at.Y);
    popup->Show();
}

// Exists only for its initialiser, which installs the windows during static initialisation without
// any call from elsewhere.
[[maybe_unused]] const bool gridWindowsSet = [] {
    InstallNoteWindows();
    return true;
}();

} // namespace

// Can be called again without effect, as it assigns the same two functions.
void InstallNoteWindows() {
    NoteWindows().AddNote = AddNoteOfGrid;
    NoteWindows().ShowNotes = ShowNotesOfGrid;
}

// ---- the entry of a new note

Tfr_InsertNotes::Tfr_InsertNotes(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Creates the child components; the searches by name below find nothing before it has run.
    vcl::ReadFormFile(*this, "Tfr_InsertNotes.vfm");
    using vcl::FindAs;
    cxDBDateEdit1 = FindAs<vcl::TcxDBDateEdit>(*this, "cxDBDateEdit1");
    cxDBLookupComboBox1 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cxDBLookupComboBox1");
    cxDBMemo1 = FindAs<vcl::TcxDBMemo>(*this, "cxDBMemo1");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    clNVadd = &FindAs<vcl::TClientDataSetComponent>(*this, "clNVadd")->DataSet();
    clListDcrs = &FindAs<vcl::TClientDataSetComponent>(*this, "clListDcrs")->DataSet();
    auto& notes = FindAs<vcl::TDataSourceComponent>(*this, "dsclNVadd")->Source();
    auto& doctors = FindAs<vcl::TDataSourceComponent>(*this, "dsclListDcrs")->Source();
    // Date, doctor and text are bound to one row through the same source. The second source only
    // supplies the names for the doctor box.
    cxDBDateEdit1->SetDataSource(&notes);
    cxDBDateEdit1->SetDataField("dt");
    cxDBLookupComboBox1->SetDataSource(&notes);
    cxDBLookupComboBox1->SetDataField("IDDoctor");
    cxDBLookupComboBox1->SetListSource(&doctors);
    cxDBLookupComboBox1->SetKeyField("IDDoctor");
    cxDBLookupComboBox1->SetListField("NameDoc");
    cxDBMemo1->SetDataSource(&notes);
    cxDBMemo1->SetDataField("txt");
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    // The exact class name is tested, so only a plain TForm, such as the one AddNoteOfGrid makes,
    // is fitted to the frame. A frame 400 wide gives a form 420 wide.
    if (owner && owner->ClassName() == "TForm") {
        auto* form = static_cast<vcl::TForm*>(owner);
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_InsertNotes::~Tfr_InsertNotes() {
    Destroying();
}

void Tfr_InsertNotes::LoadDoctors() {
    clListDcrs->Close();
    BindProvider(RemoteServer, *clListDcrs, "clListDcrs");
    clListDcrs->SetCommandText(
        "select IDDoctor, NameDoc from mkuser where ((isDell=0) or (isDell is NULL))  order by NameDoc");
    clListDcrs->Open();
    // The doctor comes from IdDoctor and is not for the user to change; the list is loaded so that
    // the box can show a name instead of a number.
    cxDBLookupComboBox1->SetEnabled(false);
}

std::string Tfr_InsertNotes::NewGUID() {
    data::TClientDataSet ds;
    BindProvider(RemoteServer, ds, "clridN");
    // The key is made by the server before the row exists, since NewNote needs it both in its
    // select and in the new row.
    ds.SetCommandText("select newid()");
    ds.Open();
    return ds.Fields()[0].AsString();
}

void Tfr_InsertNotes::NewNote() {
    clNVadd->Close();
    LoadDoctors();
    const std::string key = NewGUID();
    BindProvider(RemoteServer, *clNVadd, "clNVadd");
    // No row has this fresh key, so the result is empty but brings the table's columns for the
    // insert.
    clNVadd->SetCommandText("select * from mkrtu_notes where idr='" + key + "'");
    clNVadd->Open();
    clNVadd->Insert();
    clNVadd->FieldByName("idr").SetAsString(key);
    clNVadd->FieldByName("dt").SetAsDateTime(NoteDate);
    clNVadd->FieldByName("IDDoctor").SetAsInteger(IdDoctor);
    // Posting puts the row into the change log, so Save has something to send even if nothing is
    // typed. Edit then reopens it for the text; the database is still untouched.
    clNVadd->Post();
    clNVadd->Edit();
}

void Tfr_InsertNotes::Save() {
    // Typed text belongs to the pending changes only once it is posted, so an open edit is closed
    // before the updates are applied.
    if (clNVadd->State() == data::TDataSetState::dsEdit || clNVadd->State() == data::TDataSetState::dsInsert) clNVadd->Post();
    std::string failure;
    clNVadd->OnReconcileError = [&failure](data::TClientDataSet&, data::EReconcileError& e, data::TUpdateKind,
                                           data::TReconcileAction& action) {
        if (failure.empty()) failure = e.Message();
        action = data::TReconcileAction::raSkip;
    };
    int errors = 0;
    try {
        errors = clNVadd->ApplyUpdates(-1);
    } catch (const rtl::Exception& e) {
        failure = e.Message();
        // An exception counts as one error, so a broken call and a rejected row take the same path
        // below.
        errors = 1;
    }
    // The dataset outlives this method while the handler refers to the local failure text, so it
    // is removed before returning.
    clNVadd->OnReconcileError = nullptr;
    if (errors > 0) {
        // the row and its text stay in the dataset; the user may save again or cancel
        vcl::MessageDlg(failure.empty() ? std::string("Заметка не сохранена") : failure, vcl::mtError, vcl::mbOK);
        clNVadd->Edit();
        return;
    }
    CloseOwner(vcl::mrOk);
}

void Tfr_InsertNotes::Cancel() {
    // Drops the edit in progress. The row posted by NewNote stays in the local log and is never
    // sent, as the window closes without ApplyUpdates.
    clNVadd->Cancel();
    CloseOwner(vcl::mrCancel);
}

void Tfr_InsertNotes::CloseOwner(int result) {
    // Setting the modal result is what ends ShowModal. An owner that is not a form is left alone.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// ---- the notes of a day

Tfrm_SeeInfoAboutNote::Tfrm_SeeInfoAboutNote(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_SeeInfoAboutNote.vfm");
    using vcl::FindAs;
    pnCaption = FindAs<vcl::TRzPanel>(*this, "pnCaption");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ReloadButton = FindAs<vcl::TButton>(*this, "ReloadButton");
    clRecInfoNotes = &FindAs<vcl::TClientDataSetComponent>(*this, "clRecInfoNotes")->DataSet();
    SetBorderStyle(vcl::bsNone);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetAutoFitColWidths(true);
    // Rows grow with the wrapped note text, up to the 7 lines set next.
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghAutoFitRowHeight);
    DBGridEh1->SetMaxRowLines(7);
    DBGridEh1->SetVertScrollBarMode(vcl::sbAlwaysShowEh);
    DBGridEh1->SetHorzScrollBarMode(vcl::sbNeverShowEh);
    // The fixed 24 wide column keeps its size, so the text column takes the rest of the width.
    auto& sgs = DBGridEh1->AddColumn("SGS");
    sgs.SetWidth(24);
    sgs.SetAutoFitColWidth(false);
    auto& txt = DBGridEh1->AddColumn("txt");
    txt.SetWordWrap(true);
    DBGridEh1->OnKeyUp = [this](vcl::TObject* s, int& key, vcl::TShiftState shift) { GridKeyUp(s, key, shift); };
    // The window has no border or title bar, so the caption panel stands in for one. The capture
    // has to be released first, or the panel would keep the mouse and the system's move loop would
    // not get it.
    auto drag = [this](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        if (b != vcl::mbLeft) return;
        vcl::ReleaseCapture();
        Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    pnCaption->OnMouseDown = drag;
}

Tfrm_SeeInfoAboutNote::~Tfrm_SeeInfoAboutNote() {
    Destroying();
}

void Tfrm_SeeInfoAboutNote::LoadNotes() {
    clRecInfoNotes->Close();
    BindProvider(RemoteServer, *clRecInfoNotes, "clRecInfoNotes");
    // Cuts the time off, so any moment of the day will do: 5 March 2024, 14:30 gives the lower
    // bound '20240305 00:00:00.000'.
    const rtl::TDateTime day = rtl::DateOf(Day);
    const std::string begin = Stamp(day);
    const std::string end = Stamp(rtl::EndOfTheDay(day) - 3.0 / 86400.0);
    const std::string doctor = std::to_string(IdDoctor);
    std::string sql;
    // The replicated table holds rows of several clinics and needs the clinic test; the local
    // select goes by doctor and time alone.
    if (IsGlobal)
        sql = "select * from repl_mkrtu_notes\r\nwhere iddoctor=" + doctor + "\r\n and idglobal_clinic='" +
              IdGlobalClinic + "'\r\n and dt between '" + begin + "'" + " and " + "'" + end + "'";
    else
        sql = "select * from mkrtu_notes\r\nwhere iddoctor=" + doctor + " and dt between " + "'" + begin + "'" +
              " and " + "'" + end + "'";
    clRecInfoNotes->SetCommandText(sql);
    clRecInfoNotes->Open();
}

void Tfrm_SeeInfoAboutNote::DeleteNote() {
    if (!clRecInfoNotes->Active() || clRecInfoNotes->IsEmpty()) return;
    auto& idr = clRecInfoNotes->FieldByName("idr");
    // Without a key there is nothing to name the row by, so nothing is deleted.
    if (idr.IsNull()) return;
    data::TClientDataSet ds;
    BindProvider(RemoteServer, ds, "clDelDD");
    ds.SetCommandText("delete from mkrtu_notes where idr='" + idr.AsString() + "'");
    ds.Execute();
    // The click runs the handler that ShowNotesOfGrid attached, which tells the grid its notes
    // changed. LoadNotes comes last because it closes the dataset that idr refers to.
    ReloadButton->Click();
    LoadNotes();
}

void Tfrm_SeeInfoAboutNote::GridKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    // The grid is read-only, so neither key is needed for editing text and both can delete the
    // current note.
    if (Key == vcl::VK_DELETE || Key == vcl::VK_BACK) DeleteNote();
}

} // namespace common
