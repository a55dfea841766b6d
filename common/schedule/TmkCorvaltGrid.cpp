// TmkCorvaltGrid: the collections, creation, the loaders and the week navigation, and the two openings
// from a cell (the drawing and the mouse are in TmkCorvaltGridPaint.cpp).

#include "common/schedule/TmkCorvaltGrid.h"

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TItCheckList.h"
#include "common/reception/TOperator.h"
#include "common/schedule/T_panelEditDoctorTime.h"
#include "common/schedule/Tfr_GridConteiner.h"
#include "common/schedule/Tfr_grafwork.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/TStringList.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <cmath>

namespace common {

namespace {

// Height TmkDoctors::Add gives to each row it appends; the header row keeps the height the
// constructor set.
constexpr int kDoctorRowHeight = 120;
constexpr int kHeaderRowHeight = 50;

// The date without separators, the form SQL Server reads the same way under every language and
// date-order setting. The time of day is dropped.
std::string Day(rtl::TDateTime d) {
    return rtl::FormatDateTime("yyyymmdd", d);
}
std::string Quoted(const std::string& s) {
    return TmySQL_Work::Quoted(s);
}
// Joins the parts with CRLF; the last part gets one too.
std::string Lines(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts)
        out += p + "\r\n";
    return out;
}
// Both ends count. first and last are midnights, so the callers pass the day through DateOf:
// Sunday 10:00 would compare greater than Sunday's midnight and fall out of the week.
bool InWeek(rtl::TDateTime day, rtl::TDateTime first, rtl::TDateTime last) {
    return day.Value() >= first.Value() && day.Value() <= last.Value();
}

// A client dataset over a provider made for the name ("ds" + name), opened on the batch.
std::unique_ptr<data::TClientDataSet> OpenOn(TmySQL_Work& work, remote::TCustomRemoteServer* server,
                                             const std::string& provider, const std::string& batch) {
    // The dataset finds its provider by name, so the provider is made before the dataset is
    // opened.
    work.SetRemoteServer(server);
    work.MakeProvider(provider);
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetRemoteServer(server);
    ds->SetProviderName("ds" + provider);
    ds->SetCommandText(batch);
    ds->Open();
    ds->First();
    return ds;
}

} // namespace

// ---- collections

TmkDays::TmkDays(TmkCorvaltGrid& grid) : TScheduleCollection(&grid, "TmkDay"), grid_(grid) {}

// The new column goes after the existing ones and its index is the old column count. From the
// single column left by Clear, the first day gets column 1 and the seventh column 7; ColumnDay
// relies on this offset of one.
TmkDay* TmkDays::Add() {
    TmkDay* day = TScheduleCollection::Add();
    const int col = grid_.ColCount();
    grid_.SetColCount(col + 1);
    grid_.SetColWidths(col, grid_.Canvas().TextWidth("23:59") + 123);
    return day;
}

// Column 0 stays for the row headings, so the next Add starts at column 1 again.
void TmkDays::Clear() {
    TScheduleCollection::Clear();
    grid_.SetColCount(1);
}

TmkDoctors::TmkDoctors(TmkCorvaltGrid& grid) : TScheduleCollection(&grid, "TmkDoctor"), grid_(grid) {}

// Works as TmkDays::Add does, for rows: the first doctor lands in row 1 provided the row count was
// set back to 1 first, which LoadDoctors does.
TmkDoctor* TmkDoctors::Add() {
    TmkDoctor* doctor = TScheduleCollection::Add();
    const int row = grid_.RowCount();
    grid_.SetRowCount(row + 1);
    grid_.SetRowHeights(row, kDoctorRowHeight);
    return doctor;
}

// Linear search; the first match wins, and null means that the doctor has no row.
TmkDoctor* TmkDoctors::FindByID(int id) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID() == id) return Items(i);
    return nullptr;
}

TDocRecord::TDocRecord(vcl::TCollection* collection)
    : TScheduleItem(collection), prim_(std::make_unique<rtl::TStringList>()) {}
TDocRecord::~TDocRecord() = default;

