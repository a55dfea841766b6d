#pragma once
// A loopback FTP server for tests: passive mode only (PASV), an in-memory file tree, the commands a
// client needs for login, directories, upload, download, listing, deletion. FTPS: explicit (AUTH TLS,
// PBSZ, PROT P) or implicit, with the test certificate.

#include "net/LoopbackServer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace netpeer {

class FtpPeer : public LoopbackServer {
public:
    enum class Mode { Plain, ExplicitTls, ImplicitTls };

    FtpPeer(std::string user = "anonymous", std::string password = {}, Mode mode = Mode::Plain);
    ~FtpPeer() override;

    // Files by absolute path ("/ALL_DATAFILES/x.mkn").
    void PutFile(const std::string& path, std::string bytes);
    bool HasFile(const std::string& path) const;
    std::string File(const std::string& path) const;
    bool HasDirectory(const std::string& path) const;
    void AddDirectory(const std::string& path);
    // Waits this long before sending the data of a download (cut short when the peer stops).
    void SetDownloadDelay(int ms) { downloadDelayMs_ = ms; }
    // Client commands as received, PASS argument included.
    std::vector<std::string> Commands() const;
    // How many data connections were protected by TLS.
    int TlsDataConnections() const { return tlsData_; }

private:
    void Serve(PeerConnection& connection);
    std::string Resolve(const std::string& cwd, const std::string& name) const;

    std::string user_;
    std::string password_;
    Mode mode_;
    std::atomic<int> downloadDelayMs_{0};
    std::atomic<int> tlsData_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> dirs_{"/"};
    std::vector<std::string> commands_;
};

} // namespace netpeer
