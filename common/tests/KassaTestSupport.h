#pragma once
// The fiscal register tests' world: the real application server in-process on the reference database
// (ExecutorTest), the emulated registers under the test's data root on a fake clock, and the recording
// wrapper of the drivers (RecordingDriver.h) registered under their ProgIDs.

#include "common/tests/ExecutorFixture.h"
#include "common/tests/RecordingDriver.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "fiscal/Drivers.h"
#include "fiscal/Environment.h"
#include "fiscal/Fptr10Constants.h"
#include "fiscal/Register.h"
#include "os/Clock.h"
#include "os/TRegistry.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace common::testing {

// Plays `fault` once on the register before the n-th method call (counted from 1) of the driver whose
// lower-case name is in `methods` (every method when it is empty).
inline void FaultBeforeCall(RecordingDriver& driver, fiscal::Fault fault, int n, std::set<std::string> methods = {},
                            std::string registerName = "kkm1") {
    auto counter = std::make_shared<int>(0);
    driver.before = [counter, fault, n, methods = std::move(methods), registerName](const std::string& name,
                                                                                   std::span<rtl::Variant>) {
        if (!methods.empty() && !methods.count(name)) return;
        if (++*counter == n) fiscal::OpenRegister(registerName)->SetFault(fault, 1);
    };
}

// A driver constant's value as text, the way the recorder writes it.
inline std::string K(const char* name) {
    return std::to_string(fiscal::libfptr::ConstantByName(std::string("LIBFPTR_") + name).value_or(-1));
}

// Answers every box by rule and keeps its text: the close question No, the record question Yes while
// retries are left, anything else OK.
class RuleDialogs : public vcl::TDialogService {
public:
    RuleDialogs() : previous_(vcl::InstallDialogService(this)) {}
    ~RuleDialogs() override { vcl::InstallDialogService(previous_); }
    std::vector<std::string> texts;
    int retries = 1;
    vcl::TDialogAnswer Show(const vcl::TDialogRequest& r) override {
        texts.push_back(r.Text);
        vcl::TDialogAnswer a;
        if (r.Text.find("Повторить запись?") != std::string::npos)
            a.Result = retries-- > 0 ? vcl::mrYes : vcl::mrNo;
        else if (r.Text.find("Продолжить?") != std::string::npos)
            a.Result = vcl::mrNo;
        else if (r.Text.find("Ошибка выполнения запроса") != std::string::npos)
            a.Result = vcl::mrNo;
        else
            a.Result = vcl::mrOk;
        return a;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    vcl::TDialogService* previous_;
};

class KassaTest : public ExecutorTest {
protected:
    static constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";
    static constexpr const char* kKkm2 = "{1B2C3D4E-0002-4A00-8000-00000000C002}";
    static constexpr const char* kKkm1Settings = R"({"Register": "kkm1"})";

    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 5, 9, 3, 7)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::shared_ptr<RecordingDriver> rec10; // the last driver-10 object made
    std::shared_ptr<RecordingDriver> rec8;  // the last driver-8 object made

    void SetUp() override {
        ExecutorTest::SetUp();
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        fiscal::SetDurableWrites(false);
        fiscal::RegisterDrivers();
        auto& reg = com::ClassRegistry::Default();
        com::ClassInfo info10 = *reg.Find(fiscal::kFptr10ProgId);
        auto make10 = info10.factory;
        info10.factory = [this, make10] {
            rec10 = std::make_shared<RecordingDriver>(make10());
            return std::static_pointer_cast<com::IDispatchObject>(rec10);
        };
        reg.Register(info10);
        com::ClassInfo info8 = *reg.Find(fiscal::kFprnM8ProgId);
        auto make8 = info8.factory;
        info8.factory = [this, make8] {
            rec8 = std::make_shared<RecordingDriver>(make8());
            return std::static_pointer_cast<com::IDispatchObject>(rec8);
        };
        reg.Register(info8);
    }
    void TearDown() override {
        fiscal::RegisterDrivers(); // the emulated drivers again, without the recorders
        rec10.reset();
        rec8.reset();
        scopedClock.reset();
        ExecutorTest::TearDown();
    }

    static void SetInstalled(bool driver10, bool driver8) {
        fiscal::DriverSettings s = fiscal::LoadDriverSettings();
        s.fptr10Installed = driver10;
        s.fprnM8Installed = driver8;
        fiscal::SaveDriverSettings(s);
    }
    static std::unique_ptr<fiscal::Register> Reg(const std::string& name = "kkm1") {
        return fiscal::OpenRegister(name);
    }
    static std::string Journal(const std::string& name = "kkm1") {
        std::ifstream in(Reg(name)->JournalPath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void SetMain(const std::string& name, const std::string& value) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteString(name, value);
    }
    static void SetMainInt(const std::string& name, int value) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteInteger(name, value);
    }
};

} // namespace common::testing
