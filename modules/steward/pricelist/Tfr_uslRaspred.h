#pragma once
// "Структура стоимости работ": how the cost of work of one service is divided among the clinic's income
// distribution articles (SVC_ARTS_SERVICES rows with a sum and a share of the cost of work), with a pie
// of the shares and the part not yet distributed. Tfr_listDat is the article dialog of "Добавить": an
// article, a sum, and whether the sum is a percentage (then kept within what is left to distribute).
// A service whose cost of work is 0 takes no share (a message, nothing divided by zero). Every post of
// the list is applied to the server at once; a refused change is undone. Designed components:
// Tfr_uslRaspred.vfm, Tfr_listDat.vfm.

#include "rtl/Currency.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace chart {
class TChart;
class TChartSeries;
} // namespace chart
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzLabel;
class TRzButton;
class TcxDBLookupComboBox;
class TcxDBCalcEdit;
class TcxDBCheckBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
class TOperator;
} // namespace common

namespace steward {

class Tfr_listDat : public vcl::TFrame {
public:
    explicit Tfr_listDat(vcl::TComponent* owner);
    ~Tfr_listDat() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    // The articles by name into the look-up (read-only).
    void LoadArticles();
    data::TClientDataSet* clTstR;
    data::TDataSource* dsArticles;
    data::TDataSource* dsRow; // the caller binds the inserted row
    vcl::TcxDBLookupComboBox* lcbArticle;
    vcl::TcxDBCalcEdit* edSumma;
    vcl::TcxDBCheckBox* cbPercent;
    vcl::TRzButton* btnOk;
    vcl::TRzButton* btnCancel;

private:
    std::unique_ptr<common::TmySQL_Work> worker_;
};

class Tfr_uslRaspred : public vcl::TFrame {
public:
    explicit Tfr_uslRaspred(vcl::TComponent* owner);
    ~Tfr_uslRaspred() override;

    int ServiceKey = 0;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    common::TOperator* Operator() const { return operator_; }
    // The cost of work read by LoadData.
    rtl::Currency PriceWork() const { return priceWork_; }

    void LoadData();
    void LoadRows();
    // 100 less the shares of the service's rows; 100 without rows.
    double GetRemainingPercent();
    void DrawChart();
    // "Добавить": the article dialog; the row is posted (and saved) on "ОК".
    void AddArticle();
    // "Удалить": the current row after "Вы действительно хотите удалить запись?".
    void DeleteArticle();
    // "Редактировать": the articles' reference book through refbooks' LoadSpravN.
    void OpenArticlesBook(const std::string& book, bool flag);
    // The article dialog's "ОК" on the inserted row: a percentage is kept within limit and turned into a
    // sum of the cost of work, a sum into its share; posted. False (and nothing posted) when the cost of
    // work is 0.
    bool ConfirmArticle(double limit);

    // The dialog shown by AddArticle; tests answer it instead of a user.
    std::function<int(vcl::TForm&, Tfr_listDat&)> ShowArticleDialog;

    // designed components
    vcl::TRzLabel* lbServiceName;
    vcl::TRzLabel* lbPriceWork;
    vcl::TRzLabel* lbMargin;
    vcl::TRzButton* btnAdd;
    vcl::TRzButton* btnDelete;
    vcl::TRzButton* btnEdit;
    vcl::TDBGridEh* DBGridEh1;
    data::TClientDataSet* clLSTUsD;
    chart::TChart* Chart1 = nullptr;
    chart::TChartSeries* Series1 = nullptr;

private:
    void SaveRows();
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    common::TOperator* operator_ = nullptr;
    rtl::Currency priceWork_;
};

} // namespace steward
