/*
 * Holds the runtime type information of the component classes: a variant value, a registry of
 * classes with their properties, and reading and writing of properties by dotted path. A path call
 * finds the registered class of an object, looks the name up in that class's merged property list
 * and runs the getter or setter stored there. The helpers at the end build those property records,
 * wrapping typed accessors so that they exchange TValue. The registry's lookups share caches
 * guarded by one mutex, and a class has to be registered after its parent. Owned, ordered
 * collections with change notification are here too.
 */
#include "vcl/TypInfo.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "vcl/ComponentStream.h"
#include "vcl/Graphics.h"

namespace vcl {

// ---- values

TValue TValue::Integer(std::int64_t v) {
    TValue t;
    t.Int = v;
    // The narrowest type that holds the value is chosen: 127 gives vaInt8, 128 gives vaInt16,
    // 40000 gives vaInt32. Equal numbers therefore get equal types, which operator== relies on.
    if (v >= -128 && v <= 127)
        t.Type = vaInt8;
    else if (v >= -32768 && v <= 32767)
        t.Type = vaInt16;
    else if (v >= INT32_MIN && v <= INT32_MAX)
        t.Type = vaInt32;
    else
        t.Type = vaInt64;
    return t;
}

TValue TValue::String(std::string v) {
    TValue t;
    bool ascii = std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Any byte from 0x80 up makes it vaWString whatever the length; pure ASCII is vaString up to
    // 255 bytes and vaLString from 256. Str keeps the bytes as they came in each case. The size is
    // read before the string is moved away.
    t.Type = !ascii ? vaWString : v.size() <= 255 ? vaString : vaLString;
    t.Str = std::move(v);
    return t;
}

TValue TValue::Ident(std::string v) {
    TValue t;
    t.Type = vaIdent;
    t.Str = std::move(v);
    return t;
}

TValue TValue::Boolean(bool v) {
    TValue t;
    t.Type = v ? vaTrue : vaFalse;
    // The type alone carries the value, but Int is filled as well so that AsInteger gives 0 or 1.
    t.Int = v;
    return t;
}

TValue TValue::Extended(double v) {
    TValue t;
    t.Type = vaExtended;
    t.Float = v;
    return t;
}

TValue TValue::SetOf(std::vector<std::string> names) {
    TValue t;
    t.Type = vaSet;
    t.Set = std::move(names);
    return t;
}

TValue TValue::Binary(std::string bytes) {
    TValue t;
    t.Type = vaBinary;
    t.Str = std::move(bytes);
    return t;
}

TValue TValue::Strings(const std::vector<std::string>& lines) {
    TValue t;
    t.Type = vaList;
    for (auto& l : lines)
        t.List.push_back(String(l));
    return t;
}

bool TValue::IsInteger() const {
    return Type == vaInt8 || Type == vaInt16 || Type == vaInt32 || Type == vaInt64;
}
bool TValue::IsString() const {
    return Type == vaString || Type == vaLString || Type == vaWString || Type == vaUTF8String;
}

// Booleans convert to 0 or 1; a float or a string throws instead of being converted.
std::int64_t TValue::AsInteger() const {
    if (IsInteger()) return Int;
    if (Type == vaFalse || Type == vaTrue) return Int;
    throw EReadError("Invalid property value");
}

// An identifier reads as its name and vaNil as an empty string, so a string property accepts these
// as well as the four string types.
std::string TValue::AsString() const {
    if (IsString() || Type == vaIdent) return Str;
    if (Type == vaNil) return {};
    throw EReadError("Invalid property value");
}

// Accepts the identifiers True and False in any case. Integers are refused, although AsInteger
// accepts booleans.
bool TValue::AsBoolean() const {
    if (Type == vaTrue) return true;
    if (Type == vaFalse) return false;
    if (Type == vaIdent) {
        if (SameText(Str, "True")) return true;
        if (SameText(Str, "False")) return false;
    }
    throw EReadError("Invalid property value");
}

double TValue::AsFloat() const {
    if (Type == vaExtended || Type == vaSingle || Type == vaDouble || Type == vaDate) return Float;
    // Currency is kept as an integer count of ten-thousandths: Int 12500 reads as 1.25.
    if (Type == vaCurrency) return static_cast<double>(Int) / 10000.0;
    if (IsInteger()) return static_cast<double>(Int);
    throw EReadError("Invalid property value");
}

// Compares type first, then the one field that type uses. There is no conversion: Integer(5) and
// Extended(5.0) differ, and so do an identifier and a string with the same text.
bool TValue::operator==(const TValue& o) const {
    if (Type != o.Type) return false;
    switch (Type) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
    case vaCurrency:
        return Int == o.Int;
    case vaExtended:
    case vaSingle:
    case vaDouble:
    case vaDate:
        return Float == o.Float;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
    case vaIdent:
    case vaBinary:
        return Str == o.Str;
    case vaSet:
        // Order and case of the names count here. Values made by SetProp list their names in
        // declaration order, so two equal sets from there compare equal.
        return Set == o.Set;
    case vaList:
        return List == o.List;
    case vaCollection:
        if (Items.size() != o.Items.size()) return false;
        for (std::size_t i = 0; i < Items.size(); ++i) {
            auto& a = Items[i];
            auto& b = o.Items[i];
            // Items match only with the same index data and the same properties in the same order;
            // property names are compared with case.
            if (a.HasIndex != b.HasIndex || a.Index != b.Index || a.Properties.size() != b.Properties.size())
                return false;
            for (std::size_t k = 0; k < a.Properties.size(); ++k)
                if (a.Properties[k].Name != b.Properties[k].Name ||
                    !(a.Properties[k].Val() == b.Properties[k].Val()))
                    return false;
        }
        return true;
    default:
        // For vaTrue, vaFalse and vaNil the type says everything, so equal types are enough.
        return true;
    }
}

