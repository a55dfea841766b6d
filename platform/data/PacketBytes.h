#pragma once
// Packets as variants, for the data layer's own sources: a packet travels as a byte-array variant.

#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <string>
#include <string_view>

namespace data {

// The bytes of a packet variant: a view of the variant's own bytes (a packet of megabytes is not
// copied), or of a copy of a text. Lives as long as the variant, within one expression or statement.
class PacketBytes {
public:
    explicit PacketBytes(const rtl::Variant& v) {
        if (v.Kind() == rtl::VariantKind::Bytes) {
            const rtl::Bytes& b = v.BytesRef();
            view_ = std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
        } else if (v.Kind() == rtl::VariantKind::String) {
            text_ = v.AsString();
            view_ = text_;
        } else {
            throw rtl::EDatabaseError("Invalid data packet: a packet is bytes, not " + v.TypeName());
        }
    }
    PacketBytes(const PacketBytes&) = delete;
    PacketBytes& operator=(const PacketBytes&) = delete;
    operator std::string_view() const { return view_; }
    bool empty() const { return view_.empty(); }

private:
    std::string text_;
    std::string_view view_;
};

// An encoded packet as the byte-array variant that carries it.
inline rtl::Variant BytesVariant(const std::string& s) {
    return rtl::Variant(rtl::Bytes(s.begin(), s.end()));
}

} // namespace data
