/*
 * Checks the session list from one thread and then from eight. A session is handled by the Key
 * that Add gives it, and the later calls find, change or delete the item through that key.
 */
#include "server/Moduls.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace pelmora;

TEST(SessionList, ItemsKeepTheirOwnStateAndKeys) {
    TModuls list;
    int updates = 0;
    list.OnUpdate = [&] { ++updates; };
    TModul a = list.Add(kStatusConnecting, false), b = list.Add(kStatusConnecting, false),
           c = list.Add(kStatusConnecting, false);
    EXPECT_NE(a.Key, b.Key);
    EXPECT_NE(b.Key, c.Key);
    EXPECT_TRUE(list.SetState(a.Key, kStatusReady, true));
    EXPECT_TRUE(list.SetStatus(c.Key, kStatusNotOpened));
    EXPECT_EQ(list.FindByGuid(a.Key)->Status, kStatusReady);
    EXPECT_TRUE(list.FindByGuid(a.Key)->Connected);
    EXPECT_EQ(list.FindByGuid(c.Key)->Status, kStatusNotOpened);

    list.DeleteByGuid(b.Key);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).Key, a.Key);
    EXPECT_EQ(list.GetItem(1).Key, c.Key);
    EXPECT_THROW(list.GetItem(2), rtl::EListError);

    rtl::TGUID stranger = rtl::CreateGUID();
    EXPECT_FALSE(list.FindByGuid(stranger));
    // The count is taken after the successful deletion, so it shows that deleting an unknown key
    // does not call OnUpdate.
    int before = updates;
    list.DeleteByGuid(stranger);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(list.SetStatus(stranger, 0));
    EXPECT_EQ(list.Add().Status, 0);
}

TEST(SessionList, ParallelSessionsComeAndGo) {
    TModuls list;
    std::vector<std::thread> threads;
    // Eight threads of 200 rounds make 1600 additions and as many deletions, each thread using
    // only keys it got itself. A failed ASSERT leaves only that thread's lambda, before the
    // deletion, so its item would also show in the final count.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                TModul m = list.Add(kStatusConnecting, false);
                list.SetState(m.Key, kStatusReady, true);
                auto seen = list.FindByGuid(m.Key);
                ASSERT_TRUE(seen);
                ASSERT_EQ(seen->Status, kStatusReady);
                list.DeleteByGuid(m.Key);
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(list.Count(), 0);
}