// ---- registry

namespace {

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Key(std::string_view s) {
    std::string k(s);
    for (auto& c : k)
        c = LowerAscii(c);
    return k;
}

// Orders names as their lower-case keys order (byte by byte, unsigned), so a map keyed by Key(name) is
// searched with the name itself and iterates as before.
struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
            const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
            // The first differing byte decides. Comparing unsigned puts bytes from 0x80 after
            // ASCII, as std::string does.
            if (x != y) return x < y;
        }
        // When one name is a prefix of the other the shorter comes first: TEdit before TEditor.
        return a.size() < b.size();
    }
};

// Hashes the folded bytes, because names that KeyEqual calls equal must have equal hashes;
// otherwise a lookup in another case would search the wrong bucket and miss.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 1469598103934665603ULL;
        for (char c : s) {
            h ^= static_cast<unsigned char>(LowerAscii(c));
            h *= 1099511628211ULL;
        }
        return h;
    }
};

struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// A class's properties with its ancestors', and the same by name in any case (names are unique in the
// list, as SameText compares them).
struct ClassProperties {
    // Ancestors' properties come first. The pointers lead into the Properties vectors of the
    // registered classes and own nothing, so they go stale when such a vector grows or is
    // replaced.
    std::vector<const TPropInfo*> List;
    std::unordered_map<std::string, const TPropInfo*, KeyHash, KeyEqual> ByName;
};

} // namespace

struct TClassRegistry::Impl {
    // Recursive because methods that hold it call Find, which locks it again: InheritsFrom, Depth
    // under ClassOf, and PropertiesOf.
    mutable std::recursive_mutex mutex;
    // Map nodes do not move when others are added, so a TClassInfo pointer handed out by Find
    // stays valid after the lock is released. Registering the same name again overwrites the
    // contents in place.
    std::map<std::string, TClassInfo, KeyLess> classes; // key: lower-case name
    // property lists with their ancestors', by lower-case class name; cleared when a class registers
    mutable std::map<std::string, ClassProperties, KeyLess> properties;
    // Unlike the maps above, this one is keyed by the exact spelling. A null entry means that no
    // registered class fits.
    mutable std::map<std::string, const TClassInfo*> classOf; // by C++ class name
    // the same by the object's dynamic type, in front of classOf (an object's class name is its type's)
    mutable std::unordered_map<const std::type_info*, const TClassInfo*> classOfType;

    const ClassProperties& PropertiesOf(const TClassRegistry& reg, std::string_view className) const;
};

TClassRegistry::TClassRegistry() : impl_(new Impl) {}

