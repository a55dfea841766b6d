#pragma once
// Tfr_kkmSettingsPR: the register settings page of the cash module.
//   "Формат ФФД"            the format of the fiscal documents (registry "KassaFFDVersion": "1" is 1.0,
//                           "1.05"), the item type and payment mode of each module that prints receipts
//                           ("Редактировать " edits the current one in Tfr_EditTypeRashKKM)
//   "Общие"                 the registry flags "Kassa", "KKMLeft", "KassaARM" and the signature line
//                           "kassa_podpis"
//   "Настройки отделов"     the register departments of the modules (dbo.AA_KKMSETT): the default rows
//                           ('AP', 1, 2) and ('VK', 3, 4) are added when missing, every other row kept
//   "Настройка драйвера ККМ" the driver settings of the client card's ("kvo") and the pharmacy's ("apt")
//                           register, kept by the database per module; the settings text is never written
//                           to the page's log
// The registry values are read when the page opens and written by "Применить" only into an existing key
// HKLM "SOFTWARE\CORVALT\MAIN" (never created). Unreadable values count as the defaults; a flag other
// than 0 and 1 leaves its box as it is.

#include "rtl/TStringList.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComboBox;
class TDBGridEh;
class TRadioButton;
class TRzButton;
class TRzMemo;
class TcxCheckBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace till {

class Tfr_kkmSettingsPR : public vcl::TFrame {
public:
    explicit Tfr_kkmSettingsPR(vcl::TComponent* owner);
    ~Tfr_kkmSettingsPR() override;

    common::TmySQL_Work& Work() { return *work_; }
    rtl::TStringList Log; // newest first

    void LoadAll();
    void LoadRegistrySettings();
    void SaveRegistrySettings();
    void ResetDepartments();
    void LoadModuleParams();
    void RzToolButton1Click(vcl::TObject* Sender);
    // "kvo" the client card, "apt" the pharmacy.
    void SetupDriverForModule(const std::string& moduleCode);
    void SaveMyValues(const std::string& moduleCode, const std::string& settings, int driverVersion);
    void AddLogLine(const std::string& text);

    vcl::TRadioButton* rbFFD10 = nullptr;
    vcl::TRadioButton* rbFFD105 = nullptr;
    vcl::TcxCheckBox* cbKassa = nullptr;
    vcl::TcxCheckBox* cbKKMLeft = nullptr;
    vcl::TcxCheckBox* cbKassaARM = nullptr;
    vcl::TComboBox* cbPodpis = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TDBGridEh* DBGridEh2 = nullptr;
    vcl::TRzButton* btnDriverKvo = nullptr;
    vcl::TRzButton* btnDriverApt = nullptr;
    vcl::TRzMemo* rzErrMemo = nullptr;
    data::TClientDataSet* clDataKKM = nullptr;
    data::TClientDataSet* clSetKassaSee = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_kkmSettingsPR>& Methods();
    void RzButton1Click(vcl::TObject* Sender);
    void RzToolButton2Click(vcl::TObject* Sender);
    void btnDriverKvoClick(vcl::TObject* Sender);
    void btnDriverAptClick(vcl::TObject* Sender);

private:
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace till
