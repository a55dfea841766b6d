/*
 * Exercises UDP sockets and a listener over the loopback interface, binding to port 0 and reading
 * the chosen port back. The first tests drive two sockets directly; the later ones let a listener
 * queue datagrams on an event loop, so the handler is called when the test runs that loop.
 */
#include "os/Udp.h"

#include "os/EventLoop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Udp, RoundTripOnLoopback) {
    os::UdpSocket a, b;
    a.Bind(0);
    b.Bind(0);
    ASSERT_NE(a.LocalPort(), 0);
    ASSERT_TRUE(a.SendTo("127.0.0.1", b.LocalPort(), "regme:15600"));
    os::Datagram d;
    ASSERT_TRUE(b.Receive(d, 5000));
    EXPECT_EQ(d.data, "regme:15600");
    EXPECT_EQ(d.fromHost, "127.0.0.1");
    EXPECT_EQ(d.fromPort, a.LocalPort());
    // The reply goes to the source port taken from the received datagram, so the test also shows
    // that fromPort can be answered.
    ASSERT_TRUE(b.SendTo("localhost", d.fromPort, "refresh"));
    ASSERT_TRUE(a.Receive(d, 5000));
    EXPECT_EQ(d.data, "refresh");
}

TEST(Udp, ATakenPortIsAnError) {
    os::UdpSocket a, b;
    a.Bind(0);
    EXPECT_THROW(b.Bind(a.LocalPort()), os::ESocketError);
}

TEST(Udp, ListenerHandsDatagramsToItsLoopInOrder) {
    os::EventLoop loop;
    std::vector<std::string> got;
    os::UdpListener listener(0, "127.0.0.1", loop);
    listener.OnDatagram = [&](const os::Datagram& d) {
        // got has no lock, so the handler has to run on the loop's own thread, which also reads
        // it.
        EXPECT_TRUE(loop.IsOwnerThread());
        got.push_back(d.data);
    };
    os::UdpSocket sender;
    sender.Bind(0);
    for (const char* text : {"ref_table_plan", "ref_table_cabs", "refreshcabs"}) {
        ASSERT_TRUE(sender.SendTo("127.0.0.1", listener.Port(), text));
    }
    ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<std::string>{"ref_table_plan", "ref_table_cabs", "refreshcabs"}));
    // Replies leave from the listened port.
    ASSERT_TRUE(listener.SendTo("127.0.0.1", sender.LocalPort(), "ok"));
    os::Datagram d;
    ASSERT_TRUE(sender.Receive(d, 5000));
    EXPECT_EQ(d.fromPort, listener.Port());
}

TEST(Udp, DatagramsArrivingAfterTheListenerIsGoneAreDropped) {
    os::EventLoop loop;
    int calls = 0;
    {
        os::UdpListener listener(0, "127.0.0.1", loop);
        listener.OnDatagram = [&](const os::Datagram&) { ++calls; };
        os::UdpSocket sender;
        sender.Bind(0);
        ASSERT_TRUE(sender.SendTo("127.0.0.1", listener.Port(), "late"));
        // The datagram is queued on the loop; the listener goes away before the loop runs it.
        while (loop.Pending() == 0)
            std::this_thread::yield();
    }
    // The datagram is still queued while its listener is gone; running it must not reach the
    // handler.
    loop.RunUntilIdle();
    EXPECT_EQ(calls, 0);
}

} // namespace
