// The price and name histories of a service.

#include "common/catalog/Tfr_historyofServices.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"

namespace common {

// Each subclass supplies a table name and an ORDER BY clause. The clause must start with a space,
// because LoadHistory appends it directly after the service key.
Tfr_historyofServices::Tfr_historyofServices(vcl::TComponent* owner, std::string table, std::string order)
    : vcl::TFrame(owner), table_(std::move(table)), order_(std::move(order)),
      dataSet_(std::make_unique<data::TClientDataSet>("clHistory")), source_(std::make_unique<data::TDataSource>()) {
    SetWidth(600);
    SetHeight(300);
    source_->SetDataSet(dataSet_.get());
    Grid = new vcl::TDBGridEh(this);
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    Grid->SetReadOnly(true);
    Grid->SetColor(vcl::clSilver);
    Grid->SetDataSource(source_.get());
    // The exact type test matters: a form of a derived class passes the cast but fails typeid, so
    // it keeps its size and the frame's parent is left to its creator.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner); form && typeid(*form) == typeid(vcl::TForm)) {
        SetParent(form);
        SizeOwnerForm(10, 10, false);
    }
    SetAlign(vcl::alClient); // after the owner took the frame's size
}

Tfr_historyofServices::~Tfr_historyofServices() {
    // The frame owns the grid, so the grid outlives source_ and dataSet_, which go as members.
    // Detaching it first keeps it from reaching a destroyed source.
    if (Grid) Grid->SetDataSource(nullptr);
    Destroying();
}

// RemoteServer must be set before the call. Calling again for another service closes the previous
// result first. For key 42 the price history runs "select * from SVC_Services_Price where
// ID_SVC_SERVICES=42 ORDER BY DatePrice DESC".
void Tfr_historyofServices::LoadHistory(int serviceKey) {
    dataSet_->Close();
    dataSet_->SetProviderName("dsclEdIsmSee");
    dataSet_->SetRemoteServer(RemoteServer);
    dataSet_->SetCommandText("select * from " + table_ + " where ID_SVC_SERVICES=" + std::to_string(serviceKey) +
                             order_);
    try {
        dataSet_->Open();
    } catch (const rtl::Exception&) {
        dataSet_->Close(); // the grid stays empty
    }
}

Tfr_historyofPServices::Tfr_historyofPServices(vcl::TComponent* owner)
    : Tfr_historyofServices(owner, "SVC_Services_Price", " ORDER BY DatePrice DESC") {}

Tfr_historyofNServices::Tfr_historyofNServices(vcl::TComponent* owner)
    : Tfr_historyofServices(owner, "SVC_SERVICES_HISTORY", " ORDER BY DT") {
    Grid->SetAutoFitColWidths(true);
    Grid->SetRowLines(2);
}

} // namespace common
