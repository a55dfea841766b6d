// TmkDayGrid's loaders: each clears the collections it fills and rebuilds them from the database for the
// shown period, through batches on temporary client datasets over the grid's RemoteServer. Painting is
// off while a loader runs.
//
// Periods: the day "yyyymmdd" to "yyyymmdd 23:59:59.997"; the week Monday to Sunday 23:59:59.997; the fine
// period of views 0 and 1 (records, notes) 00:00:00.000 of the first day to 23:59:57.999 of the last.

#include "common/schedule/TmkDayGrid.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/Tpanel_ProgressBar.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <fstream>

namespace common {

// The rows of one load: a temporary client dataset, walked from first to last.
class TLoadRows {
public:
    std::unique_ptr<data::TClientDataSet> ds = std::make_unique<data::TClientDataSet>();
    // A missing field gives nullptr instead of an exception. The readers below treat it like a
    // NULL and return an empty string, 0, false or a zero time, so one piece of code can read
    // result sets with different columns.
    data::TField* Field(const char* name) const { return ds->FindField(name); }
    std::string Text(const char* name) const {
        auto* f = Field(name);
        return f && !f->IsNull() ? f->AsString() : std::string();
    }
    int Int(const char* name) const {
        auto* f = Field(name);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    }
    bool Bool(const char* name) const {
        auto* f = Field(name);
        return f && !f->IsNull() && f->AsBoolean();
    }
    rtl::TDateTime Time(const char* name) const {
        auto* f = Field(name);
        return f && !f->IsNull() ? f->AsDateTime() : rtl::TDateTime();
    }
};

namespace {

// T-SQL reads this unseparated form the same way under every language and date format setting of
// the connection.
std::string Day(rtl::TDateTime d) {
    return rtl::FormatDateTime("yyyymmdd", d);
}
// Adds the quotes and changes nothing inside. It is used here for dates built with Day; clinic ids
// go through TmySQL_Work::Quoted.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}
// Every part ends with a line break, so neighbouring parts cannot run together into one word.
std::string Batch(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts)
        out += p + "\r\n";
    return out;
}
// An empty name, as for an interval without a category, and a name that StringToColor rejects both
// give white, so a colour cannot end the load.
vcl::TColor CategoryColor(const std::string& name) {
    if (name.empty()) return vcl::clWhite;
    try {
        return vcl::StringToColor(name);
    } catch (const rtl::Exception&) {
        return vcl::clWhite;
    }
}

// Painting off for the time of a load; on again whatever happens.
class TPaintingOff {
public:
    // The guard holds a reference to the grid's flag, and its destructor sets true rather than the
    // earlier value. Do not open a second guard inside the first: the inner one would turn
    // painting on while the outer load still runs.
    TPaintingOff(bool& flag, vcl::TControl& grid) : flag_(flag), grid_(grid) { flag_ = false; }
    ~TPaintingOff() {
        flag_ = true;
        grid_.Invalidate();
    }

private:
    bool& flag_;
    vcl::TControl& grid_;
};

} // namespace

// Makes the provider first, then binds a new dataset to it under the name with "ds" in front:
// "clffrrtt1" is reached as "dsclffrrtt1". The rows come back on the first one, and an exception
// from Open goes to the caller, who decides whether to show or drop it.
std::unique_ptr<TLoadRows> TmkDayGrid::OpenRows(const std::string& provider, const std::string& batch) {
    worker_->SetRemoteServer(remoteServer_);
    worker_->MakeProvider(provider);
    auto rows = std::make_unique<TLoadRows>();
    rows->ds->SetProviderName("ds" + provider);
    rows->ds->SetRemoteServer(remoteServer_);
    rows->ds->SetCommandText(batch);
    // Counted before Open, so a batch that fails to open is counted too.
    ++batches_;
    rows->ds->Open();
    rows->ds->First();
    return rows;
}

// Returns an empty string when no row matches the doctor and clinic; an exception from the batch
// is left to the caller.
std::string TmkDayGrid::LoadDoctorName(int idDoctor, const std::string& clinic) {
    auto rows =
        OpenRows("clgetdocnam", "select NameDoc from repl_mkuser where iddoctor=" + std::to_string(idDoctor) +
                                    " and idglobal_Clinic=" + TmySQL_Work::Quoted(clinic));
    if (rows->ds->Eof()) return {};
    return rows->ds->Fields()[0].AsString();
}

