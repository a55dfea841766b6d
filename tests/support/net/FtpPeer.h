#pragma once
// A loopback FTP server for tests: passive mode only (PASV), an in-memory file tree, the commands a
// client needs for login, directories, upload, download, listing, deletion.

#include "net/LoopbackServer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace netpeer {

class FtpPeer : public LoopbackServer {
public:
    FtpPeer(std::string user = "anonymous", std::string password = {});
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

private:
    void Serve(PeerConnection& connection);
    std::string Resolve(const std::string& cwd, const std::string& name) const;

    std::string user_;
    std::string password_;
    std::atomic<int> downloadDelayMs_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::set<std::string> dirs_{"/"};
    std::vector<std::string> commands_;
};

} // namespace netpeer
