#pragma once
// TClientRecord: one entry of the reception journal (view vvj_mkj_priem) that the day grid loads for the
// shown period beside the records to reception; it is never drawn. TClientRecords is its collection,
// owned by the grid: its owner is the collection's persistent owner, every item change fires
// OnItemChange, and a change of an item of a collection owned by a control also repaints that control.
// Setters assign only when the value differs.

#include "rtl/DateTime.h"
#include "vcl/TypInfo.h"

#include <cstdint>
#include <string>

namespace data {
class TDataSet;
}

namespace common {

class TClientRecords;

class TClientRecord : public vcl::TCollectionItem {
public:
    explicit TClientRecord(vcl::TCollection* collection);
    ~TClientRecord() override;

    const std::string& IdRecord() const { return idRecord_; }
    void SetIdRecord(const std::string& v);
    const std::string& IdClient() const { return idClient_; }
    void SetIdClient(const std::string& v);
    const std::string& IdKart() const { return idKart_; }
    void SetIdKart(const std::string& v);
    std::int32_t IdDoctor() const { return idDoctor_; }
    void SetIdDoctor(std::int32_t v);
    std::int32_t IdOperator() const { return idOperator_; }
    void SetIdOperator(std::int32_t v);
    rtl::TDateTime DtRec() const { return dtRec_; }
    void SetDtRec(rtl::TDateTime v);
    rtl::TDateTime DtBeg() const { return dtBeg_; }
    void SetDtBeg(rtl::TDateTime v);
    rtl::TDateTime DtEnd() const { return dtEnd_; }
    void SetDtEnd(rtl::TDateTime v);
    const std::string& Reason() const { return reason_; }
    void SetReason(const std::string& v);
    const std::string& PetInfo() const { return petInfo_; }
    void SetPetInfo(const std::string& v);

    // The current row of a journal load (idrecz, idclient, IDKART, idoper, DTREC, DT, DTE, PRICH, PINFO;
    // DTE null: DT + 10 minutes), with the doctor given by the loader.
    void LoadFromRow(const data::TDataSet& row, std::int32_t doctor);
    // IdRecord when the doctor is the entry's and the time lies in [DtBeg, DtEnd]; else the empty text.
    std::string RecordAt(std::int32_t doctor, rtl::TDateTime time) const;

private:
    template <class T> void Assign(T& field, const T& value);
    std::string idRecord_, idClient_, idKart_;
    std::int32_t idDoctor_ = 0, idOperator_ = 0;
    rtl::TDateTime dtRec_, dtBeg_, dtEnd_;
    std::string reason_, petInfo_;
};

class TClientRecords : public vcl::TCollection {
public:
    // The owner: the grid (a control is repainted on item changes), or nullptr.
    explicit TClientRecords(vcl::TPersistent* owner);
    ~TClientRecords() override;

    TClientRecord& AddRecord();
    TClientRecord& Item(int index) const;
    // The first entry whose IdRecord equals the code; nullptr when none.
    TClientRecord* GetItemByRecordCode(const std::string& code) const;
    void Update(vcl::TCollectionItem* item) override;
};

} // namespace common
