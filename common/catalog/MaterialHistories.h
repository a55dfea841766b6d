#pragma once
// Read-only views of one material, each a frame in a modal window of its opener:
//
//   Tfr_histNMaterials          its names in the current clinic (prsys_history_nameMaterial, "dscfgvb")
//   Tfr_histmaterbay            its receipts from suppliers in one unit: the price with tax is the price
//                               without tax x (1 + tax % / 100), the sum that price x the count, missing
//                               values 0; the count and the sum are summed in the footer
//   Tfr_graf_rashod_materiala   the bars of its sales to clients by month from the bills of a period
//                               (1 January of this year to today at first; "ОК" reloads)
//
// The price history of a link is Tfr_histmatprice (common/rights).

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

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
class TRzPanel;
class TRzLabel;
class TRzButton;
class TcxDateEdit;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_histNMaterials : public vcl::TFrame {
public:
    explicit Tfr_histNMaterials(vcl::TComponent* owner);
    ~Tfr_histNMaterials() override;
    TmySQL_Work& Work() { return *work_; }
    void LoadData(const std::string& materialKey);
    data::TClientDataSet& History() { return *data_; }
    vcl::TDBGridEh* Grid = nullptr;

private:
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> data_;
    std::unique_ptr<data::TDataSource> ds_;
};

class Tfr_histmaterbay : public vcl::TFrame {
public:
    explicit Tfr_histmaterbay(vcl::TComponent* owner);
    ~Tfr_histmaterbay() override;
    void SetServer(remote::TCustomRemoteServer* server);
    std::string MaterialKey; // as text
    std::string UnitKey;     // as text
    // The batch of the receipts (the keys as integers).
    std::string BuildSQL() const;
    void LoadData();
    data::TClientDataSet& Receipts() { return *data_; }
    vcl::TDBGridEh* Grid = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> data_;
    std::unique_ptr<data::TDataSource> ds_;
};

class Tfr_graf_rashod_materiala : public vcl::TFrame {
public:
    explicit Tfr_graf_rashod_materiala(vcl::TComponent* owner);
    ~Tfr_graf_rashod_materiala() override;
    void SetServer(remote::TCustomRemoteServer* server);
    int MaterialKey = 0;
    int UnitKey = 0;
    // The title line and the chart's title.
    void SetTitle(const std::string& text);
    void LoadChart();

    vcl::TRzLabel* lbTitle = nullptr;
    chart::TChart* Chart = nullptr;
    chart::TChartSeries* Bars = nullptr;
    vcl::TRzPanel* pnPeriod = nullptr; // "Временной диапазон запроса"
    vcl::TcxDateEdit* edBegin = nullptr; // "Дата начала"
    vcl::TcxDateEdit* edEnd = nullptr;   // "Дата окончания"
    vcl::TRzButton* btnOk = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
};

} // namespace common
