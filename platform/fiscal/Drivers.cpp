/*
 * Offers two fiscal register drivers as late-bound COM-style objects. Each object owns one driver
 * and answers calls through a method table that is built at first use and shared by the objects of
 * its class. A call arrives by name, its variant arguments are converted to the driver's own
 * values, and the result travels back as a variant. The table of driver 10 is spelled out by hand,
 * that of driver 8 is generated from the driver's lists of names. The class registry gets one
 * factory for each driver, and a factory reads the settings at every creation and refuses when its
 * driver is marked as not installed.
 */
#include "fiscal/Drivers.h"

#include "com/ClassRegistry.h"
#include "com/ComErrors.h"
#include "fiscal/Environment.h"
#include "fiscal/FprnM8Driver.h"
#include "fiscal/Fptr10Constants.h"
#include "fiscal/Fptr10Driver.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace fiscal {

namespace {

// Empty and null both become an empty value, so the driver cannot tell them apart. Currency is
// passed on as a double and a date as its day number. Kinds without a counterpart, such as arrays,
// raise InvalidParam.
Value ValueOf(const rtl::Variant& v) {
    switch (v.Kind()) {
    case rtl::VariantKind::Empty:
    case rtl::VariantKind::Null:
        return {};
    case rtl::VariantKind::Boolean:
        return Value::Of(v.AsBoolean());
    case rtl::VariantKind::Int32:
    case rtl::VariantKind::Int64:
        return Value::Of(v.AsInt64());
    case rtl::VariantKind::Double:
        return Value::Of(v.AsDouble());
    case rtl::VariantKind::Currency:
        return Value::Of(v.AsCurrency().ToDouble());
    case rtl::VariantKind::Date:
        return Value::DateTimeOf(v.AsDateTime().Value());
    case rtl::VariantKind::String:
        return Value::Of(v.AsString());
    default:
        throw EFiscalError(ErrorCode::InvalidParam, "тип значения " + v.TypeName());
    }
}

rtl::Variant VariantOf(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Empty:
        return {};
    case Value::Kind::Bool:
        return rtl::Variant(v.b);
    case Value::Kind::Int:
        // Integers leave as 32-bit variants while they fit: 2147483647 stays an int, 2147483648
        // becomes a long long.
        if (v.i >= INT32_MIN && v.i <= INT32_MAX) return rtl::Variant(static_cast<int>(v.i));
        return rtl::Variant(static_cast<long long>(v.i));
    case Value::Kind::Double:
        return rtl::Variant(v.d);
    case Value::Kind::Text:
        return rtl::Variant(v.s);
    case Value::Kind::DateTime:
        return rtl::Variant(rtl::TDateTime(v.d));
    }
    // Reached only if the kind holds a value outside its enumeration.
    return {};
}

// Applies the same narrowing as VariantOf to numbers that come from the driver without a Value
// around them.
rtl::Variant IntResult(std::int64_t n) {
    if (n >= INT32_MIN && n <= INT32_MAX) return rtl::Variant(static_cast<int>(n));
    return rtl::Variant(static_cast<long long>(n));
}

int IdOf(const rtl::Variant& v) {
    const auto id = v.AsInt64();
    // The range is checked on the 64-bit number before the cast. Otherwise 4294967297 could wrap
    // to 1 and address a wrong parameter.
    if (id < 0 || id > INT32_MAX) throw EFiscalError(ErrorCode::InvalidParam, "номер параметра");
    return static_cast<int>(id);
}

// A broken late-bound call, played when the register is told to (fault call_raises).
void RaiseIfBroken(Register& reg) {
    // This fault comes out of the call as an exception, not as the number a command returns, so
    // the caller's exception handling is what gets exercised.
    if (reg.TakeFault(Fault::CallRaises))
        throw EFiscalError(ErrorCode::NoConnection, "вызов драйвера не выполнен");
}

// ---------------------------------------------------------------- driver 10

class Fptr10Object : public com::Dispatch {
public:
    // The driver is part of the object, so a pointer to it is good only while someone holds the
    // object.
    Fptr10Driver driver;
    const com::MethodTable& Methods() const override;
};

using Command = int (Fptr10Driver::*)();

