#pragma once
// The two lists the express record frame opens: Tmkrt_ResultOfSearch (the cards whose client has a
// phone, from dbo.prsys_findform_findByPhone; a double click asks whether to take the client into the
// record) and Tmkrt_MessageHistory (the messages sent about a record, dbo.prsys_LoadListMessagesOfRecord).

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace common {

class Tmkrt_ResultOfSearch : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_ResultOfSearch(vcl::TWinControl* owner);
    ~Tmkrt_ResultOfSearch() override;

    const std::string& Phone() const { return phone_; }
    // Stores the phone and prepares the statement (errors ignored).
    void SetPhoneAndSearch(const std::string& phone);
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    // "Внести данного клиента в запись?": Yes closes the owning form with OK, No with Cancel.
    void ConfirmChoice();
    // The current row's values; empty when the field is missing.
    std::string GetIdKart() const;
    std::string GetClientFio() const;
    std::string GetIdGlobalClinic() const;
    std::string GetPetInfo() const;

private:
    std::string Value(const char* field) const;
    std::string phone_;
};

class Tmkrt_MessageHistory : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_MessageHistory(vcl::TWinControl* owner);
    ~Tmkrt_MessageHistory() override;

    std::string IdRecord;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
};

} // namespace common
