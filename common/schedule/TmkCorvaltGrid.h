#pragma once
// TmkCorvaltGrid: the week grid of the doctors' working time. One row per doctor (row 0 the day headers),
// one column per day Monday..Sunday of CurrentDate's week (column 0 the doctors' names). A day cell shows
// an hour ruler, the doctor's working intervals as bars by their time of day with their times, and the
// number of his records that day. From a cell the user opens the doctor's month editor (the edit square at
// its top-left, in a pop-up panel over the grid) or his day of the appointment grid (double click in the
// time band, in a modal window).
//
// The doctors shown are the ticked doctors of the grid's check list. With none ticked, or none of them in
// the clinic, the grid shows the day headers only, without an error. Intervals that overlap the week are
// read, also those that begin before its Monday or end after its Sunday; an interval over midnight becomes
// two black parts (to 23:59:56.999 and from 00:00), and the parts that fall on a shown day are drawn.

#include "common/schedule/TScheduleCollection.h"

#include "rtl/DateTime.h"
#include "vcl/Graphics.h"
#include "vcl/Grids.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace rtl {
class TStringList;
}
namespace vcl {
class TCustomImageList;
class TCanvas;
} // namespace vcl

namespace common {

class TmkCorvaltGrid;
class TmySQL_Work;
class TOperator;
class TItCheckList;
class Tfr_grafwork;
class T_panelEditDoctorTime;

// ---- the days of the shown week

class TmkDay : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;
    rtl::TDateTime Date() const { return date_; }
    void SetDate(rtl::TDateTime v) { Put(date_, v); }
    void CopyFrom(const TmkDay& other) { SetDate(other.date_); }

private:
    rtl::TDateTime date_;
};

// Add also adds a grid column (width: the text width of "23:59" + 123); Clear leaves the name column only.
class TmkDays : public TScheduleCollection<TmkDay> {
public:
    explicit TmkDays(TmkCorvaltGrid& grid);
    TmkDay* Add() override;
    void Clear() override;

private:
    TmkCorvaltGrid& grid_;
};

// ---- the doctors shown

class TmkDoctor : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;
    int ID() const { return id_; }
    void SetID(int v) { Put(id_, v); }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& v) { Put(name_, v); }
    // planned hours of the shown week
    int Hours() const { return hours_; }
    void SetHours(int v) { Put(hours_, v); }
    void CopyFrom(const TmkDoctor& other) {
        SetID(other.id_);
        SetName(other.name_);
        SetHours(other.hours_);
    }

private:
    int id_ = 0;
    std::string name_;
    int hours_ = 0;
};

// Add also adds a grid row of height 120.
class TmkDoctors : public TScheduleCollection<TmkDoctor> {
public:
    explicit TmkDoctors(TmkCorvaltGrid& grid);
    TmkDoctor* Add() override;
    // The first doctor with the code; nullptr when none.
    TmkDoctor* FindByID(int id) const;
    TmkDoctor* GetItem(int index) const { return Items(index); }

private:
    TmkCorvaltGrid& grid_;
};

// ---- one working interval, or one day's part of an interval over midnight

class TDocRecord : public TScheduleItem {
public:
    explicit TDocRecord(vcl::TCollection* collection);
    ~TDocRecord() override;

    int IDDoctor() const { return idDoctor_; }
    void SetIDDoctor(int v) { Put(idDoctor_, v); }
    // the day the part is drawn on
    rtl::TDateTime Date() const { return date_; }
    void SetDate(rtl::TDateTime v) { Put(date_, v); }
    rtl::TDateTime DTBeg() const { return dtBeg_; }
    void SetDTBeg(rtl::TDateTime v) { Put(dtBeg_, v); }
    rtl::TDateTime DTEnd() const { return dtEnd_; }
    void SetDTEnd(rtl::TDateTime v) { Put(dtEnd_, v); }
    vcl::TColor Color() const { return color_; }
    void SetColor(vcl::TColor v) { Put(color_, v); }
    const std::string& IDR() const { return idr_; }
    void SetIDR(const std::string& v) { Put(idr_, v); }
    int KindPriema() const { return kindPriema_; }
    void SetKindPriema(int v) { Put(kindPriema_, v); }
    rtl::TStringList& Prim() { return *prim_; }
    const rtl::TStringList& Prim() const { return *prim_; }
    // "hh:mm-hh:mm"
    std::string TimesText() const;
    void CopyFrom(const TDocRecord& other);

