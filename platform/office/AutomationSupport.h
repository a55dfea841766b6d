#pragma once
// Helpers of the automation objects' method tables (private to platform/office).

#include "com/Dispatch.h"
#include "rtl/Variant.h"

#include <memory>
#include <utility>

namespace office::detail {

// A member handler written for the object's own class.
template <class T, class F> com::Handler H(F f) {
    return [f](com::Dispatch& d, com::CallArgs& a) { f(static_cast<T&>(d), a); };
}

// A new automation object as a variant, its errors under the given source.
template <class T, class... A> rtl::Variant Make(const char* source, A&&... a) {
    auto obj = std::make_shared<T>(std::forward<A>(a)...);
    obj->SetErrorSource(source);
    return rtl::Variant(std::static_pointer_cast<rtl::IUnknownObject>(obj));
}

// The object of a variant when it is of that class (nullptr otherwise).
template <class T> std::shared_ptr<T> As(const rtl::Variant& v) {
    if (v.Kind() != rtl::VariantKind::Dispatch) return nullptr;
    return std::dynamic_pointer_cast<T>(v.AsDispatch());
}

} // namespace office::detail