const com::MethodTable& Fptr10Object::Methods() const {
    // Built once, on the first call, and then shared. The handlers therefore keep no object of
    // their own and work on the one passed in with each call.
    static const com::MethodTable table = [] {
        com::MethodTable::Builder b("IFptr10", 1);
        // The cast is unchecked. It holds because this table is handed out only by Fptr10Object;
        // using it for another class would break it.
        auto self = [](com::Dispatch& d) -> Fptr10Driver& { return static_cast<Fptr10Object&>(d).driver; };
        const std::pair<const char*, Command> commands[] = {
            {"open", &Fptr10Driver::open},
            {"close", &Fptr10Driver::close},
            {"queryData", &Fptr10Driver::queryData},
            {"operatorLogin", &Fptr10Driver::operatorLogin},
            {"openReceipt", &Fptr10Driver::openReceipt},
            {"registration", &Fptr10Driver::registration},
            {"payment", &Fptr10Driver::payment},
            {"closeReceipt", &Fptr10Driver::closeReceipt},
            {"checkDocumentClosed", &Fptr10Driver::checkDocumentClosed},
            {"continuePrint", &Fptr10Driver::continuePrint},
            {"cancelReceipt", &Fptr10Driver::cancelReceipt},
            {"printText", &Fptr10Driver::printText},
            {"report", &Fptr10Driver::report},
            {"openShift", &Fptr10Driver::openShift},
            {"cashIncome", &Fptr10Driver::cashIncome},
            {"cashOutcome", &Fptr10Driver::cashOutcome},
        };
        for (const auto& [name, fn] : commands) {
            // The member pointer is copied into the handler under its own name, since C++17 does
            // not let a lambda capture a structured binding directly. The copy is also needed
            // because the command list is gone once the table is built.
            b.Method(name, {}, [self, fn = fn](com::Dispatch& d, com::CallArgs& a) {
                // Checked before the command runs, so a raised fault leaves the driver untouched.
                // Only these commands are checked; parameters, error details and settings stay
                // reachable.
                RaiseIfBroken(self(d).CurrentRegister());
                a.SetResult(rtl::Variant((self(d).*fn)()));
            });
        }
        // Both conversions can throw, and they do so before the driver sees anything. The call
        // sets no result; commands later use the stored parameters.
        b.Method("setParam", {com::In("paramId"), com::In("value")},
                 [self](com::Dispatch& d, com::CallArgs& a) { self(d).setParam(IdOf(a[0]), ValueOf(a[1])); });
        b.Method("getParamInt", {com::In("paramId")}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(IntResult(self(d).getParamInt(IdOf(a[0]))));
        });
        b.Method("getParamDouble", {com::In("paramId")}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).getParamDouble(IdOf(a[0]))));
        });
        b.Method("getParamBool", {com::In("paramId")}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).getParamBool(IdOf(a[0]))));
        });
        b.Method("getParamString", {com::In("paramId")}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).getParamString(IdOf(a[0]))));
        });
        b.Method("getParamDateTime", {com::In("paramId")}, [self](com::Dispatch& d, com::CallArgs& a) {
            // The driver gives the moment as a plain day number; the wrapper makes it arrive as a
            // date and not as a double.
            a.SetResult(rtl::Variant(rtl::TDateTime(self(d).getParamDateTime(IdOf(a[0])))));
        });
        b.Method("errorCode", {}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).errorCode()));
        });
        b.Method("errorDescription", {}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).errorDescription()));
        });
        b.Method("version", {}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).version()));
        });
        b.Method("setSettings", {com::In("settings")}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).setSettings(rtl::VarToStr(a[0]))));
        });
        b.Method("getSettings", {}, [self](com::Dispatch& d, com::CallArgs& a) {
            a.SetResult(rtl::Variant(self(d).getSettings()));
        });
        b.Method("showProperties", {com::Optional(com::In("parentType")), com::Optional(com::In("parent"))},
                 [self](com::Dispatch& d, com::CallArgs& a) {
                     // Both arguments may be left out. The type then falls back to the native
                     // parent and the parent handle to 0.
                     const int type =
                         a[0].IsEmpty() ? libfptr::GUI_PARENT_NATIVE : static_cast<int>(a[0].AsInt64());
                     const std::int64_t parent = a[1].IsEmpty() ? 0 : a[1].AsInt64();
                     a.SetResult(rtl::Variant(self(d).showProperties(type, parent)));
                 });
        b.Property(
            "ApplicationHandle",
            [self](com::Dispatch& d, com::CallArgs& a) {
                a.SetResult(IntResult(self(d).ApplicationHandle()));
            },
            [self](com::Dispatch& d, com::CallArgs& a) {
                self(d).SetApplicationHandle(a.Value().AsInt64());
            });
        // The library's constants become members of the object, so late-bound callers can use them
        // by name without including a header.
        for (const auto& [name, value] : libfptr::AllConstants())
            b.Constant(std::string(name), rtl::Variant(value));
        return b.Build();
    }();
    return table;
}

