#pragma once
// The activation registry: which host and port (or Unix socket) serve a class, by ProgID or CLSID,
// optionally per named computer, kept in the registry store as DCOM kept its class entries:
//
//   SOFTWARE\Classes\<ProgID>\CLSID                (default value) the CLSID
//   SOFTWARE\Classes\CLSID\{clsid}                 (default value) description; "ProgID"; "ThreadingModel"
//   SOFTWARE\Classes\CLSID\{clsid}\Remote          "Host", "Port", "Socket", "TLS" ("1"/"0")
//   SOFTWARE\Classes\CLSID\{clsid}\Remote\<computer>   the same values for a named computer
//
// A look-up with a computer name uses that computer's entry, or else the class's entry with the computer
// name as the host (the port as registered); without a computer it uses the class's entry.
// The store is an interface: the process's default registry keeps its entries in the operating-system
// registry (os::TRegistry, HKEY_LOCAL_MACHINE), as DCOM did; tests may use a store in memory.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/Transport.h"

namespace remote {

// Key-value store under the local machine's root (keys with backslashes, case-insensitive).
class IActivationStore {
public:
    virtual ~IActivationStore();
    virtual std::optional<std::string> ReadString(const std::string& key, const std::string& name) = 0;
    virtual void WriteString(const std::string& key, const std::string& name, const std::string& value) = 0;
    virtual void DeleteValue(const std::string& key, const std::string& name) = 0;
    // Deletes a key with its values and subkeys.
    virtual void DeleteKey(const std::string& key) = 0;
    virtual std::vector<std::string> SubKeys(const std::string& key) = 0;
};

// A store in memory (tests).
std::unique_ptr<IActivationStore> MakeMemoryActivationStore();
// The operating-system registry under HKEY_LOCAL_MACHINE (the default).
std::unique_ptr<IActivationStore> MakeRegistryActivationStore();

struct ActivationEntry {
    std::string progId;
    std::string clsid;
    std::string description;
    std::string threadingModel = "Apartment";
    std::string computer; // empty: the class's own entry
    Endpoint endpoint;
    bool tls = false;
};

class ActivationRegistry {
public:
    explicit ActivationRegistry(std::unique_ptr<IActivationStore> store);
    ~ActivationRegistry();

    // The registry of the process.
    static ActivationRegistry& Default();
    void SetStore(std::unique_ptr<IActivationStore> store);
    IActivationStore& Store();

    // Writes the entries of a class (the "register" switch of a server program).
    void Register(const ActivationEntry& entry);
    // Removes the class's entries, all computers included (the "unregister" switch).
    void Unregister(std::string_view progIdOrClsid);
    // A value under the class's key (the transports' "Sockets" and "Web" marks).
    void SetClassValue(std::string_view clsid, const std::string& name, const std::string& value);
    void DeleteClassValue(std::string_view clsid, const std::string& name);
    std::optional<std::string> ClassValue(std::string_view clsid, const std::string& name);

    // The CLSID of a ProgID or CLSID text; nullopt when unknown.
    std::optional<std::string> ClsidOf(std::string_view progIdOrClsid);
    // Where the class is served; nullopt when it is not registered.
    std::optional<ActivationEntry> Find(std::string_view computer, std::string_view progIdOrClsid);

private:
    std::unique_ptr<IActivationStore> store_;
};

// Handles the registration switches of a server program ("/REGSERVER", "-regserver", "/UNREGSERVER",
// ...): writes or removes the entries and returns true (the program then ends); false without a switch.
bool HandleRegistrationSwitches(int argc, const char* const* argv,
                                const std::vector<ActivationEntry>& entries,
                                ActivationRegistry& registry = ActivationRegistry::Default());

} // namespace remote