// Gives "09:00-12:30"; "nn" stands for minutes. The date is not shown, so the first part of an
// interval over midnight reads like "22:00-23:59".
std::string TDocRecord::TimesText() const {
    return rtl::FormatDateTime("hh:nn", dtBeg_) + "-" + rtl::FormatDateTime("hh:nn", dtEnd_);
}

// Takes over the values but not the place in a collection. The note lines are assigned into this
// record's own list, so the two records do not share one.
void TDocRecord::CopyFrom(const TDocRecord& other) {
    SetIDDoctor(other.idDoctor_);
    SetDate(other.date_);
    SetDTBeg(other.dtBeg_);
    SetDTEnd(other.dtEnd_);
    SetColor(other.color_);
    SetIDR(other.idr_);
    SetKindPriema(other.kindPriema_);
    prim_->Assign(*other.prim_);
}

// Replaces the previous selection with pointers to this collection's own items, so select again
// after a reload. Dates are compared exactly: a record's date must be a plain midnight, as
// LoadDataOfDoctorsRecords stores it.
void TDocRecords::SelectFor(int idDoctor, rtl::TDateTime date) {
    selected_.clear();
    for (int i = 0; i < Count(); ++i) {
        TDocRecord* r = Items(i);
        if (r->IDDoctor() == idDoctor && r->Date().Value() == date.Value()) selected_.push_back(r);
    }
}

// The same selection for the client counts; their dates are taken from the day columns, so the
// exact comparison holds.
void TDoctorClientRecords::SelectFor(int idDoctor, rtl::TDateTime date) {
    selected_.clear();
    for (int i = 0; i < Count(); ++i) {
        TDoctorClientRecord* r = Items(i);
        if (r->IDDoctor() == idDoctor && r->Date().Value() == date.Value()) selected_.push_back(r);
    }
}

// ---- the grid

TmkCorvaltGrid::TmkCorvaltGrid(vcl::TComponent* owner) : vcl::TDrawGrid(owner) {
    // The grid starts with just the heading column and the header row, because the collections
    // append their columns and rows behind these.
    SetColCount(1);
    SetRowCount(1);
    SetRowHeights(0, kHeaderRowHeight);
    days_ = std::make_unique<TmkDays>(*this);
    doctors_ = std::make_unique<TmkDoctors>(*this);
    records_ = std::make_unique<TDocRecords>(this);
    clientRecords_ = std::make_unique<TDoctorClientRecords>(this);
    const auto repaint = [this] { Invalidate(); };
    days_->OnInvalidate = repaint;
    doctors_->OnInvalidate = repaint;
    records_->OnInvalidate = repaint;
    clientRecords_->OnInvalidate = repaint;
    // These three are given the grid as their owner, which frees them; the collections above are
    // held by unique_ptr instead.
    operator_ = new TOperator(this);
    checkList_ = new TItCheckList(this);
    sqlWork_ = new TmySQL_Work(this);
}

TmkCorvaltGrid::~TmkCorvaltGrid() = default;

void TmkCorvaltGrid::SetOperator(const TOperator& op) {
    operator_->Assign(op);
}

// Once days are loaded the answer comes from the columns on show, so it matches the screen even if
// CurrentDate was changed without a reload. Before that it is the Monday of CurrentDate's week.
rtl::TDateTime TmkCorvaltGrid::WeekBegin() const {
    return days_->Count() > 0 ? days_->Items(0)->Date() : rtl::StartOfTheWeek(CurrentDate);
}

rtl::TDateTime TmkCorvaltGrid::WeekEnd() const {
    return days_->Count() > 0 ? days_->Items(days_->Count() - 1)->Date()
                              : rtl::IncDay(rtl::StartOfTheWeek(CurrentDate), 6);
}

// Row 0 is the header, so row 1 is doctor 0. The header and rows out of range give null, which the
// openings take as nothing to open.
TmkDoctor* TmkCorvaltGrid::RowDoctor(int row) const {
    return row >= 1 && row <= doctors_->Count() ? doctors_->Items(row - 1) : nullptr;
}

TmkDay* TmkCorvaltGrid::ColumnDay(int col) const {
    return col >= 1 && col <= days_->Count() ? days_->Items(col - 1) : nullptr;
}

// ---- loading

