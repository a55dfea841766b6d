// The calls of the reference book library: the stand-in refbooks loaded by name from the module folder
// over the server in-process, a library that is missing.

#include "CardFixture.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::CallRefBook;
using common::RefBookEntry;

class RefBookCallTest : public clientcards::testing::CardTest {
protected:
    void TearDown() override {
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

} // namespace
