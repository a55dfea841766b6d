// TmkDayGrid: creation, layout, views, cell times, menus and input. Drawing: TmkDayGridPaint.cpp;
// loaders: TmkDayGridLoad.cpp; actions: TmkDayGridActions.cpp.

#include "common/schedule/TmkDayGrid.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <cmath>

namespace common {

// Builds the day grid with its menus and converts between rows, columns and times. The constructor
// lays out the grid and builds the menus before it sets the cell menu's flag, which needs the
// finished menu. The view number decides what a column means: the one day in view 1, a weekday in
// view 0, a doctor in view 2. The time bar's minutes per row give both the row count and the time
// of a row, so the two must change together. Mouse handlers keep the points that later actions
// work from.
TRecordOperations& RecordOperations() {
    static TRecordOperations operations;
    return operations;
}

// The single shared object is built at the first call, and the reference stays usable until the
// program's statics are destroyed.
TNoteWindows& NoteWindows() {
    static TNoteWindows windows;
    return windows;
}

// 30 minutes give 48 rows and 15 give 96. A step of zero or less falls back to 48, which also
// avoids a division by zero.
int TmkTimeBar::RowsPerDay() const {
    return minutesPerRow_ > 0 ? 1440 / minutesPerRow_ : 48;
}

TmkDayGrid::TmkDayGrid(vcl::TComponent* owner)
    : vcl::TDrawGrid(owner), timeBar_(*this), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      userTimeWorks_(std::make_unique<TUserTimeWorkCollection>(this)),
      doctors_(std::make_unique<TDoctors>(this)), records_(std::make_unique<TNonBaseClientRecords>(this)),
      clientRecords_(std::make_unique<TClientRecords>(this)),
      notes_(std::make_unique<TNoteOfDays>(this)) {
    // A plain pointer into ownServer_, which keeps the ownership.
    remoteServer_ = ownServer_.get();
    const auto repaint = [this] { Invalidate(); };
    userTimeWorks_->OnInvalidate = repaint;
    doctors_->OnInvalidate = repaint;
    records_->OnInvalidate = repaint;
    notes_->OnInvalidate = repaint;
    karta_ = new TmkKarta(this);
    ownOperator_ = new TOperator(this);
    operator_ = ownOperator_;
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) {
        SetParent(parent);
        SetAlign(vcl::alClient);
    }
    SetupLayout();
    BuildMenus();
    SetCellMenuFlag(false);
    currentDate_ = rtl::Date();
    worker_ = new TmySQL_Work(this);
    connectData_ = new Tmknew_ConnectData(this);
}

TmkDayGrid::~TmkDayGrid() {
    // The body runs before the members are destroyed, so the component is marked as going away
    // while its collections still exist.
    Destroying();
}

void TmkDayGrid::SetupLayout() {
    SetColCount(2);
    SetFixedCols(1);
    SetDefaultRowHeight(25);
    SetGridLineWidth(1);
    SetOptions(vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine | vcl::goHorzLine |
               vcl::goRangeSelect | vcl::goColSizing);
    timeBar_.SetMinutesPerRow(30);
    SetRows();
    SetColWidths(0, TmkTimeBar::kWidth);
    // Set directly and not through SetDayView, which would start loading data during construction.
    dayView_ = 1;
    SetColWidths(1, std::max(0, ClientWidth() - TmkTimeBar::kWidth));
}

void TmkDayGrid::SetRows() {
    // One row more than the time slots, for the header: 49 rows at 30 minutes. The slot rows share
    // one height, which ActionTime relies on when it measures with row 1.
    SetRowCount(timeBar_.RowsPerDay() + 1);
    if (FixedRows() < 1) SetFixedRows(1);
    for (int r = 1; r < RowCount(); ++r)
        SetRowHeights(r, 25);
    SetRowHeights(0, 70);
}