TClassRegistry& TClassRegistry::Instance() {
    // Created on first use and never deleted, so it can still be used while other static objects
    // are being destroyed.
    static TClassRegistry* registry = new TClassRegistry();
    return *registry;
}

// Adds a class or replaces the one with the same name in any case. All three caches are dropped:
// merged lists may point into the replaced properties, and a cached ClassOf answer, null included,
// may no longer be the best one.
void TClassRegistry::Register(TClassInfo info) {
    std::lock_guard lock(impl_->mutex);
    impl_->classes[Key(info.Name)] = std::move(info);
    impl_->properties.clear();
    impl_->classOf.clear();
    impl_->classOfType.clear();
}

void TClassRegistry::AddProperties(std::string_view className, std::vector<TPropInfo> props) {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->classes.find(Key(className));
    if (it == impl_->classes.end()) throw EClassNotFound("Class " + std::string(className) + " not found");
    for (auto& p : props)
        it->second.Properties.push_back(std::move(p));
    // Appending can move the vector's elements, which would leave dangling pointers in the merged
    // lists. The ClassOf caches stay, since they point to the class records, and these have not
    // moved.
    impl_->properties.clear();
}

const TClassInfo* TClassRegistry::Find(std::string_view name) const {
    std::lock_guard lock(impl_->mutex);
    // The name is searched as given, without building a lower-case key, because KeyLess folds case
    // itself.
    auto it = impl_->classes.find(name);
    return it == impl_->classes.end() ? nullptr : &it->second;
}

// Builds the merged property list of a class on first request and caches it. The caller must hold
// the mutex, and the returned reference is good only until a registration clears the cache. An
// unknown class gets an empty list, which is cached as well until the next registration.
const ClassProperties& TClassRegistry::Impl::PropertiesOf(const TClassRegistry& reg,
                                                          std::string_view className) const {
    auto cached = properties.find(className);
    if (cached != properties.end()) return cached->second;
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = reg.Find(className); c; c = c->Parent.empty() ? nullptr : reg.Find(c->Parent)) {
        chain.push_back(c);
        // Stops a chain of parents that loops back on itself from running forever.
        if (chain.size() > 64) break;
    }
    ClassProperties out;
    // Walks from the root ancestor down to the class itself, so that a descendant's declaration
    // comes later and wins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& p : (*it)->Properties) {
            auto same = std::find_if(out.List.begin(), out.List.end(),
                                     [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
            // A redeclared property takes the inherited one's place. With Name and Color in the
            // parent and Color and Width in the child, the list is Name, the child's Color, Width.
            if (same != out.List.end())
                *same = &p;
            else
                out.List.push_back(&p);
        }
    for (const TPropInfo* p : out.List)
        out.ByName.emplace(p->Name, p);
    return properties[Key(className)] = std::move(out);
}

std::vector<const TPropInfo*> TClassRegistry::Properties(std::string_view className) const {
    std::lock_guard lock(impl_->mutex);
    // Returned as a copy made under the lock, since another thread may clear the cache afterwards.
    return impl_->PropertiesOf(*this, className).List;
}

const TPropInfo* TClassRegistry::FindProperty(std::string_view className, std::string_view propName) const {
    std::lock_guard lock(impl_->mutex);
    const ClassProperties& props = impl_->PropertiesOf(*this, className);
    auto it = props.ByName.find(propName);
    return it == props.ByName.end() ? nullptr : it->second;
}

// True also when both names are the same, even if that class is not registered. The parent's name
// is compared before it is looked up, so a parent that is named but not registered still counts.
bool TClassRegistry::InheritsFrom(std::string_view className, std::string_view ancestor) const {
    if (SameText(className, ancestor)) return true;
    std::lock_guard lock(impl_->mutex);
    int guard = 0;
    for (const TClassInfo* c = Find(className); c && guard < 64; ++guard) {
        if (SameText(c->Name, ancestor)) return true;
        if (c->Parent.empty()) return false;
        if (SameText(c->Parent, ancestor)) return true;
        c = Find(c->Parent);
    }
    return false;
}