void TmkCorvaltGrid::LoadAllData() {
    // The order matters: LoadDoctors reads the ticks prepared by LoadDoctorsDefault, and the
    // records are queried for the loaded doctors and days. The first failing step is named in the
    // message and ends the run, since later steps build on it.
    const struct {
        const char* name;
        void (TmkCorvaltGrid::*step)();
    } steps[] = {
        {"LoadDaysData", &TmkCorvaltGrid::LoadDaysData},
        {"LoadDoctorsDefault", &TmkCorvaltGrid::LoadDoctorsDefault},
        {"LoadDoctors", &TmkCorvaltGrid::LoadDoctors},
        {"LoadDataOfDoctorsRecords", &TmkCorvaltGrid::LoadDataOfDoctorsRecords},
    };
    for (const auto& s : steps) {
        try {
            (this->*s.step)();
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string("TmkCorvaltGrid.") + s.name + "()->" + e.what());
            return;
        }
    }
}

// Seven columns from Monday to Sunday, whatever weekday CurrentDate is.
void TmkCorvaltGrid::LoadDaysData() {
    if (days_->Count() > 0) days_->Clear();
    const rtl::TDateTime monday = rtl::StartOfTheWeek(CurrentDate);
    for (int i = 1; i <= 7; ++i)
        days_->Add()->SetDate(rtl::IncDay(monday, i - 1));
    // Set after the days are added, because a VCL grid must have more columns than fixed ones.
    SetFixedCols(1);
}

// With doctors on show it just drops them and leaves the ticks alone, so LoadDoctors brings back
// the user's choice. With none on show, also when the user had unticked everybody, the check list
// is loaded again and ticked.
void TmkCorvaltGrid::LoadDoctorsDefault() {
    if (doctors_->Count() > 0) {
        doctors_->Clear();
        return;
    }
    doctors_->Clear();
    checkList_->SetRemoteServer(remoteServer_);
    checkList_->_idglobal_Clinic = IdGlobalClinic;
    checkList_->LoadItems();
    checkList_->CheckAllFrom(0);
}

void TmkCorvaltGrid::LoadDoctors() {
    doctors_->Clear();
    SetRowCount(1);
    // the doctor codes are numbers: an item whose key is not one is left out of the statement
    std::string ids;
    auto& items = checkList_->_itDoctors();
    for (int i = 0; i < items.Count(); ++i) {
        const TMKCheckItem* item = items.GetItem(i);
        if (!item->Checked()) continue;
        // The key must be a number to its last character: "12a" stops at "a" and is skipped. The
        // empty key needs its own test, as strtol would give 0 with nothing left over. The
        // statement gets the number printed anew, not the key's text.
        char* end = nullptr;
        const long id = std::strtol(item->ID().c_str(), &end, 10);
        if (item->ID().empty() || *end != '\0') continue;
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
    }
    // An empty list would also make "in ()", which is not valid SQL.
    if (ids.empty()) return; // no doctor ticked: no rows
    const rtl::TDateTime monday = rtl::StartOfTheWeek(CurrentDate);
    const std::string from = rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", monday);
    // Sunday 23:59:59.999 plus 3 seconds, that is 00:00:02.999 on the following Monday.
    const std::string to =
        rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", rtl::IncSecond(rtl::EndOfTheDay(rtl::IncDay(monday, 6)), 3));
    // The hours are counted by the server function for the range passed to it, which here is the
    // week on show, whatever its name says about a month.
    const std::string sql = "SELECT IDDoctor, NameDoc, [dbo].[repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth](" +
                            Quoted(IdGlobalClinic) + ",IDDoctor," + Quoted(from) + ", " + Quoted(to) +
                            ") as CountWH  FROM repl_mkuser where idglobal_Clinic=" + Quoted(IdGlobalClinic) +
                            " and IDDoctor in (" + ids + ")";
    auto ds = OpenOn(*sqlWork_, remoteServer_, "clpr1tw1", sql);
    for (; !ds->Eof(); ds->Next()) {
        TmkDoctor* doctor = doctors_->Add();
        doctor->SetID(ds->FieldByName("IDDoctor").AsInteger());
        doctor->SetName(ds->FieldByName("NameDoc").AsString());
        // Rounded to whole hours, halves away from zero: 37.5 becomes 38.
        doctor->SetHours(static_cast<int>(std::lround(ds->FieldByName("CountWH").AsFloat())));
    }
    // With the header row alone there is nothing to scroll under it, and a VCL grid refuses as
    // many fixed rows as it has rows.
    if (RowCount() > 1) SetFixedRows(1);
}

