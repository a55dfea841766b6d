/*
 * Copies a doctor together with its week strip and looks doctors up by id, alone or with the
 * clinic. The index searches do the scanning. The Find methods turn their index into an item, and
 * -1 into nullptr.
 */
#include "common/schedule/TDoctor.h"

namespace common {

TDoctor::TDoctor(vcl::TCollection* collection)
    : TScheduleItem(collection), wrkDays_(std::make_unique<TDoctorWrkDays>(this)) {}

TDoctor::~TDoctor() = default;

void TDoctor::CopyFrom(const TDoctor& o) {
    SetIdDoctor(o.idDoctor_);
    SetNameDoc(o.nameDoc_);
    SetIdGlobalClinic(o.idGlobalClinic_);
    SetClinicName(o.clinicName_);
    SetHasWorkTime(o.hasWorkTime_);
    SetRecordByCallText(o.recordByCallText_);
    // Copies the day items into this doctor's own collection, so the strip pointer stays as it
    // was.
    SetDoctorWrkDays(*o.wrkDays_);
}

int TDoctors::IndexOfId(int id) const {
    // Scanning backwards makes the last duplicate win: ids 5, 7, 5 give index 2 for 5.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->IdDoctor() == id) return i;
    return -1;
}

int TDoctors::IndexOfIdAndClinic(int id, const std::string& clinic) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->IdDoctor() == id && Items(i)->IdGlobalClinic() == clinic) return i;
    return -1;
}

TDoctor* TDoctors::FindById(int id) const {
    const int i = IndexOfId(id);
    return i < 0 ? nullptr : Items(i);
}

TDoctor* TDoctors::FindByIdAndClinic(int id, const std::string& clinic) const {
    const int i = IndexOfIdAndClinic(id, clinic);
    return i < 0 ? nullptr : Items(i);
}

} // namespace common