    // The bar in r: from the begin's minute of the day to the end's (r's width standing for 1440
    // minutes), 2 pixels inside r's top and bottom; filled with Color and outlined blue, then hatched
    // blue over the fill. The canvas's brush and pen are restored.
    void DrawBar(vcl::TCanvas& canvas, const vcl::TRect& r) const;

private:
    int idDoctor_ = 0;
    rtl::TDateTime date_, dtBeg_, dtEnd_;
    vcl::TColor color_ = vcl::clBlack;
    std::string idr_;
    int kindPriema_ = 0;
    std::unique_ptr<rtl::TStringList> prim_;
};

class TDocRecords : public TScheduleCollection<TDocRecord> {
public:
    explicit TDocRecords(vcl::TPersistent* owner) : TScheduleCollection(owner, "TDocRecord") {}
    // Selected() becomes every item of the doctor whose Date equals the date exactly, in collection order.
    void SelectFor(int idDoctor, rtl::TDateTime date);
    const std::vector<TDocRecord*>& Selected() const { return selected_; }

private:
    std::vector<TDocRecord*> selected_;
};

// ---- the number of a doctor's records of a day

class TDoctorClientRecord : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;
    int IDDoctor() const { return idDoctor_; }
    void SetIDDoctor(int v) { Put(idDoctor_, v); }
    rtl::TDateTime Date() const { return date_; }
    void SetDate(rtl::TDateTime v) { Put(date_, v); }
    int Count() const { return count_; }
    void SetCount(int v) { Put(count_, v); }
    void CopyFrom(const TDoctorClientRecord& other) {
        SetIDDoctor(other.idDoctor_);
        SetDate(other.date_);
        SetCount(other.count_);
    }

private:
    int idDoctor_ = 0;
    rtl::TDateTime date_;
    int count_ = 0;
};

class TDoctorClientRecords : public TScheduleCollection<TDoctorClientRecord> {
public:
    explicit TDoctorClientRecords(vcl::TPersistent* owner)
        : TScheduleCollection(owner, "TDoctorClientRecord") {}
    void SelectFor(int idDoctor, rtl::TDateTime date);
    const std::vector<TDoctorClientRecord*>& Selected() const { return selected_; }

private:
    std::vector<TDoctorClientRecord*> selected_;
};

// ---- the grid

class TmkCorvaltGrid : public vcl::TDrawGrid {
public:
    explicit TmkCorvaltGrid(vcl::TComponent* owner);
    ~TmkCorvaltGrid() override;

    // ---- collections (owned; assigning copies the items)
    TmkDays& mkDays() { return *days_; }
    TmkDoctors& mkDoctors() { return *doctors_; }
    TDocRecords& DocRecords() { return *records_; }
    TDoctorClientRecords& DoctorClientRecords() { return *clientRecords_; }
    void SetmkDays(const TmkDays& v) { days_->Assign(v); }
    void SetmkDoctors(const TmkDoctors& v) { doctors_->Assign(v); }
    void SetDocRecords(const TDocRecords& v) { records_->Assign(v); }
    void SetDoctorClientRecords(const TDoctorClientRecords& v) { clientRecords_->Assign(v); }

