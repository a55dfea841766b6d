/*
 * Keeps a table of COM classes and of where each is served: host, port, socket path and TLS.
 * ActivationRegistry checks the input and lays out the keys, while an IActivationStore, in memory
 * or over the system registry, holds the strings. A ProgID is first resolved to its CLSID, and the
 * class's values and its Remote subkeys hang under that CLSID's key. What Register writes there,
 * Find reads back and Unregister removes, so the three must agree on the key layout.
 */
#include "remote/ActivationRegistry.h"

#include <map>
#include <mutex>
#include <set>

#include "com/ClassRegistry.h"
#include "com/ComErrors.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"

namespace remote {

IActivationStore::~IActivationStore() = default;

namespace {

// Lowers ASCII letters and leaves other bytes as they are, so the length never changes. SubKeys
// relies on that.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A flat map from the folded full path to its key, so lookups ignore ASCII case. The mutex covers
// one call, not a sequence of calls.
class MemoryStore : public IActivationStore {
public:
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override {
        std::lock_guard lock(mutex_);
        auto k = keys_.find(Fold(key));
        if (k == keys_.end()) return std::nullopt;
        auto v = k->second.values.find(Fold(name));
        if (v == k->second.values.end()) return std::nullopt;
        return v->second;
    }
    void WriteString(const std::string& key, const std::string& name, const std::string& value) override {
        std::lock_guard lock(mutex_);
        // Parents exist as keys too, as in a registry.
        std::string path;
        std::size_t start = 0;
        // Each prefix of the path gets an entry: writing to A\B\C makes A, A\B and A\B\C. Without
        // the parents SubKeys(A) would not find B.
        while (true) {
            const std::size_t sep = key.find('\\', start);
            path = key.substr(0, sep);
            auto& k = keys_[Fold(path)];
            // The first spelling written is kept; later writes in another case do not change it.
            if (k.name.empty()) k.name = path;
            if (sep == std::string::npos) break;
            start = sep + 1;
        }
        keys_[Fold(key)].values[Fold(name)] = value;
    }
    void DeleteValue(const std::string& key, const std::string& name) override {
        std::lock_guard lock(mutex_);
        auto k = keys_.find(Fold(key));
        if (k != keys_.end()) k->second.values.erase(Fold(name));
    }
    void DeleteKey(const std::string& key) override {
        std::lock_guard lock(mutex_);
        const std::string f = Fold(key);
        for (auto it = keys_.begin(); it != keys_.end();) {
            // The added separator limits the match to real descendants: deleting A\B removes A\B\C
            // but keeps A\BC.
            if (it->first == f || it->first.rfind(f + "\\", 0) == 0)
                it = keys_.erase(it);
            else
                ++it;
        }
    }
    std::vector<std::string> SubKeys(const std::string& key) override {
        std::lock_guard lock(mutex_);
        const std::string prefix = Fold(key) + "\\";
        std::vector<std::string> out;
        for (auto& [f, k] : keys_) {
            if (f.rfind(prefix, 0) != 0) continue;
            // The prefix was measured on the folded key but cuts the original spelling, which
            // works because both have the same length. A rest that still holds a separator is a
            // deeper descendant and is left out.
            const std::string rest = k.name.substr(prefix.size());
            if (rest.find('\\') == std::string::npos) out.push_back(rest);
        }
        return out;
    }

private:
    struct Key {
        // The full path as first written, not just its last part.
        std::string name;
        std::map<std::string, std::string> values;
    };
    std::mutex mutex_;
    std::map<std::string, Key> keys_;
};

// The operating-system registry under HKEY_LOCAL_MACHINE.
class RegistryStore : public IActivationStore {
public:
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return std::nullopt;
        try {
            // A registry error while reading counts as a missing value, so callers need to handle
            // just one kind of absence.
            return reg.ReadString(name);
        } catch (const os::ERegistryException&) {
            return std::nullopt;
        }
    }
    void WriteString(const std::string& key, const std::string& name, const std::string& value) override {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) throw rtl::EInvalidOperation("Cannot create the registry key " + key);
        reg.WriteString(name, value);
    }
    void DeleteValue(const std::string& key, const std::string& name) override {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        // Opened without creating, so deleting a value from a missing key does not leave an empty
        // key behind.
        if (reg.OpenKey(key, false)) reg.DeleteValue(name);
    }
    void DeleteKey(const std::string& key) override {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        reg.DeleteKey(key);
    }
    std::vector<std::string> SubKeys(const std::string& key) override {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(key)) return {};
        return reg.GetKeyNames();
    }
};

