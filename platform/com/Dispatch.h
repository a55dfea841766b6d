#pragma once
// Late-bound automation objects: calls by name with variant arguments, by-reference and out arguments,
// property get and put.
//
// A dispatch object answers GetIDOfName (names are compared without regard to case) and Invoke (a member
// id, the kind of access and the argument list in call order, first argument first). By-reference and
// out arguments are written back into the caller's list. An unknown name fails with DISP_E_UNKNOWNNAME
// ("Unknown name."). Every failure of the callee reaches the caller as rtl::EOleException with the
// callee's message, source and error code; the object stays usable.
//
// Objects of this system derive from com::Dispatch and describe their members in a per-class method
// table (MethodTable): name, dispatch id, parameter names and kinds, and the handler. The table is built
// once per class; the same table serves in-process calls and the remote host.
//
//     const com::MethodTable& TMyServer::Methods() const {
//         static const com::MethodTable table = com::MethodTable::Builder("IMyServer", 301)
//             .Method("getError", {com::Out("ErrCode")}, &TMyServer::getError)
//             .Property("DOCUMCODE", &TMyServer::GetDocumCode, &TMyServer::SetDocumCode)
//             .Build();
//         return table;
//     }
//
// A dispatch object is not thread-safe: one caller at a time (the remote host serialises the calls of
// one instance).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rtl/Interface.h"
#include "rtl/Variant.h"

namespace com {

using DispId = std::int32_t;
constexpr DispId DISPID_UNKNOWN = -1;
constexpr DispId DISPID_VALUE = 0;

// The kind of access of an Invoke. Method and PropertyGet both return a value; PropertyPut takes the
// assigned value as its last argument.
enum class InvokeKind : std::uint8_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// How a parameter passes:
//   In    a value, read only;
//   InRef passed by reference but only read (the "in (ref)" arguments of the server interfaces);
//   Ref   passed by reference, read and written (the callee's value goes back to the caller);
//   Out   cleared to empty on entry, written by the callee and sent back.
enum class ParamKind : std::uint8_t { In = 0, InRef = 1, Ref = 2, Out = 3 };

constexpr bool WritesBack(ParamKind kind) {
    return kind == ParamKind::Ref || kind == ParamKind::Out;
}

struct Param {
    std::string name;
    ParamKind kind = ParamKind::In;
    bool optional = false; // a missing trailing optional argument reaches the handler as empty
};

inline Param In(std::string name) {
    return {std::move(name), ParamKind::In, false};
}
inline Param InRef(std::string name) {
    return {std::move(name), ParamKind::InRef, false};
}
inline Param Ref(std::string name) {
    return {std::move(name), ParamKind::Ref, false};
}
inline Param Out(std::string name) {
    return {std::move(name), ParamKind::Out, false};
}
inline Param Optional(Param p) {
    p.optional = true;
    return p;
}

class IDispatchObject;
using DispatchPtr = std::shared_ptr<IDispatchObject>;

// A caller's argument: a value, or a reference to the caller's variable that receives the callee's
// by-reference and out results.
class Arg {
public:
    // Any value a Variant takes (implicit by design: {1, "text", 2.5}).
    template <class T>
    requires std::is_constructible_v<rtl::Variant, T&&> Arg(T&& value)
        : value_(std::forward<T>(value)) {} // NOLINT(google-explicit-constructor)
    static Arg Ref(rtl::Variant& target) {
        Arg a(target);
        a.target_ = &target;
        return a;
    }

    const rtl::Variant& Value() const { return value_; }
    rtl::Variant* Target() const { return target_; }

private:
    rtl::Variant value_;
    rtl::Variant* target_ = nullptr;
};

// Passes a variable by reference: obj->Call("getError", {com::ByRef(err)}).
inline Arg ByRef(rtl::Variant& target) {
    return Arg::Ref(target);
}

// The late-bound face of an automation object, local or remote.
class Dispatch;

class IDispatchObject : public rtl::IUnknownObject {
public:
    ~IDispatchObject() override;