std::string TmkDayGrid::LoadClinicID() {
    auto rows = OpenRows("clgetdocClinic", "select [dbo].[getClinicID]()");
    if (rows->ds->Eof()) return {};
    return rows->ds->Fields()[0].AsString();
}

// Appends to userTimeWorks_ and clears nothing, so it can run once per doctor; the callers empty
// the collection first. Only intervals lying wholly between start and end are read. The left join
// keeps intervals without a category, whose colour then becomes white.
void TmkDayGrid::LoadWorkTime(int idDoctor, const std::string& clinic, const std::string& start,
                              const std::string& end, bool splitAtMidnight, bool isGlobal, TDoctor* doctor) {
    const std::string batch =
        Batch({"SELECT A1.*, A2.ColorCategorRSP FROM dbo.repl_VAV_LISTGWORK A1 ",
               "left join [dbo].[cfg_CategorRSP] A2 ON A2.idCategorRSP=A1.idCategorRSP ", "where ",
               "A1.idglobal_clinic=" + TmySQL_Work::Quoted(clinic) + " AND ",
               " A1.IDDoctor=" + std::to_string(idDoctor) + " AND ",
               " (A1.DTBEG>=" + start + " AND A1.DTEND<=" + end + ") ORDER BY A1.DTBEG "});
    auto rows = OpenRows("clffrrtt1", batch);
    // Progress is shown only while the panel is already visible, that is, when a caller such as
    // LoadDoctorsDay has opened it.
    auto* bar = progress_ && progress_->Visible() ? &progress_->ProgressBar() : nullptr;
    int step = 0;
    for (; !rows->ds->Eof(); rows->ds->Next()) {
        const rtl::TDateTime beg = rows->Time("DTBEG"), fin = rows->Time("DTEND");
        // Everything but the times and the clinic is taken from the current row, so both halves of
        // a split interval carry the same record id, colour and note.
        const auto add = [&](rtl::TDateTime b, rtl::TDateTime e, const std::string& itemClinic) {
            auto* w = userTimeWorks_->Add();
            w->SetIdRecord(rows->Text("IDR"));
            w->SetIdDoctor(rows->Int("IDDoctor"));
            w->SetIdGlobalClinic(itemClinic);
            w->SetIsGlobal(isGlobal);
            w->SetDtBeg(b);
            w->SetDtEnd(e);
            w->SetColor(CategoryColor(rows->Text("ColorCategorRSP")));
            w->SetKindPriema(rows->Int("KindPriema"));
            w->SetNoteText(rows->Text("Prim"));
        };
        // LoadDoctorData asks for the split, which keeps each block inside one day column; the
        // loaders of views 2 and 3 pass false and keep the row's times.
        if (!splitAtMidnight || rtl::DayOf(beg) == rtl::DayOf(fin)) {
            add(beg, fin, clinic);
        } else {
            // a night interval becomes two: to the end of its first day less 3 seconds, and from midnight
            const rtl::TDateTime firstEnd = rtl::IncMilliSecond(rtl::DateOf(beg) + 1, -3001);
            add(beg, firstEnd, rows->Text("idglobal_Clinic"));
            add(rtl::DateOf(fin), fin, rows->Text("idglobal_Clinic"));
        }
        // Set only when there is at least one row; LoadDoctorsDay relies on it when it removes
        // doctors without work.
        if (doctor) doctor->SetHasWorkTime(true);
        // The total number of rows is not asked for, so the bar moves one step per row and stops
        // at 100.
        if (bar) bar->SetPosition(std::min(100, ++step));
    }
}

