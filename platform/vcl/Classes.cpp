/*
 * Gives objects their class names and components their ownership tree, unique names and notice of
 * each other's end. Ownership is kept on both sides, in the owner's list and in the owned
 * component's owner_, and insertion and removal change the two together. Free notifications and
 * self-clearing references are likewise recorded at both ends, so either end can go first.
 * Destroying brings these together: it marks the component, tells its partners, clears the
 * references and then frees what it owns. Derived destructors should run it first, while their own
 * members still exist.
 */
#include "vcl/Classes.h"

#include <algorithm>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "vcl/TypInfo.h"

namespace vcl {

namespace {

std::string DemangledName(const std::type_info& type) {
    static std::mutex mutex;
    static std::map<std::type_index, std::string> cache;
    // the same by the type's address, looked up first (a type may have more than one address across
    // libraries; each finds the name of the type)
    static std::unordered_map<const std::type_info*, std::string> byAddress;
    // One lock guards both caches. The name is returned by value, so the caller holds nothing that
    // belongs to them.
    std::lock_guard lock(mutex);
    if (auto known = byAddress.find(&type); known != byAddress.end()) return known->second;
    // type_index compares types and not addresses, so a second address of a known type finds the
    // name here and is then added to the fast map.
    auto it = cache.find(type);
    if (it != cache.end()) return byAddress.emplace(&type, it->second).first->second;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> raw(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                               std::free);
    std::string name = status == 0 && raw ? raw.get() : type.name();
    // Drop namespaces (and template arguments never appear in streamed classes).
    auto lt = name.find('<');
    // Searches backwards from the "<", so a "::" inside template arguments is not taken for the
    // end of the namespace. "vcl::TButton" becomes "TButton".
    auto colon = name.rfind("::", lt == std::string::npos ? std::string::npos : lt);
    if (colon != std::string::npos) name = name.substr(colon + 2);
    cache.emplace(type, name);
    byAddress.emplace(&type, name);
    return name;
}

// Folds ASCII letters only and does not depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsValidIdent(std::string_view name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

TObject::~TObject() = default;

std::string TObject::ClassName() const {
    // typeid sees the dynamic type. Inside a constructor or destructor that is the class whose
    // body is running, not the most derived one.
    return DemangledName(typeid(*this));
}

bool TObject::ClassNameIs(std::string_view name) const {
    return SameText(ClassName(), name);
}

bool TObject::InheritsFrom(std::string_view className) const {
    RegisterStandardClasses();
    auto& reg = TClassRegistry::Instance();
    // The object's own class matches by name without needing a registry entry.
    if (SameText(ClassName(), className)) return true;
    const TClassInfo* cls = reg.ClassOf(static_cast<const TPersistent&>(*this));
    return cls && reg.InheritsFrom(cls->Name, className);
}

void TPersistent::Assign(const TPersistent& source) {
    // Hands the copy to the source, whose AssignTo may know the destination. A pair of classes is
    // thus supported by overriding Assign in the destination or AssignTo in the source; if neither
    // does, the base AssignTo throws.
    source.AssignTo(*this);
}

// The pointer refers into eventMethods_, so it may dangle once SetEventMethod adds another event.
const std::string* TPersistent::EventMethod(std::string_view event) const {
    for (auto& [e, m] : eventMethods_)
        if (SameText(e, event)) return &m;
    return nullptr;
}

void TPersistent::SetEventMethod(const std::string& event, const std::string& method) {
    for (auto& [e, m] : eventMethods_)
        if (SameText(e, event)) {
            m = method;
            return;
        }
    eventMethods_.emplace_back(event, method);
}

std::string ClassNameOf(const std::type_info& type) {
    return DemangledName(type);
}

void TPersistent::AssignTo(TPersistent& dest) const {
    throw rtl::EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

// ---- TComponent

TComponent::TComponent(TComponent* AOwner) {
    // The owner's Notification runs from here, before the derived parts of this component are
    // built, so it must not rely on the component's final type.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // owner_ is already null when the owner itself is freeing this component, which skips the
    // removal.
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (state_ & csDestroying) return;
    // Set before anyone is told, so a nested or repeated call returns at once.
    state_ |= csDestroying;
    // Tell everyone who asked, then clear self-clearing references.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // The entry is taken out before the call, and the loop looks at the list afresh each time,
        // so Notification may change the list. The partner's entry for this component goes too, or
        // it would later notify a freed object.
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    while (!refs_.empty()) {
        TComponentRef* ref = refs_.back();
        refs_.pop_back();
        // Cleared before the callback, which therefore finds the reference empty.
        ref->target_ = nullptr;
        if (ref->OnCleared) ref->OnCleared();
    }
    DestroyComponents();
}

TPersistent* TComponent::GetOwner() const {
    return owner_;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::ValidateRename(const std::string& name) const {
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        // Finding itself is allowed, so "edit1" can be renamed to "Edit1".
        if (other && other != this) throw EComponentError("A component named " + name + " already exists");
    }
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    ValidateRename(name);
    name_ = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    // Checked before the component leaves its old owner, so a clash throws with the ownership
    // unchanged.
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
    // An owner that is being destroyed is not told about components leaving it.
    if (!(state_ & csDestroying)) Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Unlinked before the delete, so the component's destructor does not call back into this
        // list. The loop rereads the list each time because that destructor may free siblings as
        // well.
        c->owner_ = nullptr;
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
        // Recorded on both sides, once each, so whichever component goes first tells the other and
        // removes the link.
        freeNotifies_.push_back(component);
        component->freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
    auto& back = component->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::SetDesigning(bool on) {
    if (on)
        state_ |= csDesigning;
    else
        state_ &= ~csDesigning;
}

void TComponent::Loaded() {
    state_ &= ~(csLoading | csReading);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const {
    // The root writes the components it owns that have no other parent in the stream.
    if (root != this) return;
    for (TComponent* c : components_)
        if (!c->GetParentComponent()) proc(c);
}

void TComponent::SetParentComponent(TComponent*) {}

// ---- TComponentRef

TComponentRef& TComponentRef::operator=(const TComponentRef& other) {
    // Copies the target but not OnCleared, which stays with each reference.
    if (this != &other) Set(other.target_);
    return *this;
}

TComponentRef& TComponentRef::operator=(TComponent* target) {
    Set(target);
    return *this;
}

TComponentRef::~TComponentRef() {
    // Leaves the target's list, so that the target does not later write to a destroyed reference.
    Set(nullptr);
}

void TComponentRef::Set(TComponent* target) {
    if (target == target_) return;
    if (target_) {
        auto& list = target_->refs_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    target_ = target;
    if (target_) {
        // A component being destroyed may already have cleared its references, and one added now
        // could be left dangling, so the reference stays empty. OnCleared is not called for this.
        if (target_->IsDestroying()) {
            target_ = nullptr;
            return;
        }
        target_->refs_.push_back(this);
    }
}

} // namespace vcl
