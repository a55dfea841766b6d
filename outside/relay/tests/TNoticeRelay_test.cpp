// The relay's stand-in on loopback: listeners registered by "regme:", the card's requests sent on.

#include "outside/relay/TNoticeRelay.h"

#include "os/EventLoop.h"
#include "os/Udp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the relay and two listeners on one private event loop, with a plain socket playing the
// card. Registrations are sent and awaited first, then the requests, and the notices each listener
// collected are compared in order.
TEST(NoticeRelay, RegisteredListenersGetTheCardsRequestsAsNotices) {
    os::EventLoop loop;
    outside::TNoticeRelay relay(0, loop);
    std::vector<std::string> a, b;
    os::UdpListener first(0, "127.0.0.1", loop), second(0, "127.0.0.1", loop);
    first.OnDatagram = [&](const os::Datagram& d) { a.push_back(d.data); };
    second.OnDatagram = [&](const os::Datagram& d) { b.push_back(d.data); };
    os::UdpSocket card;
    card.Bind(0);
    // Two valid ports, one repeat and three malformed registrations must leave exactly two
    // listeners.
    for (const std::string& text : {"regme:" + std::to_string(first.Port()), "regme:" + std::to_string(second.Port()),
                                    "regme:" + std::to_string(first.Port()), std::string("regme:x1"),
                                    std::string("regme:70000"), std::string("regme:")})
        ASSERT_TRUE(card.SendTo("127.0.0.1", relay.Port(), text));
    // Both ports must be known before the requests go out, since a notice reaches only those
    // registered by then.
    ASSERT_TRUE(loop.RunUntil([&] { return relay.Listeners().size() == 2; }));
    // "something" and the request with a trailing line break match no request exactly, so each
    // listener gets two notices from four datagrams.
    for (const char* text : {"refreshcabs", "something", "refresh", "refreshcabs\r\n"})
        ASSERT_TRUE(card.SendTo("127.0.0.1", relay.Port(), text));
    ASSERT_TRUE(loop.RunUntil([&] { return a.size() == 2 && b.size() == 2; }));
    const std::vector<std::string> expected{"ref_table_cabs", "ref_table_plan"};
    EXPECT_EQ(a, expected) << "registered twice, told once";
    EXPECT_EQ(b, expected);
}

} // namespace