// Appends a record for each remaining row and clears nothing. The prefix goes in front of the
// client's name, fromRow takes the doctor id from the row instead of the argument, and withClinic
// also fills the clinic fields. The caller puts the dataset on its first row.
void TmkDayGrid::AddRecordRows(TLoadRows& rows, int idDoctor, const std::string& prefix, bool fromRow,
                               bool withOperatorName, bool withClinic) {
    for (; !rows.ds->Eof(); rows.ds->Next()) {
        auto* r = records_->Add();
        r->SetCodeStatus(rows.Int("codestatus"));
        r->SetIdRecord(rows.Text("idrrr"));
        r->SetIdDoctor(fromRow ? rows.Int("iddoctor") : idDoctor);
        r->SetIdOperator(rows.Int("idoperator"));
        r->SetDtRec(rows.Time("DTREC"));
        r->SetDtBeg(rows.Time("DTBEG"));
        r->SetDtEnd(rows.Time("DTEND"));
        r->SetClientFIO(prefix + rows.Text("client_fio"));
        r->SetClientPhone(rows.Text("client_phone"));
        r->SetPetInfo(rows.Text("pet_info"));
        r->SetIsRealKart(rows.Bool("isRealKart"));
        r->SetIdKart(rows.Text("idKart"));
        r->SetIdGlobalClinicKart(rows.Text("idglobal_clinic_Kart"));
        // LoadRecords stops here for each row: its records get no clinic, operator clinic or
        // global mark from this method.
        if (!withClinic) continue;
        r->SetIsGlobal(GlobalMode);
        if (GlobalMode) {
            r->SetIdGlobalClinic(rows.Text("idglobal_clinic"));
            r->SetIdOperatorGlobalClinic(rows.Text("id_operator_global_clinic"));
            if (withOperatorName) {
                const std::string name = rows.Text("NameOperator");
                // The brackets are added only around a real name, so an operator without a name
                // does not show as "()".
                r->SetOperatorName(name.empty() ? "" : "(" + name + ")");
            }
        } else {
            // Outside global mode the clinic is not read from the row: the record and its operator
            // both get the grid's own clinic.
            r->SetIdGlobalClinic(IdGlobalClinic);
            r->SetIdOperatorGlobalClinic(IdGlobalClinic);
        }
    }
}

namespace {
// The procedure's arguments are declared and set as variables. clinicLine is a whole set
// statement, so a caller can name a clinic or let the server find its own with dbo.getClinicID().
// begin and end must arrive already quoted.
std::string RecordBatch(const std::string& begin, const std::string& end, const std::string& clinicLine,
                        int idDoctor) {
    return Batch(
        {"declare @dtbeg datetime;", "declare @dtEnd datetime;", "declare @idglobal_Clinic uniqueidentifier;",
         "declare @idDoctor int;", "set @dtbeg=" + begin + ";", "set @dtend=" + end + ";", clinicLine,
         "set @idDoctor=" + std::to_string(idDoctor) + ";",
         "exec dbo.prsys_raspis_get_list_mkrtu_record_to_priem @dtbeg,@dtEnd,@idglobal_Clinic,@idDoctor;"});
}
} // namespace

// Picks the loader by view. Exceptions that the loaders let through reach the caller; RefreshData
// is the quiet way, but it loads only the data of one doctor.
void TmkDayGrid::prsys_RefreshData() {
    switch (dayView_) {
    case 0:
        LoadDoctorData();
        // LoadDoctorData may already have filled records_ for this week. Without the clearing, the
        // week batch below would add the same records a second time.
        records_->Clear();
        if (doctors_->Count() > 0)
            LoadDoctorWeekRecords(doctors_->Items(0)->IdDoctor(), doctors_->Items(0)->IdGlobalClinic());
        break;
    case 1:
        LoadDoctorData();
        break;
    case 2:
        LoadAllDoctorsInDay();
        break;
    case 3:
        LoadDoctorsDay();
        break;
    default:
        break;
    }
}

void TmkDayGrid::RefreshData() {
    Quietly([&] { LoadDoctorData(); });
}

