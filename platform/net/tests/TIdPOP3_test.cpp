/*
 * Runs the POP3 client against a local test server that holds a fixed set of messages. The first
 * test follows a full session of login, count, list, retrieve, delete and disconnect; the others
 * cover a refused password and both ways of starting TLS. Deletion takes effect when the session
 * ends, so the order of Delete and Disconnect matters.
 */
#include "net/TIdPOP3.h"

#include "net/NetError.h"
#include "net/Pop3Peer.h"
#include "net/TestCertificate.h"

#include <gtest/gtest.h>

using namespace net;

TEST(TIdPOP3, ListRetrieveAndDelete) {
    const std::string first = "Subject: one\r\n\r\nBody one\r\n";
    // A body line that starts with a dot is sent with a second dot by POP3; the client has to
    // remove it again.
    const std::string second = "Subject: two\r\n\r\n.dotted line\r\n";
    netpeer::Pop3Peer peer("box", "pop-Secret", {first, second});
    TIdPOP3 pop;
    pop.Host = "127.0.0.1";
    pop.Port = peer.Port();
    pop.Username = "box";
    pop.Password = "pop-Secret";
    pop.Connect();
    EXPECT_EQ(pop.CheckMessages(), 2);
    auto items = pop.List();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Number, 2);
    EXPECT_EQ(items[1].Size, static_cast<long long>(second.size()));
    EXPECT_EQ(pop.Retrieve(1), first);
    EXPECT_EQ(pop.Retrieve(2), second);
    pop.Delete(1);
    EXPECT_EQ(peer.Messages().size(), 2u); // deleted at QUIT only
    pop.Disconnect();
    EXPECT_EQ(peer.Messages(), std::vector<std::string>{second});
    EXPECT_THROW(pop.Retrieve(0), ENetError);
}

TEST(TIdPOP3, WrongPasswordFails) {
    netpeer::Pop3Peer peer("box", "pop-Secret", {});
    TIdPOP3 pop;
    pop.Host = "127.0.0.1";
    pop.Port = peer.Port();
    pop.Username = "box";
    pop.Password = "bad";
    EXPECT_THROW(pop.Connect(), ENetError);
}

TEST(TIdPOP3, StartTlsAndImplicitTls) {
    using Mode = netpeer::Pop3Peer::Mode;
    for (auto [mode, tls] : {std::pair{Mode::StartTls, TIdUseTLS::utUseRequireTLS},
                             std::pair{Mode::ImplicitTls, TIdUseTLS::utUseImplicitTLS}}) {
        netpeer::Pop3Peer peer("box", "pop-Secret", {"Subject: s\r\n\r\nb\r\n"}, mode);
        TIdPOP3 pop;
        pop.Host = "127.0.0.1";
        pop.Port = peer.Port();
        pop.Username = "box";
        pop.Password = "pop-Secret";
        pop.UseTLS = tls;
        pop.CaFile = netpeer::TestCertificate::Get().CertificateFile();
        // There is no Connect before this call; Retrieve opens the session itself.
        EXPECT_EQ(pop.Retrieve(1), "Subject: s\r\n\r\nb\r\n");
        EXPECT_TRUE(peer.LoggedInOverTls());
        pop.Disconnect();
    }
}