void TmkDayGrid::BuildMenus() {
    struct Item {
        const char* caption;
        int tag;
    };
    using Handler = void (TmkDayGrid::*)(vcl::TObject*);
    const auto build = [this](std::initializer_list<Item> items, Handler handler) {
        auto* menu = new vcl::TPopupMenu(this);
        for (const auto& i : items) {
            auto* item = new vcl::TMenuItem(this);
            item->SetCaption(i.caption);
            item->SetTag(i.tag);
            // Separators and the item with tag 70 get no handler.
            if (std::string(i.caption) != "-" && i.tag != 70)
                item->OnClick = [this, handler](vcl::TObject* s) { (this->*handler)(s); };
            menu->Items()->Add(item);
        }
        return menu;
    };
    timeMenu_ = build({{"Сутки", 1},
                       {"Неделя", 2},
                       {"-", 0},
                       {"1 час", 60},
                       {"30 минут", 30},
                       {"20 минут", 20},
                       {"15 минут", 15},
                       {"10 минут", 10},
                       {"5 минут", 5},
                       {"-", 0},
                       {"Неделя вперед", 101},
                       {"Неделя назад", 102}},
                      &TmkDayGrid::TimeMenuClick);
    // The items are addressed by position, separators included: 0 is the day view and 4 is 30
    // minutes, matching what SetupLayout has set. Inserting an item above them shifts these
    // indexes.
    auto* times = timeMenu_->Items();
    times->Items(0)->SetChecked(true);
    times->Items(0)->SetEnabled(false);
    times->Items(1)->SetEnabled(false);
    times->Items(4)->SetChecked(true);

    cellMenu_ = build({{"ЭКСПРЕСС ЗАПИСЬ", 55},
                       {"Перенести запись на другого специалиста", 58},
                       {"Удалить ЭКСПРЕСС ЗАПИСЬ", 56},
                       {"-", 0},
                       {"Запись подтверждена клиентом", 59},
                       {"Клиент не явился", 60},
                       {"Клиент пришел", 61},
                       {"-", 0},
                       {"Открыть карту", 57},
                       {"! Открыть карту !", 70},
                       {"-", 0},
                       {"Служебная информация", 77}},
                      &TmkDayGrid::RecordMenuClick);
    cellMenu_->Items()->Items(9)->SetVisible(false);

    headerMenu_ = new vcl::TPopupMenu(this);
    auto* note = new vcl::TMenuItem(this);
    note->SetCaption("Добавить заметку");
    note->SetTag(1);
    note->SetImageIndex(2);
    note->OnClick = [this](vcl::TObject*) { AddNote(); };
    headerMenu_->Items()->Add(note);
}

void TmkDayGrid::SetCellMenuFlag(bool value) {
    cellMenuFlag_ = value;
    Quietly([&] { cellMenu_->Items()->Items(3)->SetEnabled(value); });
}

// Keeps the pointer without copying, so the operator must outlive its use by the grid. Null is
// ignored, which keeps operator_ from ever being cleared here.
void TmkDayGrid::SetOperator(TOperator* op) {
    if (op == operator_ || !op) return;
    operator_ = op;
}

void TmkDayGrid::SetShowWorkTime(bool v) {
    if (showWorkTime_ == v) return;
    showWorkTime_ = v;
    Invalidate();
}

void TmkDayGrid::SetShowRecords(bool v) {
    if (showRecords_ == v) return;
    showRecords_ = v;
    Invalidate();
}

// Loads nothing itself; the caller reloads, as TimeMenuClick does. In the week view the selection
// follows the date, so a Wednesday selects column 3. The label is rewritten even when the date is
// unchanged.
void TmkDayGrid::SetCurrentDate(rtl::TDateTime date) {
    if (date != currentDate_) {
        currentDate_ = date;
        if (dayView_ == 0) SetCol(rtl::DayOfTheWeek(date));
    }
    if (DateLabel) DateLabel->SetCaption(rtl::FormatDateTime("dd.mm.yyyy", currentDate_));
}

void TmkDayGrid::SetDayView(int view) {
    if (view == dayView_) return;
    dayView_ = view;
    switch (view) {
    case 1:
        SetColCount(2);
        SetColWidths(1, std::max(0, ClientWidth() - ColWidths(0)));
        Quietly([&] { LoadDoctorData(); });
        break;
    case 0:
        SetColCount(8);
        for (int c = 1; c <= 7; ++c)
            SetColWidths(c, 250);
        Quietly([&] { LoadDoctorData(); });
        if (doctors_->Count() > 0 && !doctors_->Items(0)->IdGlobalClinic().empty()) {
            // Emptied before the week is loaded, so that a failed load leaves none of the earlier
            // records on show.
            records_->Clear();
            Quietly([&] {
                LoadDoctorWeekRecords(doctors_->Items(0)->IdDoctor(), doctors_->Items(0)->IdGlobalClinic());
            });
        }
        break;
    case 2:
        SetColCount(2);
        LayoutDoctorsDay();
        break;
    case 3:
        SetColCount(2);
        break;
    default:
        break;
    }
    Invalidate();
}

// Counts slots from 0, without the header: at 10:45 with 30 minutes per row, 645 / 30 = 21, which
// is grid row 22.
int TmkDayGrid::TimeRow() const {
    return MinuteOfDay(rtl::Now()) / MinutesPerRow();
}

// In the week view column 1 is Monday and column 3 adds two days. The other views ignore the
// column. The result has no time part, so callers can add minutes from midnight.
rtl::TDateTime TmkDayGrid::ColumnDay(int col) const {
    const rtl::TDateTime day = rtl::DateOf(currentDate_);
    if (dayView_ == 0) return rtl::StartOfTheWeek(day) + (col - 1);
    return day;
}

rtl::TDateTime TmkDayGrid::fn_GetDTBegin() const {
    if (gridKind_ != 1 && gridKind_ != 2) return rtl::TDateTime();
    // Row 20 at 30 minutes begins at 19 * 30 = 570, which is 09:30; fn_GetDTEnd gives 10:00 for
    // it. The end of the last row is midnight of the next day.
    return rtl::IncMinute(ColumnDay(Col()), static_cast<std::int64_t>(Row() - 1) * MinutesPerRow());
}