// Counts the steps up to a class without a parent: 0 for a root, 1 for its direct child. The limit
// of 64 ends a looping chain.
int TClassRegistry::Depth(const TClassInfo* c) const {
    int d = 0;
    while (c && !c->Parent.empty() && d < 64) {
        c = Find(c->Parent);
        ++d;
    }
    return d;
}

// Finds the registered class for an object in steps of rising cost: by dynamic type, by cached
// class name, by registered name, and last by asking each class whether the object is an instance.
// Each answer is stored so that the next object of that type ends at the first step. Returns
// nullptr when nothing fits.
const TClassInfo* TClassRegistry::ClassOf(const TPersistent& object) const {
    const std::type_info* type = &typeid(object);
    {
        std::lock_guard lock(impl_->mutex);
        auto known = impl_->classOfType.find(type);
        if (known != impl_->classOfType.end()) return known->second;
    }
    // Runs with the mutex released; the lock is taken again for the name lookups below.
    std::string name = object.ClassName();
    std::lock_guard lock(impl_->mutex);
    auto cached = impl_->classOf.find(name);
    if (cached != impl_->classOf.end()) return impl_->classOfType[type] = cached->second;
    if (const TClassInfo* c = Find(name)) return impl_->classOfType[type] = impl_->classOf[name] = c;
    const TClassInfo* best = nullptr;
    int bestDepth = -1;
    for (auto& [k, info] : impl_->classes) {
        // Classes registered without an IsInstance test, such as those from RegisterClassAlias,
        // can be found by name only.
        if (!info.IsInstance || !info.IsInstance(object)) continue;
        int d = Depth(&info);
        // The deepest match is the most specific one: for an unregistered subclass of a button,
        // the button's class beats its control ancestor. At equal depth the first in name order
        // stays.
        if (d > bestDepth) {
            best = &info;
            bestDepth = d;
        }
    }
    impl_->classOfType[type] = impl_->classOf[name] = best;
    return best;
}

// Lists the names in the spelling they were registered with, ordered without regard to case.
std::vector<std::string> TClassRegistry::ClassNames() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> out;
    for (auto& [k, v] : impl_->classes)
        out.push_back(v.Name);
    return out;
}

void RegisterClass(TClassInfo info) {
    // The standard classes must be in first, or a parent among them would be reported as not found
    // below.
    RegisterStandardClasses();
    if (!info.Parent.empty() && !TClassRegistry::Instance().Find(info.Parent))
        throw EClassNotFound("Class " + info.Parent + " not found");
    TClassRegistry::Instance().Register(std::move(info));
}

// The new class has no properties of its own; it gets its parent's through the merged list.
void RegisterClassAlias(const std::string& name, const std::string& parent, TComponentFactory create) {
    TClassInfo info;
    info.Name = name;
    info.Parent = parent;
    info.Create = std::move(create);
    RegisterClass(std::move(info));
}

const TClassInfo* GetClass(std::string_view name) {
    RegisterStandardClasses();
    return TClassRegistry::Instance().Find(name);
}

const TClassInfo& FindClass(std::string_view name) {
    const TClassInfo* c = GetClass(name);
    if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
    return *c;
}

// ---- properties by name

namespace {

// Finds the property on the object's own class or an ancestor. An object with no registered class
// gives the same error as an unknown property.
const TPropInfo& PropOf(const TPersistent& obj, std::string_view name) {
    RegisterStandardClasses();
    auto& reg = TClassRegistry::Instance();
    const TClassInfo* cls = reg.ClassOf(obj);
    const TPropInfo* p = cls ? reg.FindProperty(cls->Name, name) : nullptr;
    if (!p) throw EReadError("Property " + std::string(name) + " does not exist");
    return *p;
}

// Follows the dots of a path to the object that holds the last property. For Font.Color it fetches
// the Font object, returns it and sets last to Color; without a dot it returns obj itself. The
// view in last points into the caller's path text, which must outlive it.
TPersistent& Resolve(TPersistent& obj, std::string_view path, std::string_view& last) {
    TPersistent* cur = &obj;
    for (;;) {
        auto dot = path.find('.');
        if (dot == std::string_view::npos) {
            last = path;
            return *cur;
        }
        const TPropInfo& p = PropOf(*cur, path.substr(0, dot));
        if (p.Kind != TPropKind::Class || !p.Object)
            throw EReadError("Property " + std::string(path.substr(0, dot)) + " is not an object");
        TPersistent* next = p.Object(*cur);
        if (!next) throw EReadError("Property " + std::string(path.substr(0, dot)) + " is empty");
        cur = next;
        path = path.substr(dot + 1);
    }
}

} // namespace

