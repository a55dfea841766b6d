#pragma once
// The cabinets of a clinic and the doctors attached to them: Tmy_CabinetList (the cabinets page of the
// clinic settings; a double click opens the cabinet's doctors) with its editor Tfr_editCabinet,
// Tmy_DoctorsInCabinetList (the doctors of one cabinet, in a modal form) and its picker
// Tmy_ListUsersSeeForCabinet (the users still free for the cabinet; Enter attaches the picked one).
// Each change runs one procedure batch; the collected errors are offered and the lists read again.
// A cabinet in which doctors work is not deleted: the procedure refuses with its reason, which is
// offered like any error.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TDataSource;
}

namespace steward {

class Tfr_editCabinet : public vcl::TFrame {
public:
    explicit Tfr_editCabinet(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class Tmy_ListUsersSeeForCabinet : public common::Tfr_listSystemModuls {
public:
    explicit Tmy_ListUsersSeeForCabinet(vcl::TWinControl* owner);
    std::string IdGlobalClinic, GlIdCab;
    void LoadData() override;
};

class Tmy_DoctorsInCabinetList : public common::Tfr_listSystemModuls {
public:
    explicit Tmy_DoctorsInCabinetList(vcl::TWinControl* owner);
    std::string IdGlobalClinic, GlIdCab;
    Tmy_ListUsersSeeForCabinet* Picker;
    void LoadData() override;
    void EditRecord(int mode) override;
    // Enter in the picker: attaches its current user, then reads both lists again.
    void AddPicked();
};

class Tmy_CabinetList : public common::Tfr_listSystemModuls {
public:
    explicit Tmy_CabinetList(vcl::TWinControl* owner);
    ~Tmy_CabinetList() override;
    std::string IdGlobalClinic;
    Tfr_editCabinet* Editor;
    void LoadData() override;
    void EditRecord(int mode) override;
    // The current cabinet's doctors in a modal form "Список врачей кабинета: " + its name.
    void OpenDoctors();

private:
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TDataSource> editSource_;
};

} // namespace steward
