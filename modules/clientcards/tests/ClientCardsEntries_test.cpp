// The card library loaded by name from the module folder, as a shell and the other modules load it.

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"

#include "os/TLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ClientCardsLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { os::SetModuleFolder(std::filesystem::path(CLIENTCARDS_FILE).parent_path()); }
    void TearDown() override { os::SetModuleFolder({}); }
};

TEST_F(ClientCardsLibraryTest, ExportsTheSixCardEntriesAndNothingElse) {
    auto lib = common::TModuleLibrary::Open("clientcards", false);
    ASSERT_TRUE(lib);
    for (const char* entry : {"KartaSee", "KartaSee_Global", "OpenNonModalListKarts", "SeeMyKarta",
                              "HideShowPanelOfMainListKarts", "ShowNM_KartSee"})
        EXPECT_TRUE(lib->Has(entry)) << entry;
    // the card's own classes stay inside
    EXPECT_FALSE(lib->Has("_ZN11clientcards8KartaSeeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S8_S8_PN6remote19TCustomRemoteServerE"));
}

} // namespace