// Needs the days and doctors loaded. One query covers all doctors on show for the whole week; a
// row becomes one record, or up to two when it runs over midnight. With no doctors or days the old
// records are still removed.
void TmkCorvaltGrid::LoadDataOfDoctorsRecords() {
    records_->Clear();
    std::string codes;
    for (int i = 0; i < doctors_->Count(); ++i)
        codes += (i ? "," : "") + std::to_string(doctors_->Items(i)->ID());
    if (!codes.empty() && days_->Count() > 0) {
        // The week runs from Monday 00:00 to Sunday 23:59:59.997, the last value a SQL Server
        // datetime can hold on that day; .999 would round up to Monday. An interval ending exactly
        // at the first midnight is left out.
        const rtl::TDateTime first = days_->Items(0)->Date(), last = days_->Items(days_->Count() - 1)->Date();
        // every interval that overlaps the week; its parts on days outside the week are left out
        const std::string batch =
            Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @dtbeg datetime;", "declare @dtend datetime;",
                   "set @idglobal_Clinic=" + Quoted(IdGlobalClinic) + ";", "set @dtbeg=" + Quoted(Day(first)) + ";",
                   "set @dtend=" + Quoted(Day(last) + " 23:59:59.997") + ";",
                   " select A1.*, A2.NameCategorRSP, A2.ColorCategorRSP FROM dbo.repl_VAV_LISTGWORK A1 "
                   "left join [dbo].[cfg_CategorRSP] A2 ON A2.idCategorRSP=A1.idCategorRSP  ",
                   "where A1.idglobal_Clinic=@idglobal_Clinic AND", "A1.IDDoctor IN (" + codes + ") AND",
                   "A1.DTEND > @dtbeg and A1.DTBEG <= @dtend", "ORDER BY A1.IDDoctor, A1.dtbeg"});
        data::TClientDataSet ds;
        sqlWork_->SetRemoteServer(remoteServer_);
        sqlWork_->OpenQuery(batch, "cfdvfds", ds);
        // Errors collected by sqlWork_ become an exception, so LoadAllData can show them and stop.
        // It is thrown before BeginUpdate, so no update is left open.
        if (sqlWork_->ErrorCount() > 0) throw rtl::Exception(sqlWork_->GetErrorText());
        // Holds back the change notifications until EndUpdate, so the grid is not repainted for
        // each property set.
        records_->BeginUpdate();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const rtl::TDateTime b = ds.FieldByName("DTBEG").AsDateTime(), e = ds.FieldByName("DTEND").AsDateTime();
            const std::string idr = ds.FieldByName("IDR").AsString();
            data::TField& prim = ds.FieldByName("Prim");
            // Fills what whole and split intervals have in common. A doctor code or kind that
            // cannot be read is reported with the caller's text and the record stays with its
            // other values. A null kind becomes 0, a null note an empty list.
            const auto fill = [&](TDocRecord& r, const char* doctorError, const char* kindError) {
                try {
                    r.SetIDDoctor(ds.FieldByName("IDDoctor").AsInteger());
                } catch (const std::exception& x) {
                    vcl::ShowMessage(doctorError + std::string(x.what()));
                }
                r.SetIDR(idr);
                try {
                    data::TField& kind = ds.FieldByName("KindPriema");
                    r.SetKindPriema(kind.IsNull() ? 0 : kind.AsInteger());
                } catch (const std::exception& x) {
                    vcl::ShowMessage(kindError + std::string(x.what()));
                }
                if (prim.IsNull())
                    r.Prim().Clear();
                else
                    r.Prim().SetText(prim.AsString());
            };
            if (rtl::SameDate(b, e)) {
                if (!InWeek(rtl::DateOf(b), first, last)) continue;
                TDocRecord& r = *records_->Add();
                r.SetDate(rtl::DateOf(b));
                fill(r, "IDDoctor:=TClientDataSet(_pCL).FieldByName(IDDoctor).asInteger ",
                     "Kind:=TClientDataSet(_pCL).FieldByName(KindPriema).AsInteger ");
                r.SetDTBeg(b);
                r.SetDTEnd(e);
                // The left join leaves the colour null for an interval without a category. If the
                // colour cannot be converted, the batch replaces the clipboard's contents so the
                // query can be run by hand, and the record stays in the grid.
                try {
                    r.SetColor(vcl::StringToColor(ds.FieldByName("ColorCategorRSP").AsString()));
                } catch (const std::exception& x) {
                    vcl::Clipboard().SetAsText(batch);
                    vcl::MessageDlg("Проверить поле idCategorRSP оно Null в запросе repl_VAV_LISTGWORK" +
                                        std::string(x.what()),
                                    vcl::mtError, vcl::mbOK);
                }
                continue;
            }
            // over midnight: two parts without the category colour
            const rtl::TDateTime firstDay = rtl::DateOf(b), secondDay = rtl::DateOf(e);
            // Each part is tested by itself. An interval from Sunday 22:00 to Monday 06:00 gives
            // this week just the Sunday part, and the next week just the Monday part. Both parts
            // carry the same IDR.
            if (InWeek(firstDay, first, last)) {
                TDocRecord& r = *records_->Add();
                r.SetDate(firstDay);
                r.SetDTBeg(b);
                // TDateTime counts in days, so 3/86400 is three seconds: the part ends at
                // 23:59:56.999, still on its own date.
                r.SetDTEnd(rtl::TDateTime(rtl::EndOfTheDay(firstDay).Value() - 3.0 / 86400.0));
                r.SetColor(vcl::clBlack);
                fill(r, " self.DocRecords.Add IDDoctor:= ", " Kind:=TClientDataSet ");
            }
            if (InWeek(secondDay, first, last)) {
                TDocRecord& r = *records_->Add();
                r.SetDate(secondDay);
                // The bare date is midnight, so this part starts at 00:00.
                r.SetDTBeg(secondDay);
                r.SetDTEnd(e);
                r.SetColor(vcl::clBlack);
                fill(r, " self.DocRecords.Add IDDoctor:= ", " Kind:=TClientDataSet ");
            }
        }
        records_->EndUpdate();
    }
    // Outside the condition above, so old counts are removed even when there is nobody to query. A
    // failure here is shown and the intervals already loaded stay.
    try {
        LoadInfoRecords_ClientToPriem();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("LoadInfoRecords_ClientToPriem -> ") + e.what());
    }
}

