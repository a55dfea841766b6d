#pragma once
// Tfr_QweekPrice: the quick bill of the reception's price panel. The price list's services or the
// materials with their units and prices are searched on the client-search server (seekhost, opened each
// time the panel shows, without a retry); Enter on a result adds it to the scratch bill clTmpBill, which
// keeps its lines while the window lives (Delete removes one). "Печать счета" stores the lines under a
// new key (prsys_insert_tmp_my_billdata, one batch a line, the count with its fraction) and shows the
// bill's HTML page in the catalogue's document window; a line the database refuses is offered before
// the page shows. "Печать ценников" makes price tags of the material lines (Tfr_CennikSEE, blank list).
// Nothing of the scratch bill is a bill of a client.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
} // namespace remote
namespace vcl {
class TColumnEh;
class TDBGridEh;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TRadioButton;
class TRzEdit;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
class TmySQL_Work;
} // namespace common

namespace frontdesk {

class Tfr_QweekPrice : public vcl::TFrame {
public:
    explicit Tfr_QweekPrice(vcl::TComponent* owner);
    ~Tfr_QweekPrice() override;

    // given by the window each time it shows the panel: the catalogue's document window and its view
    vcl::TCustomForm* PrintForm = nullptr;
    common::Tfr_printWebForm* PrintWebForm = nullptr;

    vcl::TRzEdit* rzSeachStr;
    vcl::TRadioButton *RzRadioButton1, *RzRadioButton2; // "Услуги", "Материалы"
    vcl::TDBGridEh *DBGridEh1, *DBGridEh2;              // results, scratch bill
    vcl::TPopupMenu* pmBill;
    vcl::TMenuItem *N1, *N3; // "Печать ценников", "Печать счета"
    vcl::TImageList *ImageList1, *ImageList2;
    data::TClientDataSet *clSeachDataFd, *clTmpBill;
    common::TmySQL_Work& SQLWork() { return *work_; }
    remote::TDCOMConnection& FindServer() { return *findServer_; }
    // The connection the queries run on: the find server, or another one a caller gives (tests).
    remote::TCustomRemoteServer* Connection() const { return connection_; }
    void SetConnection(remote::TCustomRemoteServer* connection);

    void MakeBillDataset();
    void CreateAndOpenFindServer();
    void CloseFindServer();
    bool ServicesMode() const;
    void SetupSearchColumns();
    void SearchPrices();
    // Enter in the results: the current result as a new line of the scratch bill.
    void AddCurrentResult();
    void PrintBill();
    void PrintPriceTags();
    // The batch of one bill line (the count, price and percent with a decimal point).
    static std::string BillLineBatch(const std::string& billKey, const data::TDataSet& line);
    // The key of the last printed bill.
    const std::string& LastBillKey() const { return lastBill_; }

private:
    static const vcl::TMethodTable<Tfr_QweekPrice>& Methods();
    void rzSeachStrKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void RzRadioButton1Click(vcl::TObject*);
    void RzRadioButton2Click(vcl::TObject*);
    void DBGridEh1KeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void DBGridEh2KeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void N1Click(vcl::TObject*);
    void N3Click(vcl::TObject*);
    void DrawResultCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    void DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

    std::unique_ptr<remote::TDCOMConnection> findServer_;
    remote::TCustomRemoteServer* connection_;
    common::TmySQL_Work* work_;
    std::string lastBill_;
};

} // namespace frontdesk
