#pragma once
// A temporary data root with the reference database copied in as "<root>/c/corvalt/data/clinic.db",
// and a settings file pointing at it.

#include "db/testing/ReferenceDb.h"
#include "os/Paths.h"
#include "os/TRegistry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace pelmora::testing {

class DataRootTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;

    void SetUp() override {
        // a parameterised test's name holds a slash ("Case/0"): one folder, not a folder in a folder that
        // the removal below would leave behind
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = std::filesystem::temp_directory_path() /
               ("server_tests_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
    }
    void TearDown() override {
        scoped.reset();
        std::filesystem::remove_all(root);
    }

    // "SOFTWARE\CORVALT\MAIN\MAIN" SV_PATH := folder.
    void SetFolder(const std::string& folder) {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN\\MAIN", true));
        reg.WriteString("SV_PATH", folder);
    }
    // The embedded database "clinic" in C:\CORVALT\DATA, copied from the reference database.
    std::string MakeDatabase() {
        auto dir = os::MapPath("C:\\CORVALT\\DATA");
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(tsql::testing::ReferenceDb::TemplatePath(), dir / "clinic.db",
                                   std::filesystem::copy_options::overwrite_existing);
        return (dir.string() + "/");
    }
};

} // namespace pelmora::testing
