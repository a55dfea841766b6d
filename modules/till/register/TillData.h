#pragma once
// What the cash register module's pages share: the workstation's register settings in the registry and
// the statements run through a provider made on the application server by name.
//
//   MainRegistryInt    an integer value of HKLM "SOFTWARE\CORVALT\MAIN": `missing` when the key or the value
//                      is missing or the value is not a number
//   MakeProvider       the server's late-bound MakeProvider(name)
//   OpenThrough        the provider `name` made, the statement opened through "ds" + name
//   ExecuteThrough     the same, the statement executed; a failure raises
//   SetColumns         a grid's columns replaced by the ones given (field, title, width, title button)

#include <initializer_list>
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
}

namespace till {

inline constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";

int MainRegistryInt(const std::string& name, int missing);

void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name);
void OpenThrough(remote::TCustomRemoteServer* server, const std::string& name, const std::string& sql,
                 data::TClientDataSet& into);
std::unique_ptr<data::TClientDataSet> OpenThrough(remote::TCustomRemoteServer* server, const std::string& name,
                                                  const std::string& sql);
void ExecuteThrough(remote::TCustomRemoteServer* server, const std::string& name, const std::string& sql);

struct TColumnSpec {
    const char* field;
    const char* title;
    int width;
    bool titleButton = true;
};
void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<TColumnSpec> columns);

} // namespace till
