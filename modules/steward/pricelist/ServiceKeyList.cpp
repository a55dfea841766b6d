/*
 * Turns the keys of the marked services into the text of the bulk commands: CodesServ builds the
 * quoted list and encodes it, while CodesServOfList only encodes a finished one.
 */
#include "modules/steward/pricelist/ServiceKeyList.h"

#include "rtl/Base64.h"

namespace steward {

std::string ServiceKeyList(const std::vector<std::string>& keys) {
    std::string list;
    for (const auto& key : keys) {
        list += '\'';
        list += key;
        list += "',";
    }
    return list;
}

std::string CodesServ(const std::vector<std::string>& keys) { return CodesServOfList(ServiceKeyList(keys)); }

std::string CodesServOfList(const std::string& keyList) { return rtl::EncodeBase64Mime(keyList); }

} // namespace steward
