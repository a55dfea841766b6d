#pragma once
// A test with a data root of its own whose current folder is C:\WORK (where the workstation's files,
// such as the menu colour scheme, are read and written).

#include "os/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("work_folder_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        ASSERT_TRUE(os::ForceDirectories("C:\\WORK"));
        previousDir = os::GetCurrentDir();
        os::SetCurrentDir("C:\\WORK");
    }
    void TearDown() override {
        os::SetCurrentDir(previousDir);
        scoped.reset();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    std::unique_ptr<os::ScopedDataRoot> scoped;
    std::string previousDir;
};
