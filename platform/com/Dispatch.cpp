/*
 * Implements late-bound calls: a member is found by name or id, its arguments are checked against
 * its declaration, and its handler is run. The convenience calls Call, Get and Put pack their
 * arguments into one list and go through InvokeByName, and Dispatch brings both names and ids to
 * InvokeMember. Member declarations live in a MethodTable, filled through its Builder and searched
 * from the derived table towards its bases. In a property put the new value is the last item of
 * the list, a convention that CallWith, CallArgs and InvokeMember share.
 */
#include "com/Dispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "com/ComErrors.h"
#include "rtl/Exception.h"

namespace com {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Gives operator[] something lasting to refer to when an argument is absent, since it returns a
// reference.
const rtl::Variant& EmptyVariant() {
    static const rtl::Variant empty;
    return empty;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// IDispatchObject

IDispatchObject::~IDispatchObject() = default;

rtl::Variant IDispatchObject::InvokeByName(std::string_view name, InvokeKind kind,
                                           std::span<rtl::Variant> args) {
    // Two steps, name to id and id to call; Dispatch has its own version that goes from the name
    // straight to the member.
    return Invoke(GetIDOfName(name), kind, args);
}

rtl::Variant IDispatchObject::Call(std::string_view name, std::span<rtl::Variant> args) {
    return InvokeByName(name, InvokeKind::Method, args);
}

namespace {

rtl::Variant CallWith(IDispatchObject& obj, std::string_view name, InvokeKind kind,
                      std::initializer_list<Arg> args, const rtl::Variant* putValue) {
    std::vector<rtl::Variant> values;
    values.reserve(args.size() + (putValue ? 1 : 0));
    for (const Arg& a : args)
        values.push_back(a.Value());
    // The new value follows the index arguments: a put with index {1, 2} and value 5 sends [1, 2,
    // 5].
    if (putValue) values.push_back(*putValue);
    rtl::Variant result = obj.InvokeByName(name, kind, values);
    std::size_t i = 0;
    for (const Arg& a : args) {
        // Results are written back only after the call has returned, so a call that throws leaves
        // the caller's variables alone. The loop runs over args, so the appended put value is not
        // written anywhere.
        if (a.Target()) *a.Target() = std::move(values[i]);
        ++i;
    }
    return result;
}

} // namespace

rtl::Variant IDispatchObject::Call(std::string_view name, std::initializer_list<Arg> args) {
    return CallWith(*this, name, InvokeKind::Method, args, nullptr);
}

rtl::Variant IDispatchObject::Get(std::string_view name, std::initializer_list<Arg> index) {
    return CallWith(*this, name, InvokeKind::PropertyGet, index, nullptr);
}

void IDispatchObject::Put(std::string_view name, rtl::Variant value) {
    CallWith(*this, name, InvokeKind::PropertyPut, {}, &value);
}

void IDispatchObject::Put(std::string_view name, std::initializer_list<Arg> index, rtl::Variant value) {
    CallWith(*this, name, InvokeKind::PropertyPut, index, &value);
}

// ---------------------------------------------------------------------------------------------------
// CallArgs

CallArgs::CallArgs(const Member& member, InvokeKind kind, std::span<rtl::Variant> args)
    : member_(member), kind_(kind), args_(args),
      count_(kind == InvokeKind::PropertyPut && !args.empty() ? args.size() - 1 : args.size()) {}

const rtl::Variant& CallArgs::operator[](std::size_t i) const {
    // count_ leaves out the new value of a put, so an index cannot reach it by mistake; Value() is
    // the way to it. The error carries no source here, and InvokeMember fills that in.
    if (i >= count_) RaiseOleError(DISP_E_BADPARAMCOUNT);
    return args_[i];
}

const rtl::Variant& CallArgs::operator[](std::string_view name) const {
    for (std::size_t i = 0; i < member_.params.size(); ++i)
        if (SameName(member_.params[i].name, name)) return i < count_ ? args_[i] : EmptyVariant();
    throw rtl::EInvalidOperation("Member " + member_.name + " has no parameter " + std::string(name));
}

rtl::Variant& CallArgs::Out(std::size_t i) {
    if (i >= count_) RaiseOleError(DISP_E_BADPARAMCOUNT);
    // Writing is allowed only to a parameter declared to write back. A variadic member declares no
    // parameters, so this refuses all of its arguments. The message counts from 1, so index 0 is
    // reported as parameter 1.
    if (i >= member_.params.size() || !WritesBack(member_.params[i].kind))
        throw rtl::EInvalidOperation("Parameter " + std::to_string(i + 1) + " of " + member_.name +
                                     " is not passed by reference");
    return args_[i];
}

const rtl::Variant& CallArgs::Value() const {
    if (kind_ != InvokeKind::PropertyPut || args_.empty()) RaiseOleError(DISP_E_BADPARAMCOUNT);
    return args_.back();
}

// ---------------------------------------------------------------------------------------------------
// MethodTable

// Eight bytes of a name with the ASCII capitals made small ones (the other bytes as they are).
std::uint64_t Folded8(std::uint64_t x) noexcept {
    // Works on eight bytes at once. Adding 0x3F to a 7-bit value sets its high bit from 'A' (0x41)
    // up, and adding 0x25 sets it from '[' (0x5B) up. The largest sum, 0x7F + 0x3F = 0xBE, stays
    // within its byte, so nothing carries into the neighbour. For 'A' the sums are 0x80 and 0x66,
    // which marks a capital, and 0x41 | 0x20 gives 'a'.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t low7 = x & ~highs;
    const std::uint64_t fromA = low7 + ones * (0x80 - 'A');     // high bit: at least 'A'
    const std::uint64_t pastZ = low7 + ones * (0x80 - 'Z' - 1); // high bit: past 'Z'
    // Without ~x, a byte such as 0xC1 would pass for 'A', because its high bit was masked off
    // above.
    const std::uint64_t capitals = fromA & ~pastZ & ~x & highs; // ASCII bytes from 'A' to 'Z'
    return x | (capitals >> 2);                                 // 0x80 >> 2 is the case bit
}

// The name's bytes from at, up to eight, in a word (zeros past the end).
std::uint64_t Word(std::string_view s, std::size_t at) noexcept {
    std::uint64_t w = 0;
    // The full-word path uses the machine's byte order and the tail path puts the first byte
    // lowest. Comparisons stay valid because names of equal length take the same path at each
    // offset.
    if (at + 8 <= s.size()) {
        std::memcpy(&w, s.data() + at, 8);
        return w;
    }
    for (std::size_t i = at; i < s.size(); ++i)
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i - at));
    return w;
}

