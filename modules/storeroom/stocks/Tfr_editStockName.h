#pragma once
// Tfr_editStockName: the name of a stock, inserted (mode 1, under ParentId) or renamed (mode 2, StockId)
// in repl_AA_D_SCLADTREE of Clinic. A form owner is sized to the frame (+20, +30), becomes a tool window
// "Ввод склада". "Сохранить" with an empty name turns the edit pink and keeps the form open; otherwise the
// statement runs and the form closes with OK. "Отмена" closes it with Cancel. A new stock gets the next
// free id of the table (the ids are the clinics' shared numbering).

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TEdit;
} // namespace vcl

namespace storeroom {

class Tfr_editStockName : public vcl::TFrame {
public:
    explicit Tfr_editStockName(vcl::TComponent* owner);
    ~Tfr_editStockName() override;

    int Mode = 1;
    std::string ParentId = "0";
    std::string StockId;
    std::string Clinic;
    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }
    // In mode 2 the stored name goes into the edit.
    void Load();
    // The statement "Сохранить" runs for a name.
    std::string SaveStatement(const std::string& name) const;

    vcl::TEdit* edName = nullptr;
    vcl::TButton* btnSave = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_editStockName>& Methods();
    void btnSaveClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    void CloseWith(int result);
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
