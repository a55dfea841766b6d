#pragma once
// Datasets and data sources as components, so that form files own and name them and data-aware
// controls bind to them by name ("DataSource = dsOrders"). The stream names them "TClientDataSet" and
// "TDataSource"; code reaches the data objects through DataSet() and Source().

#include <functional>
#include <string>

#include "vcl/TypInfo.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"

namespace vcl {

class TClientDataSetComponent : public TComponent {
public:
    explicit TClientDataSetComponent(TComponent* AOwner);
    ~TClientDataSetComponent() override;
    std::string ClassName() const override { return "TClientDataSet"; }
    void SetName(const std::string& name) override; // the dataset takes the name too
    data::TClientDataSet& DataSet() { return dataSet_; }
    const data::TClientDataSet& DataSet() const { return dataSet_; }

private:
    data::TClientDataSet dataSet_;
};

class TDataSourceComponent : public TComponent {
public:
    explicit TDataSourceComponent(TComponent* AOwner);
    ~TDataSourceComponent() override;
    std::string ClassName() const override { return "TDataSource"; }
    data::TDataSource& Source() { return source_; }
    data::TDataSource* SourcePtr() { return &source_; }
    // The dataset component the source reads (a dataset set in code directly is not one).
    TClientDataSetComponent* DataSet() const { return dataSet_.get(); }
    void SetDataSet(TClientDataSetComponent* dataSet);
    bool AutoEdit() const { return source_.AutoEdit(); }
    void SetAutoEdit(bool v) { source_.SetAutoEdit(v); }
    bool Enabled() const { return source_.Enabled(); }
    void SetEnabled(bool v) { source_.SetEnabled(v); }

    // The component that holds a source (nullptr for a source made in code).
    static TDataSourceComponent* Of(const data::TDataSource* source);

private:
    data::TDataSource source_;
    TRef<TClientDataSetComponent> dataSet_;
};

// A data source property of a control, written as the name of the source's component.

TPropInfo DataSourceProp(std::string name, std::function<data::TDataSource*(const TPersistent&)> get,
                         std::function<void(TPersistent&, data::TDataSource*)> set);
template <class T, class Get, class Set> TPropInfo DataSourceProp(std::string name, Get get, Set set) {
    return DataSourceProp(
        std::move(name), [get](const TPersistent& o) { return (static_cast<const T&>(o).*get)(); },
        [set](TPersistent& o, data::TDataSource* s) { (static_cast<T&>(o).*set)(s); });
}

// Registers the classes and the DataSource/ListSource properties of the data-aware controls.
void RegisterDataComponentClasses();

} // namespace vcl