// ---------------------------------------------------------------- driver 8

class FprnM8Object : public com::Dispatch {
public:
    FprnM8Driver driver;
    const com::MethodTable& Methods() const override;
};

const com::MethodTable& FprnM8Object::Methods() const {
    static const com::MethodTable table = [] {
        com::MethodTable::Builder b("IFprnM8", 1);
        auto self = [](com::Dispatch& d) -> FprnM8Driver& { return static_cast<FprnM8Object&>(d).driver; };
        // Adding a name to the driver's list is enough to publish it here. Each handler keeps its
        // own copy of the name, which it passes to the driver at call time.
        for (const auto& name : FprnM8Driver::PropertyNames()) {
            b.Property(
                name,
                [self, name](com::Dispatch& d, com::CallArgs& a) {
                    a.SetResult(VariantOf(self(d).Get(name)));
                },
                [self, name](com::Dispatch& d, com::CallArgs& a) { self(d).Put(name, ValueOf(a.Value())); });
        }
        for (const auto& name : FprnM8Driver::MethodNames()) {
            // The methods take no arguments: a caller first puts the properties and then calls.
            // The fault check covers these calls but not reading or writing properties.
            b.Method(name, {}, [self, name](com::Dispatch& d, com::CallArgs& a) {
                RaiseIfBroken(self(d).CurrentRegister());
                a.SetResult(rtl::Variant(self(d).Call(name)));
            });
        }
        return b.Build();
    }();
    return table;
}

com::DispatchPtr MakeUnlessDisabled(bool installed, bool driver10) {
    // A driver marked as not installed fails with the code for an invalid class string, the same
    // one COM gives for an unknown ProgId, so callers meet the usual creation error.
    if (!installed) com::RaiseOleError(com::CO_E_CLASSSTRING, driver10 ? kFptr10ProgId : kFprnM8ProgId);
    return driver10 ? CreateFptr10Object() : CreateFprnM8Object();
}

// Registers both drivers in the default registry while static objects are initialised. The comma
// expression drops the void call and supplies the value.
const bool kRegistered = (RegisterDrivers(), true);

} // namespace

com::DispatchPtr CreateFptr10Object() {
    return std::make_shared<Fptr10Object>();
}
com::DispatchPtr CreateFprnM8Object() {
    return std::make_shared<FprnM8Object>();
}

Fptr10Driver* Fptr10Of(const com::DispatchPtr& object) {
    // The cast yields null for an empty pointer as well as for an object of another class, so the
    // caller must test the result. The returned pointer does not keep the object alive.
    auto* o = dynamic_cast<Fptr10Object*>(object.get());
    return o ? &o->driver : nullptr;
}

FprnM8Driver* FprnM8Of(const com::DispatchPtr& object) {
    auto* o = dynamic_cast<FprnM8Object*>(object.get());
    return o ? &o->driver : nullptr;
}

void RegisterDrivers() {
    RegisterDrivers(com::ClassRegistry::Default());
}

void RegisterDrivers(com::ClassRegistry& registry) {
    (void)kRegistered;
    com::ClassInfo fptr10;
    fptr10.progId = kFptr10ProgId;
    fptr10.description = "Драйвер ККТ 10 (эмулятор)";
    fptr10.threading = com::ThreadingModel::Apartment;
    fptr10.instancing = com::Instancing::Internal;
    // The settings are loaded when an object is created, not at registration, so a change of the
    // installed flag applies to the next object without registering again.
    fptr10.factory = [] { return MakeUnlessDisabled(LoadDriverSettings().fptr10Installed, true); };
    registry.Register(std::move(fptr10));
    // A second record is used because the first one was moved into the registry and its contents
    // can no longer be relied on.
    com::ClassInfo fprn;
    fprn.progId = kFprnM8ProgId;
    fprn.description = "Драйвер ККТ 8 (эмулятор)";
    fprn.threading = com::ThreadingModel::Apartment;
    fprn.instancing = com::Instancing::Internal;
    fprn.factory = [] { return MakeUnlessDisabled(LoadDriverSettings().fprnM8Installed, false); };
    registry.Register(std::move(fprn));
}

} // namespace fiscal
