#pragma once
// Tfr_EditTypeRashKKM: the item type (tag 1212) and payment mode (tag 1214) of one module that prints receipts
// (cfg_kkm_listModulsSystem by idModulSystem). "ОК" writes an edited row through the generic update batch of
// the table and closes the owner form with OK; "Отмена" closes it with Cancel.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace vcl {
class TRzButton;
class TcxDBLookupComboBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace till {

class Tfr_EditTypeRashKKM : public vcl::TFrame {
public:
    explicit Tfr_EditTypeRashKKM(vcl::TComponent* owner);
    ~Tfr_EditTypeRashKKM() override;

    std::string ModuleId;
    common::TmySQL_Work& Work() { return *work_; }
    void LoadData();
    void LoadLookups();
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

    vcl::TcxDBLookupComboBox* cbItemType = nullptr;
    vcl::TcxDBLookupComboBox* cbPaymentMode = nullptr;
    data::TClientDataSet* clKKMEditData = nullptr;
    data::TClientDataSet* clspKKMItemType = nullptr;
    data::TClientDataSet* clspKKMPaymentMode = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_EditTypeRashKKM>& Methods();

private:
    void Close(int result);
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace till