// Loads the single doctor of views 0 and 1. The order matters: the collections are emptied, the
// work time is read, the doctor is added, and only then come the journal and the records, which
// loop over doctors_.
void TmkDayGrid::LoadDoctorData() {
    TPaintingOff off(painting_, *this);
    worker_->SetRemoteServer(remoteServer_);
    IdGlobalClinic = worker_->GetClinicID();
    headerMenu_->SetImages(Images);
    userTimeWorks_->Clear();
    doctors_->Clear();
    clientRecords_->Clear();
    notes_->Clear();
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    // The week view widens the period to Monday to Sunday: with a Thursday shown, first is three
    // days earlier and last is first + 6. The other views load the shown day alone.
    const rtl::TDateTime first = dayView_ == 0 ? rtl::StartOfTheWeek(day) : day;
    const rtl::TDateTime last = dayView_ == 0 ? first + 6 : day;
    // Work time belongs to grid kind 2 alone, while the journal, records and notes load for kinds
    // 1 and 2. A failure here is dropped so that the rest still loads.
    if (gridKind_ == 2) {
        try {
            LoadWorkTime(IdDoctor, IdGlobalClinicDoctor, Quote(Day(first)),
                         Quote(Day(last) + " 23:59:59.997"), true, false, nullptr);
        } catch (const rtl::Exception&) {
        }
    }
    auto* doctor = doctors_->Add();
    doctor->SetIdDoctor(IdDoctor);
    Quietly([&] { doctor->SetNameDoc(LoadDoctorName(IdDoctor, IdGlobalClinicDoctor)); });
    doctor->SetIdGlobalClinic(IdGlobalClinicDoctor);
    // The doctor did not exist yet when LoadWorkTime ran, so the flag comes from the size of the
    // collection, which at this point holds only his intervals.
    doctor->SetHasWorkTime(userTimeWorks_->Count() > 0);
    if (dayView_ == 1) {
        SetColCount(2);
        // The one doctor column takes what the time bar leaves: a client width of 851 and a bar of
        // 50 give 800. The lower limit of 0 covers a grid narrower than its bar.
        SetColWidths(1, std::max(0, ClientWidth() - ColWidths(0) - 1));
    }
    // Each load runs under its own Quietly call, so the three are handled separately and do not
    // share one failure.
    Quietly([&] { LoadClientRecords(); });
    Quietly([&] { LoadRecords(); });
    Quietly([&] { LoadNoteOfDaysList(); });
}

// Needs doctors_ to be filled, as it sends one batch per doctor. For grid kinds other than 1 and 2
// it returns before the clearing and leaves the collection as it was.
void TmkDayGrid::LoadClientRecords() {
    if (gridKind_ != 1 && gridKind_ != 2) return;
    clientRecords_->Clear();
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    const rtl::TDateTime first = dayView_ == 0 ? rtl::StartOfTheWeek(day) : day;
    const rtl::TDateTime last = dayView_ == 0 ? first + 6 : day;
    // These bounds carry no quotes, unlike those in LoadRecords; the where line below adds them.
    const std::string start = Day(first) + " 00:00:00.000", end = Day(last) + " 23:59:57.999";
    for (int i = 0; i < doctors_->Count(); ++i) {
        const int id = doctors_->Items(i)->IdDoctor();
        auto rows = OpenRows(
            "cljrnpriem",
            Batch({" select *, dbo.fn_getClientFio(idclient) AS FFIO, dbo.fn_getPETInfo(idkart) AS PINFO, ",
                   " dbo.fn_getadress(idclient) AS ADRESS,  dbo.fn_getClientPhones(idclient) AS PHONES from "
                   "vvj_mkj_priem ",
                   " where dt between '" + start + "'" + " and " + "'" + end + "'",
                   " AND iddoc=" + std::to_string(id), " ORDER BY DT"}));
        for (; !rows->ds->Eof(); rows->ds->Next()) clientRecords_->AddRecord().LoadFromRow(*rows->ds, id);
    }
}

