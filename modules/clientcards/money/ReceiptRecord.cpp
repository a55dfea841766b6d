#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"

#include "com/Dispatch.h"

#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace clientcards {

namespace {
constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";
}

void AbandonReceipt(common::TAtolKassa& kassa, bool open, const std::string& error, const TLogLine& log) {
    log("Ошибка драйвера ККМ: " + error);
    if (open) {
        try {
            kassa.CancelReceipt();
            log("Отмена чека");
        } catch (const rtl::Exception& e) {
            log("Не удалось отменить чек: " + e.Message());
        }
    }
    try {
        kassa.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    vcl::MessageDlg("Ошибка драйвера ККМ: " + error, vcl::mtError, vcl::mbOK);
}

void CancelLeftOpenReceipt(common::TAtolKassa& kassa, const TLogLine& log) {
    try {
        auto* driver = kassa.KKMObj().get();
        if (!driver || kassa._DriverNumber != 10) return;
        common::TKKMReceiptState state;
        kassa.QueryReceiptState(state);
        if (state.ReceiptType == driver->Get("LIBFPTR_RT_CLOSED").AsInteger()) return;
        kassa.CancelReceipt();
        log("Отмена незакрытого чека");
    } catch (const rtl::Exception& e) {
        log("Не удалось отменить чек: " + e.Message());
    }
}

std::string SqlText(const std::string& text) {
    return rtl::QuotedStr(text);
}

std::string JsonEscaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int MainRegistryInt(const std::string& name, int missingKey, bool* missingValue) {
    if (missingValue) *missingValue = false;
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kMainKey)) return missingKey;
    if (!reg.ValueExists(name)) {
        if (missingValue) *missingValue = true;
        return 0;
    }
    try {
        return reg.ReadInteger(name);
    } catch (const rtl::Exception&) {
        try {
            return std::stoi(reg.ReadString(name));
        } catch (const std::exception&) {
            if (missingValue) *missingValue = true;
            return 0;
        }
    }
}

std::string Driver8Password() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kMainKey) && reg.ValueExists("KassaPassword8")) {
        try {
            const std::string value = reg.ReadString("KassaPassword8");
            if (!value.empty()) return value;
        } catch (const rtl::Exception&) {
        }
    }
    return "30";
}

} // namespace clientcards
