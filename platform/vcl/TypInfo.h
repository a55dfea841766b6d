#pragma once
// The registry of classes and their published properties.
//
// Each class registers its name, its parent class, a factory (for classes that streams may create)
// and its published properties: name, kind, getter, setter and default. Streams read and write
// properties through it; an inspector lists them. Property values travel as TValue, the typed value
// of the component stream.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    Binary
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

    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;
    TCollectionItem* Add();
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    const std::string& ItemClassName() const { return itemClass_; }
    TPersistent* GetOwner() const override { return owner_; }
    std::function<void()> OnUpdate;
    void Changed();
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

// Registers the standard classes of this library (idempotent; called by FindClass and the streams).
void RegisterStandardClasses();

} // namespace vcl
