#pragma once
// Tfr_LabNapravRegistartion: the registration of a laboratory direction from a partner in one step: the
// partner, the sending doctor, the contacts, the owner and the animal; prsys_CreateNewNapravlenie makes
// the animal's card and the direction document, and the new card opens on that document ("R002"). The
// reception window shows its subclass TLab_Napravlenie in a floating panel. The designed components are
// in Tfr_LabNapravRegistartion.vfm; the doctor's drop-down items are made from the doctors' list.
//
//   ResetForm   "clClientsList" partners, "clClDt" doctors, "clPetVid" species, "clPetPorod" breeds,
//               "clPetPols" sexes, "clwsdxcak1g" a fresh data row
//   Register    "cldgsf1sdf"    exec dbo.prsys_CreateNewNapravlenie ...; the two codes it returns
// Texts and keys go into the batch as literals with quotes doubled; the ages and the sex are parsed as
// integers (an empty one is NULL, any other text is refused with a message before anything is sent). A
// registration that fails opens no card.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <optional>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TClientDataSetComponent;
class TcxDBComboBox;
class TMaskEdit;
class TRzButton;
} // namespace vcl

namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class Tfr_LabNapravRegistartion : public vcl::TFrame {
public:
    explicit Tfr_LabNapravRegistartion(vcl::TComponent* owner);
    ~Tfr_LabNapravRegistartion() override;

    common::TmySQL_Work& Worker() { return *worker_; }
    std::string UserKey;          // id_mklog_clinic of the user in the clinic
    std::string NewCard;          // what the last registration returned
    std::string NewDocument;

    void ResetForm();
    // Registers the data row; false (after the message) when a number is not one, the batch failed or
    // its result cannot be read.
    bool Register();
    virtual void OpenNewCard();
    // "Зарегистрировать": the question, then Register, ResetForm and, after a registration, OpenNewCard.
    void RegisterClick();

    // The registration batch of the data row, or the refusal of a field that is not a whole number.
    std::string RegistrationBatch(std::string& refusal);

    data::TClientDataSet& MainData();
    data::TClientDataSet& Partners();
    vcl::TcxDBComboBox* cbDoctor = nullptr;
    vcl::TMaskEdit* edPhone = nullptr;
    vcl::TRzButton* RzButton1 = nullptr; // "Очистить"
    vcl::TRzButton* RzButton2 = nullptr; // "Зарегистрировать"

protected:
    static const vcl::TMethodTable<Tfr_LabNapravRegistartion>& Methods();
    void RzButton1Click(vcl::TObject*);
    void RzButton2Click(vcl::TObject*);

private:
    void Load(const char* statement, const char* name, data::TClientDataSet& ds);
    data::TClientDataSet& Set(const char* name);
    std::unique_ptr<common::TmySQL_Work> worker_;
};

// The reception window's registration form; it adds nothing.
class TLab_Napravlenie : public Tfr_LabNapravRegistartion {
public:
    using Tfr_LabNapravRegistartion::Tfr_LabNapravRegistartion;
};

} // namespace frontdesk
