/*
 * Gives driver tests a register in a temporary folder, a clock they set by hand and one interface
 * over the drivers under test. RegistersTest puts the folder and clock into the shared fiscal
 * settings before a port is made. A driver and the Reg helper meet through the register's folder,
 * so a test can plant a fault or read the state and journal beside a live driver.
 * Driver10Scenarios takes its port from a factory, which lets the same scenarios run over CorePort
 * or another implementation.
 */
#pragma once
// A register folder and a fake clock for the driver tests, and the driver-10 port over the plain driver.

#include "fiscal/Environment.h"
#include "fiscal/Fptr10Constants.h"
#include "fiscal/Fptr10Driver.h"

#include "FiscalTestSupport.h"
#include "Kassa10Script.h"

#include <functional>
#include <map>

namespace fiscal_test {

class RegistersTest : public TempFolderTest {
protected:
    RegistersTest() {
        fiscal::SetRegistersFolder(Folder());
        // The lambda reads now at each call, so a test moves the register's time by changing that
        // member.
        fiscal::SetRegisterClock([this] { return now; });
        fiscal::SetDurableWrites(false);
    }
    // The settings outlive the fixture, and the clock function captures this; left in place, it
    // would refer to a destroyed object.
    ~RegistersTest() override {
        fiscal::SetRegistersFolder({});
        fiscal::SetRegisterClock({});
        fiscal::SetDurableWrites(true);
    }
    fiscal::WallSeconds now = 1797321600; // 15.12.2026 08:00:00 on the register's clock

    std::unique_ptr<fiscal::Register> Reg(const std::string& name = "default") {
        return fiscal::OpenRegister(name);
    }
    std::string Journal(const std::string& name = "default") { return ReadFile(Reg(name)->JournalPath()); }
};

// The driver-10 port over the plain driver.
class CorePort : public Driver10Port {
public:
    fiscal::Fptr10Driver driver;

    // ASSERT can't be used in a function that returns a value, so an unknown name marks the test
    // failed and goes on with -1.
    int Const(const std::string& name) override {
        const auto v = fiscal::libfptr::ConstantByName(name);
        if (!v) ADD_FAILURE() << "no constant " << name;
        return v.value_or(-1);
    }
    void SetParam(int id, const Value& value) override { driver.setParam(id, value); }
    int DoCall(const std::string& method) override {
        using D = fiscal::Fptr10Driver;
        // Scenarios name methods by text, so a method they start to use needs an entry here;
        // otherwise the test fails before reaching the driver.
        static const std::map<std::string, int (D::*)()> methods = {
            {"open", &D::open},
            {"close", &D::close},
            {"queryData", &D::queryData},
            {"operatorLogin", &D::operatorLogin},
            {"openReceipt", &D::openReceipt},
            {"registration", &D::registration},
            {"payment", &D::payment},
            {"closeReceipt", &D::closeReceipt},
            {"checkDocumentClosed", &D::checkDocumentClosed},
            {"continuePrint", &D::continuePrint},
            {"cancelReceipt", &D::cancelReceipt},
            {"printText", &D::printText},
            {"report", &D::report},
            {"openShift", &D::openShift},
            {"cashIncome", &D::cashIncome},
            {"cashOutcome", &D::cashOutcome},
        };
        const auto it = methods.find(method);
        if (it == methods.end()) {
            ADD_FAILURE() << "no method " << method;
            return -1;
        }
        return (driver.*(it->second))();
    }
    std::int64_t GetInt(int id) override { return driver.getParamInt(id); }
    double GetDouble(int id) override { return driver.getParamDouble(id); }
    bool GetBool(int id) override { return driver.getParamBool(id); }
    std::string GetString(int id) override { return driver.getParamString(id); }
    double GetDateTime(int id) override { return driver.getParamDateTime(id); }
    int ErrorCode() override { return driver.errorCode(); }
    std::string ErrorDescription() override { return driver.errorDescription(); }
};

} // namespace fiscal_test

namespace fiscal_test {

using PortFactory = std::function<std::unique_ptr<Driver10Port>()>;

// The scenarios of the driver-10 callers, run over every port (the plain driver and the automation object).
class Driver10Scenarios : public RegistersTest, public ::testing::WithParamInterface<PortFactory> {
protected:
    // The base class has set the folder and clock by the time the factory runs, and the port is
    // destroyed before they are reset. It must stay declared ahead of the next member, which is
    // built from it.
    std::unique_ptr<Driver10Port> port = GetParam()();
    Kassa10Script k{*port};

    void Fault(fiscal::Fault fault, int count, const std::string& name = "default") {
        Reg(name)->SetFault(fault, count);
    }
    fiscal::RegisterState State(const std::string& name = "default") { return Reg(name)->State(); }
};

inline std::unique_ptr<Driver10Port> MakeCorePort() {
    return std::make_unique<CorePort>();
}

} // namespace fiscal_test
