/*
 * Keeps a list of automation classes and turns a ProgID or CLSID into a new object through the
 * factory registered for it. Names are brought to one form before they are compared, so
 * registering, finding and removing agree on what counts as the same class. A creation copies the
 * entry out under a shared lock and runs the factory after that lock is released. Remote creation
 * goes to the installed activator, which has a mutex of its own, and falls back to the registry
 * only when there is none and the computer name is empty.
 */
#include "com/ClassRegistry.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "com/ComErrors.h"
#include "rtl/Exception.h"

namespace com {

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBareGuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
        } else if (!IsHex(s[i])) {
            return false;
        }
    }
    return true;
}

std::string FoldClassName(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::mutex& ActivatorMutex() {
    static std::mutex m;
    return m;
}

RemoteActivator& Activator() {
    static RemoteActivator a;
    return a;
}

} // namespace

bool IsClsid(std::string_view text) {
    // The length test comes first because front and back are undefined on an empty view.
    return text.size() == 38 && text.front() == '{' && text.back() == '}' && IsBareGuid(text.substr(1, 36));
}

std::string NormalizeClsid(std::string_view text) {
    if (IsClsid(text)) return Upper(text);
    if (IsBareGuid(text)) return "{" + Upper(text) + "}";
    RaiseOleError(CO_E_CLASSSTRING);
}

struct ClassRegistry::Impl {
    mutable std::shared_mutex mutex;
    std::vector<ClassInfo> classes;

    // Index of the class named by a ProgID or CLSID, or -1.
    std::ptrdiff_t IndexOf(std::string_view name) const {
        // A GUID-shaped name is compared with CLSIDs only, and anything else with ProgIDs only.
        // Register has normalized the stored CLSIDs, so they compare directly, while ProgIDs keep
        // their spelling and are folded here. No lock is taken, so the caller must hold the mutex.
        const bool byClsid = IsClsid(name) || IsBareGuid(name);
        const std::string key = byClsid ? NormalizeClsid(name) : FoldClassName(name);
        for (std::size_t i = 0; i < classes.size(); ++i) {
            if (byClsid ? classes[i].clsid == key : FoldClassName(classes[i].progId) == key)
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }
};

ClassRegistry::ClassRegistry() : impl_(std::make_unique<Impl>()) {}
ClassRegistry::~ClassRegistry() = default;

ClassRegistry& ClassRegistry::Default() {
    // A static ClassRegistration calls this in its constructor, so the registry is complete before
    // that object is and is destroyed after it.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(ClassInfo info) {
    if (info.progId.empty() && info.clsid.empty())
        throw rtl::EArgumentException("A class needs a ProgID or a CLSID");
    if (!info.factory) throw rtl::EArgumentException("Class " + info.progId + " has no factory");
    if (!info.clsid.empty()) {
        if (!IsClsid(info.clsid) && !IsBareGuid(info.clsid))
            throw rtl::EArgumentException("Malformed class identifier " + info.clsid);
        info.clsid = NormalizeClsid(info.clsid);
    }
    std::unique_lock lock(impl_->mutex);
    auto& cls = impl_->classes;
    // One registration can displace two entries: with A/{1} and B/{2} listed, registering A/{2}
    // removes both. Empty fields take no part in the match, or classes without a CLSID would
    // replace one another. Removing and adding under one lock keeps readers from seeing the gap.
    cls.erase(std::remove_if(cls.begin(), cls.end(),
                             [&](const ClassInfo& c) {
                                 return (!info.progId.empty() && FoldClassName(c.progId) == FoldClassName(info.progId)) ||
                                        (!info.clsid.empty() && c.clsid == info.clsid);
                             }),
              cls.end());
    cls.push_back(std::move(info));
}

bool ClassRegistry::Unregister(std::string_view progIdOrClsid) {
    std::unique_lock lock(impl_->mutex);
    const auto i = impl_->IndexOf(progIdOrClsid);
    if (i < 0) return false;
    impl_->classes.erase(impl_->classes.begin() + i);
    return true;
}

std::optional<ClassInfo> ClassRegistry::Find(std::string_view progIdOrClsid) const {
    std::shared_lock lock(impl_->mutex);
    const auto i = impl_->IndexOf(progIdOrClsid);
    if (i < 0) return std::nullopt;
    return impl_->classes[static_cast<std::size_t>(i)];
}

std::vector<ClassInfo> ClassRegistry::Classes() const {
    std::shared_lock lock(impl_->mutex);
    return impl_->classes;
}

DispatchPtr ClassRegistry::Create(std::string_view progIdOrClsid) const {
    // The entry is a copy, so the factory runs without the registry lock and may use the registry
    // itself.
    auto info = Find(progIdOrClsid);
    if (!info)
        RaiseOleError((IsClsid(progIdOrClsid) || IsBareGuid(progIdOrClsid)) ? REGDB_E_CLASSNOTREG
                                                                            : CO_E_CLASSSTRING);
    DispatchPtr obj = info->factory();
    if (!obj) RaiseOleError(E_FAIL, "The factory of " + info->progId + " made no object", info->progId);
    if (auto* d = dynamic_cast<Dispatch*>(obj.get()); d && !info->progId.empty())
        d->SetErrorSource(info->progId);
    return obj;
}

// The key is taken before the body moves info away.
ClassRegistration::ClassRegistration(ClassInfo info) : key_(info.clsid.empty() ? info.progId : info.clsid) {
    ClassRegistry::Default().Register(std::move(info));
}

ClassRegistration::~ClassRegistration() {
    ClassRegistry::Default().Unregister(key_);
}

DispatchPtr CreateOleObject(std::string_view progId) {
    return ClassRegistry::Default().Create(progId);
}

DispatchPtr CreateComObject(std::string_view clsid) {
    // Normalizing first makes a ProgID fail here with CO_E_CLASSSTRING, although Create would
    // accept it.
    return ClassRegistry::Default().Create(NormalizeClsid(clsid));
}

DispatchPtr CreateRemoteComObject(std::string_view computer, std::string_view clsid) {
    // The activator is copied under the lock and called outside it, so a slow connection does not
    // block SetRemoteActivator.
    RemoteActivator activator;
    {
        std::lock_guard lock(ActivatorMutex());
        activator = Activator();
    }
    if (activator) return activator(computer, clsid);
    if (computer.empty() && ClassRegistry::Default().Find(clsid))
        return ClassRegistry::Default().Create(clsid);
    RaiseOleError(REGDB_E_CLASSNOTREG);
}

RemoteActivator SetRemoteActivator(RemoteActivator activator) {
    std::lock_guard lock(ActivatorMutex());
    RemoteActivator previous = std::move(Activator());
    Activator() = std::move(activator);
    return previous;
}

} // namespace com