const std::string kClasses = "SOFTWARE\\Classes\\";

std::string ClassKey(const std::string& clsid) {
    return kClasses + "CLSID\\" + clsid;
}

// NormalizeClsid is the test itself: whatever it accepts is a CLSID, and anything it throws on is
// treated as a possible ProgID.
bool IsGuidText(std::string_view s) {
    try {
        com::NormalizeClsid(s);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// A computer name becomes one key: no separators.
void CheckComputer(const std::string& computer) {
    if (computer.find_first_of("\\/") != std::string::npos)
        throw rtl::EArgumentException("Invalid computer name: " + computer);
}

} // namespace

std::unique_ptr<IActivationStore> MakeMemoryActivationStore() {
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<IActivationStore> MakeRegistryActivationStore() {
    return std::make_unique<RegistryStore>();
}

ActivationRegistry::ActivationRegistry(std::unique_ptr<IActivationStore> store) : store_(std::move(store)) {
    // A null store is replaced by a memory one, here and in SetStore, so store_ can be
    // dereferenced without a check.
    if (!store_) store_ = MakeMemoryActivationStore();
}

ActivationRegistry::~ActivationRegistry() = default;

ActivationRegistry& ActivationRegistry::Default() {
    static ActivationRegistry registry(MakeRegistryActivationStore());
    return registry;
}

void ActivationRegistry::SetStore(std::unique_ptr<IActivationStore> store) {
    store_ = store ? std::move(store) : MakeMemoryActivationStore();
}

// The reference lasts until the next SetStore, which destroys the store it points to.
IActivationStore& ActivationRegistry::Store() {
    return *store_;
}

// The checks come before the first write, so a rejected entry leaves the store unchanged.
void ActivationRegistry::Register(const ActivationEntry& e) {
    if (e.clsid.empty()) throw rtl::EArgumentException("A class entry needs a CLSID");
    if (e.progId.find('\\') != std::string::npos)
        throw rtl::EArgumentException("Invalid ProgID: " + e.progId);
    CheckComputer(e.computer);
    const std::string clsid = com::NormalizeClsid(e.clsid);
    const std::string key = ClassKey(clsid);
    // An entry for a named computer adds just its endpoint, under Remote\computer, and leaves the
    // class's shared values alone.
    if (e.computer.empty()) {
        store_->WriteString(key, "", e.description);
        if (!e.progId.empty()) {
            store_->WriteString(key, "ProgID", e.progId);
            // The way back from ProgID to CLSID, which ClsidOf reads.
            store_->WriteString(kClasses + e.progId + "\\CLSID", "", clsid);
        }
        store_->WriteString(key, "ThreadingModel", e.threadingModel);
    }
    const std::string remote = key + "\\Remote" + (e.computer.empty() ? "" : "\\" + e.computer);
    // Empty fields are written too, so registering again replaces the whole earlier endpoint.
    store_->WriteString(remote, "Host", e.endpoint.host);
    store_->WriteString(remote, "Port", std::to_string(e.endpoint.port));
    store_->WriteString(remote, "Socket", e.endpoint.unixPath);
    store_->WriteString(remote, "TLS", e.tls ? "1" : "0");
}

void ActivationRegistry::Unregister(std::string_view progIdOrClsid) {
    auto clsid = ClsidOf(progIdOrClsid);
    if (!clsid) return;
    // The ProgID must be read before the class key goes. An empty one is skipped, since the path
    // would then name the classes branch itself.
    if (auto progId = store_->ReadString(ClassKey(*clsid), "ProgID"); progId && !progId->empty())
        store_->DeleteKey(kClasses + *progId);
    // The caller's ProgID may differ from the one stored with the class, so its key is removed as
    // well.
    if (!IsGuidText(progIdOrClsid)) store_->DeleteKey(kClasses + std::string(progIdOrClsid));
    store_->DeleteKey(ClassKey(*clsid));
}

void ActivationRegistry::SetClassValue(std::string_view clsid, const std::string& name,
                                       const std::string& value) {
    // Takes a CLSID, not a ProgID: NormalizeClsid throws on other text. The class need not be
    // registered before.
    store_->WriteString(ClassKey(com::NormalizeClsid(clsid)), name, value);
}

void ActivationRegistry::DeleteClassValue(std::string_view clsid, const std::string& name) {
    store_->DeleteValue(ClassKey(com::NormalizeClsid(clsid)), name);
}

std::optional<std::string> ActivationRegistry::ClassValue(std::string_view clsid, const std::string& name) {
    return store_->ReadString(ClassKey(com::NormalizeClsid(clsid)), name);
}

std::optional<std::string> ActivationRegistry::ClsidOf(std::string_view progIdOrClsid) {
    // A CLSID is returned in normal form without checking that it is registered.
    if (IsGuidText(progIdOrClsid)) return com::NormalizeClsid(progIdOrClsid);
    if (progIdOrClsid.empty() || progIdOrClsid.find('\\') != std::string_view::npos) return std::nullopt;
    auto v = store_->ReadString(kClasses + std::string(progIdOrClsid) + "\\CLSID", "");
    if (!v || !IsGuidText(*v)) return std::nullopt;
    return com::NormalizeClsid(*v);
}

// An entry for the named computer wins; otherwise the class's general endpoint is used with its
// host replaced. With Host a and Port 9000 under Remote, asking for srv gives srv and 9000. An
// unknown class returns nothing before the computer name is checked, so an invalid name throws
// only for a class that resolves.
std::optional<ActivationEntry> ActivationRegistry::Find(std::string_view computer,
                                                        std::string_view progIdOrClsid) {
    auto clsid = ClsidOf(progIdOrClsid);
    if (!clsid) return std::nullopt;
    const std::string key = ClassKey(*clsid);
    const std::string comp(computer);
    CheckComputer(comp);
    auto read = [&](const std::string& k) -> std::optional<ActivationEntry> {
        auto host = store_->ReadString(k, "Host");
        auto port = store_->ReadString(k, "Port");
        auto socket = store_->ReadString(k, "Socket");
        if (!host && !socket) return std::nullopt;
        ActivationEntry e;
        e.clsid = *clsid;
        // ProgID, description and threading model come from the class key, even when the endpoint
        // is a computer's own.
        e.progId = store_->ReadString(key, "ProgID").value_or("");
        e.description = store_->ReadString(key, "").value_or("");
        e.threadingModel = store_->ReadString(key, "ThreadingModel").value_or("");
        e.endpoint.host = host.value_or("");
        e.endpoint.unixPath = socket.value_or("");
        int p = 0;
        try {
            p = port ? std::stoi(*port) : 0;
        } catch (const std::exception&) {
            p = 0;
        }
        // Checked before narrowing to 16 bits, where 70000 would turn into 4464. Unreadable or
        // out-of-range ports become 0.
        if (p < 0 || p > 65535) p = 0;
        e.endpoint.port = static_cast<std::uint16_t>(p);
        e.tls = store_->ReadString(k, "TLS").value_or("0") == "1";
        return e;
    };
    if (!comp.empty()) {
        if (auto e = read(key + "\\Remote\\" + comp)) {
            e->computer = comp;
            return e;
        }
        // The class as registered here, served on the named computer.
        auto e = read(key + "\\Remote");
        if (!e) return std::nullopt;
        e->computer = comp;
        e->endpoint.host = comp;
        // A Unix socket path is valid just on this machine, so it cannot serve for another
        // computer.
        e->endpoint.unixPath.clear();
        return e;
    }
    return read(key + "\\Remote");
}

// The first matching switch decides and ends the scan; true means it was carried out. Errors
// thrown by the registry pass through to the caller.
bool HandleRegistrationSwitches(int argc, const char* const* argv,
                                const std::vector<ActivationEntry>& entries, ActivationRegistry& registry) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (a.empty() || (a[0] != '/' && a[0] != '-')) continue;
        // Accepts /RegServer, -regserver and --regserver alike. For a lone slash a[1] is the
        // terminating null, and the name becomes empty and matches nothing.
        a = Fold(a.substr(a[1] == '-' ? 2 : 1));
        if (a == "regserver") {
            for (const auto& e : entries)
                registry.Register(e);
            return true;
        }
        if (a == "unregserver") {
            for (const auto& e : entries)
                registry.Unregister(e.clsid.empty() ? e.progId : e.clsid);
            return true;
        }
    }
    return false;
}

} // namespace remote
