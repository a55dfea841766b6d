#include "net/TIdFTP.h"

#include "net/FtpPeer.h"
#include "net/NetError.h"
#include "net/TestCertificate.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace net;
using netpeer::FtpPeer;

namespace {

class TIdFTPTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("corvalt-ftp-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    TIdFTP Client() {
        TIdFTP ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = peer_.Port();
        ftp.Username = "corvalt";
        ftp.Password = "ftp-Secret9";
        ftp.TransferTimeout = 5000;
        return ftp;
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    FtpPeer peer_{"corvalt", "ftp-Secret9"};
    std::filesystem::path dir_;
};

} // namespace

TEST_F(TIdFTPTest, UploadAndDownloadInPassiveMode) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    std::filesystem::path local = dir_ / "{A1}.mkn";
    std::ofstream(local, std::ios::binary) << bytes;

    TIdFTP ftp = Client();
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
    ftp.MakeDir("ALL_DATAFILES");
    ftp.ChangeDir("ALL_DATAFILES");
    EXPECT_EQ(ftp.CurrentDir(), "ALL_DATAFILES");
    ftp.Put(local.string(), "{A1}.mkn");
    ftp.PutBytes("small", "b.mkn");
    EXPECT_EQ(peer_.File("/ALL_DATAFILES/{A1}.mkn"), bytes);
    EXPECT_EQ(peer_.File("/ALL_DATAFILES/b.mkn"), "small");

    auto names = ftp.List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.mkn", "{A1}.mkn"}));

    std::filesystem::path back = dir_ / "back.mkn";
    ftp.Get("{A1}.mkn", back.string());
    EXPECT_EQ(ReadFile(back), bytes);
    EXPECT_EQ(ftp.GetBytes("b.mkn"), "small");
    EXPECT_EQ(ftp.LastReplyCode(), 226);
    ftp.Delete("b.mkn");
    EXPECT_FALSE(peer_.HasFile("/ALL_DATAFILES/b.mkn"));
    ftp.ChangeDir("..");
    EXPECT_EQ(ftp.CurrentDir(), "");
    ftp.ChangeDir("/ALL_DATAFILES");
    EXPECT_EQ(ftp.CurrentDir(), "/ALL_DATAFILES");
    EXPECT_EQ(ftp.GetBytes("{A1}.mkn"), bytes);
    ftp.ChangeDir("..");
    EXPECT_EQ(ftp.CurrentDir(), "/");
    ftp.Disconnect();

    auto commands = peer_.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "PASV"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "MKD ALL_DATAFILES"), commands.end());
}

TEST_F(TIdFTPTest, FailuresAreReportedAndLeaveNoPartialFile) {
    TIdFTP ftp = Client();
    ftp.Connect();
    std::filesystem::path local = dir_ / "missing.mkn";
    try {
        ftp.Get("missing.mkn", local.string());
        FAIL();
    } catch (const EReplyError& e) {
        EXPECT_EQ(e.ReplyCode(), 550);
    }
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.mkn.part"));
    EXPECT_THROW(ftp.ChangeDir("NO_SUCH_DIR"), ENetError);
    EXPECT_EQ(ftp.CurrentDir(), "");
    for (const char* bad : {"a/b", "..", "x\r\nDELE y", ""})
        EXPECT_THROW(ftp.PutBytes("x", bad), ENetError) << bad;
}

TEST_F(TIdFTPTest, ASilentDownloadEndsAtTheTransferTimeOut) {
    peer_.PutFile("/slow.mkn", "data");
    peer_.SetDownloadDelay(20000);
    TIdFTP ftp = Client();
    ftp.TransferTimeout = 300;
    ftp.Connect();
    std::filesystem::path local = dir_ / "slow.mkn";
    EXPECT_THROW(ftp.Get("slow.mkn", local.string()), EIdReadTimeout);
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(TIdFTPTest, WrongPasswordIsAnAuthenticationErrorWithoutThePassword) {
    TIdFTP ftp = Client();
    ftp.Password = "not-the-password";
    std::vector<std::string> log;
    ftp.OnLog = [&](const std::string& line) { log.push_back(line); };
    try {
        ftp.Connect();
        FAIL();
    } catch (const EAuthenticationError& e) {
        EXPECT_EQ(e.Message().find("not-the-password"), std::string::npos);
    }
    for (const auto& line : log)
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
    EXPECT_NE(std::find(log.begin(), log.end(), "> PASS ***"), log.end());
}

TEST(TIdFTP, FtpsExplicitAndImplicit) {
    for (auto [mode, tls] : {std::pair{FtpPeer::Mode::ExplicitTls, TIdUseTLS::utUseRequireTLS},
                             std::pair{FtpPeer::Mode::ImplicitTls, TIdUseTLS::utUseImplicitTLS}}) {
        FtpPeer peer("corvalt", "ftp-Secret9", mode);
        TIdFTP ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = peer.Port();
        ftp.Username = "corvalt";
        ftp.Password = "ftp-Secret9";
        ftp.UseTLS = tls;
        ftp.CaFile = netpeer::TestCertificate::Get().CertificateFile();
        ftp.Connect();
        ftp.PutBytes("secret data", "x.mkn");
        EXPECT_EQ(ftp.GetBytes("x.mkn"), "secret data");
        ftp.Disconnect();
        EXPECT_EQ(peer.File("/x.mkn"), "secret data");
        EXPECT_EQ(peer.TlsDataConnections(), 2);
    }
    // Without trusting the test certificate the connection is refused.
    FtpPeer peer("corvalt", "ftp-Secret9", FtpPeer::Mode::ExplicitTls);
    TIdFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = peer.Port();
    ftp.Username = "corvalt";
    ftp.Password = "ftp-Secret9";
    ftp.UseTLS = TIdUseTLS::utUseRequireTLS;
    EXPECT_THROW(ftp.Connect(), ETlsError);
}
