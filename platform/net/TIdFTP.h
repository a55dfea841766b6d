#pragma once
// The FTP client: passive mode, upload, download, make directory, list, a time-out for every operation,
// FTPS when configured. The connection stays open between operations until Disconnect.

#include "net/TIdUseTLS.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

namespace detail {
class CurlSession;
}

class TIdFTP {
public:
    TIdFTP();
    ~TIdFTP();
    TIdFTP(const TIdFTP&) = delete;
    TIdFTP& operator=(const TIdFTP&) = delete;
    TIdFTP(TIdFTP&&) noexcept;
    TIdFTP& operator=(TIdFTP&&) noexcept;

    std::string Host;
    int Port = 21;
    std::string Username = "anonymous";
    std::string Password;
    // Passive mode (PASV); active mode (PORT) when off.
    bool Passive = true;
    TIdUseTLS UseTLS = TIdUseTLS::utNoTLSSupport;
    bool VerifyPeer = true;
    std::string CaFile;
    int ConnectTimeout = 15000; // ms
    // The longest silence of the server during one operation (commands and data), ms.
    int TransferTimeout = 60000;

    // Logs in; throws ENetError, EAuthenticationError, ETlsError, EIdConnectTimeout.
    void Connect();
    bool Connected() const { return connected_; }
    void Disconnect();

    // The current directory, relative to the login directory ("" at login) or absolute ("/x/y").
    void ChangeDir(const std::string& directory);
    const std::string& CurrentDir() const { return currentDir_; }

    // Uploads into the current directory (STOR), replacing a file of that name.
    void Put(const std::string& localFile, const std::string& remoteName);
    void PutBytes(std::string_view bytes, const std::string& remoteName);
    // Downloads from the current directory (RETR). The local file appears only when the whole file has
    // arrived; a failed download leaves no partial file behind.
    void Get(const std::string& remoteName, const std::string& localFile);
    std::string GetBytes(const std::string& remoteName);
    void MakeDir(const std::string& name);
    void Delete(const std::string& name);
    // The names in the current directory (NLST).
    std::vector<std::string> List();

    // The last reply code of the server (226 after a transfer).
    int LastReplyCode() const { return lastReplyCode_; }

    std::function<void(const std::string&)> OnLog;

private:
    std::string BaseUrl() const;
    std::string DirUrl() const;
    std::string FileUrl(const std::string& name) const;
    void Prepare(const std::string& url);
    void Run(const std::string& what, const std::string& url);

    std::unique_ptr<detail::CurlSession> session_;
    std::string currentDir_;
    bool connected_ = false;
    int lastReplyCode_ = 0;
};

} // namespace net
