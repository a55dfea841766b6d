/*
 * Turns memo text into the note lines of a working-time interval, shortens the first line for
 * display, finds the record at a given time, copies intervals and dumps a collection as text.
 */
#include "common/schedule/TUserTimeWork.h"

#include "rtl/Encoding.h"

namespace common {

std::vector<std::string> MemoLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // Text after the last break is kept only if there is some, so "a" with a trailing break gives
    // one line.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void TUserTimeWork::SetNoteText(const std::string& text) {
    SetNote(MemoLines(text));
}

std::string TUserTimeWork::NoteCaption() const {
    if (note_.empty()) return {};
    // a line of 10 characters or more is cut to 10 and marked
    const std::string& first = note_.front();
    if (rtl::Utf8Length(first) < 10) return first;
    std::size_t pos = 0;
    for (int i = 0; i < 10; ++i)
        rtl::Utf8Next(first, pos);
    // pos is a byte offset behind ten whole characters, so multi-byte text is not split inside a
    // character. A line of exactly ten also gets the dots.
    return first.substr(0, pos) + "...";
}

std::string TUserTimeWork::RecordAt(rtl::TDateTime time) const {
    return time >= dtBeg_ && time <= dtEnd_ ? idRecord_ : std::string();
}

// Copying goes through the setters, so each field that differs reports its own change to the
// collection.
void TUserTimeWork::CopyFrom(const TUserTimeWork& o) {
    SetIdRecord(o.idRecord_);
    SetIdDoctor(o.idDoctor_);
    SetIdGlobalClinic(o.idGlobalClinic_);
    SetIsGlobal(o.isGlobal_);
    SetNote(o.note_);
    SetKindPriema(o.kindPriema_);
    SetDtBeg(o.dtBeg_);
    SetDtEnd(o.dtEnd_);
    SetColor(o.color_);
}

std::string TUserTimeWorkCollection::AsDebugText() const {
    std::string out;
    const auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    for (int i = 0; i < Count(); ++i) {
        const auto& w = *Items(i);
        line("{");
        line("\"idRecord\" : '" + w.IdRecord() + "'" + ",");
        line(" \"idDoctor\" : '" + std::to_string(w.IdDoctor()) + "'" + ",");
        line(" \"idglobal_clinic\" : '" + w.IdGlobalClinic() + "'");
        line(i + 1 < Count() ? "}," : "}");
    }
    return out;
}

} // namespace common
