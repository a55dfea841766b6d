#pragma once
// The registry of classes and their published properties.
//
// Each class registers its name, its parent class, a factory (for classes that streams may create)
// and its published properties: name, kind, getter, setter and default. Streams read and write
// properties through it; an inspector lists them. Property values travel as TValue, the typed value
// of the component stream.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vcl/Classes.h"

namespace vcl {

// The value types of the class library's component stream.
enum TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

struct TValue;

struct TStreamProperty {
    std::string Name;
    std::vector<TValue> Value; // exactly one element; a vector keeps TValue incomplete here
    const TValue& Val() const { return Value.front(); }
};

struct TCollectionItemValue {
    bool HasIndex = false;
    std::int64_t Index = 0;
    std::vector<TStreamProperty> Properties;
};

// A typed value as it stands in a stream. Integers keep their width (vaInt8/16/32/64), strings their
// form (vaString, vaLString, vaWString, vaUTF8String); text is UTF-8 in memory.
struct TValue {
    TValueType Type = vaNull;
    std::int64_t Int = 0;                    // integers, currency (scaled by 10000), booleans
    double Float = 0;                        // extended, single, double, date
    std::string Str;                         // strings, identifiers, binary bytes
    std::vector<std::string> Set;            // set element names
    std::vector<TValue> List;                // vaList
    std::vector<TCollectionItemValue> Items; // vaCollection

    static TValue Integer(std::int64_t v); // the smallest integer type that holds v
    static TValue String(std::string v);   // vaString for ASCII up to 255 bytes, else vaLString/vaWString
    static TValue Ident(std::string v);
    static TValue Boolean(bool v);
    static TValue Extended(double v);
    static TValue SetOf(std::vector<std::string> names);
    static TValue Binary(std::string bytes);
    static TValue Strings(const std::vector<std::string>& lines);

    bool IsInteger() const;
    bool IsString() const;
    std::int64_t AsInteger() const; // raises EReadError when the value is not an integer
    std::string AsString() const;   // strings and identifiers
    bool AsBoolean() const;
    double AsFloat() const;

    bool operator==(const TValue& other) const;
};

enum class TPropKind {
    Integer,
    Boolean,
    String,
    Float,
    Enum,
    Set,
    Color,
    Strings,
    Component,
    Class,
    Collection,
    Binary,
    Event
};

class TPersistent;
class TCollection;

struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;
    // The stored value of the property of an object of the class (or a derived one).
    std::function<TValue(const TPersistent&)> Get;
    std::function<void(TPersistent&, const TValue&)> Set;
    // Written only when different from the default (no default: always written).
    bool HasDefault = false;
    TValue Default;
    // For Class properties: the nested persistent object (Font, Constraints, ...).
    std::function<TPersistent*(TPersistent&)> Object;
    // For Collection properties: the collection.
    std::function<TCollection*(TPersistent&)> Collection;
    // Enumeration and set element names, in order of their values.
    std::vector<std::string> Names;
    // For Component properties: sets the referenced component (the reader resolves names).
    std::function<void(TPersistent&, TComponent*)> SetComponent;
    // When set, the property is written only when this says so (in addition to the default test).
    std::function<bool(const TPersistent&)> Stored;
    // For Event properties: sets the handler (a std::function of the event's type held in the any);
    // false when the handler has another type.
    std::function<bool(TPersistent&, const std::any&)> SetEvent;
};

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
// Factory for classes that are not components (nested persistents are never created by streams).

struct TClassInfo {
    std::string Name;
    std::string Parent; // registered name of the parent class; empty for a root
    TComponentFactory Create;
    std::vector<TPropInfo> Properties;
    // True for objects of this class or a derived one (lets unregistered derived classes use the
    // properties of their nearest registered ancestor).
    std::function<bool(const TPersistent&)> IsInstance;
};

class TClassRegistry {
public:
    static TClassRegistry& Instance();

