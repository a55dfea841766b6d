#pragma once
// Connection settings of the machine: the settings file "CorvaltSet.xml", the master ADO connection
// string built from it, and the connection strings that the database hands out per module.
//
// Every program that opens its own database connection creates one TmkConnectData, calls LoadData at
// once and either uses BuildConnectionString, or sets ConfigIndex and takes
// GetModuleConnectionString(moduleName) as its working ConnectionString. One object serves one thread.
//
// The settings file lies in the folder named by the registry value "SV_PATH" of the local-machine key
// "SOFTWARE\CORVALT\MAIN\MAIN" (default "C:\CORVALT\SERVER"; an empty folder when the key
// "SOFTWARE\CORVALT\MAIN" is missing), mapped under the data root. Its password is kept encrypted with
// the machine key (os::Protect); a plain password of an older file is accepted and written protected
// by the next SaveData.

#include <functional>
#include <string>

namespace ado {
class TADOConnection;
}

namespace pelmora {

// The application server's own TLS (its clients' connections), from "SSL" of the settings file:
// "UseSSL" switches it on (the same flag as above), "CertFile" and "KeyFile" name the server's
// certificate and key (PEM; default "C:\CORVALT\SERVER\pelmora.crt" and "...\pelmora.key"), the
// optional "CAFile" the authority whose certificate every client must then present. Paths are Windows
// paths of the system, mapped under the data root. A missing or unreadable file gives no TLS.
struct ServerTlsSettings {
    bool useSsl = false;
    std::string certFile; // native paths
    std::string keyFile;
    std::string caFile;
};
ServerTlsSettings ReadServerTlsSettings();

class TmkConnectData {
public:
    TmkConnectData() = default;

    bool UseSSL = false;
    std::string ServerName;
    std::string UserID;
    std::string Password;
    std::string DataBase;
    int ConfigIndex = 0;
    std::string ConnectionString;

    // Reports the failure of prSaveUserConnects / EditConfig (the text of the error); by default the
    // text goes to the standard error stream. The console shows it in a message box.
    std::function<void(const std::string&)> OnError;

    // The Windows path of the settings file ("C:\CORVALT\SERVER\CorvaltSet.xml").
    static std::string GetSettingsFileName();

    // Reads the settings file. A missing or malformed file raises the XML layer's error and leaves the
    // fields as they were; a missing element or an empty required text raises rtl::EConvertError after
    // the fields before it were read.
    void LoadData();
    // Writes the settings file anew (password protected). Failures reach the caller.
    void SaveData() const;

    // The master connection string (the pairs in their fixed order).
    std::string BuildConnectionString() const;
    // The connection string that dbo.getConnectionString gives for the module; empty on any failure.
    std::string GetModuleConnectionString(const std::string& moduleName) const;
    // The same over `master`, a connection the caller keeps: opened here with the master string when it
    // is closed or was opened with another one; a failure closes it (and gives "").
    std::string GetModuleConnectionString(const std::string& moduleName, ado::TADOConnection& master) const;
    // Stores ConnectionString for the modules "default" and "mod_rasp" of the database user "dbo".
    bool prSaveUserConnects() const;
    // Stores ConnectionString under ConfigIndex.
    bool EditConfig() const;

private:
    bool RunStore(const std::string& batch) const;
};

// A text as a T-SQL Unicode literal: N'...' with every single quote doubled.
std::string SqlLiteral(const std::string& text);

} // namespace pelmora