    // The id of a member name (case-insensitive); raises EOleException DISP_E_UNKNOWNNAME.
    virtual DispId GetIDOfName(std::string_view name) = 0;
    // Calls a member. args are in call order; by-reference and out arguments are written in place.
    virtual rtl::Variant Invoke(DispId id, InvokeKind kind, std::span<rtl::Variant> args) = 0;
    // Calls a member by name in one step (a remote object sends the name, saving a round trip).
    virtual rtl::Variant InvokeByName(std::string_view name, InvokeKind kind, std::span<rtl::Variant> args);
    // The object as a table-driven Dispatch, or nullptr (a proxy or a wrapper): a cheap dynamic_cast.
    virtual Dispatch* AsDispatch() noexcept { return nullptr; }

    // Conveniences over InvokeByName.
    rtl::Variant Call(std::string_view name, std::span<rtl::Variant> args);
    rtl::Variant Call(std::string_view name, std::initializer_list<Arg> args = {});
    rtl::Variant Get(std::string_view name, std::initializer_list<Arg> index = {});
    void Put(std::string_view name, rtl::Variant value);
    void Put(std::string_view name, std::initializer_list<Arg> index, rtl::Variant value);
};

class Dispatch;
class CallArgs;

// The handler of one member.
using Handler = std::function<void(Dispatch& self, CallArgs& args)>;

struct Member {
    std::string name;
    DispId id = DISPID_UNKNOWN;
    std::vector<Param> params; // for a property: its index parameters (the put value comes after them)
    bool isProperty = false;
    bool variadic = false; // any number of arguments, none written back
    Handler method;        // a method
    Handler getter;        // a property read (empty: write-only)
    Handler setter;        // a property write (empty: read-only)
    std::string ownerName; // name of the table that declared it (diagnostics)
};

// The argument list of a call as the handler sees it.
class CallArgs {
public:
    CallArgs(const Member& member, InvokeKind kind, std::span<rtl::Variant> args);

    const Member& Declared() const { return member_; }
    InvokeKind Kind() const { return kind_; }
    // Number of arguments (for a put, the index arguments only; the value is Value()).
    std::size_t Count() const { return count_; }
    // An argument, read (raises DISP_E_BADPARAMCOUNT when i is beyond the list).
    const rtl::Variant& operator[](std::size_t i) const;
    // An argument by parameter name (case-insensitive).
    const rtl::Variant& operator[](std::string_view name) const;
    // An argument for writing: the value goes back to the caller for Ref and Out parameters.
    rtl::Variant& Out(std::size_t i);
    // The assigned value of a property put.
    const rtl::Variant& Value() const;

    void SetResult(rtl::Variant value) { result_ = std::move(value); }
    rtl::Variant& Result() { return result_; }

private:
    const Member& member_;
    InvokeKind kind_;
    std::span<rtl::Variant> args_;
    std::size_t count_;
    rtl::Variant result_;
};

// The members of a class: looked up by name without regard to case and by id. A table may extend a base
// table (the remote data module's own members under a server interface); its own names win.
class MethodTable {
public:
    class Builder;

    MethodTable();
    ~MethodTable();
    MethodTable(MethodTable&&) noexcept;
    MethodTable& operator=(MethodTable&&) noexcept;