// One query per day column for all doctors on show, giving a record per doctor and day returned: 7
// days and 5 doctors make up to 35 records.
void TmkCorvaltGrid::LoadInfoRecords_ClientToPriem() {
    clientRecords_->Clear();
    std::string codes;
    for (int i = 0; i < doctors_->Count(); ++i)
        codes += (i ? "," : "") + std::to_string(doctors_->Items(i)->ID());
    if (codes.empty()) return;
    clientRecords_->BeginUpdate();
    for (int d = 0; d < days_->Count(); ++d) {
        const rtl::TDateTime day = days_->Items(d)->Date();
        auto ds = OpenOn(*sqlWork_, remoteServer_, "clPdWeSq",
                         " select iddoctor, [dbo].[repl_fn_mkrtu_countNonBasaClientRecs](" + Quoted(IdGlobalClinic) +
                             ", iddoctor, " + Quoted(Day(day)) + ") as CNT" +
                             " from repl_mkuser where  idglobal_Clinic=" + Quoted(IdGlobalClinic) +
                             " and iddoctor in (" + codes + ")");
        for (; !ds->Eof(); ds->Next()) {
            TDoctorClientRecord& r = *clientRecords_->Add();
            // The column's own date value, which SelectFor later compares for equality.
            r.SetDate(day);
            r.SetIDDoctor(ds->FieldByName("iddoctor").AsInteger());
            r.SetCount(ds->FieldByName("CNT").AsInteger());
        }
    }
    clientRecords_->EndUpdate();
}

// ---- navigation

namespace {
// The steps of LoadAllData without LoadDoctorsDefault, so moving to another week keeps the ticked
// doctors. Exceptions are not caught here and reach the caller of the navigation method.
void Reload(TmkCorvaltGrid& g) {
    g.LoadDaysData();
    g.LoadDoctors();
    g.LoadDataOfDoctorsRecords();
}
} // namespace