TValue GetPropValue(const TPersistent& object, std::string_view path) {
    std::string_view last;
    // The cast is needed because Resolve and the Object accessors take a mutable object; the value
    // itself is read through Get, which takes it as const.
    TPersistent& target = Resolve(const_cast<TPersistent&>(object), path, last);
    const TPropInfo& p = PropOf(target, last);
    if (!p.Get) throw EReadError("Property " + std::string(last) + " cannot be read");
    return p.Get(target);
}

void SetPropValue(TPersistent& object, std::string_view path, const TValue& value) {
    std::string_view last;
    TPersistent& target = Resolve(object, path, last);
    const TPropInfo& p = PropOf(target, last);
    if (!p.Set) throw EReadError("Property " + std::string(last) + " is read-only");
    p.Set(target, value);
}

std::vector<TPropertyListing> ListProperties(const TPersistent& object) {
    RegisterStandardClasses();
    std::vector<TPropertyListing> out;
    auto& reg = TClassRegistry::Instance();
    const TClassInfo* cls = reg.ClassOf(object);
    if (!cls) return out;
    for (const TPropInfo* p : reg.Properties(cls->Name)) {
        // Events are left out. A property of another kind without a getter is still listed, with
        // an empty value.
        if (p->Kind == TPropKind::Event) continue;
        TPropertyListing l;
        l.Name = p->Name;
        l.Kind = p->Kind;
        if (p->Kind == TPropKind::Class) {
            l.Value = "(" +
                      (p->Object ? p->Object(const_cast<TPersistent&>(object))->ClassName() : std::string()) +
                      ")";
        } else if (p->Kind == TPropKind::Collection) {
            l.Value =
                "(" + std::to_string(p->Collection(const_cast<TPersistent&>(object))->Count()) + " items)";
        } else if (p->Get) {
            l.Value = ValueToText(p->Get(object));
        }
        out.push_back(std::move(l));
    }
    return out;
}

// ---- collections