    // Adds or replaces a class.
    void Register(TClassInfo info);
    // Adds properties to a registered class (after its own).
    void AddProperties(std::string_view className, std::vector<TPropInfo> props);
    const TClassInfo* Find(std::string_view name) const;
    // The class's own properties after those of its ancestors (an override by name replaces the
    // ancestor's entry in place).
    std::vector<const TPropInfo*> Properties(std::string_view className) const;
    const TPropInfo* FindProperty(std::string_view className, std::string_view propName) const;
    bool InheritsFrom(std::string_view className, std::string_view ancestor) const;
    std::vector<std::string> ClassNames() const;
    // The registered class of an object: its own, or the nearest registered ancestor.
    const TClassInfo* ClassOf(const TPersistent& object) const;
    int Depth(const TClassInfo* info) const;

private:
    TClassRegistry();
    struct Impl;
    Impl* impl_;
};

// Registers a class whose streams may create it. The class must already have a registered
// ancestor (given by parent) or be a root.
void RegisterClass(TClassInfo info);
// Registers a class under its own name, inheriting every property of an already registered class,
// with a factory of its own.
void RegisterClassAlias(const std::string& name, const std::string& parent, TComponentFactory create);
// The registered class; raises EClassNotFound "Class X not found".
const TClassInfo& FindClass(std::string_view name);
const TClassInfo* GetClass(std::string_view name);

// Properties by name on a live object. Dotted names reach nested objects ("Font.Name").
TValue GetPropValue(const TPersistent& object, std::string_view path);
void SetPropValue(TPersistent& object, std::string_view path, const TValue& value);
// Inspector view: every published property with its value shown as text (the text-stream form).
struct TPropertyListing {
    std::string Name;
    TPropKind Kind;
    std::string Value;
};
// (events are not listed)
std::vector<TPropertyListing> ListProperties(const TPersistent& object);

// The base of a collection's items (status bar panels, ...).
class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollection* Collection() const { return collection_; }
    int Index() const;

private:
    friend class TCollection;
    TCollection* collection_;
};

// An owned list of items of one class, streamed as vaCollection.
class TCollection : public TPersistent {
public:
    using ItemFactory = std::function<TCollectionItem*(TCollection*)>;
    TCollection(TPersistent* owner, std::string itemClass, ItemFactory factory);
    ~TCollection() override;

    // (a collection that stands for a list kept elsewhere, as a grid's columns, overrides these)
    virtual int Count() const { return static_cast<int>(items_.size()); }
    virtual TCollectionItem* Items(int index) const;
    virtual TCollectionItem* Add();
    virtual void Delete(int index);
    virtual void Clear();
    virtual void Move(int from, int to);
    const std::string& ItemClassName() const { return itemClass_; }
    TPersistent* GetOwner() const override { return owner_; }
    std::function<void()> OnUpdate;
    void Changed();
    // An item changed (nullptr: the whole collection): Changed, then OnItemChange. Items call it from
    // their setters; a collection may add to it (repaint its control) and call the inherited one.
    virtual void Update(TCollectionItem* item);
    std::function<void(TCollection* Sender, TCollectionItem* Item)> OnItemChange;
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

private:
    friend class TCollectionItem;
    TPersistent* owner_;
    std::string itemClass_;
    ItemFactory factory_;
    std::vector<TCollectionItem*> items_;
    int updating_ = 0;
    bool destroying_ = false;
};

// Helpers for registering properties of a class.
TPropInfo IntProp(std::string name, std::function<std::int64_t(const TPersistent&)> get,
                  std::function<void(TPersistent&, std::int64_t)> set, bool hasDefault = false,
                  std::int64_t def = 0);
TPropInfo BoolProp(std::string name, std::function<bool(const TPersistent&)> get,
                   std::function<void(TPersistent&, bool)> set, bool def);
