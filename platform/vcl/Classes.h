#pragma once
// Objects, persistent objects and components: ownership, names, free notification, loading.
//
// A component is owned by its owner, which frees what it owns in reverse order of insertion.
// References that may outlive their target use FreeNotification (the holder's Notification is told
// when the target goes) or a TComponentRef, which clears itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "rtl/Exception.h"

namespace vcl {

class TComponent;

// Errors of the visual class library.
class EComponentError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
class EInvalidOperation : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
class EFilerError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};
class EInvalidGraphic : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();
    // The class name as registered and streamed: the C++ class name without its namespace.
    virtual std::string ClassName() const;
    bool ClassNameIs(std::string_view name) const;
    // True when this object's class or one of its registered ancestors has the given name.
    bool InheritsFrom(std::string_view className) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
public:
    // Copies the state of another object; the base raises the class library's assignment error.
    virtual void Assign(const TPersistent& source);
    // The owner for dotted names ("Panel1.Font").
    virtual TPersistent* GetOwner() const { return nullptr; }

    // The method a form file bound to one of this object's events ("OnClick" -> "btnOkClick"),
    // written back with the object; nullptr when none was bound by name.
    const std::string* EventMethod(std::string_view event) const;
    void SetEventMethod(const std::string& event, const std::string& method);

protected:
    virtual void AssignTo(TPersistent& dest) const;

private:
    std::vector<std::pair<std::string, std::string>> eventMethods_;
};

// The class name of a C++ type as ClassName() gives it for its objects.
std::string ClassNameOf(const std::type_info& type);

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
    csLoading = 1,
    csReading = 2,
    csWriting = 4,
    csDestroying = 8,
    csDesigning = 16,
};
using TComponentState = unsigned;

class TComponentRef;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override;
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;

    const std::string& Name() const { return name_; }
    // Names are identifiers, unique among the owner's components (case-insensitive); empty is allowed.
    virtual void SetName(const std::string& name);
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }

    // The component owned directly by this one with that name (case-insensitive), or nullptr.
    TComponent* FindComponent(std::string_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();

    // Asks to be told (Notification with opRemove) when the other component is freed; mutual.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return state_; }
    bool IsLoading() const { return (state_ & csLoading) != 0; }
    bool IsDestroying() const { return (state_ & csDestroying) != 0; }
    void SetDesigning(bool on);

    // Streaming of children: the components written inside this one's object in a component stream
    // (for a control, its child controls owned by the root), and the place a read child goes.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const;
    virtual void SetParentComponent(TComponent* parent);
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // Called after a stream has been read into this component (and for each component read with it).
    virtual void Loaded();
    void BeginLoading() { state_ |= csLoading | csReading; }
    void EndLoading() { state_ &= ~(csLoading | csReading); }

protected:
    // Told when a component is inserted into or removed from this owner, and when a component that
    // this one asked about is freed.
    virtual void Notification(TComponent* component, TOperation operation);
    // Marks the component as being destroyed, tells the components that asked and frees what it
    // owns. Safe to call more than once; the destructors of derived classes call it first.
    void Destroying();

private:
    friend class TComponentRef;
    void ValidateRename(const std::string& name) const;

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::vector<TComponentRef*> refs_;
    std::string name_;
    std::intptr_t tag_ = 0;
    TComponentState state_ = 0;
};

// A non-owning reference to a component that clears itself when the component is freed.
class TComponentRef {
public:
    TComponentRef() = default;
    explicit TComponentRef(TComponent* target) { Set(target); }
    TComponentRef(const TComponentRef& other) { Set(other.target_); }
    TComponentRef& operator=(const TComponentRef& other);
    TComponentRef& operator=(TComponent* target);
    ~TComponentRef();

    void Set(TComponent* target);
    TComponent* Get() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }
    // Called after the reference has been cleared by the target's destruction.
    std::function<void()> OnCleared;

private:
    friend class TComponent;
    TComponent* target_ = nullptr;
};

// A typed view over TComponentRef.
template <class T> class TRef {
public:
    TRef() = default;
    TRef(T* target) : ref_(target) {}
    TRef& operator=(T* target) {
        ref_ = target;
        return *this;
    }
    T* get() const { return static_cast<T*>(ref_.Get()); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return ref_.Get() != nullptr; }

private:
    TComponentRef ref_;
};

// True for a valid component name: a letter or underscore, then letters, digits, underscores.
bool IsValidIdent(std::string_view name);
// Case-insensitive comparison of ASCII identifiers (and byte equality otherwise).
bool SameText(std::string_view a, std::string_view b);

} // namespace vcl
