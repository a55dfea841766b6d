// The statistics family's literals, datasets and drill-down windows.
#include "common/statistics/StatisticsFamily.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/FormFile.h"

#include <memory>

namespace common {

data::TClientDataSet* DataSetOf(vcl::TComponent& frame, const std::string& name) {
    return &vcl::FindAs<vcl::TClientDataSetComponent>(frame, name)->DataSet();
}
data::TDataSource* SourceOf(vcl::TComponent& frame, const std::string& name) {
    return &vcl::FindAs<vcl::TDataSourceComponent>(frame, name)->Source();
}

std::string StatLiteral(const data::TField& field) {
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
    case data::TFieldType::ftSmallint:
    case data::TFieldType::ftInteger:
    case data::TFieldType::ftWord:
    case data::TFieldType::ftAutoInc:
    case data::TFieldType::ftLargeint:
        return field.AsString();
    case data::TFieldType::ftBoolean:
        return field.AsInteger() ? "1" : "0";
    default:
        return rtl::QuotedStr(field.AsString());
    }
}

std::string KeyCondition(const std::string& column, const data::TField& field) {
    if (field.IsNull()) return column + " IS NULL";
    return column + "=" + StatLiteral(field);
}

std::string MonthOf(const std::string& dateExpression) {
    return "dbo.fn_stat_month(" + dateExpression + ")";
}

TStatisticsFrame::TStatisticsFrame(vcl::TComponent* owner, const std::string& formFile) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, formFile);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

void TStatisticsFrame::OpenPrepared(data::TClientDataSet& ds, const std::string& provider, const std::string& sql) {
    ds.Close();
    ds.SetRemoteServer(RemoteServer);
    ds.SetProviderName(provider);
    ds.SetCommandText(sql);
    ds.Open();
}

void TStatisticsFrame::OpenMade(data::TClientDataSet& ds, const std::string& sql) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(RemoteServer);
    work.MakeProvider(ds.Name());
    OpenPrepared(ds, "ds" + ds.Name(), sql);
}

void TStatisticsFrame::PreviewGrid(vcl::TDBGridEh& grid, const std::vector<std::string>& title) {
    vcl::TPrintDBGridEh print(nullptr);
    print.SetDBGridEh(&grid);
    print.Title() = title;
    print.Preview();
}

void ShowDrillDown(const std::string& caption, const std::function<void(vcl::TForm& form)>& make) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetCaption(caption);
    form->SetPosition(vcl::poMainFormCenter);
    make(*form);
    form->ShowModal();
}

} // namespace common