void TmkCorvaltGrid::SetToCurrentWeek() {
    CurrentDate = rtl::Date();
    Reload(*this);
}
void TmkCorvaltGrid::SetForwardWeek() {
    CurrentDate = rtl::IncDay(CurrentDate, 7);
    Reload(*this);
}
void TmkCorvaltGrid::SetBackWeek() {
    CurrentDate = rtl::IncDay(CurrentDate, -7);
    Reload(*this);
}
// IncMonth keeps the day number where it can and otherwise takes the month's last day: from the
// 31st into a 30-day month gives the 30th, and going back then gives the 30th, not the 31st.
void TmkCorvaltGrid::SetForwardMonth() {
    CurrentDate = rtl::IncMonth(CurrentDate, 1);
    Reload(*this);
}
void TmkCorvaltGrid::SetBackMonth() {
    CurrentDate = rtl::IncMonth(CurrentDate, -1);
    Reload(*this);
}

// ---- openings

void TmkCorvaltGrid::OpenMonthEditor(int col, int row) {
    TmkDoctor* doctor = RowDoctor(row);
    TmkDay* day = ColumnDay(col);
    if (!doctor || !day) return;
    // The panel and its editor are made at the first opening and reused afterwards. The host is
    // the grid's owner if that is a windowed control, else its parent, else the grid itself.
    if (!editPanel_) {
        auto* host = dynamic_cast<vcl::TWinControl*>(Owner());
        if (!host) host = Parent();
        editPanel_ = new T_panelEditDoctorTime(host ? host : this, *this);
        editPanel_->SetName("_panelEditDoctorTime1");
        editPanel_->SetParent(host ? host : this);
        editPanel_->SetWidth(800);
        editPanel_->SetPanelHeight(400);
        monthEditor_ = new Tfr_grafwork(editPanel_->Form());
    }
    editPanel_->BlockedControl = this;
    editPanel_->ShowModalOver();
    editPanel_->SetVisible(true);
    editPanel_->BringToFront();
    editPanel_->SetCaption(doctor->Name() + " - Настройка графика работы");
    // The editor still holds the values of its previous opening, so they are all set anew, and
    // RefreshData comes last to load for this doctor and date.
    monthEditor_->WeekBegin = WeekBegin();
    monthEditor_->WeekEnd = WeekEnd();
    monthEditor_->DoctorName = doctor->Name();
    monthEditor_->IdDoctor = std::to_string(doctor->ID());
    monthEditor_->SetRemoteServer(remoteServer_);
    monthEditor_->Operator->Assign(*operator_);
    monthEditor_->IdGlobalClinic = IdGlobalClinic;
    // The clicked day itself, not the first of its month.
    monthEditor_->MonthDate = day->Date();
    monthEditor_->RefreshData();
}

void TmkCorvaltGrid::OpenDayGrid(int col, int row) {
    TmkDoctor* doctor = RowDoctor(row);
    TmkDay* day = ColumnDay(col);
    if (!doctor || !day) return;
    const TmkDoctor* named = doctors_->FindByID(doctor->ID());
    // A local window without an owner: it is destroyed when the method returns, after ShowModal
    // has ended.
    vcl::TForm window(nullptr);
    window.SetName("frmDoctorDayGrid");
    window.SetCaption("График пользователя: " + (named ? named->Name() : std::string()));
    window.SetBounds(0, 0, 900, 640);
    window.SetPosition(vcl::poMainFormCenter);
    // Owned by the window and freed with it, so there is no delete here.
    auto* frame = new Tfr_GridConteiner(&window);
    frame->SetRemoteServer(remoteServer_);
    // The grid's own operator object is handed over by pointer; the frame is gone before this
    // method returns, so the grid outlives it.
    frame->Operator = operator_;
    frame->DayDate = day->Date();
    frame->IdDoctor = doctor->ID();
    frame->IdGlobalClinic = IdGlobalClinic;
    // Loads with the fields set above, and before ShowModal, which does not return until the
    // window is closed.
    frame->LoadGrid();
    window.ShowModal();
}

} // namespace common