rtl::TDateTime TmkDayGrid::fn_GetDTEnd() const {
    if (gridKind_ != 1 && gridKind_ != 2) return rtl::TDateTime();
    return rtl::IncMinute(ColumnDay(Col()), static_cast<std::int64_t>(Row()) * MinutesPerRow());
}

rtl::TDateTime TmkDayGrid::ActionTime(vcl::TPoint p) const {
    int col = -1, row = -1;
    MouseToCell(p.X, p.Y, col, row);
    if (col < 1 || row < 1) return rtl::TDateTime();
    const int v = VisibleRowCount();
    const int mpr = MinutesPerRow();
    const int h0 = RowHeights(0), h1 = RowHeights(1);
    // The factor v cancels out, leaving the offset times mpr over a row's height plus 1 pixel of
    // grid line. With heights 70 and 25, y = 200 and 30 minutes per row, this is 130 * 30 / 26 =
    // 150. If the top row is 17, another 480 minutes are added, giving 10:30.
    const int m = (p.Y - h0) * v * mpr / (h1 * v + v);
    return rtl::IncMinute(ColumnDay(col), m + static_cast<std::int64_t>(TopRow() - 1) * mpr);
}

TDoctor* TmkDayGrid::CurrentDoctor() const {
    // Views 0 and 1 show one doctor, the first; otherwise column 1 stands for index 0. The time
    // column gives -1 and so nullptr.
    const int index = dayView_ == 0 || dayView_ == 1 ? 0 : Col() - 1;
    if (index < 0 || index >= doctors_->Count()) return nullptr;
    return doctors_->Items(index);
}

void TmkDayGrid::TimeMenuClick(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item) return;
    const int tag = static_cast<int>(item->Tag());
    auto* items = timeMenu_->Items();
    const auto uncheck = [items](auto pred) {
        for (int i = 0; i < items->Count(); ++i)
            if (pred(static_cast<int>(items->Items(i)->Tag()))) items->Items(i)->SetChecked(false);
    };
    if (tag == 1 || tag == 2) {
        uncheck([](int t) { return t >= 1 && t <= 3; });
        item->SetChecked(true);
        SetDayView(tag == 1 ? 1 : 0);
        Invalidate();
    } else if (tag == 5 || tag == 10 || tag == 15 || tag == 20 || tag == 30 || tag == 60) {
        // The bounds take in the minute steps only, leaving out the view items (1 and 2), the
        // separators (0) and the week commands (101 and 102).
        uncheck([](int t) { return t > 4 && t < 100; });
        item->SetChecked(true);
        timeBar_.SetMinutesPerRow(tag);
        SetRows();
        Invalidate();
    } else if (tag == 101 || tag == 102) {
        SetCurrentDate(currentDate_ + (tag == 101 ? 7 : -7));
        // An rtl::Exception from the reload ends here without a message, and the new date stays
        // set.
        try {
            if (dayView_ == 0 || dayView_ == 1) {
                // the shown day of view 1 is reloaded as well, so that it never shows the old week's data
                prsys_RefreshData();
                Invalidate();
            } else {
                LoadDoctorsDay();
            }
        } catch (const rtl::Exception&) {
        }
    }
}

void TmkDayGrid::MouseMove(vcl::TShiftState shift, int x, int y) {
    vcl::TDrawGrid::MouseMove(shift, x, y);
    lastMouse_ = {x, y};
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    // The menu is chosen while the pointer moves, so it is in place before a right click. The
    // column is tested first, which gives the top-left corner the time menu.
    if (col == 0)
        SetPopupMenu(timeMenu_);
    else if (row >= 1)
        SetPopupMenu(cellMenu_);
    else if (row == 0)
        SetPopupMenu(headerMenu_);
    else
        SetPopupMenu(nullptr);
}

void TmkDayGrid::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    vcl::TDrawGrid::MouseUp(button, shift, x, y);
    // Kept apart from lastMouse_, which goes on following the pointer after the click.
    if (button == vcl::mbRight) actionPoint_ = {x, y};
}

void TmkDayGrid::DblClick() {
    vcl::TDrawGrid::DblClick();
    actionPoint_ = lastMouse_;
    // Wraps each step on its own, so that one that throws shows its message and the next still
    // runs. All three are called on every double click.
    const auto guarded = [](const char* prefix, auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            vcl::ShowMessage(std::string(prefix) + e.what());
        }
    };
    guarded("ClickOnNoteofDoctor - ", [this] { ClickOnNoteofDoctor(0); });
    guarded("ClickOnNonBaseClientRec -", [this] { ClickOnNonBaseClientRec(0); });
    guarded("ClickOnWeekRaspisanieOfDoctor - ", [this] { ClickOnWeekRaspisanieOfDoctor(); });
}

void TmkDayGrid::KeyUp(int& key, vcl::TShiftState shift) {
    vcl::TDrawGrid::KeyUp(key, shift);
    Quietly([&] {
        if (Row() - 1 >= 0) Invalidate();
    });
    // Runs outside Quietly, unlike the repaint above.
    if (key == 45) AddRecord();
}

void TmkDayGrid::Resize() {
    vcl::TDrawGrid::Resize();
    Invalidate();
}

} // namespace common