    const std::string& Name() const;
    const MethodTable* Base() const;
    // nullptr when unknown (own members first, then the base table's).
    const Member* Find(std::string_view name) const;
    const Member* Find(DispId id) const;
    // Own members in declaration order.
    const std::vector<Member>& Members() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class MethodTable::Builder {
public:
    // Ids are given in declaration order from firstId, unless a member names its own.
    explicit Builder(std::string name, DispId firstId = 1, const MethodTable* base = nullptr);
    ~Builder();

    Builder& Method(std::string name, std::vector<Param> params, Handler handler);
    Builder& Method(DispId id, std::string name, std::vector<Param> params, Handler handler);
    // A method that takes any number of arguments, none of them written back.
    Builder& VarArgMethod(std::string name, Handler handler);
    // A property: read and write share one id. Either handler may be empty.
    Builder& Property(std::string name, Handler getter, Handler setter, std::vector<Param> index = {});
    Builder& Property(DispId id, std::string name, Handler getter, Handler setter,
                      std::vector<Param> index = {});
    // A read-only property with a fixed value (driver constants).
    Builder& Constant(std::string name, rtl::Variant value);

    // Handlers from member functions of T (T derives from Dispatch).
    template <class T>
    Builder& Method(std::string name, std::vector<Param> params, void (T::*fn)(CallArgs&)) {
        return Method(std::move(name), std::move(params), Bind(fn));
    }
    template <class T>
    Builder& Method(DispId id, std::string name, std::vector<Param> params, void (T::*fn)(CallArgs&)) {
        return Method(id, std::move(name), std::move(params), Bind(fn));
    }
    template <class T> Builder& VarArgMethod(std::string name, void (T::*fn)(CallArgs&)) {
        return VarArgMethod(std::move(name), Bind(fn));
    }
    template <class T>
    Builder& Property(std::string name, void (T::*get)(CallArgs&), void (T::*put)(CallArgs&)) {
        return Property(std::move(name), Bind(get), Bind(put));
    }
    template <class T>
    Builder& Property(DispId id, std::string name, void (T::*get)(CallArgs&), void (T::*put)(CallArgs&)) {
        return Property(id, std::move(name), Bind(get), Bind(put));
    }

    // Raises rtl::EInvalidOperation on a duplicate name or id.
    MethodTable Build();

    template <class T> static Handler Bind(void (T::*fn)(CallArgs&)) {
        if (!fn) return {};
        return [fn](Dispatch& self, CallArgs& args) { (static_cast<T&>(self).*fn)(args); };
    }

private:
    Builder& Add(Member member, bool autoId);

    MethodTable table_;
    DispId nextId_;
};

// Base class of the automation objects of this system.
class Dispatch : public IDispatchObject, public std::enable_shared_from_this<Dispatch> {
public:
    Dispatch();
    ~Dispatch() override;

    virtual const MethodTable& Methods() const = 0;

    DispId GetIDOfName(std::string_view name) override;
    // Both are MemberOf and InvokeMember, which a caller that needs the member as well (the remote host,
    // for the parameters it sends back) runs itself; no subclass changes them.
    rtl::Variant Invoke(DispId id, InvokeKind kind, std::span<rtl::Variant> args) final;
    rtl::Variant InvokeByName(std::string_view name, InvokeKind kind, std::span<rtl::Variant> args) final;
    Dispatch* AsDispatch() noexcept final { return this; }

    // The source named in the errors of this object (the ProgID when created through the class registry,
    // otherwise the table's name).
    const std::string& ErrorSource() const;
    void SetErrorSource(std::string source) { source_ = std::move(source); }

    // The member of a name (table, then dynamic members) or of an id; nullptr when unknown.
    const Member* Lookup(std::string_view name);
    const Member* Lookup(DispId id) { return Methods().Find(id); }
    // The member a call names, as InvokeByName and Invoke find it: raises DISP_E_UNKNOWNNAME for an unknown
    // name, DISP_E_MEMBERNOTFOUND for an unknown id.
    const Member& MemberOf(std::string_view name);
    const Member& MemberOf(DispId id);

    // Runs a member with the conventions of the server interfaces: out arguments cleared on entry,
    // argument count checked, every exception turned into EOleException.
    rtl::Variant InvokeMember(const Member& member, InvokeKind kind, std::span<rtl::Variant> args);

protected:
    // Members that are not in the table (dynamic names). The default raises DISP_E_UNKNOWNNAME.
    virtual const Member* FindDynamic(std::string_view name);

private:
    std::string source_;
};

} // namespace com