// Rebuilds records_ with one batch per doctor in doctors_, which must be filled first. The visible
// state is read before the grid is hidden, so a grid that was already hidden stays hidden
// afterwards.
void TmkDayGrid::LoadRecords() {
    if (gridKind_ != 1 && gridKind_ != 2) return;
    // the grid is shown again however the load ends (a batch or a row that raises)
    struct ShowAgain {
        TmkDayGrid& g;
        bool visible;
        ~ShowAgain() { g.SetVisible(visible); }
    } showAgain{*this, Visible()};
    SetVisible(false);
    records_->Clear();
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    const rtl::TDateTime first = dayView_ == 0 ? rtl::StartOfTheWeek(day) : day;
    const rtl::TDateTime last = dayView_ == 0 ? first + 6 : day;
    const std::string start = Quote(Day(first) + " 00:00:00.000"), end = Quote(Day(last) + " 23:59:57.999");
    for (int i = 0; i < doctors_->Count(); ++i) {
        const int id = doctors_->Items(i)->IdDoctor();
        TLoadRows rows;
        worker_->SetRemoteServer(remoteServer_);
        // OpenQuery does not pass through OpenRows, so the batch is counted by hand.
        ++batches_;
        worker_->OpenQuery(RecordBatch(start, end, "set @idglobal_Clinic=dbo.getClinicID();", id), "cllpdtsg",
                           *rows.ds);
        // A query that left the dataset closed gives this doctor no records, and the loop goes on
        // with the next one.
        if (!rows.ds->Active()) continue;
        rows.ds->First();
        AddRecordRows(rows, id, "", false, false, false);
    }
}

// The clearing comes before the checks, so in view 2, or with another grid kind, the notes end up
// empty instead of keeping those of an earlier view.
void TmkDayGrid::LoadNoteOfDaysList() {
    notes_->Clear();
    if (gridKind_ != 1 && gridKind_ != 2) return;
    if (dayView_ == 2) return;
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    const rtl::TDateTime first = dayView_ == 0 ? rtl::StartOfTheWeek(day) : day;
    const rtl::TDateTime last = dayView_ == 0 ? first + 6 : day;
    const std::string where = " where A1.dt between '" + Day(first) + " 00:00:00.000" + "'" + " and " + "'" +
                              Day(last) + " 23:59:57.999" + "'";
    std::string batch;
    bool withClinic = false;
    // One doctor's views read the local notes and set no clinic. View 3 needs a clinic on each
    // note, because its header looks notes up by doctor, day and clinic.
    if (dayView_ == 0 || dayView_ == 1) {
        batch = Batch({" select A1.*, A2.NameDoc ", " from mkrtu_notes A1 ",
                       " left join mkuser A2 on A2.IdDoctor=A1.IdDoctor  ", where, " ORDER BY A1.dt"});
    } else if (GlobalMode) {
        // In global mode the doctor's name is joined by id and clinic together, so equal doctor
        // ids in two clinics do not mix.
        withClinic = true;
        batch = Batch({" select A1.*, A2.NameDoc ", " from repl_mkrtu_notes A1 ",
                       " left join repl_mkuser A2 on A2.IdDoctor=A1.IdDoctor and "
                       "A2.idglobal_clinic=A1.idglobal_clinic  ",
                       where, " ORDER BY A1.dt"});
    } else {
        withClinic = true;
        // The local query supplies the server's own clinic id as a column, so the reading loop
        // below is the same for both modes.
        batch =
            Batch({" select A1.*, A2.NameDoc, dbo.getClinicID() as idglobal_clinic ", " from mkrtu_notes A1 ",
                   " left join mkuser A2 on A2.IdDoctor=A1.IdDoctor  ", where, " ORDER BY A1.dt"});
    }
    std::unique_ptr<TLoadRows> rows;
    try {
        rows = OpenRows("clrecnotes", batch);
    } catch (const rtl::Exception&) {
        // The message shows the batch that failed. The notes were cleared above and stay empty.
        vcl::ShowMessage((dayView_ == 3 ? "Err 2 :\r" : "Err 1 :\r") + batch);
        return;
    }
    for (; !rows->ds->Eof(); rows->ds->Next()) {
        auto* n = notes_->Add();
        n->SetDt(rows->Time("dt"));
        n->SetIdDoctor(rows->Int("IDDoctor"));
        n->SetNameDoc(rows->Text("NameDoc"));
        n->SetText(MemoLines(rows->Text("txt")));
        if (withClinic) n->SetIdGlobalClinic(rows->Text("idglobal_clinic"));
    }
}

