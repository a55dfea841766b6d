#pragma once
// The movement history of one material in one unit on one stock, and the serial number and expiry of one
// of its positions.
//
//   Tfr_histrory_rest_material  every position the material passed through (repl_pr_tab_history_materials_
//                               in_stock, "cllistHistrestmt"): receipts and the lines taken from them,
//                               painted by kind; its pop-up edits the serial number and expiry, restores the
//                               stock document of a row, and copies the card document's or the card's code.
//                               OnRowDblClick is what a double click runs (nothing unless the owner sets it).
//   Tfr_edit_sn_mater           the serial number and expiry of a position (prsys_stock_mater_seeSN), written
//                               back by "ОК" (prsys_stock_update_mater_seeSN; an empty expiry goes as NULL).
//
// A frame whose owner is a form sizes the form to itself (history + 20 x 30, serial number + 30 x 30).

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TFont;
class TButton;
class TDBEdit;
class TDBDateTimeEdit;
class TPopupMenu;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tfr_histrory_rest_material : public vcl::TFrame {
public:
    explicit Tfr_histrory_rest_material(vcl::TComponent* owner);
    ~Tfr_histrory_rest_material() override;

    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    std::string Clinic;
    int MaterialId = 0;
    int UnitId = 0;
    int StockId = 0;

    void LoadHistory();
    // LoadHistory keeping the current record number.
    void ReloadHistory();
    // The pop-up's commands.
    void EditSerialNumber();
    void RestoreDocument();
    void CopyDocumentCode();
    void CopyCardCode();
    // The background of a cell of the history (the row's kind; a few cells of their own).
    vcl::TColor CellColor(const std::string& field) const;

    std::function<void()> OnRowDblClick;

    vcl::TDBGridEh* gridHistory = nullptr;
    data::TClientDataSet* cllistHistrestmt = nullptr;
    vcl::TPopupMenu* pmHistory = nullptr;
    common::TmySQL_Work* Work = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_histrory_rest_material>& Methods();
    void miSerialClick(vcl::TObject*) { EditSerialNumber(); }
    void miRestoreClick(vcl::TObject*) { RestoreDocument(); }
    void miReparentClick(vcl::TObject*);
    void miCopyDocumentClick(vcl::TObject*) { CopyDocumentCode(); }
    void miCopyCardClick(vcl::TObject*) { CopyCardCode(); }

private:
    std::string Text(const char* field) const;
    remote::TCustomRemoteServer* server_ = nullptr;
};

class Tfr_edit_sn_mater : public vcl::TFrame {
public:
    explicit Tfr_edit_sn_mater(vcl::TComponent* owner);
    ~Tfr_edit_sn_mater() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int Idp = 0;
    std::string Clinic;

    void LoadSN();
    // The statement "ОК" runs for the record as it stands.
    std::string SaveBatch() const;
    void Save();

    data::TClientDataSet* clEdSNmat = nullptr;
    vcl::TDBEdit* edSN = nullptr;
    vcl::TDBDateTimeEdit* edDE = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;
    common::TmySQL_Work* Work = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_edit_sn_mater>& Methods();
    void btnOkClick(vcl::TObject*);
    void btnCancelClick(vcl::TObject*);

private:
    void CloseHost(int result);
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
