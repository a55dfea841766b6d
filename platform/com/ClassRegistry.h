#pragma once
// The class registry of automation objects: ProgID and CLSID to a factory, with the threading model and
// instancing of the class, and the creation functions CreateOleObject, CreateComObject and
// CreateRemoteComObject.
//
// A ProgID ("Pelmora.PelmoServer", "AddIn.Fptr10") is compared without regard to case; a CLSID is the
// braced GUID text "{6B04A4A0-04B8-45BB-B14F-2D3D36C2B51C}", also without regard to case. Wherever a
// class is named, either form is accepted. Registration is process-wide and thread-safe.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Dispatch.h"

namespace com {

// Apartment: each instance lives on a thread of its own; Free: any worker thread may call it (the remote
// host still serialises the calls of one instance); Single: all instances on one thread; Both: either.
enum class ThreadingModel { Single, Apartment, Free, Both };

// MultiInstance: a new instance for every creation (one per client connection of a remote host);
// SingleInstance: the server program serves one client only.
enum class Instancing { Internal, SingleInstance, MultiInstance };

using Factory = std::function<DispatchPtr()>;

struct ClassInfo {
    std::string progId;
    std::string clsid; // braced GUID text; empty for a class known by ProgID only
    std::string description;
    ThreadingModel threading = ThreadingModel::Apartment;
    Instancing instancing = Instancing::MultiInstance;
    Factory factory;
};

// True for the braced GUID text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool IsClsid(std::string_view text);
// The braced upper-case form of a GUID text with or without braces; raises EOleException
// CO_E_CLASSSTRING ("Invalid class string") for anything else.
std::string NormalizeClsid(std::string_view text);

class ClassRegistry {
public:
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // The registry of the process.
    static ClassRegistry& Default();

    // Registers a class; a class of the same ProgID or CLSID is replaced. Raises rtl::EArgumentException
    // without a ProgID and CLSID, or without a factory, or with a malformed CLSID.
    void Register(ClassInfo info);
    // Removes the class named by ProgID or CLSID; false when it was not registered.
    bool Unregister(std::string_view progIdOrClsid);

    std::optional<ClassInfo> Find(std::string_view progIdOrClsid) const;
    std::vector<ClassInfo> Classes() const;

    // A new instance; raises EOleException CO_E_CLASSSTRING for an unknown ProgID or REGDB_E_CLASSNOTREG
    // for an unknown CLSID. The instance's error source is its ProgID.
    DispatchPtr Create(std::string_view progIdOrClsid) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers a class in the process's registry for the lifetime of the object (static registrations of a
// program or library, and tests).
class ClassRegistration {
public:
    explicit ClassRegistration(ClassInfo info);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    std::string key_;
};

// An in-process automation object by ProgID (or CLSID) from the process's registry.
DispatchPtr CreateOleObject(std::string_view progId);
// The same by CLSID.
DispatchPtr CreateComObject(std::string_view clsid);

// A remote object: the activator that the remote layer installs finds the server of the class (on the
// named computer, or where the class is registered for this machine when the name is empty) and connects
// to it. Without an activator, an empty computer name creates the class in-process when it is registered
// here; otherwise REGDB_E_CLASSNOTREG.
DispatchPtr CreateRemoteComObject(std::string_view computer, std::string_view clsid);

using RemoteActivator = std::function<DispatchPtr(std::string_view computer, std::string_view progIdOrClsid)>;
// Installs the activator of CreateRemoteComObject (nullptr removes it); returns the previous one.
RemoteActivator SetRemoteActivator(RemoteActivator activator);

} // namespace com
