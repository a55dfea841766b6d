#pragma once
// The common part of the stand-ins of outside data servers: a remote data module over one database
// connection string. MakeQuery(name) makes a query of that name on the connection string with the
// dataset provider "ds" + name, which runs whatever command text the client sends and returns its rows
// (0; a name already made is left as it is; 1 when the query cannot be made). The module opens no
// connection of its own until a dataset is read. The class and activation entries of a stand-in are
// made by EntryOf / ActivationEntryOf from its ProgID, CLSID and description. SetConnectString(index)
// keeps the configuration index a client gives (the queries run over the one connection string all the same).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "com/ClassRegistry.h"
#include "remote/ActivationRegistry.h"
#include "remote/TRemoteDataModule.h"

namespace ado {
class TADOQuery;
}

namespace outside {

struct TQueryHostClass {
    const char* progId;
    const char* clsid;
    const char* description;
};

class TQueryHostModule : public remote::TRemoteDataModule {
public:
    explicit TQueryHostModule(std::string connectionString);
    ~TQueryHostModule() override;

    const std::string& ConnectionString() const { return connectionString_; }
    // The configuration index the client gave with SetConnectString; -1 until it did.
    int ConfigIndex() const { return configIndex_; }

    // The class entry of a host serving the stand-in, made by factory for each client connection.
    static com::ClassInfo EntryOf(const TQueryHostClass& cls, std::function<com::DispatchPtr()> factory);
    // The same for a stand-in Host made over the connection string.
    template <class Host> static com::ClassInfo EntryFor(const TQueryHostClass& cls, std::string connectionString) {
        return EntryOf(cls, [cs = std::move(connectionString)] { return com::DispatchPtr(std::make_shared<Host>(cs)); });
    }
    // The activation entry of the class at an endpoint (what a workstation's registry holds).
    static remote::ActivationEntry ActivationEntryOf(const TQueryHostClass& cls, const remote::Endpoint& at);
    // The connection string of an embedded database file of that database name.
    static std::string EmbeddedConnectionString(const std::string& catalog, const std::string& file);

protected:
    // The late-bound form: MakeQuery(args[0]) written to args.Out(1).
    void MakeQueryCall(com::CallArgs& args);
    // The late-bound SetConnectString(index, out error): keeps the index, error 0.
    void SetConnectStringCall(com::CallArgs& args);
    int MakeQuery(const std::string& name);

private:
    std::string connectionString_;
    int configIndex_ = -1;
    std::map<std::string, std::unique_ptr<ado::TADOQuery>> queries_; // by lower-case name
};

} // namespace outside
