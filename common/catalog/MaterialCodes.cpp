/*
 * Turns the keys of selected materials into text for a SQL batch: a Base64 JSON list, or plain
 * comma-led lines.
 */
#include "common/catalog/MaterialCodes.h"

#include "rtl/Base64.h"

namespace common {

std::string MaterialCodesJson(const std::vector<std::string>& keys) {
    std::string text = "{\"codes\" : [";
    bool first = true;
    for (const std::string& key : keys) {
        std::string bare;
        for (char c : key)
            if (c != '{' && c != '}') bare += c;
        // The comma leads each later key, so "{A}" and "{B}" become "A" CR LF ,"B" CR LF; no keys
        // leave an empty array.
        if (!first) text += ",";
        text += "\"" + bare + "\"\r\n";
        first = false;
    }
    return text + "]}\r\n";
}

std::string MaterialCodesLine(const std::vector<std::string>& keys) {
    return "set @q_JSON='" + rtl::EncodeBase64Mime(MaterialCodesJson(keys)) + "';";
}

std::string MaterialIdLines(const std::vector<std::string>& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) text += (i ? "," : "") + keys[i] + "\r\n";
    return text;
}

} // namespace common
