// The module's registry values and provider statements (TillData.h).

#include "modules/till/register/TillData.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"

namespace till {

// Reads integer settings from the registry, falling back to the caller's default, and runs SQL
// through providers that the application server creates on request. A statement needs its provider
// made first, then a dataset pointed at "ds" plus the same name: clCashOp is reached as
// dsclCashOp. SetColumns is separate and only rebuilds a grid's columns.
int MainRegistryInt(const std::string& name, int missing) {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kMainKey) || !reg.ValueExists(name)) return missing;
    try {
        return reg.ReadInteger(name);
    } catch (const rtl::Exception&) {
        return missing;
    }
}

void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

void OpenThrough(remote::TCustomRemoteServer* server, const std::string& name, const std::string& sql,
                 data::TClientDataSet& into) {
    // Made before the dataset is touched, so if this call raises, the dataset keeps its old
    // contents.
    MakeProvider(server, name);
    // The dataset may still be open from an earlier statement; it is closed before its provider
    // and command change.
    into.Close();
    into.SetProviderName("ds" + name);
    into.SetRemoteServer(server);
    into.SetCommandText(sql);
    into.Open();
}

// The caller owns the dataset, which arrives already open.
std::unique_ptr<data::TClientDataSet> OpenThrough(remote::TCustomRemoteServer* server, const std::string& name,
                                                  const std::string& sql) {
    auto ds = std::make_unique<data::TClientDataSet>();
    OpenThrough(server, name, sql, *ds);
    return ds;
}

void ExecuteThrough(remote::TCustomRemoteServer* server, const std::string& name, const std::string& sql) {
    MakeProvider(server, name);
    data::TClientDataSet ds;
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server);
    ds.SetCommandText(sql);
    ds.Execute();
}

void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<TColumnSpec> columns) {
    grid.ClearColumns();
    for (const auto& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        // A width of 0 or less leaves the new column at its default width.
        if (c.width > 0) column.SetWidth(c.width);
        column.SetTitleButton(c.titleButton);
    }
}

} // namespace till
