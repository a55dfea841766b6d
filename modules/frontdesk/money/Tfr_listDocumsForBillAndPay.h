#pragma once
// Tfr_listDocumsForBillAndPay: the documents of a period that carry services and materials to pay (the
// catalogue's tab of run code 70007). The top panel (RzSizePanel1, resizable) holds the list
// Tmk_GridOplats; below it the services and materials of the current document (fn_GetPRE_BillsSoder),
// reloaded only when the current document's code changes (the hidden RzDBEdit1 follows DOCUM_CODE).
//
// Tmk_GridOplats: the list (prsys_reception_KartsForPay) of the last seven days at first, the period
// written from 00:00:00 to 23:59:59.996 of its last day; rows coloured by the card's state IDSOST, the
// cell SUMUSL red when the document's SR is less than SUMUSL (compared as money, exactly).

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzDBEdit;
class TRzSizePanel;
class TClientDataSetComponent;
class TDataSourceComponent;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class Tmk_GridOplats : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_GridOplats(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // The current row's document code; empty when it cannot be read.
    std::string GetDocumentCode() const;
    // The background of a list cell: by IDSOST, and red in SUMUSL when SR is less.
    static vcl::TColor RowColour(const data::TDataSet& row, const std::string& field, vcl::TColor background);
};

class Tfr_listDocumsForBillAndPay : public vcl::TFrame {
public:
    explicit Tfr_listDocumsForBillAndPay(vcl::TComponent* owner);
    ~Tfr_listDocumsForBillAndPay() override;

    remote::TCustomRemoteServer* Server = nullptr;
    std::string Login, Password;

    vcl::TRzSizePanel* RzSizePanel1;
    vcl::TRzDBEdit* RzDBEdit1;
    vcl::TDBGridEh* DBGridEh2;
    data::TClientDataSet* clServices;
    Tmk_GridOplats* Grid;
    common::TmySQL_Work& Work() { return *work_; }

    void LoadList();
    void LoadServices(const std::string& documentCode);
    // How many times the services were asked for.
    int ServiceLoads() const { return serviceLoads_; }

private:
    void RzDBEdit1Change();
    common::TmySQL_Work* work_;
    int serviceLoads_ = 0;
    bool loaded_ = false;
    std::string loadedCode_;
};

} // namespace frontdesk
