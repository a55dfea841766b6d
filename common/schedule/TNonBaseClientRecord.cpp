/*
 * Gives the day grid what it needs to place, colour and hit-test a record to reception, and writes
 * the records out as debug text. The begin and end times become a weekday column and minutes of
 * the day. The fill comes from the status code through RecordStatusColor, and the border is
 * derived from that fill except for code 1.
 */
#include "common/schedule/TNonBaseClientRecord.h"

#include <cmath>

namespace common {

// Seconds are dropped: 09:30:59 gives 570.
int MinuteOfDay(rtl::TDateTime dateTime) {
    return rtl::HourOf(dateTime) * 60 + rtl::MinuteOf(dateTime);
}

// Monday is 1 and Sunday is 7.
int IsoDayColumn(rtl::TDateTime dateTime) {
    return rtl::DayOfTheWeek(dateTime);
}

vcl::TColor RecordStatusColor(int codeStatus) {
    switch (codeStatus) {
    case 1:
        return vcl::RGB(249, 149, 147);
    case 2:
        return vcl::RGB(234, 218, 185);
    case 11:
        return vcl::RGB(255, 128, 0);
    case 31:
        return vcl::RGB(154, 253, 149);
    case 32:
        return vcl::RGB(233, 233, 233);
    default:
        return vcl::RGB(168, 179, 189);
    }
}

vcl::TColor TNonBaseClientRecord::StatusColor() const {
    return RecordStatusColor(codeStatus_);
}

vcl::TColor TNonBaseClientRecord::BorderColor() const {
    if (codeStatus_ == 1) return vcl::RGB(65, 65, 65);
    const vcl::TColor c = StatusColor();
    // Integer division rounds down. Code 2 has the fill (234, 218, 185), which gives the border
    // (156, 145, 123). The channels are unpacked with red in the lowest byte.
    const auto dark = [](int v) { return v * 2 / 3; };
    return vcl::RGB(dark(c & 0xFF), dark((c >> 8) & 0xFF), dark((c >> 16) & 0xFF));
}

std::string TNonBaseClientRecord::RecordAt(int idDoctor, const std::string& clinic,
                                           rtl::TDateTime time) const {
    if (idDoctor_ != idDoctor) return {};
    if (time < dtBeg_ || time > dtEnd_) return {};
    // The clinic matters only for a global record; any other record answers whatever clinic is
    // asked for.
    if (isGlobal_ && idGlobalClinic_ != clinic) return {};
    return idRecord_;
}

// Every field is copied by hand, so a new field has to be added here or the target keeps its old
// value.
void TNonBaseClientRecord::CopyFrom(const TNonBaseClientRecord& o) {
    SetCodeStatus(o.codeStatus_);
    SetIdRecord(o.idRecord_);
    SetClientFIO(o.clientFIO_);
    SetClientPhone(o.clientPhone_);
    SetPetInfo(o.petInfo_);
    SetIsGlobal(o.isGlobal_);
    SetIdGlobalClinic(o.idGlobalClinic_);
    SetIdOperatorGlobalClinic(o.idOperatorGlobalClinic_);
    SetOperatorName(o.operatorName_);
    SetIsRealKart(o.isRealKart_);
    SetIdKart(o.idKart_);
    SetIdGlobalClinicKart(o.idGlobalClinicKart_);
    SetIdDoctor(o.idDoctor_);
    SetIdOperator(o.idOperator_);
    SetDtRec(o.dtRec_);
    SetDtBeg(o.dtBeg_);
    SetDtEnd(o.dtEnd_);
}

std::string TNonBaseClientRecords::AsDebugText() const {
    std::string out;
    const auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    // In this format "nn" stands for minutes, as "mm" means the month.
    const auto stamp = [](rtl::TDateTime t) { return rtl::FormatDateTime("yyyymmdd hh:nn:ss", t); };
    for (int i = 0; i < Count(); ++i) {
        const auto& r = *Items(i);
        line("{");
        line("\"Client_FIO\" : '" + r.ClientFIO() + "'" + ",");
        line(" \"Client_Phone\" : '" + r.ClientPhone() + "'" + ",");
        line(" \"dtbeg\" : '" + stamp(r.DtBeg()) + "'" + ",");
        line(" \"dtend\" : '" + stamp(r.DtEnd()) + "'" + ",");
        line(" \"IDDoctor\" : '" + std::to_string(r.IdDoctor()) + "'" + ",");
        line(" \"IDRecord\" : '" + r.IdRecord() + "'");
        // The last block closes without a comma; an empty collection gives an empty text.
        line(i + 1 < Count() ? "}," : "}");
    }
    return out;
}

} // namespace common