// Only appends, so prsys_RefreshData clears records_ before the call. The week is counted from the
// Monday of the current date, and monday + 6 is its Sunday.
void TmkDayGrid::LoadDoctorWeekRecords(int idDoctor, const std::string& clinic) {
    const rtl::TDateTime monday = rtl::StartOfTheWeek(rtl::DateOf(currentDate_));
    std::unique_ptr<TLoadRows> rows;
    try {
        rows = OpenRows("cllpdtsgWer",
                        RecordBatch(Quote(Day(monday)), Quote(Day(monday + 6) + " 23:59:59.997"),
                                    "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";", idDoctor));
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Не могу открыть таблицу");
        // Returning here matters: rows is still null when OpenRows raised.
        return;
    }
    AddRecordRows(*rows, idDoctor, "@@@ ", true, false, true);
}

// One batch lists the doctors of the clinic and speciality; then each doctor gets a batch for work
// time and one for records. It sets neither the column count nor the widths: LayoutDoctorsDay does
// that after the call.
void TmkDayGrid::LoadAllDoctorsInDay() {
    // the grid is shown again however the load ends (a batch or a row that raises)
    struct ShowAgain {
        TmkDayGrid& g;
        bool visible;
        ~ShowAgain() { g.SetVisible(visible); }
    } showAgain{*this, Visible()};
    SetVisible(false);
    doctors_->Clear();
    userTimeWorks_->Clear();
    records_->Clear();
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    // 23:59:59.997 is the last value a T-SQL datetime can hold within a day; .999 would be rounded
    // up to the next midnight.
    const std::string start = Quote(Day(day)), end = Quote(Day(day) + " 23:59:59.997");
    data::TClientDataSet list;
    worker_->SetRemoteServer(remoteServer_);
    ++batches_;
    worker_->OpenQuery(Batch({"declare \t@idglobal_clinic uniqueidentifier;",
                              "declare   @idglobal_special uniqueidentifier;", "declare   @dtbeg datetime;",
                              "declare   @dtend datetime;",
                              "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                              // no speciality chosen: NULL, every speciality (an empty literal is no key)
                              "set @idglobal_special=" +
                                  (IdGlobalSpecial.empty() ? std::string("NULL") : TmySQL_Work::Quoted(IdGlobalSpecial)) +
                                  ";",
                              "set @dtbeg=" + start + ";", "set @dtend=" + end + ";",
                              "exec dbo.prsys_rsp_LoadData_of_All_DoctorsInDay "
                              "@idglobal_clinic,@idglobal_special,@dtbeg,@dtend;"}),
                       "cfvgb", list);
    // OpenQuery's errors are collected in the worker, so they are shown here, and the dataset is
    // tested separately before it is walked.
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    if (list.Active())
        for (list.First(); !list.Eof(); list.Next()) {
            auto* d = doctors_->Add();
            // FieldByName raises when the column is missing, so the id, name and clinic are
            // required of the procedure. The call text is looked up with FindField and may be
            // absent or NULL.
            d->SetIdDoctor(list.FieldByName("IDDoctor").AsInteger());
            d->SetNameDoc(list.FieldByName("NameDoc").AsString());
            if (auto* f = list.FindField("txtAlgorRecByCall"); f && !f->IsNull())
                d->SetRecordByCallText(f->AsString());
            const std::string clinic = list.FieldByName("idglobal_clinic").AsString();
            d->SetIdGlobalClinic(clinic);
            // Passing the doctor lets LoadWorkTime set his HasWorkTime flag when a row is found.
            Quietly([&] { LoadWorkTime(d->IdDoctor(), clinic, start, end, false, GlobalMode, d); });
            try {
                auto rows = OpenRows("cllpdtsgWer",
                                     RecordBatch(Quote(Day(day)), Quote(Day(day) + " 23:59:59.997"),
                                                 "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                                                 d->IdDoctor()));
                AddRecordRows(*rows, d->IdDoctor(), "@#@@ ", true, false, true);
            } catch (const rtl::Exception&) {
                // Only this doctor is left without records; the loop goes on with the next one.
                vcl::ShowMessage("Не могу открыть таблицу");
            }
        }
}

// Starts from two columns, the time bar and one doctor, and returns to them when the load raises
// rtl::Exception.
void TmkDayGrid::LayoutDoctorsDay() {
    SetColCount(2);
    // Seven doctors fit the client width: with a width of 765 and a bar of 50, (765 - 50 - 5) / 7
    // gives 101, the remainder being dropped.
    const int w = (ClientWidth() - ColWidths(0) - 5) / 7;
    try {
        LoadAllDoctorsInDay();
        // Column c shows doctor c - 1, so there is one column more than doctors. With no doctor
        // the minimum of 2 keeps an empty column beside the time bar.
        SetColCount(std::max(2, doctors_->Count() + 1));
        for (int c = 1; c < ColCount(); ++c)
            SetColWidths(c, w);
    } catch (const rtl::Exception&) {
        SetColCount(2);
    }
}

// Views 1 and 3 are not touched here. An rtl::Exception ends the reload without a message.
void TmkDayGrid::RelayoutForDate() {
    try {
        if (dayView_ == 2) LayoutDoctorsDay();
        // the week view reloads its doctor's week for the new date
        if (dayView_ == 0) prsys_RefreshData();
    } catch (const rtl::Exception&) {
    }
}

// Loads view 3 in stages: the doctor list from DoctorsSQL, then work time and records for each
// doctor, the week strips, the notes, and last the removal of doctors without work. The two guards
// turn input and painting on again at every return, input first, since locals are destroyed in
// reverse order.
void TmkDayGrid::LoadDoctorsDay() {
    SetColCount(2);
    TPaintingOff off(painting_, *this);
    SetEnabled(false);
    struct Enable {
        TmkDayGrid& g;
        ~Enable() { g.SetEnabled(true); }
    } enable{*this};
    doctors_->Clear();
    userTimeWorks_->Clear();
    records_->Clear();
    std::string sql;
    for (const auto& l : DoctorsSQL)
        sql += l + "\r\n";
    // Without a doctor query the view stays empty with two columns; the collections are already
    // cleared at this point.
    if (DoctorsSQL.empty()) return;
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    const std::string start = Quote(Day(day)), end = Quote(Day(day) + " 23:59:59.997");
    std::unique_ptr<TLoadRows> list;
    try {
        // The text is the host's own SQL, so a failure is shown together with the whole batch and
        // the user may save it.
        list = OpenRows("clLDcseeDocs", sql);
    } catch (const rtl::Exception& e) {
        // the grid comes back with painting and input on (the guards above); Yes saves the batch
        if (vcl::MessageDlg("Ошибка " + e.Message() + "\r" + "в запросе " + "\r" + sql + "\r" +
                                "Сохранить запрос в файл?",
                            vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
            vcl::TSaveDialog dialog(this);
            if (dialog.Execute()) {
                std::ofstream out(os::MapPath(dialog.FileName()), std::ios::binary | std::ios::trunc);
                out << sql;
            }
        }
        return;
    }
    const int n = list->ds->RecordCount();
    int i = 0;
    for (; !list->ds->Eof(); list->ds->Next(), ++i) {
        // The panel is made at the first doctor and kept for later loads. Its owner is the grid's
        // owner when that is a window control, otherwise the grid itself, and only in the first
        // case is a parent set.
        if (!progress_) {
            auto* parent = dynamic_cast<vcl::TWinControl*>(Owner());
            progress_ = new Tpanel_ProgressBar(parent ? parent : this);
            if (parent) progress_->SetParent(parent);
            progress_->BlockedControl = this;
        }
        progress_->SetCaption(list->Text("NameDoc"));
        // Shows the share of doctors already finished: the third of eight has i = 2 and gives 25.
        progress_->ProgressBar().SetPosition(n > 0 ? i * 100 / n : 0);
        progress_->Show();
        // Lets the panel be drawn during the long load. Other messages are handled here as well,
        // which is why the grid is disabled and its painting is off by now.
        vcl::Application->ProcessMessages();
        auto* d = doctors_->Add();
        d->SetIdDoctor(list->Int("IDDoctor"));
        d->SetNameDoc(list->Text("NameDoc"));
        d->SetRecordByCallText(list->Text("txtAlgorRecByCall"));
        // Starts as false; LoadWorkTime turns it on when it finds an interval, and the removal at
        // the end depends on it.
        d->SetHasWorkTime(false);
        // The dashes stand for a list without a ClinicName column; a column that is present but
        // NULL gives an empty name.
        d->SetClinicName(list->Field("ClinicName") ? list->Text("ClinicName") : "---");
        // Only global mode reads the clinic from the list. Otherwise all doctors get the grid's
        // clinic, so IdGlobalClinic must be set before this load.
        const std::string clinic = GlobalMode ? list->Text("idglobal_clinic") : IdGlobalClinic;
        d->SetIdGlobalClinic(clinic);
        // From here the bar counts the doctor's intervals, which LoadWorkTime does while the panel
        // is visible.
        progress_->ProgressBar().SetPosition(1);
        Quietly([&] { LoadWorkTime(d->IdDoctor(), clinic, start, end, false, GlobalMode, d); });
        try {
            std::unique_ptr<TLoadRows> rows;
            if (GlobalMode) {
                rows = OpenRows("cllpdtsgWer",
                                RecordBatch(start, end,
                                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                                            d->IdDoctor()));
                AddRecordRows(*rows, d->IdDoctor(), "", true, true, true);
            } else {
                // The local table is read directly, and a record counts when either its start or
                // its end lies in the day: one from 23:30 to 00:30 appears on both days.
                rows = OpenRows("cllpdtsgWer",
                                Batch({" select * ", " from mkrtu_record_to_priem ",
                                       " where (dtbeg between " + start + " and " + end,
                                       " or dtend between " + start + " and " + end + ")",
                                       " AND iddoctor=" + std::to_string(d->IdDoctor()), " ORDER BY dtbeg"}));
                AddRecordRows(*rows, d->IdDoctor(), "", true, false, true);
            }
        } catch (const rtl::Exception& e) {
            // After the message the load continues, and this doctor keeps his work time but may
            // lack records.
            vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        }
    }
    SetColCount(std::max(2, doctors_->Count() + 1));
    for (int c = 1; c < ColCount(); ++c)
        SetColWidths(c, 300);
    // the week strip of each doctor: seven days from the shown day
    for (int k = 0; k < doctors_->Count(); ++k) {
        auto* d = doctors_->Items(k);
        d->DoctorWrkDays().Clear();
        // Sends one batch per doctor and day, so ten doctors cost seventy batches. Each covers one
        // whole day and finds only intervals that begin and end within it.
        for (int j = 0; j < 7; ++j) {
            const rtl::TDateTime dd = day + j;
            const std::string bounds = " (DTBEG>=" + Quote(Day(dd)) +
                                       " AND DTEND<=" + Quote(Day(dd) + " 23:59:59.997") +
                                       ") ORDER BY DTBEG ";
            const std::string batch =
                GlobalMode ? "SELECT * FROM dbo.repl_VAV_LISTGWORK WHERE " +
                                 (" idglobal_clinic=" + TmySQL_Work::Quoted(d->IdGlobalClinic()) + " AND ") +
                                 " IDDoctor=" + std::to_string(d->IdDoctor()) + " AND " + bounds
                           : "SELECT * FROM dbo.VAV_LISTGWORK WHERE " +
                                 (" IDDoctor=" + std::to_string(d->IdDoctor())) + " AND " + bounds;
            // Stays 0 unless the batch opens and has a row; the strip needs to know only whether
            // there is work that day, not how much.
            int works = 0;
            Quietly([&] { works = OpenRows("clffrrtt1", batch)->ds->Eof() ? 0 : 1; });
            auto* wd = d->DoctorWrkDays().Add();
            wd->SetDate(dd);
            wd->SetWorks(works);
        }
    }
    try {
        LoadNoteOfDaysList();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Error in LoadNoteOfDaysList()");
    }
    if (HideNonWorkingDoctors) {
        // Goes from the end because deleting moves the later items down: after item 2 is removed,
        // the old item 3 takes its place and has already been checked.
        for (int k = doctors_->Count() - 1; k >= 0; --k)
            if (!doctors_->Items(k)->HasWorkTime()) doctors_->Delete(k);
        // The columns are counted again after the removal, since column c must still lead to
        // doctor c - 1.
        SetColCount(std::max(2, doctors_->Count() + 1));
    }
    SetVisible(true);
    if (progress_) progress_->Hide();
}

} // namespace common