TCollectionItem::TCollectionItem(TCollection* collection) : collection_(collection) {}
TCollectionItem::~TCollectionItem() {
    // Deleting an item directly takes it out of its collection. While the collection itself
    // deletes its items this is skipped, since erasing would disturb the loop running over the
    // same vector.
    if (collection_ && !collection_->destroying_) {
        auto& v = collection_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        collection_->Changed();
    }
}
int TCollectionItem::Index() const {
    if (!collection_) return -1;
    auto& v = collection_->items_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TCollection::TCollection(TPersistent* owner, std::string itemClass, ItemFactory factory)
    : owner_(owner), itemClass_(std::move(itemClass)), factory_(std::move(factory)) {}

TCollection::~TCollection() {
    // Set before the loop so that the items neither erase themselves nor raise OnUpdate on a
    // collection that is going away.
    destroying_ = true;
    for (auto* i : items_)
        delete i;
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = factory_(this);
    // The item's constructor only records its collection; it joins the list here, at the end. The
    // collection owns it from now on.
    items_.push_back(item);
    Changed();
    return item;
}

void TCollection::Delete(int index) {
    // The item's destructor removes it from the list and reports the change; a bad index throws in
    // Items before anything is deleted.
    delete Items(index);
}

void TCollection::Clear() {
    if (items_.empty()) return;
    // With the flag set the items leave the list alone, so it is emptied once and one change is
    // reported instead of one per item.
    destroying_ = true;
    for (auto* i : items_)
        delete i;
    items_.clear();
    destroying_ = false;
    Changed();
}

void TCollection::Move(int from, int to) {
    TCollectionItem* item = Items(from);
    items_.erase(items_.begin() + from);
    // The target counts positions after the removal and is clamped to the shortened list. For A,
    // B, C, Move(0, 1) gives B, A, C and Move(0, 9) gives B, C, A.
    to = std::clamp(to, 0, Count());
    items_.insert(items_.begin() + to, item);
    Changed();
}

void TCollection::Changed() {
    // Held back while an update is open; EndUpdate reports once when the outermost one closes.
    if (updating_ == 0 && OnUpdate) OnUpdate();
}

void TCollection::Update(TCollectionItem* item) {
    // Only OnUpdate is held back during an update; OnItemChange is raised at once.
    Changed();
    if (OnItemChange) OnItemChange(this, item);
}

void TCollection::EndUpdate() {
    // An EndUpdate without a matching begin is ignored, so the counter does not go below zero.
    if (updating_ > 0 && --updating_ == 0) Changed();
}

// ---- property helpers

TPropInfo IntProp(std::string name, std::function<std::int64_t(const TPersistent&)> get,
                  std::function<void(TPersistent&, std::int64_t)> set, bool hasDefault, std::int64_t def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Integer;
    p.Get = [get](const TPersistent& o) { return TValue::Integer(get(o)); };
    // The conversion runs before the setter, so a value of the wrong type throws and leaves the
    // object unchanged. The other typed helpers work the same way.
    p.Set = [set](TPersistent& o, const TValue& v) { set(o, v.AsInteger()); };
    p.HasDefault = hasDefault;
    p.Default = TValue::Integer(def);
    return p;
}

TPropInfo BoolProp(std::string name, std::function<bool(const TPersistent&)> get,
                   std::function<void(TPersistent&, bool)> set, bool def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Boolean;
    p.Get = [get](const TPersistent& o) { return TValue::Boolean(get(o)); };
    p.Set = [set](TPersistent& o, const TValue& v) { set(o, v.AsBoolean()); };
    p.HasDefault = true;
    p.Default = TValue::Boolean(def);
    return p;
}

TPropInfo StrProp(std::string name, std::function<std::string(const TPersistent&)> get,
                  std::function<void(TPersistent&, const std::string&)> set, bool hasDefault,
                  std::string def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::String;
    p.Get = [get](const TPersistent& o) { return TValue::String(get(o)); };
    p.Set = [set](TPersistent& o, const TValue& v) { set(o, v.AsString()); };
    p.HasDefault = hasDefault;
    p.Default = TValue::String(std::move(def));
    return p;
}

TPropInfo FloatProp(std::string name, std::function<double(const TPersistent&)> get,
                    std::function<void(TPersistent&, double)> set, bool hasDefault, double def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Float;
    p.Get = [get](const TPersistent& o) { return TValue::Extended(get(o)); };
    // AsFloat accepts integers too, so a whole number stored as vaInt8 can set a float property.
    p.Set = [set](TPersistent& o, const TValue& v) { set(o, v.AsFloat()); };
    p.HasDefault = hasDefault;
    p.Default = TValue::Extended(def);
    return p;
}

TPropInfo EnumProp(std::string name, std::vector<std::string> names,
                   std::function<int(const TPersistent&)> get, std::function<void(TPersistent&, int)> set,
                   bool hasDefault, int def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Enum;
    p.Names = names;
    p.Get = [get, names](const TPersistent& o) {
        int v = get(o);
        // A number without a name is passed on as an integer, and the setter below takes integers
        // as well, so such a value survives a read and a write.
        if (v < 0 || v >= static_cast<int>(names.size())) return TValue::Integer(v);
        return TValue::Ident(names[static_cast<std::size_t>(v)]);
    };
    std::string pname = p.Name;
    p.Set = [set, names, pname](TPersistent& o, const TValue& v) {
        if (v.Type == vaIdent) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (SameText(names[i], v.Str)) return set(o, static_cast<int>(i));
            throw EReadError("Invalid property value " + v.Str + " of " + pname);
        }
        set(o, static_cast<int>(v.AsInteger()));
    };
    p.HasDefault = hasDefault;
    // A default outside the names leaves Default as an empty value.
    if (def >= 0 && def < static_cast<int>(names.size()))
        p.Default = TValue::Ident(names[static_cast<std::size_t>(def)]);
    return p;
}

