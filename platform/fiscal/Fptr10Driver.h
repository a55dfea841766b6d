#pragma once
// The working part of the driver-10 object "AddIn.Fptr10": parameters in, a command, parameters out.
//
// Every command returns 0 on success and -1 on failure; errorCode and errorDescription then describe
// the last command (0 and "Ошибок нет" after a success). Input parameters set with setParam are used by
// the next command and cleared after it, as the vendor's driver does; output parameters of queryData and
// checkDocumentClosed stay readable with getParam... until the next command. The register behind the
// object is "default" until setSettings names another (see RegisterNameFromSettings).

#include "fiscal/Register.h"
#include "fiscal/Value.h"

#include <map>
#include <memory>
#include <string>

namespace fiscal {

class Fptr10Driver {
public:
    Fptr10Driver();
    ~Fptr10Driver();

    int open();
    int close();
    bool isOpened() const { return opened_; }

    void setParam(int id, const Value& value);
    std::int64_t getParamInt(int id) const;
    double getParamDouble(int id) const;
    bool getParamBool(int id) const;
    std::string getParamString(int id) const;
    double getParamDateTime(int id) const; // days since 1899-12-30

    int queryData();
    int operatorLogin();
    int openReceipt();
    int registration();
    int payment();
    int closeReceipt();
    int checkDocumentClosed();
    int continuePrint();
    int cancelReceipt();
    int printText();
    int report();
    int openShift();
    int cashIncome();
    int cashOutcome();

    int errorCode() const { return static_cast<int>(error_); }
    std::string errorDescription() const { return errorText_; }
    std::string version() const;

    int setSettings(const std::string& settings);
    std::string getSettings() const { return settings_; }
    int showProperties(int parentType, std::int64_t parentHandle);

    std::int64_t ApplicationHandle() const { return applicationHandle_; }
    void SetApplicationHandle(std::int64_t handle) { applicationHandle_ = handle; }

    Register& CurrentRegister(); // the emulated register the object drives

private:
    template <typename F> int Run(bool needsConnection, F&& command);
    const Value* In(int id) const;
    const Value& Required(int id) const;
    bool InBool(int id, bool def = false) const;
    std::string InText(int id) const;
    void FillQuery();

    std::unique_ptr<Register> register_;
    std::string settings_;
    bool opened_ = false;
    std::map<int, Value> in_;
    std::map<int, Value> out_;
    ErrorCode error_ = ErrorCode::Ok;
    std::string errorText_ = ErrorText(ErrorCode::Ok);
    std::int64_t applicationHandle_ = 0;
};

} // namespace fiscal
