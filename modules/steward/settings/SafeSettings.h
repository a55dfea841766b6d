#pragma once
// The safe settings page Tfr_SettingsSeif (Tfr_SettingsSeif.vfm) of the system settings window: the
// fixed rests of cash in the clinic's safe at the start of given days, TmkSeifFixRests, edited in
// Tfr_EditFixRestNal (Tfr_EditFixRestNal.vfm). A new or edited rest carries today as the date of its
// change; a deletion asks first; the list is read again after each.

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TDataSource;
}

namespace steward {

class Tfr_EditFixRestNal : public vcl::TFrame {
public:
    explicit Tfr_EditFixRestNal(vcl::TComponent* owner);
    void SetDataSource(data::TDataSource* source);
};

class TmkSeifFixRests : public common::Tfr_listSystemModuls {
public:
    explicit TmkSeifFixRests(vcl::TWinControl* owner);
    ~TmkSeifFixRests() override;
    std::string IdGlobalClinic;
    Tfr_EditFixRestNal* Editor;
    void LoadData() override;
    void EditRecord(int mode) override;

private:
    void PrepareEdit(const std::string& key);
    std::unique_ptr<data::TDataSource> editSource_;
};

class Tfr_SettingsSeif : public vcl::TFrame {
public:
    explicit Tfr_SettingsSeif(vcl::TComponent* owner);
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdGlobalClinic;
    TmkSeifFixRests* Rests;
    void LoadAll();
};

} // namespace steward
