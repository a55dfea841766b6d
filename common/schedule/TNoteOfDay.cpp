/*
 * Counts a doctor's notes for a day and joins their texts. The three queries walk the whole
 * collection and share OnDay as their day test. Only CountForDayAndClinic looks at the clinic.
 */
#include "common/schedule/TNoteOfDay.h"

#include <cmath>

namespace common {

namespace {
// The note's time lies from 00:00:00.000 to 23:59:56.999 of the day, both included.
bool OnDay(rtl::TDateTime dt, rtl::TDateTime day) {
    // Rounding to whole milliseconds removes the floating-point error of the day fraction, so a
    // note at exact midnight is not lost.
    const double ms = std::round((dt - rtl::DateOf(day)) * rtl::MSecsPerDay);
    // The upper limit is 86396999 ms, so a note at 23:59:57.000 belongs to no day.
    return ms >= 0 && ms <= rtl::MSecsPerDay - 3000 - 1;
}
} // namespace

void TNoteOfDay::CopyFrom(const TNoteOfDay& o) {
    SetDt(o.dt_);
    SetIdDoctor(o.idDoctor_);
    SetIdGlobalClinic(o.idGlobalClinic_);
    SetNameDoc(o.nameDoc_);
    SetText(o.text_);
}

int TNoteOfDays::CountForDay(int idDoctor, rtl::TDateTime day) const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IdDoctor() == idDoctor && OnDay(Items(i)->Dt(), day)) ++n;
    return n;
}

int TNoteOfDays::CountForDayAndClinic(int idDoctor, const std::string& clinic, rtl::TDateTime day) const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        const auto& note = *Items(i);
        if (note.IdDoctor() == idDoctor && note.IdGlobalClinic() == clinic && OnDay(note.Dt(), day)) ++n;
    }
    return n;
}

// Notes follow in collection order, whatever their times.
std::string TNoteOfDays::TextForDay(int idDoctor, rtl::TDateTime day) const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const auto& note = *Items(i);
        if (note.IdDoctor() != idDoctor || !OnDay(note.Dt(), day)) continue;
        for (const auto& l : note.Text())
            out += l + "\r\n";
    }
    return out;
}

} // namespace common
