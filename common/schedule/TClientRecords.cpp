// The reception journal's entries as the day grid loads them.

#include "common/schedule/TClientRecords.h"

#include "data/Fields.h"
#include "data/TDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Controls.h"

namespace common {

TClientRecord::TClientRecord(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
TClientRecord::~TClientRecord() = default;

// The new value is stored before the collection is told, so whatever runs in Update already reads
// it. An item without a collection just keeps the value.
template <class T> void TClientRecord::Assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    if (Collection()) Collection()->Update(this);
}

void TClientRecord::SetIdRecord(const std::string& v) {
    Assign(idRecord_, v);
}
void TClientRecord::SetIdClient(const std::string& v) {
    Assign(idClient_, v);
}
void TClientRecord::SetIdKart(const std::string& v) {
    Assign(idKart_, v);
}
void TClientRecord::SetIdDoctor(std::int32_t v) {
    Assign(idDoctor_, v);
}
void TClientRecord::SetIdOperator(std::int32_t v) {
    Assign(idOperator_, v);
}
void TClientRecord::SetDtRec(rtl::TDateTime v) {
    Assign(dtRec_, v);
}
void TClientRecord::SetDtBeg(rtl::TDateTime v) {
    Assign(dtBeg_, v);
}
void TClientRecord::SetDtEnd(rtl::TDateTime v) {
    Assign(dtEnd_, v);
}
void TClientRecord::SetReason(const std::string& v) {
    Assign(reason_, v);
}
void TClientRecord::SetPetInfo(const std::string& v) {
    Assign(petInfo_, v);
}

// Each setter that changes a value notifies on its own, so loading one row can fire several
// updates. Texts and the operator are reset when the column is missing or null, while DTREC and DT
// then leave the earlier value in place.
void TClientRecord::LoadFromRow(const data::TDataSet& row, std::int32_t doctor) {
    auto text = [&](const char* name) {
        const data::TField* f = row.FindField(name);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    // Leaves out untouched when it returns false, which lets the callers below skip the setter or
    // fall back.
    auto time = [&](const char* name, rtl::TDateTime& out) {
        const data::TField* f = row.FindField(name);
        if (!f || f->IsNull()) return false;
        out = f->AsDateTime();
        return true;
    };
    SetIdRecord(text("idrecz"));
    SetIdClient(text("idclient"));
    SetIdKart(text("IDKART"));
    SetIdDoctor(doctor);
    const data::TField* op = row.FindField("idoper");
    SetIdOperator(op && !op->IsNull() ? op->AsInteger() : 0);
    rtl::TDateTime t;
    if (time("DTREC", t)) SetDtRec(t);
    rtl::TDateTime begin;
    if (time("DT", begin)) SetDtBeg(begin);
    rtl::TDateTime end;
    // Must follow SetDtBeg, because the fallback counts from the stored begin: DT 09:00 with a
    // null DTE ends at 09:10.
    SetDtEnd(time("DTE", end) ? end : rtl::IncMinute(DtBeg(), 10));
    SetReason(text("PRICH"));
    SetPetInfo(text("PINFO"));
}

std::string TClientRecord::RecordAt(std::int32_t doctor, rtl::TDateTime time) const {
    // Both ends count, so where one entry ends at 09:10 and the doctor's next begins then, each of
    // them answers for 09:10.
    if (doctor == idDoctor_ && time.Value() >= dtBeg_.Value() && time.Value() <= dtEnd_.Value())
        return idRecord_;
    return {};
}

// The maker creates nothing but TClientRecord items, and the static casts in AddRecord and Item
// rely on that.
TClientRecords::TClientRecords(vcl::TPersistent* owner)
    : vcl::TCollection(owner, "TClientRecord", [](vcl::TCollection* c) { return new TClientRecord(c); }) {}

TClientRecords::~TClientRecords() = default;

TClientRecord& TClientRecords::AddRecord() {
    return *static_cast<TClientRecord*>(Add());
}

TClientRecord& TClientRecords::Item(int index) const {
    return *static_cast<TClientRecord*>(Items(index));
}

// Linear search from the front. An empty code matches the first entry whose id was never set.
TClientRecord* TClientRecords::GetItemByRecordCode(const std::string& code) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i).IdRecord() == code) return &Item(i);
    return nullptr;
}

void TClientRecords::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    // The cast gives null for a missing owner or one that is not a control, and then nothing is
    // repainted.
    if (auto* control = dynamic_cast<vcl::TControl*>(GetOwner())) control->Invalidate();
}

} // namespace common
