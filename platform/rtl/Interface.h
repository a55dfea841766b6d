#pragma once
// The root of every interface object a Variant can hold (varDispatch). The COM layer derives its automation
// objects from it; a Variant shares ownership of the object through std::shared_ptr.

namespace rtl {

class IUnknownObject {
public:
    IUnknownObject() = default;
    IUnknownObject(const IUnknownObject&) = default;
    IUnknownObject& operator=(const IUnknownObject&) = default;
    virtual ~IUnknownObject();
};

} // namespace rtl
