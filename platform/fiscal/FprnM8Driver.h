#pragma once
// The working part of the driver-8 object "AddIn.FprnM8": a property protocol over the emulated register.
//
// A caller sets properties (Password, Mode, CheckType, Name, Price, Quantity, Summ, TypeClose,
// RegisterNumber, AttrNumber, AttrValue, Caption, ...) and calls a method without arguments (SetMode,
// OpenCheck, Registration, CloseCheck, GetRegister, WriteAttribute, PrintString, ...). A method returns
// 0 on success or the negative error code of the register; ResultCode keeps the last result and
// ResultDescription its text. Methods that answer fill properties (GetStatus: Day..Second,
// SessionOpened, CheckNumber, DocNumber, ...; GetRegister: what the register number selects).

#include "fiscal/Register.h"
#include "fiscal/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fiscal {

class FprnM8Driver {
public:
    FprnM8Driver();
    ~FprnM8Driver();

    // Properties by name (case-insensitive). Unknown names throw EFiscalError(NotSupported).
    static bool IsProperty(const std::string& name);
    static bool IsMethod(const std::string& name);
    static const std::vector<std::string>& PropertyNames();
    static const std::vector<std::string>& MethodNames();

    Value Get(const std::string& name);
    void Put(const std::string& name, const Value& value);
    int Call(const std::string& method);

    int CurrentMode() const { return mode_; }
    Register& CurrentRegister();

private:
    template <typename F> int Run(F&& command);
    Value& Prop(const std::string& lowerName);
    std::int64_t Int(const char* lowerName);
    double Double(const char* lowerName);
    std::string Text(const char* lowerName);
    void RequireMode(int mode) const;
    void FillDateTime(WallSeconds time);
    Position ItemFromProperties(bool useSumm);
    void EnsureReceipt(ReceiptType type);
    void GetRegisterInto(int number);

    std::unique_ptr<Register> register_;
    std::map<std::string, Value> props_;
    int mode_ = 0;
    bool itemOpen_ = false;
    std::string buyerContact_; // tag 1008 for the next receipt
};

} // namespace fiscal