// A member name's hash and its comparison without regard to case, so that a name is found as the caller
// spells it, without a folded copy.
std::uint64_t FoldedHash(std::string_view s) noexcept {
    // The length seeds the hash because the last word is padded with zeros: "a" and "a" followed
    // by a zero byte would otherwise feed in the same word. Equal names in different case give the
    // same hash, as each word is folded first.
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    for (std::size_t at = 0; at < s.size(); at += 8) {
        h ^= Folded8(Word(s, at));
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h;
}

bool FoldedEqual(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
        if (Folded8(Word(a, at)) != Folded8(Word(b, at))) return false;
    return true;
}

struct MethodTable::Impl {
    std::string name;
    const MethodTable* base = nullptr;
    std::vector<Member> members;
    // (hash of the name, member index), in the order of the hashes: a name's look-up is a binary search
    // and a comparison of the one or few members of its hash.
    std::vector<std::pair<std::uint64_t, std::size_t>> byName;

    const Member* Own(std::string_view name, std::uint64_t hash) const {
        // Index 0 is the smallest possible second item, so the search lands on the first entry of
        // this hash. The names are still compared, since different names may share a hash.
        auto it = std::lower_bound(byName.begin(), byName.end(), std::make_pair(hash, std::size_t{0}));
        for (; it != byName.end() && it->first == hash; ++it)
            if (FoldedEqual(members[it->second].name, name)) return &members[it->second];
        return nullptr;
    }
    std::unordered_map<DispId, std::size_t> byId;
};

MethodTable::MethodTable() : impl_(std::make_unique<Impl>()) {}
MethodTable::~MethodTable() = default;
MethodTable::MethodTable(MethodTable&&) noexcept = default;
MethodTable& MethodTable::operator=(MethodTable&&) noexcept = default;

const std::string& MethodTable::Name() const {
    return impl_->name;
}
const MethodTable* MethodTable::Base() const {
    return impl_->base;
}
const std::vector<Member>& MethodTable::Members() const {
    return impl_->members;
}

const Member* MethodTable::Find(std::string_view name) const {
    const std::uint64_t hash = FoldedHash(name);
    // The hash is computed once and serves every table in the chain. The nearest table wins, so a
    // derived member hides a base member of the same name.
    for (const MethodTable* t = this; t; t = t->impl_->base)
        if (const Member* m = t->impl_->Own(name, hash)) return m;
    return nullptr;
}

const Member* MethodTable::Find(DispId id) const {
    // The result points into the members vector, so it holds only while no more members are added.
    // Moving the table does not disturb it, because the move hands over the Impl itself.
    auto it = impl_->byId.find(id);
    if (it != impl_->byId.end()) return &impl_->members[it->second];
    return impl_->base ? impl_->base->Find(id) : nullptr;
}

MethodTable::Builder::Builder(std::string name, DispId firstId, const MethodTable* base) : nextId_(firstId) {
    table_.impl_->name = std::move(name);
    // The base is kept as a bare pointer, so that table must outlive this one and stay at its
    // address.
    table_.impl_->base = base;
}

MethodTable::Builder::~Builder() = default;

MethodTable::Builder& MethodTable::Builder::Add(Member member, bool autoId) {
    // An explicit id at or above the counter pushes the counter past it: with 5 next, declaring id
    // 10 makes the following automatic id 11. An explicit id below the counter leaves it
    // unchanged.
    if (autoId)
        member.id = nextId_++;
    else if (member.id >= nextId_)
        nextId_ = member.id + 1;
    auto& impl = *table_.impl_;
    if (member.name.empty()) throw rtl::EInvalidOperation("A member of " + impl.name + " has no name");
    const std::uint64_t hash = FoldedHash(member.name);
    // Only this table's own names are checked, so a member may redeclare a name of the base. Ids
    // are checked through the whole chain, so the redeclared member needs an id of its own.
    if (impl.Own(member.name, hash))
        throw rtl::EInvalidOperation("Member " + member.name + " is declared twice in " + impl.name);
    if (impl.byId.count(member.id) || (impl.base && impl.base->Find(member.id)))
        throw rtl::EInvalidOperation("Dispatch id " + std::to_string(member.id) + " of " + member.name +
                                     " is already taken in " + impl.name);
    member.ownerName = impl.name;
    // The index is the place the member is about to take, so it must be read before push_back.
    // Indexes are stored rather than pointers because growth may relocate the vector.
    const auto entry = std::make_pair(hash, impl.members.size());
    // Inserting in sorted position keeps the order that the binary search in Own depends on.
    impl.byName.insert(std::upper_bound(impl.byName.begin(), impl.byName.end(), entry), entry);
    impl.byId.emplace(member.id, impl.members.size());
    impl.members.push_back(std::move(member));
    return *this;
}

MethodTable::Builder& MethodTable::Builder::Method(std::string name, std::vector<Param> params,
                                                   Handler handler) {
    Member m;
    m.name = std::move(name);
    m.params = std::move(params);
    m.method = std::move(handler);
    return Add(std::move(m), true);
}

MethodTable::Builder& MethodTable::Builder::Method(DispId id, std::string name, std::vector<Param> params,
                                                   Handler handler) {
    Member m;
    m.id = id;
    m.name = std::move(name);
    m.params = std::move(params);
    m.method = std::move(handler);
    return Add(std::move(m), false);
}

MethodTable::Builder& MethodTable::Builder::VarArgMethod(std::string name, Handler handler) {
    Member m;
    m.name = std::move(name);
    // With this flag InvokeMember skips the count check, the padding and the clearing of Out
    // parameters.
    m.variadic = true;
    m.method = std::move(handler);
    return Add(std::move(m), true);
}

MethodTable::Builder& MethodTable::Builder::Property(std::string name, Handler getter, Handler setter,
                                                     std::vector<Param> index) {
    Member m;
    m.name = std::move(name);
    m.isProperty = true;
    m.params = std::move(index);
    m.getter = std::move(getter);
    m.setter = std::move(setter);
    return Add(std::move(m), true);
}

MethodTable::Builder& MethodTable::Builder::Property(DispId id, std::string name, Handler getter,
                                                     Handler setter, std::vector<Param> index) {
    Member m;
    m.id = id;
    m.name = std::move(name);
    m.isProperty = true;
    m.params = std::move(index);
    m.getter = std::move(getter);
    m.setter = std::move(setter);
    return Add(std::move(m), false);
}

MethodTable::Builder& MethodTable::Builder::Constant(std::string name, rtl::Variant value) {
    // The empty setter makes a put to the constant fail with DISP_E_MEMBERNOTFOUND.
    return Property(
        std::move(name), [value = std::move(value)](Dispatch&, CallArgs& a) { a.SetResult(value); },
        Handler{});
}

MethodTable MethodTable::Builder::Build() {
    // The table is moved out together with its Impl, so this must be the last call on the builder.
    return std::move(table_);
}

// ---------------------------------------------------------------------------------------------------
// Dispatch

Dispatch::Dispatch() = default;
Dispatch::~Dispatch() = default;

const std::string& Dispatch::ErrorSource() const {
    // An object without a source of its own reports the name of its method table.
    return source_.empty() ? Methods().Name() : source_;
}

const Member* Dispatch::FindDynamic(std::string_view) {
    return nullptr;
}

const Member* Dispatch::Lookup(std::string_view name) {
    // Declared members take precedence; FindDynamic is asked only when the tables have no such
    // name, and by default it finds nothing.
    const Member* m = Methods().Find(name);
    return m ? m : FindDynamic(name);
}

DispId Dispatch::GetIDOfName(std::string_view name) {
    const Member* m = Methods().Find(name);
    if (!m) m = FindDynamic(name);
    if (!m) RaiseOleError(DISP_E_UNKNOWNNAME, ErrorSource());
    return m->id;
}

const Member& Dispatch::MemberOf(std::string_view name) {
    const Member* m = Methods().Find(name);
    if (!m) m = FindDynamic(name);
    if (!m) RaiseOleError(DISP_E_UNKNOWNNAME, ErrorSource());
    return *m;
}

const Member& Dispatch::MemberOf(DispId id) {
    // Ids are looked up in the tables alone, so a member known only to FindDynamic is reached by
    // name.
    const Member* m = Methods().Find(id);
    if (!m) RaiseOleError(DISP_E_MEMBERNOTFOUND, ErrorSource());
    return *m;
}

rtl::Variant Dispatch::Invoke(DispId id, InvokeKind kind, std::span<rtl::Variant> args) {
    return InvokeMember(MemberOf(id), kind, args);
}

rtl::Variant Dispatch::InvokeByName(std::string_view name, InvokeKind kind, std::span<rtl::Variant> args) {
    return InvokeMember(MemberOf(name), kind, args);
}

rtl::Variant Dispatch::InvokeMember(const Member& member, InvokeKind kind, std::span<rtl::Variant> args) {
    // Which handler serves the access: a method may be read like a property and a readable property called
    // like a method (late binding does not tell the two apart); only a property takes a put.
    const Handler* handler = nullptr;
    switch (kind) {
    case InvokeKind::Method:
        handler = member.isProperty ? &member.getter : &member.method;
        break;
    case InvokeKind::PropertyGet:
        handler = member.isProperty ? &member.getter : &member.method;
        break;
    case InvokeKind::PropertyPut:
        handler = member.isProperty ? &member.setter : nullptr;
        break;
    }
    // The second test catches a handler that was left empty, such as the setter of a read-only
    // property.
    if (!handler || !*handler) RaiseOleError(DISP_E_MEMBERNOTFOUND, ErrorSource());

    std::size_t given = args.size();
    if (kind == InvokeKind::PropertyPut) {
        if (given == 0) RaiseOleError(DISP_E_BADPARAMCOUNT, ErrorSource());
        // The new value is not an argument, so only the index arguments are counted against the
        // parameters.
        --given;
    }
    const auto& params = member.params;

    // Missing trailing optional arguments are filled with empty values in a copy of the list.
    std::vector<rtl::Variant> padded;
    std::span<rtl::Variant> list = args;
    if (!member.variadic) {
        if (given > params.size()) RaiseOleError(DISP_E_BADPARAMCOUNT, ErrorSource());
        if (given < params.size()) {
            for (std::size_t i = given; i < params.size(); ++i)
                if (!params[i].optional) RaiseOleError(DISP_E_BADPARAMCOUNT, ErrorSource());
            // The gap is filled before the new value is put back at the end. With two index
            // parameters, the second optional, a put of [i, v] becomes [i, empty, v], which keeps
            // v where Value() looks for it.
            padded.assign(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(given));
            padded.resize(params.size());
            if (kind == InvokeKind::PropertyPut) padded.push_back(args.back());
            list = padded;
        }
        for (std::size_t i = 0; i < params.size(); ++i)
            if (params[i].kind == ParamKind::Out) list[i] = rtl::Variant();
    }

    try {
        CallArgs call(member, kind, list);
        (*handler)(*this, call);
        // The handler wrote into the copy, so its results have to be carried over to the caller's
        // list. Only the arguments actually given have a place there, and an exception skips this
        // step.
        if (!padded.empty())
            for (std::size_t i = 0; i < given; ++i)
                if (WritesBack(params[i].kind)) args[i] = std::move(padded[i]);
        return std::move(call.Result());
    } catch (const rtl::EOleException& e) {
        // A source already set names the object where the error arose, perhaps through a nested
        // call, and is kept. An error without one, such as those raised by CallArgs, is thrown
        // again with this object's source and its other details intact.
        if (!e.Source().empty()) throw;
        throw rtl::EOleException(e.Message(), e.ErrorCode(), ErrorSource(), e.HelpFile(), e.HelpContext());
    } catch (const rtl::Exception& e) {
        // Other exceptions reach the caller as EOleException too, keeping their message but with
        // the general code E_UNEXPECTED.
        throw rtl::EOleException(e.Message(), E_UNEXPECTED, ErrorSource());
    } catch (const std::exception& e) {
        throw rtl::EOleException(e.what(), E_UNEXPECTED, ErrorSource());
    }
}

} // namespace com
