#pragma once
// steward::Tfr_seachUSMAT: "Быстрый Счет (Просмотр прайс листа)" of the administrator - a text search
// over the services or the material-unit combinations of all clinics valid today, and a provisional
// bill (common/reception/QuickBill.h) where the user collects entries with quantities and discounts to
// tell a client the cost; the discount stays within 0-100 %. Nothing is stored. A double click on a
// material shows its rests on the stocks (Tfr_restOnStocks). Designed components:
// steward_Tfr_seachUSMAT.vfm. Errors of the search and of the rests reach the caller.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TRadioButton;
class TcxTextEdit;
class TImageList;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

class Tfr_seachUSMAT : public vcl::TFrame {
public:
    // With a plain form as owner the form takes the frame's size + 10 by + 20, is centred on the main
    // form, captioned and given the first image as icon; the frame fills its owner.
    explicit Tfr_seachUSMAT(vcl::TComponent* owner);
    ~Tfr_seachUSMAT() override;

    // The module's connection (never freed here; an unconnected one of the frame's own until set).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Nothing to prepare in this build.
    void Start() {}

    void CreateBillDataSet();
    void SetupServiceColumns();
    void SetupMaterialColumns();
    // The kind's select with the text (quotes doubled) under "clDtSeePRL"; an empty text lists all.
    void SearchPrice(const std::string& text);
    // The current result appended to the bill.
    void AddCurrentToBill();
    // With "Материалы" chosen: the current material's rests in a modal window.
    void ShowRests();
    bool MaterialsChosen() const;

    // designed components
    vcl::TRadioButton* rbServices = nullptr;  // "Услуги"
    vcl::TRadioButton* rbMaterials = nullptr; // "Материалы"
    vcl::TcxTextEdit* edSearch = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr; // the results
    vcl::TDBGridEh* DBGridEh2 = nullptr; // the bill
    vcl::TImageList* ImageList1 = nullptr;
    data::TClientDataSet& clDtSeePRL();
    data::TClientDataSet& clUSL();

    // handlers bound by the form file
    void edSearchChange(vcl::TObject* Sender);
    void edSearchKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void rbKindClick(vcl::TObject* Sender);
    void DBGridEh1KeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh1DblClick(vcl::TObject* Sender);
    void DBGridEh2KeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh2DrawColumnCell(vcl::TObject* Sender, const vcl::TRect& Rect, int DataCol, vcl::TColumnEh* Column,
                                 unsigned State);
    static const vcl::TMethodTable<Tfr_seachUSMAT>& Methods();

    // The window a double click opens: a plain form with a Tfr_restOnStocks, shown modally. Tests
    // replace it to look at the window instead of showing it.
    std::function<void(vcl::TForm&)> ShowRestsForm;

private:
    data::TClientDataSet& DataSetOf(const char* name);
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
};

// "Остатки на складах": the stocks where a material's rest is above zero, by stock name. With a form as
// owner the form takes the frame's size + 20 by + 30, centred on the main form. Designed components:
// Tfr_restOnStocks.vfm.
class Tfr_restOnStocks : public vcl::TFrame {
public:
    explicit Tfr_restOnStocks(vcl::TComponent* owner);
    ~Tfr_restOnStocks() override;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    int IdMaterial = 0;
    void LoadRests();
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet& clOstRestMT();

private:
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
};

// The body of the steward's SeePriceUslug: a plain form with the look-up over the module's connection,
// shown modally and freed.
void ShowQuickPriceList(remote::TCustomRemoteServer* server);

} // namespace steward