TPropInfo StrProp(std::string name, std::function<std::string(const TPersistent&)> get,
                  std::function<void(TPersistent&, const std::string&)> set, bool hasDefault = true,
                  std::string def = {});
TPropInfo FloatProp(std::string name, std::function<double(const TPersistent&)> get,
                    std::function<void(TPersistent&, double)> set, bool hasDefault = false, double def = 0);
TPropInfo EnumProp(std::string name, std::vector<std::string> names,
                   std::function<int(const TPersistent&)> get, std::function<void(TPersistent&, int)> set,
                   bool hasDefault, int def);
TPropInfo SetProp(std::string name, std::vector<std::string> names,
                  std::function<unsigned(const TPersistent&)> get,
                  std::function<void(TPersistent&, unsigned)> set, bool hasDefault, unsigned def);
TPropInfo ColorProp(std::string name, std::function<std::int32_t(const TPersistent&)> get,
                    std::function<void(TPersistent&, std::int32_t)> set, bool hasDefault, std::int32_t def);
TPropInfo ClassProp(std::string name, std::function<TPersistent*(TPersistent&)> object);
TPropInfo StringsProp(std::string name, std::function<std::vector<std::string>(const TPersistent&)> get,
                      std::function<void(TPersistent&, const std::vector<std::string>&)> set);
TPropInfo ComponentProp(std::string name, std::function<TComponent*(const TPersistent&)> get,
                        std::function<void(TPersistent&, TComponent*)> set);
TPropInfo CollectionProp(std::string name, std::function<TCollection*(TPersistent&)> collection);

// Registration by member pointers: one line per published property, its getter, its setter and its
// default ("no default" = always written):
//   IntProp("Width", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23)
//   EnumProp("Align", AlignNames(), &TControl::Align, &TControl::SetAlign, alNone)
// The getter and the setter may belong to different classes of the object's ancestry; members of a
// mix-in that is no persistent name the registered class first: StrProp<TDBEdit>("DataField", ...).
namespace detail {
template <class M> struct Getter;
template <class C, class R> struct Getter<R (C::*)() const> { using Class = C; };
template <class C, class R> struct Getter<R (C::*)() const noexcept> { using Class = C; };
template <class M> struct Setter;
template <class C, class A> struct Setter<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};
template <class C, class A> struct Setter<void (C::*)(A) noexcept> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};
// The object as the class that declares the member, or as Obj when given (members of a mix-in).
template <class Obj, class Declared> using ObjectOf = std::conditional_t<std::is_void_v<Obj>, Declared, Obj>;
template <class Obj, class G> decltype(auto) Read(G get, const TPersistent& o) {
    return (static_cast<const ObjectOf<Obj, typename Getter<G>::Class>&>(o).*get)();
}
template <class Obj, class S, class V> void Write(S set, TPersistent& o, V&& v) {
    (static_cast<ObjectOf<Obj, typename Setter<S>::Class>&>(o).*
     set)(static_cast<typename Setter<S>::Arg>(std::forward<V>(v)));
}
template <class M>
concept MemberGetter = std::is_member_function_pointer_v<M>;
} // namespace detail

