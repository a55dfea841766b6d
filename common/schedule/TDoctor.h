#pragma once
// The doctors of the shown period (TDoctor, collection TDoctors) with their week strip (TDoctorWrkDay,
// collection TDoctorWrkDays: one day and whether the doctor works that day). The same doctor may appear
// once per clinic; every look-up returns the LAST item that matches, and the clinic variants tell the
// clinics apart.

#include "common/schedule/TScheduleCollection.h"

#include <memory>
#include <string>

namespace common {

class TDoctorWrkDay : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;
    rtl::TDateTime Date() const { return date_; }
    void SetDate(rtl::TDateTime v) { Put(date_, v); }
    int Works() const { return works_; }
    void SetWorks(int v) { Put(works_, v); }
    void CopyFrom(const TDoctorWrkDay& other) {
        SetDate(other.date_);
        SetWorks(other.works_);
    }

private:
    rtl::TDateTime date_;
    int works_ = 0;
};

class TDoctorWrkDays : public TScheduleCollection<TDoctorWrkDay> {
public:
    explicit TDoctorWrkDays(vcl::TPersistent* owner) : TScheduleCollection(owner, "TDoctorWrkDay") {}
};

class TDoctor : public TScheduleItem {
public:
    explicit TDoctor(vcl::TCollection* collection);
    ~TDoctor() override;

    int IdDoctor() const { return idDoctor_; }
    void SetIdDoctor(int v) { Put(idDoctor_, v); }
    const std::string& NameDoc() const { return nameDoc_; }
    void SetNameDoc(const std::string& v) { Put(nameDoc_, v); }
    const std::string& IdGlobalClinic() const { return idGlobalClinic_; }
    void SetIdGlobalClinic(const std::string& v) { Put(idGlobalClinic_, v); }
    const std::string& ClinicName() const { return clinicName_; }
    void SetClinicName(const std::string& v) { Put(clinicName_, v); }
    bool HasWorkTime() const { return hasWorkTime_; }
    void SetHasWorkTime(bool v) { Put(hasWorkTime_, v); }
    const std::string& RecordByCallText() const { return recordByCallText_; }
    void SetRecordByCallText(const std::string& v) { Put(recordByCallText_, v); }
    // Owned by the doctor; assigning copies the items.
    TDoctorWrkDays& DoctorWrkDays() { return *wrkDays_; }
    const TDoctorWrkDays& DoctorWrkDays() const { return *wrkDays_; }
    void SetDoctorWrkDays(const TDoctorWrkDays& days) { wrkDays_->Assign(days); }

    void CopyFrom(const TDoctor& other);

private:
    int idDoctor_ = 0;
    std::string nameDoc_, idGlobalClinic_, clinicName_ = "---";
    bool hasWorkTime_ = false;
    std::string recordByCallText_;
    std::unique_ptr<TDoctorWrkDays> wrkDays_;
};

class TDoctors : public TScheduleCollection<TDoctor> {
public:
    explicit TDoctors(vcl::TPersistent* owner) : TScheduleCollection(owner, "TDoctor") {}
    TDoctor* FindById(int id) const;
    TDoctor* FindByIdAndClinic(int id, const std::string& clinic) const;
    int IndexOfId(int id) const;
    int IndexOfIdAndClinic(int id, const std::string& clinic) const;
};

} // namespace common
