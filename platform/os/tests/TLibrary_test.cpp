/*
 * Loads small probe libraries from the test module folder, through the throwing TLibrary class and
 * through the handle functions that answer with null or false. The fixture sets the module folder
 * before each test, since loading by name depends on it. Further checks cover how a Windows-style
 * module name becomes a Linux file name.
 */
#include "os/TLibrary.h"

#include <gtest/gtest.h>

namespace {

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { os::SetModuleFolder(OS_TEST_MODULE_DIR); }
    // The folder is shared state, so no later test inherits it.
    void TearDown() override { os::SetModuleFolder({}); }
};

TEST_F(LibraryTest, LoadsByNameAndCallsAnExport) {
    auto lib = os::TLibrary::Load("osprobe.dll");
    EXPECT_EQ(lib->File().filename(), "libosprobe.so");
    // The type given here must match the export's real signature, because the call goes straight
    // through it.
    auto answer = lib->Function<int (*)(int)>("ProbeAnswer");
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(lib->TrySymbol("NoSuchExport"), nullptr);
}

TEST_F(LibraryTest, MissingLibraryAndMissingExportAreDistinct) {
    EXPECT_THROW(os::TLibrary::Load("nosuchmodule"), os::ELibraryNotFound);
    auto lib = os::TLibrary::Load("osprobe");
    try {
        lib->Symbol("NoSuchExport");
        FAIL() << "no exception";
    } catch (const os::EExportNotFound& e) {
        EXPECT_EQ(e.Message(), "Library \"osprobe\" has no export \"NoSuchExport\"");
    }
    // A library that is there but cannot be loaded reports the loader's reason.
    try {
        // The exception type equals that of a missing file, so only the message tells the two
        // apart.
        os::TLibrary::Load("osbroken");
        FAIL() << "no exception";
    } catch (const os::ELibraryNotFound& e) {
        EXPECT_NE(e.Message().find("CorvaltNoSuchFunction"), std::string::npos) << e.Message();
    }
}

TEST_F(LibraryTest, OnlyTheModuleFolderIsSearched) {
    // Names with paths are refused, and the system's libraries are not found by name.
    for (const char* name : {"../os/osprobe", "/usr/lib/x86_64-linux-gnu/libc.so.6", "sub\\osprobe", "c"}) {
        EXPECT_THROW(os::TLibrary::Load(name), os::ELibraryNotFound) << name;
    }
    EXPECT_EQ(os::LibraryFileName("clientcards.DLL"), "libclientcards.so");
    // An existing "lib" prefix is not doubled.
    EXPECT_EQ(os::LibraryFileName("libx"), "libx.so");
}

TEST_F(LibraryTest, WindowsStyleHandles) {
    EXPECT_EQ(os::LoadLibrary("nosuchmodule"), nullptr);
    os::HMODULE h = os::LoadLibrary("osprobe");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(os::GetProcAddress(h, "ProbeName"), nullptr);
    EXPECT_EQ(os::GetProcAddress(h, "Missing"), nullptr);
    EXPECT_TRUE(os::FreeLibrary(h));
    EXPECT_FALSE(os::FreeLibrary(nullptr));
}

} // namespace
