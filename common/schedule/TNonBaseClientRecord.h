#pragma once
// The records to reception as the day grid draws them (TNonBaseClientRecord, collection
// TNonBaseClientRecords), whether or not the client has a card; rebuilt by every load, never written back.
//
// Colours by CodeStatus: 1 RGB(249,149,147), 2 RGB(234,218,185), 11 RGB(255,128,0), 31 RGB(154,253,149),
// 32 RGB(233,233,233), any other RGB(168,179,189). The border is RGB(65,65,65) for code 1; for every other
// code it is the status colour darkened by a third, so that a record's frame always stands out from its
// own fill and from a neighbour of another status.

#include "common/schedule/TScheduleCollection.h"
#include "vcl/Graphics.h"

#include <string>

namespace common {

class TNonBaseClientRecord : public TScheduleItem {
public:
    using TScheduleItem::TScheduleItem;

    int CodeStatus() const { return codeStatus_; }
    void SetCodeStatus(int v) { Put(codeStatus_, v); }
    const std::string& IdRecord() const { return idRecord_; }
    void SetIdRecord(const std::string& v) { Put(idRecord_, v); }
    const std::string& ClientFIO() const { return clientFIO_; }
    void SetClientFIO(const std::string& v) { Put(clientFIO_, v); }
    const std::string& ClientPhone() const { return clientPhone_; }
    void SetClientPhone(const std::string& v) { Put(clientPhone_, v); }
    const std::string& PetInfo() const { return petInfo_; }
    void SetPetInfo(const std::string& v) { Put(petInfo_, v); }
    bool IsGlobal() const { return isGlobal_; }
    void SetIsGlobal(bool v) { Put(isGlobal_, v); }
    const std::string& IdGlobalClinic() const { return idGlobalClinic_; }
    void SetIdGlobalClinic(const std::string& v) { Put(idGlobalClinic_, v); }
    const std::string& IdOperatorGlobalClinic() const { return idOperatorGlobalClinic_; }
    void SetIdOperatorGlobalClinic(const std::string& v) { Put(idOperatorGlobalClinic_, v); }
    const std::string& OperatorName() const { return operatorName_; }
    void SetOperatorName(const std::string& v) { Put(operatorName_, v); }
    bool IsRealKart() const { return isRealKart_; }
    void SetIsRealKart(bool v) { Put(isRealKart_, v); }
    const std::string& IdKart() const { return idKart_; }
    void SetIdKart(const std::string& v) { Put(idKart_, v); }
    const std::string& IdGlobalClinicKart() const { return idGlobalClinicKart_; }
    void SetIdGlobalClinicKart(const std::string& v) { Put(idGlobalClinicKart_, v); }
    int IdDoctor() const { return idDoctor_; }
    void SetIdDoctor(int v) { Put(idDoctor_, v); }
    int IdOperator() const { return idOperator_; }
    void SetIdOperator(int v) { Put(idOperator_, v); }
    rtl::TDateTime DtRec() const { return dtRec_; }
    void SetDtRec(rtl::TDateTime v) { Put(dtRec_, v); }
    rtl::TDateTime DtBeg() const { return dtBeg_; }
    void SetDtBeg(rtl::TDateTime v) { Put(dtBeg_, v); }
    rtl::TDateTime DtEnd() const { return dtEnd_; }
    void SetDtEnd(rtl::TDateTime v) { Put(dtEnd_, v); }

    int DayColumn() const { return IsoDayColumn(dtBeg_); }
    int BeginMinute() const { return MinuteOfDay(dtBeg_); }
    int EndMinute() const { return MinuteOfDay(dtEnd_); }
    vcl::TColor StatusColor() const;
    vcl::TColor BorderColor() const;
    // IdRecord when the record is the doctor's, the time lies in [DtBeg, DtEnd] and, for a record of
    // global mode, its clinic is the one given; else "".
    std::string RecordAt(int idDoctor, const std::string& clinic, rtl::TDateTime time) const;

    void CopyFrom(const TNonBaseClientRecord& other);

private:
    int codeStatus_ = 0;
    std::string idRecord_, clientFIO_, clientPhone_, petInfo_;
    bool isGlobal_ = false;
    std::string idGlobalClinic_, idOperatorGlobalClinic_, operatorName_;
    bool isRealKart_ = false;
    std::string idKart_, idGlobalClinicKart_;
    int idDoctor_ = 0, idOperator_ = 0;
    rtl::TDateTime dtRec_, dtBeg_, dtEnd_;
};

class TNonBaseClientRecords : public TScheduleCollection<TNonBaseClientRecord> {
public:
    explicit TNonBaseClientRecords(vcl::TPersistent* owner)
        : TScheduleCollection(owner, "TNonBaseClientRecord") {}
    // The records as the debug menu item shows them (one brace block a record; not JSON).
    std::string AsDebugText() const;
};

// The status colour of a code (the table above).
vcl::TColor RecordStatusColor(int codeStatus);

} // namespace common
