// A program that links the client library and none of the register drivers' own, as the shell and its
// modules do: the register object still finds driver 10 and a receipt reaches the register.
#include "common/kassa/TAtolKassa.h"

#include "os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

TEST(InstalledDrivers, TheRegisterObjectOfAProgramWithoutTheDriversLibraryPrintsOnDriver10) {
    const auto root = std::filesystem::temp_directory_path() / ("installed-drivers-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        os::ScopedDataRoot scoped(root);
        common::TAtolKassa kassa(nullptr);
        ASSERT_EQ(kassa._DriverNumber, 10) << kassa.fn_GetErrorMessages();
        kassa.ApplyDeviceSettings(R"({"Register": "kkm1"})");
        EXPECT_EQ(kassa.CashIncome(rtl::Currency(100)), 0) << kassa.fn_GetErrorMessages();
        std::ifstream journal(root / "fiscal" / "kkm1" / "journal.txt");
        const std::string text{std::istreambuf_iterator<char>(journal), {}};
        EXPECT_NE(text.find("100"), std::string::npos) << text;
    }
    std::filesystem::remove_all(root);
}

} // namespace