    // ---- state set by the host
    rtl::TDateTime CurrentDate;
    std::string IdGlobalClinic;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }
    TOperator& Operator() { return *operator_; }
    // The host's operator is copied into the grid's own.
    void SetOperator(const TOperator& op);
    TItCheckList& CheckList() { return *checkList_; }
    TmySQL_Work& SQLWork() { return *sqlWork_; }
    vcl::TCustomImageList* Images = nullptr; // not owned: 3 the edit icon, KindPriema after each time
    // display flags, toggled by the host, which then repaints: the hour ruler only; the intervals'
    // bars and times; the labelled layout ("Время:", "Записано:" and the count box); in that layout
    // "Записано:" written again over a cell with a count
    bool RulerOnly = false;
    bool ShowWorkTime = true;
    bool ShowTimeTexts = true;
    bool ShowRecordedCount = true;

    // ---- loading
    // LoadDaysData, LoadDoctorsDefault, LoadDoctors, LoadDataOfDoctorsRecords; a step that fails is shown
    // as "TmkCorvaltGrid.<step>()->" + its message and the steps after it are skipped.
    void LoadAllData();
    void LoadDaysData();
    void LoadDoctorsDefault();
    void LoadDoctors();
    void LoadDataOfDoctorsRecords();
    void LoadInfoRecords_ClientToPriem();
    // The first and the last day of the shown week.
    rtl::TDateTime WeekBegin() const;
    rtl::TDateTime WeekEnd() const;

    // ---- week navigation (days, doctors and records again; failures reach the caller)
    void SetToCurrentWeek();
    void SetForwardWeek();
    void SetBackWeek();
    void SetForwardMonth();
    void SetBackMonth();

    // ---- cells
    // The time band of a day cell: the cell's width from top + 20 to top + 50.
    static vcl::TRect TimeBand(const vcl::TRect& cell) { return {cell.Left, cell.Top + 20, cell.Right, cell.Top + 50}; }
    // The edit square: 18 x 18 at the cell's top-left.
    static vcl::TRect EditSquare(const vcl::TRect& cell) { return {cell.Left, cell.Top, cell.Left + 18, cell.Top + 18}; }
    // The doctor of a row (nullptr for the header row or a row beyond the doctors) and the day of a column.
    TmkDoctor* RowDoctor(int row) const;
    TmkDay* ColumnDay(int col) const;

    // ---- openings from a cell
    // The month editor of the cell's doctor in the pop-up panel (both created at the first call).
    void OpenMonthEditor(int col, int row);
    // The doctor's day of the appointment grid in a modal window, freed when it closes.
    void OpenDayGrid(int col, int row);
    T_panelEditDoctorTime* EditPanel() const { return editPanel_; }
    Tfr_grafwork* MonthEditor() const { return monthEditor_; }

    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;

protected:
    void DrawCell(int col, int row, const vcl::TRect& rect, unsigned state) override;

private:
    void DrawTopLeft(vcl::TCanvas& c, const vcl::TRect& rect, unsigned state);
    void DrawDayHeader(vcl::TCanvas& c, int col, const vcl::TRect& rect);
    void DrawDoctorHeader(vcl::TCanvas& c, int row, const vcl::TRect& rect);
    void DrawDoctorDay(vcl::TCanvas& c, int col, int row, const vcl::TRect& rect, unsigned state);
    // Whether a client point is in a doctor-day cell, with the cell and its rectangle.
    bool DoctorDayAt(int x, int y, int& col, int& row, vcl::TRect& rect) const;

    std::unique_ptr<TmkDays> days_;
    std::unique_ptr<TmkDoctors> doctors_;
    std::unique_ptr<TDocRecords> records_;
    std::unique_ptr<TDoctorClientRecords> clientRecords_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TOperator* operator_ = nullptr;
    TItCheckList* checkList_ = nullptr;
    TmySQL_Work* sqlWork_ = nullptr;
    vcl::TPoint lastMouse_;
    T_panelEditDoctorTime* editPanel_ = nullptr;
    Tfr_grafwork* monthEditor_ = nullptr;
};

} // namespace common
