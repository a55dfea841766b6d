// The calls of the reference book library: the stand-in refbooks loaded by name from the module folder
// over the server in-process, a library that is missing and a library without the export called.

#include "CardFixture.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace {

using common::CallRefBook;
using common::RefBookEntry;

class RefBookCallTest : public clientcards::testing::CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        common::ReleaseRefBooks();
    }
    void TearDown() override {
        common::ReleaseRefBooks();
        os::SetModuleFolder({});
        CardTest::TearDown();
    }
};

TEST_F(RefBookCallTest, EditsTheNamedTableModallyAndOnlyATableOfTheCatalog) {
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    vcl::TDialogScript script;
    std::string caption;
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        form.SetModalResult(vcl::mrCancel);
    });
    EXPECT_TRUE(CallRefBook(RefBookEntry::LoadSpravN_User, "SP_POL", &connection, 7));
    EXPECT_EQ(caption, "SP_POL");
    // no editor for a name that is no table
    EXPECT_TRUE(CallRefBook(RefBookEntry::LoadSprav, "SP_POL]; drop table dbo.SP_POL; --", &connection, 0));
    EXPECT_TRUE(CallRefBook(RefBookEntry::LoadSpravN, "NoSuchBook", &connection, 3));
    EXPECT_EQ(script.Problems(), "");
    auto lib = os::TLibrary::Load("refbooks");
    EXPECT_EQ(std::string(lib->Function<const char* (*)()>("RefbooksCalls")()),
              "LoadSpravN_User|SP_POL|0|7|1\nLoadSprav|SP_POL]; drop table dbo.SP_POL; --|0|0|1\n"
              "LoadSpravN|NoSuchBook|0|3|1\n");
    data::TClientDataSet ds;
    work->OpenQuery("select count(*) from dbo.SP_POL", "clrbcount", ds);
    EXPECT_EQ(ds.Fields()[0].AsInteger(), 3);
}

// No library in the module folder, or a library of that name without the export: the call does nothing,
// shows nothing and says so; a library found later is loaded then.
TEST_F(RefBookCallTest, AMissingLibraryOrExportCostsOnlyTheCommand) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("RefBookCallTest_missing_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    const auto empty = dir / "empty", foreign = dir / "foreign";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(foreign);
    // a library named refbooks that has none of the three exports
    std::filesystem::create_symlink(CLIENTCARDS_FILE, foreign / os::LibraryFileName("refbooks"));
    struct Case {
        std::filesystem::path folder;
        RefBookEntry entry;
    };
    const Case cases[] = {{empty, RefBookEntry::LoadSpravN_User}, {empty, RefBookEntry::LoadSprav},
                          {foreign, RefBookEntry::LoadSpravN_User}, {foreign, RefBookEntry::LoadSpravN},
                          {foreign, RefBookEntry::LoadSprav}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.filename().string() + " " + std::to_string(static_cast<int>(c.entry)));
        common::ReleaseRefBooks();
        os::SetModuleFolder(c.folder);
        vcl::TDialogScript script;
        EXPECT_FALSE(CallRefBook(c.entry, "SP_POL", &connection, 7));
        EXPECT_TRUE(script.Shown().empty());
    }
    // the missing library is looked for again at the next call
    common::ReleaseRefBooks();
    os::SetModuleFolder(empty);
    EXPECT_FALSE(CallRefBook(RefBookEntry::LoadSprav, "SP_POL", &connection, 0));
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    vcl::TDialogScript script;
    script.OnModal("frmRefBook", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
    EXPECT_TRUE(CallRefBook(RefBookEntry::LoadSprav, "SP_POL", &connection, 0));
    std::filesystem::remove_all(dir);
}

} // namespace
