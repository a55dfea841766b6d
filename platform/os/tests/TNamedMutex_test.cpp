/*
 * Takes a named mutex in this process and lets a helper program try the same name, since the point
 * is to see an owner across processes. The helper's exit code carries the answer: 1 when the name
 * is taken, 0 when it is free.
 */
#include "os/TNamedMutex.h"

#include "TempRoot.h"
#include "os/Process.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedMutex, ASecondInstanceLearnsItIsNotAlone) {
    TempRoot root;
    const std::string helper = OS_TEST_HELPER;
    {
        os::TNamedMutex first("server pelmo");
        ASSERT_TRUE(first.Owned());
        EXPECT_EQ(os::RunProcess(helper, {root.Path().string(), "mutex", "server pelmo"}), 1);
        os::TNamedMutex second("server pelmo"); // the same program asking again
        EXPECT_TRUE(second.AlreadyExists());
        // Other names are free.
        EXPECT_EQ(os::RunProcess(helper, {root.Path().string(), "mutex", "server other"}), 0);
    }
    // Released with its owner.
    EXPECT_EQ(os::RunProcess(helper, {root.Path().string(), "mutex", "server pelmo"}), 0);
}

TEST(NamedMutex, AnyNameIsASafeFileName) {
    EXPECT_EQ(os::TNamedMutex::FileNameOf("server pelmo"), "server%20pelmo.lock");
    // Dots and slashes are escaped too, so a name cannot climb out of its folder.
    EXPECT_EQ(os::TNamedMutex::FileNameOf("../../etc/x"), "%2E%2E%2F%2E%2E%2Fetc%2Fx.lock");
}

} // namespace
