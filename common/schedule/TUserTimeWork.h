#pragma once
// The doctors' working-time intervals of the shown period (TUserTimeWork, collection
// TUserTimeWorkCollection): a row of the working-time views with its category colour and note.

#include "common/schedule/TScheduleCollection.h"
#include "vcl/Graphics.h"

#include <string>
#include <vector>

namespace common {

class TUserTimeWork : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;

    const std::string& IdRecord() const { return idRecord_; }
    void SetIdRecord(const std::string& v) { Put(idRecord_, v); }
    int IdDoctor() const { return idDoctor_; }
    void SetIdDoctor(int v) { Put(idDoctor_, v); }
    const std::string& IdGlobalClinic() const { return idGlobalClinic_; }
    void SetIdGlobalClinic(const std::string& v) { Put(idGlobalClinic_, v); }
    bool IsGlobal() const { return isGlobal_; }
    void SetIsGlobal(bool v) { Put(isGlobal_, v); }
    // The note's lines (empty when the memo is null).
    const std::vector<std::string>& Note() const { return note_; }
    void SetNote(const std::vector<std::string>& v) { Put(note_, v); }
    // Splits a memo's text into lines (CR LF, LF or CR).
    void SetNoteText(const std::string& text);
    int KindPriema() const { return kindPriema_; }
    void SetKindPriema(int v) { Put(kindPriema_, v); }
    rtl::TDateTime DtBeg() const { return dtBeg_; }
    void SetDtBeg(rtl::TDateTime v) { Put(dtBeg_, v); }
    rtl::TDateTime DtEnd() const { return dtEnd_; }
    void SetDtEnd(rtl::TDateTime v) { Put(dtEnd_, v); }
    vcl::TColor Color() const { return color_; }
    void SetColor(vcl::TColor v) { Put(color_, v); }

    int DayColumn() const { return IsoDayColumn(dtBeg_); }
    int BeginMinute() const { return MinuteOfDay(dtBeg_); }
    int EndMinute() const { return MinuteOfDay(dtEnd_); }
    // The first line of the note, cut to 10 characters and followed by "..." when longer; "" without lines.
    std::string NoteCaption() const;
    // IdRecord when the time lies in [DtBeg, DtEnd]; else "".
    std::string RecordAt(rtl::TDateTime time) const;

    void CopyFrom(const TUserTimeWork& other);

private:
    std::string idRecord_;
    int idDoctor_ = 0;
    std::string idGlobalClinic_;
    bool isGlobal_ = false;
    std::vector<std::string> note_;
    int kindPriema_ = 0;
    rtl::TDateTime dtBeg_, dtEnd_;
    vcl::TColor color_ = vcl::clWhite;
};

class TUserTimeWorkCollection : public TScheduleCollection<TUserTimeWork> {
public:
    explicit TUserTimeWorkCollection(vcl::TPersistent* owner) : TScheduleCollection(owner, "TUserTimeWork") {}
    std::string AsDebugText() const;
};

// Splits a memo's text into its lines (CR LF, LF or CR); "" has none.
std::vector<std::string> MemoLines(const std::string& text);

} // namespace common