template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo IntProp(std::string name, R (C::*get)() const, S set,
                  std::optional<std::int64_t> def = std::nullopt) {
    return IntProp(
        std::move(name),
        [get](const TPersistent& o) { return static_cast<std::int64_t>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, std::int64_t v) { detail::Write<Obj>(set, o, v); }, def.has_value(),
        def.value_or(0));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo BoolProp(std::string name, R (C::*get)() const, S set, bool def) {
    return BoolProp(
        std::move(name), [get](const TPersistent& o) { return static_cast<bool>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, bool v) { detail::Write<Obj>(set, o, v); }, def);
}
// Strings default to empty; pass std::nullopt to write them always.
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo StrProp(std::string name, R (C::*get)() const, S set,
                  std::optional<std::string> def = std::string()) {
    return StrProp(
        std::move(name), [get](const TPersistent& o) { return std::string(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, const std::string& v) { detail::Write<Obj>(set, o, v); }, def.has_value(),
        def.value_or(std::string()));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo FloatProp(std::string name, R (C::*get)() const, S set, std::optional<double> def = std::nullopt) {
    return FloatProp(
        std::move(name),
        [get](const TPersistent& o) { return static_cast<double>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, double v) { detail::Write<Obj>(set, o, v); }, def.has_value(), def.value_or(0));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo EnumProp(std::string name, std::vector<std::string> names, R (C::*get)() const, S set,
                   std::optional<int> def = std::nullopt) {
    return EnumProp(
        std::move(name), std::move(names),
        [get](const TPersistent& o) { return static_cast<int>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, int v) { detail::Write<Obj>(set, o, v); }, def.has_value(), def.value_or(0));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo SetProp(std::string name, std::vector<std::string> names, R (C::*get)() const, S set,
                  std::optional<unsigned> def = std::nullopt) {
    return SetProp(
        std::move(name), std::move(names),
        [get](const TPersistent& o) { return static_cast<unsigned>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, unsigned v) { detail::Write<Obj>(set, o, v); }, def.has_value(),
        def.value_or(0));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo ColorProp(std::string name, R (C::*get)() const, S set,
                    std::optional<std::int32_t> def = std::nullopt) {
    return ColorProp(
        std::move(name),
        [get](const TPersistent& o) { return static_cast<std::int32_t>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, std::int32_t v) { detail::Write<Obj>(set, o, v); }, def.has_value(),
        def.value_or(0));
}
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo StringsProp(std::string name, R (C::*get)() const, S set) {
    return StringsProp(
        std::move(name),
        [get](const TPersistent& o) { return std::vector<std::string>(detail::Read<Obj>(get, o)); },
        [set](TPersistent& o, const std::vector<std::string>& v) { detail::Write<Obj>(set, o, v); });
}
// A component reference: the setter takes a pointer to the referenced class; a component of
// another class is set as none.
template <class Obj = void, class C, class R, detail::MemberGetter S>
TPropInfo ComponentProp(std::string name, R (C::*get)() const, S set) {
    using Target = std::remove_pointer_t<typename detail::Setter<S>::Arg>;
    return ComponentProp(
        std::move(name),
        [get](const TPersistent& o) -> TComponent* {
            return static_cast<TComponent*>(detail::Read<Obj>(get, o));
        },
        [set](TPersistent& o, TComponent* c) { detail::Write<Obj>(set, o, dynamic_cast<Target*>(c)); });
}
// A nested object (Font, Constraints, Title, ...) reached by a getter returning a reference or pointer.
template <class C, class R> TPropInfo ClassProp(std::string name, R& (C::*object)()) {
    return ClassProp(std::move(name),
                     [object](TPersistent& o) -> TPersistent* { return &(static_cast<C&>(o).*object)(); });
}
template <class C, class R> TPropInfo CollectionProp(std::string name, R& (C::*collection)()) {
    return CollectionProp(std::move(name), [collection](TPersistent& o) -> TCollection* {
        return &(static_cast<C&>(o).*collection)();
    });
}

// An event (a std::function member "OnX"). Form files bind it by method name; the name is written back.
template <class C, class F> TPropInfo EventProp(std::string name, F C::*member) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TPropKind::Event;
    p.Get = [name](const TPersistent& o) {
        const std::string* method = o.EventMethod(name);
        return method ? TValue::Ident(*method) : TValue{};
    };
    p.SetEvent = [member](TPersistent& o, const std::any& handler) {
        const F* fn = std::any_cast<F>(&handler);
        if (!fn) return false;
        static_cast<C&>(o).*member = *fn;
        return true;
    };
    p.HasDefault = true;
    return p;
}

// Registers the standard classes of this library (idempotent; called by FindClass and the streams).
void RegisterStandardClasses();

} // namespace vcl
