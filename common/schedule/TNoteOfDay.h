#pragma once
// The notes of the shown days (TNoteOfDay, collection TNoteOfDays). A note counts for the day D when its
// time lies from 00:00:00.000 of D to 23:59:56.999 of D (the end of the day less 3 seconds), both included.

#include "common/schedule/TScheduleCollection.h"

#include <string>
#include <vector>

namespace common {

class TNoteOfDay : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;
    rtl::TDateTime Dt() const { return dt_; }
    void SetDt(rtl::TDateTime v) { Put(dt_, v); }
    int IdDoctor() const { return idDoctor_; }
    void SetIdDoctor(int v) { Put(idDoctor_, v); }
    const std::string& IdGlobalClinic() const { return idGlobalClinic_; }
    void SetIdGlobalClinic(const std::string& v) { Put(idGlobalClinic_, v); }
    const std::string& NameDoc() const { return nameDoc_; }
    void SetNameDoc(const std::string& v) { Put(nameDoc_, v); }
    const std::vector<std::string>& Text() const { return text_; }
    void SetText(const std::vector<std::string>& v) { Put(text_, v); }
    void CopyFrom(const TNoteOfDay& other);

private:
    rtl::TDateTime dt_;
    int idDoctor_ = 0;
    std::string idGlobalClinic_, nameDoc_;
    std::vector<std::string> text_;
};

class TNoteOfDays : public TScheduleCollection<TNoteOfDay> {
public:
    explicit TNoteOfDays(vcl::TPersistent* owner) : TScheduleCollection(owner, "TNoteOfDay") {}
    int CountForDay(int idDoctor, rtl::TDateTime day) const;
    int CountForDayAndClinic(int idDoctor, const std::string& clinic, rtl::TDateTime day) const;
    // The texts of the doctor's notes of the day joined without separators (each text as its lines
    // followed by CR LF).
    std::string TextForDay(int idDoctor, rtl::TDateTime day) const;
};

} // namespace common
