/*
 * Lets form streams refer to data sources by component name although the controls hold plain
 * data::TDataSource pointers. Each TDataSourceComponent enters its inner source in a shared,
 * mutex-guarded map when constructed and removes it when destroyed. DataSourceProp uses that map
 * to turn a control's pointer back into a component for writing, and takes the inner source out of
 * a component for reading. RegisterDataComponentClasses publishes the two component classes, then
 * adds the source properties to control classes by name.
 */
#include "vcl/DataComponents.h"

#include <map>
#include <mutex>

#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/TypInfo.h"

namespace vcl {

namespace {

struct Holders {
    std::mutex Mutex;
    std::map<const data::TDataSource*, TDataSourceComponent*> Of;
};
Holders& SourceHolders() {
    // Allocated once and never deleted, so components destroyed during program exit can still lock
    // the mutex and erase their entries.
    static Holders* holders = new Holders;
    return *holders;
}

} // namespace

TClientDataSetComponent::TClientDataSetComponent(TComponent* AOwner) : TComponent(AOwner) {}

TClientDataSetComponent::~TClientDataSetComponent() {
    Destroying();
}

void TClientDataSetComponent::SetName(const std::string& name) {
    // The base call comes first: if it throws, the dataset keeps its old name.
    TComponent::SetName(name);
    dataSet_.SetName(name);
}

TDataSourceComponent::TDataSourceComponent(TComponent* AOwner) : TComponent(AOwner) {
    auto& h = SourceHolders();
    std::lock_guard lock(h.Mutex);
    h.Of[&source_] = this;
}

TDataSourceComponent::~TDataSourceComponent() {
    // Runs before the lock is taken, so code it triggers can still call Of(); std::mutex is not
    // recursive.
    Destroying();
    auto& h = SourceHolders();
    std::lock_guard lock(h.Mutex);
    h.Of.erase(&source_);
}

void TDataSourceComponent::SetDataSet(TClientDataSetComponent* dataSet) {
    dataSet_ = dataSet;
    // Both links change together: dataSet_ is what the DataSet property returns, source_ is what
    // the controls read. Null clears both.
    source_.SetDataSet(dataSet ? &dataSet->DataSet() : nullptr); // (a dataset freed first detaches itself)
}

// A null source also gives nullptr, since the map's keys are addresses of live members.
TDataSourceComponent* TDataSourceComponent::Of(const data::TDataSource* source) {
    auto& h = SourceHolders();
    std::lock_guard lock(h.Mutex);
    auto it = h.Of.find(source);
    return it == h.Of.end() ? nullptr : it->second;
}

namespace {

template <class T> void AddDataSource(const char* className) {
    TClassRegistry::Instance().AddProperties(
        className, {DataSourceProp<T>("DataSource", &T::DataSource, &T::SetDataSource)});
}

} // namespace

TPropInfo DataSourceProp(std::string name, std::function<data::TDataSource*(const TPersistent&)> get,
                         std::function<void(TPersistent&, data::TDataSource*)> set) {
    return ComponentProp(
        std::move(name),
        [get](const TPersistent& o) -> TComponent* { return TDataSourceComponent::Of(get(o)); },
        [set](TPersistent& o, TComponent* c) {
            // The cast yields null for a null component and for one of another class, so either
            // clears the control's source instead of leaving the previous one.
            auto* holder = dynamic_cast<TDataSourceComponent*>(c);
            set(o, holder ? holder->SourcePtr() : nullptr);
        });
}

// The control classes named below are the ones RegisterDataControlClasses registers, so that
// function belongs before this one.
void RegisterDataComponentClasses() {
    auto& reg = TClassRegistry::Instance();
    TClassInfo cds;
    cds.Name = "TClientDataSet";
    cds.Parent = "TComponent";
    cds.Create = [](TComponent* owner) -> TComponent* { return new TClientDataSetComponent(owner); };
    cds.IsInstance = [](const TPersistent& o) { return dynamic_cast<const TClientDataSetComponent*>(&o); };
    reg.Register(std::move(cds));
    TClassInfo ds;
    ds.Name = "TDataSource";
    ds.Parent = "TComponent";
    ds.Create = [](TComponent* owner) -> TComponent* { return new TDataSourceComponent(owner); };
    ds.IsInstance = [](const TPersistent& o) { return dynamic_cast<const TDataSourceComponent*>(&o); };
    ds.Properties = {
        ComponentProp("DataSet", &TDataSourceComponent::DataSet, &TDataSourceComponent::SetDataSet),
        BoolProp("AutoEdit", &TDataSourceComponent::AutoEdit, &TDataSourceComponent::SetAutoEdit, true),
        BoolProp("Enabled", &TDataSourceComponent::Enabled, &TDataSourceComponent::SetEnabled, true)};
    reg.Register(std::move(ds));

    AddDataSource<TDBEdit>("TDBEdit");
    AddDataSource<TDBText>("TDBText");
    AddDataSource<TDBMemo>("TDBMemo");
    AddDataSource<TDBCheckBox>("TDBCheckBox");
    AddDataSource<TDBComboBox>("TDBComboBox");
    AddDataSource<TDBRadioGroup>("TDBRadioGroup");
    AddDataSource<TDBImage>("TDBImage");
    AddDataSource<TDBDateTimeEdit>("TDBDateTimeEdit");
    AddDataSource<TDBLookupComboBox>("TDBLookupComboBox");
    AddDataSource<TDBGridEh>("TDBGridEh");
    AddDataSource<TDBVerticalGrid>("TDBVerticalGrid");
    // The lookup combo box has two sources: DataSource, added above like the others, and this one
    // for its list.
    reg.AddProperties("TDBLookupComboBox",
                      {DataSourceProp<TDBLookupComboBox>("ListSource", &TDBLookupComboBox::ListSource,
                                                         &TDBLookupComboBox::SetListSource)});
}

} // namespace vcl