TPropInfo SetProp(std::string name, std::vector<std::string> names,
                  std::function<unsigned(const TPersistent&)> get,
                  std::function<void(TPersistent&, unsigned)> set, bool hasDefault, unsigned def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Set;
    p.Names = names;
    // Bit i stands for names[i]: with names A, B, C the bits 5 give A and C. Bits without a name
    // are dropped, and the names must fit into the bits of an unsigned.
    auto toValue = [names](unsigned bits) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (bits & (1u << i)) out.push_back(names[i]);
        return TValue::SetOf(out);
    };
    p.Get = [get, toValue](const TPersistent& o) { return toValue(get(o)); };
    std::string pname = p.Name;
    p.Set = [set, names, pname](TPersistent& o, const TValue& v) {
        if (v.Type != vaSet) throw EReadError("Invalid property value of " + pname);
        // The bits are collected first and handed over once, so one unknown name throws before
        // anything is set. A repeated name does no harm.
        unsigned bits = 0;
        for (auto& s : v.Set) {
            bool found = false;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (SameText(names[i], s)) {
                    bits |= 1u << i;
                    found = true;
                }
            if (!found) throw EReadError("Invalid property value " + s + " of " + pname);
        }
        set(o, bits);
    };
    p.HasDefault = hasDefault;
    p.Default = toValue(def);
    return p;
}

TPropInfo ColorProp(std::string name, std::function<std::int32_t(const TPersistent&)> get,
                    std::function<void(TPersistent&, std::int32_t)> set, bool hasDefault, std::int32_t def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Color;
    // A colour with a known identifier is written by name, others as a number; the setter accepts
    // both forms.
    auto toValue = [](std::int32_t c) {
        std::string ident;
        if (ColorToIdent(c, ident)) return TValue::Ident(ident);
        return TValue::Integer(c);
    };
    p.Get = [get, toValue](const TPersistent& o) { return toValue(get(o)); };
    p.Set = [set](TPersistent& o, const TValue& v) {
        if (v.Type == vaIdent) {
            TColor c;
            if (!IdentToColor(v.Str, c)) throw EReadError("Invalid property value " + v.Str);
            return set(o, c);
        }
        set(o, static_cast<std::int32_t>(v.AsInteger()));
    };
    p.HasDefault = hasDefault;
    p.Default = toValue(def);
    return p;
}

// Has neither Get nor Set: the object is reached through Object, and its own properties by a
// dotted path.
TPropInfo ClassProp(std::string name, std::function<TPersistent*(TPersistent&)> object) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Class;
    p.Object = std::move(object);
    return p;
}

TPropInfo StringsProp(std::string name, std::function<std::vector<std::string>(const TPersistent&)> get,
                      std::function<void(TPersistent&, const std::vector<std::string>&)> set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Strings;
    p.Get = [get](const TPersistent& o) { return TValue::Strings(get(o)); };
    p.Set = [set](TPersistent& o, const TValue& v) {
        if (v.Type != vaList) throw EReadError("Invalid property value");
        std::vector<std::string> lines;
        // Every entry is converted before the setter runs, so one that is not text throws with the
        // old lines still in place.
        for (auto& e : v.List)
            lines.push_back(e.AsString());
        set(o, lines);
    };
    p.HasDefault = true;
    p.Default = TValue::Strings({});
    return p;
}

TPropInfo ComponentProp(std::string name, std::function<TComponent*(const TPersistent&)> get,
                        std::function<void(TPersistent&, TComponent*)> set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Component;
    p.Get = [get](const TPersistent& o) {
        TComponent* c = get(o);
        // An unset reference gives the same empty value as Default below, so the two compare
        // equal.
        if (!c) return TValue{};
        return TValue::Ident(c->Name());
    };
    // Components are resolved by the reader by name; a direct set takes vaNil only.
    p.Set = [set](TPersistent& o, const TValue& v) {
        if (v.Type == vaNil || v.Type == vaNull) set(o, nullptr);
    };
    // Must come after the lambda above, which has taken its own copy of set; moving it earlier
    // would leave that copy empty.
    p.SetComponent = std::move(set);
    p.HasDefault = true;
    p.Default = TValue{};
    return p;
}

// Like ClassProp it offers no Get or Set; users work on the collection that the accessor returns.
TPropInfo CollectionProp(std::string name, std::function<TCollection*(TPersistent&)> collection) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TPropKind::Collection;
    p.Collection = std::move(collection);
    return p;
}

} // namespace vcl
