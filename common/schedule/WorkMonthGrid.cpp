#include "common/schedule/WorkMonthGrid.h"

#include "data/TDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"

#include <array>

namespace common {

namespace {

constexpr std::array<vcl::TColor, 5> kStatusColors = {
    static_cast<vcl::TColor>(0x00EA777A), static_cast<vcl::TColor>(0x0088FB8D), static_cast<vcl::TColor>(0x00B3B3FF),
    static_cast<vcl::TColor>(0x00DEFCFE), static_cast<vcl::TColor>(0x00FDBC5B)};
constexpr std::array<const char*, 5> kStatusTexts = {
    "Врач должен работать, но факт не заполнен", "Отработано все время", "Недоработка", "Переработка",
    "По часам совпадает но мимо графика"};
// Monday first
constexpr std::array<const char*, 7> kWeekDays = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

template <class F> void Silently(F&& fn) {
    try {
        fn();
    } catch (const rtl::Exception&) {
    }
}

} // namespace

vcl::TColor WorkStatusColor(int status) {
    return status >= 0 && status <= 4 ? kStatusColors[static_cast<std::size_t>(status)] : vcl::clNone;
}

const char* WorkStatusText(int status) {
    return status >= 0 && status <= 4 ? kStatusTexts[static_cast<std::size_t>(status)] : "";
}

bool IsWorkDayField(const std::string& field) {
    return field.size() > 1 && (field[0] == 'f' || field[0] == 'F') &&
           field.find_first_not_of("0123456789", 1) == std::string::npos;
}

void BuildWorkMonthColumns(vcl::TDBGridEh& grid, rtl::TDateTime month) {
    grid.SetFrozenCols(0);
    grid.ClearColumns();
    auto& range = grid.AddColumn("diapason_name");
    range.SetTitleCaption("Время работы");
    range.SetWidth(150);
    const rtl::TDateTime first = rtl::StartOfTheMonth(month);
    const int days = rtl::DaysInMonth(month);
    for (int d = 1; d <= days; ++d) {
        auto& col = grid.AddColumn("f" + std::to_string(d));
        const int wd = rtl::DayOfTheWeek(rtl::IncDay(first, d - 1));
        col.SetTitleCaption(std::to_string(d) + "|" + kWeekDays[static_cast<std::size_t>(wd - 1)]);
        col.SetTitleAlignment(vcl::taCenter);
        col.SetAlignment(vcl::taCenter);
        col.SetWidth(27);
    }
    grid.SetFrozenCols(1);
}

void WorkMonthCellParams(data::TDataSet& rows, const vcl::TColumnEh* column, vcl::TFont& font,
                         vcl::TColor& background) {
    if (!column || !rows.Active() || rows.IsEmpty()) return;
    const std::string& field = column->FieldName();
    if (IsWorkDayField(field)) {
        if (rows.FieldByName(field).AsBoolean()) {
            background = WorkStatusColor(0);
            auto* g = rows.FindField("g" + field.substr(1));
            if (g && !g->IsNull()) Silently([&] { background = vcl::StringToColor(g->AsString()); });
        } else {
            const std::string& title = column->TitleCaption();
            const bool weekend = title.ends_with("Сб") || title.ends_with("Вс");
            background = weekend ? static_cast<vcl::TColor>(0x00A0A0A0) : vcl::clWhite;
        }
    } else if (field == "diapason_name") {
        Silently([&] { background = vcl::StringToColor(rows.FieldByName("ssColor").AsString()); });
        font.SetColor(vcl::clWhite);
    }
}

void DrawWorkMonthStatus(vcl::TDBGridEh& grid, data::TDataSet& rows, const vcl::TRect& rect,
                         const vcl::TColumnEh* column) {
    if (!column || !IsWorkDayField(column->FieldName())) return;
    if (!rows.FieldByName(column->FieldName()).AsBoolean()) return;
    auto* s = rows.FindField("s" + column->FieldName().substr(1));
    if (!s || s->IsNull()) return;
    const vcl::TColor color = WorkStatusColor(s->AsInteger());
    if (color == vcl::clNone) return;
    auto& canvas = grid.Canvas();
    canvas.Brush().SetColor(color);
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.FillRect(vcl::TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Top + 6});
}

} // namespace common
