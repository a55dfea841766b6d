// Opening a client card through the clientcards library, with a stand-in library that records its calls
// copied into a module folder of the test's own.

#include "common/entry/ClientCards.h"

#include "WorkFolderFixture.h"

#include "os/TLibrary.h"
#include "remote/Connections.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kClinic = "{A1B2C3D4-0000-4000-8000-000000000001}";
// "Иванова" and "пароль" as the Windows-1251 bytes the library receives
constexpr const char* kLogin1251 = "\xC8\xE2\xE0\xED\xEE\xE2\xE0";
// One byte per letter: the six letters of "пароль" are six bytes here, where UTF-8 would take
// twelve, so an argument passed on unconverted fails the journal comparison.
constexpr const char* kPassword1251 = "\xEF\xE0\xF0\xEE\xEB\xFC";

// Gives each test a module folder of its own under the work folder. A test installs a library
// there or leaves the folder empty, then opens cards through the same lookup the program uses.
class ClientCardsTest : public WorkFolderTest {
protected:
    void SetUp() override {
        WorkFolderTest::SetUp();
        modules = root / "modules";
        std::filesystem::create_directories(modules);
        os::SetModuleFolder(modules);
    }
    // Undoes SetUp in reverse: the library handle goes first, then the module folder setting,
    // which would otherwise still point here for later tests, then the base's part.
    void TearDown() override {
        held.reset();
        os::SetModuleFolder({});
        WorkFolderTest::TearDown();
    }
    std::filesystem::path Install(const char* file) {
        const auto target = modules / os::LibraryFileName("clientcards");
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }
    // Keeps the installed library loaded so that its journal outlives the callers' freeing it.
    void Hold() { held = os::TLibrary::Load("clientcards"); }
    // Needs Hold first, as held is null until then. The text is copied into a string, so it stays
    // valid after the library is released.
    std::string Journal() { return held->Function<const char* (*)()>("FakeClientCardsJournal")(); }

    // Both results are stored before they are combined: a direct "||" would skip the second call
    // once the first had succeeded.
    bool OpenBoth() {
        const bool a = common::SeeClientCard("Иванова", "пароль", "0000000000123", "R001", &server);
        const bool b =
            common::SeeClientCardGlobal("Иванова", "пароль", "0000000000123", "R003", kClinic, "", &server);
        return a || b;
    }

    std::filesystem::path modules;
    std::unique_ptr<os::TLibrary> held;
    // No test connects it; the journal is compared with its address only.
    remote::TDCOMConnection server;
};

TEST_F(ClientCardsTest, BothEntriesGetTheirArgumentsInOrderAsWindows1251) {
    Install(FAKECLIENTCARDS_FILE);
    // Comes after Install, which puts the file in place, and before the calls, so they write to
    // the instance whose journal is read below.
    Hold();
    vcl::TDialogScript script;
    ASSERT_TRUE(common::SeeClientCard("Иванова", "пароль", "0000000000123", common::CardOpenCode(2), &server));
    ASSERT_TRUE(common::SeeClientCardGlobal("Иванова", "пароль", "0000000000123", common::CardOpenCode(3),
                                            kClinic, "", &server));
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(script.Texts().empty());

    const std::string app = std::to_string(vcl::Application->Handle());
    const std::string srv = std::to_string(reinterpret_cast<std::uintptr_t>(&server));
    const std::string texts = std::string(kLogin1251) + "|" + kPassword1251 + "|0000000000123|";
    // The empty argument between the clinic and the server shows as "||".
    EXPECT_EQ(Journal(), "KartaSee|" + app + "|" + texts + "R002|" + srv + "\n" + "KartaSee_Global|" + app + "|" +
                             texts + "R003|" + kClinic + "||" + srv + "\n");
}

TEST_F(ClientCardsTest, TheLibraryIsFreedAfterEachCall) {
    const auto file = Install(FAKECLIENTCARDS_FILE);
    vcl::TDialogScript script;
    ASSERT_TRUE(OpenBoth());
    EXPECT_EQ(script.Problems(), "");
    // Nothing is held in this test, since a handle of its own would keep the library loaded.
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident, so null
    // means both calls freed it.
    void* still = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    // A handle obtained with RTLD_NOLOAD also counts as a reference and has to be given back.
    if (still) ::dlclose(still);
}

TEST_F(ClientCardsTest, EveryFailureIsAnErrorBoxAndFalse) {
    struct Case {
        const char* name;
        const char* file; // null: no library in the module folder
        bool throwInside;
        const char* kartaSee;
        const char* kartaSeeGlobal;
    };
    // The two entries' texts differ only in the last case, where the global one goes on with "card
    // window failed".
    const Case cases[] = {
        {"missing library", nullptr, false, "Библиотек clientcards.dll отсутствует!",
         "Библиотек clientcards.dll отсутствует!"},
        {"missing export", FAKECLIENTCARDSBARE_FILE, false,
         "Функция KartaSee в библиотеки clientcards.dll отсутствует!",
         "Функция KartaSee в библиотеки clientcards.dll отсутствует!"},
        {"failure inside", FAKECLIENTCARDS_FILE, true, "Ошибка в выполнении функции KartaSee.",
         "Ошибка в выполнении функции KartaSee. card window failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(modules / os::LibraryFileName("clientcards"));
        // Released before the next Install, because a library still loaded from the same path
        // could be reused instead of the new file.
        held.reset();
        if (c.file) {
            Install(c.file);
            Hold();
        }
        // Armed anew before each call. The held handle and the caller's share one loaded instance,
        // so the setting reaches the call; held is touched only when the case throws, as it is
        // null without a library.
        auto throwNext = [&] {
            if (c.throwInside) held->Function<void (*)(int)>("FakeClientCardsThrowNext")(1);
        };
        vcl::TDialogScript script;
        // One answer for each of the two error boxes, queued before the calls that show them.
        script.Answer(vcl::mrOk).Answer(vcl::mrOk);
        throwNext();
        EXPECT_FALSE(common::SeeClientCard("Иванова", "пароль", "0000000000123", "R001", &server));
        throwNext();
        EXPECT_FALSE(
            common::SeeClientCardGlobal("Иванова", "пароль", "0000000000123", "R003", kClinic, "", &server));
        EXPECT_EQ(script.Problems(), "");
        // Stops the test here if a box is missing, since the lines below index both entries.
        ASSERT_EQ(script.Shown().size(), 2u);
        EXPECT_EQ(script.Shown()[0].Request.Text, c.kartaSee);
        EXPECT_EQ(script.Shown()[0].Request.Icon, vcl::TDialogIcon::Error);
        EXPECT_EQ(script.Shown()[1].Request.Text, c.kartaSeeGlobal);
    }
}

TEST(CardOpenCode, ModesOneToFourOnly) {
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "R001"}, {2, "R002"}, {3, "R003"},
                                                 {4, "R004"}, {5, ""}, {-1, ""}};
    // The mode is printed on failure to tell which row of the table broke.
    for (const auto& [mode, code] : cases) EXPECT_EQ(common::CardOpenCode(mode), code) << mode;
}

} // namespace
