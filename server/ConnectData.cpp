/*
 * Keeps the database settings of the machine and builds connection strings from them. LoadData
 * fills the fields from an XML file whose folder the registry names, and BuildConnectionString
 * joins them into the master string, so the fields must be set before anything here reaches the
 * database. Over that master string the module look-ups ask the server for a working string, and
 * the two storing methods send T-SQL batches through RunStore. Look-ups answer failure with an
 * empty text and storing methods with false, while LoadData and SaveData let errors out.
 */
#include "server/ConnectData.h"

#include "ado/TADOQuery.h"
#include "os/Paths.h"
#include "os/Secrets.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "xml/XmlDocument.h"

#include <cctype>
#include <iostream>

namespace pelmora {

namespace {

constexpr const char* kConnectMainKey = "SOFTWARE\\CORVALT\\MAIN";
constexpr const char* kDefaultFolder = "C:\\CORVALT\\SERVER";

// A required text: a missing element or an empty text is a null, which does not convert to text.
std::string Required(const xml::Node& parent, const char* name) {
    xml::Node node = parent ? parent.Child(name) : xml::Node{};
    std::string text = node ? node.Text() : std::string{};
    if (text.empty()) throw rtl::EConvertError("Could not convert variant of type (Null) into type (String)");
    return text;
}

// A null parent is treated like a missing child, so calls can be nested without a test in between.
// The message names the element, unlike the one from Required.
xml::Node RequiredElement(const xml::Node& parent, const char* name) {
    xml::Node node = parent ? parent.Child(name) : xml::Node{};
    if (!node) throw rtl::EConvertError(std::string("The settings file has no element \"") + name + "\"");
    return node;
}

// Returns false for any other text, blanks around the word included, and then leaves value
// untouched, so the caller's default survives.
bool ParseBool(std::string text, bool& value) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "-1" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

// A value of a connection string: as it stands, unless it would break the string (a ';', a quote at
// the start, blanks at the ends), then in double quotes with inner double quotes doubled.
std::string PairValue(const std::string& value) {
    // The value ab;c"d becomes "ab;c""d" in quotes, while a"b stays as it is, because a quote in
    // the middle does not need it. The test for an empty value comes first, since front and back
    // may not be called on one.
    bool needs = value.find(';') != std::string::npos ||
                 (!value.empty() && (value.front() == '"' || value.front() == '\'' || value.front() == ' ' ||
                                     value.back() == ' '));
    if (!needs) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

// O'Brien becomes N'O''Brien'. The batches below join texts into T-SQL, so a value without this
// step would end its literal at the first quote. The N prefix keeps characters outside the
// database's code page.
std::string SqlLiteral(const std::string& text) {
    std::string out = "N'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string TmkConnectData::GetSettingsFileName() {
    std::string folder;
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kConnectMainKey)) {
        reg.CloseKey();
        // The default holds as long as the subkey or its SV_PATH is absent. A value that is
        // present but empty replaces it and gives "\CorvaltSet.xml".
        folder = kDefaultFolder;
        os::TRegistry sub(os::HKEY_LOCAL_MACHINE);
        if (sub.OpenKeyReadOnly(std::string(kConnectMainKey) + "\\MAIN") && sub.ValueExists("SV_PATH"))
            folder = sub.ReadString("SV_PATH");
    }
    return folder + "\\CorvaltSet.xml";
}

void TmkConnectData::LoadData() {
    xml::Document doc = xml::Document::FromFile(os::MapPath(GetSettingsFileName()));
    xml::Node root = doc.DocumentNode().Child("ConfigSQL");
    if (!root) throw rtl::EConvertError("The settings file has no element \"ConfigSQL\"");
    ServerName = Required(RequiredElement(root, "ServerName"), "Data_Source");
    xml::Node user = RequiredElement(root, "User");
    UserID = Required(user, "User_ID");
    std::string pass = Required(user, "Pass");
    // Decrypting happens before the assignment, so a password that cannot be decrypted leaves the
    // old one in place, though ServerName and UserID are already new.
    Password = os::IsProtected(pass) ? os::Unprotect(pass) : pass;
    DataBase = Required(RequiredElement(root, "Base"), "Default");
    try {
        xml::Node ssl = root.Child("SSL");
        // Starts from the current flag, and the flag is assigned only when ParseBool understood
        // the text.
        bool value = UseSSL;
        if (ssl && ssl.Child("UseSSL") && ParseBool(ssl.Child("UseSSL").Text(), value)) UseSSL = value;
    } catch (const std::exception&) {
        // the flag is optional: anything unreadable leaves it as it was
    }
}

ServerTlsSettings ReadServerTlsSettings() {
    ServerTlsSettings out;
    std::string cert = std::string(kDefaultFolder) + "\\pelmora.crt";
    std::string key = std::string(kDefaultFolder) + "\\pelmora.key";
    std::string ca;
    try {
        xml::Document doc = xml::Document::FromFile(os::MapPath(TmkConnectData::GetSettingsFileName()));
        xml::Node ssl = doc.DocumentNode().Child("ConfigSQL").Child("SSL");
        if (ssl) {
            if (ssl.Child("UseSSL")) ParseBool(ssl.Child("UseSSL").Text(), out.useSsl);
            // An element that is missing or empty keeps the default path set above.
            auto text = [&](const char* name, std::string& into) {
                if (xml::Node n = ssl.Child(name); n && !n.Text().empty()) into = n.Text();
            };
            text("CertFile", cert);
            text("KeyFile", key);
            text("CAFile", ca);
        }
        out.certFile = os::MapPath(cert).string();
        out.keyFile = os::MapPath(key).string();
        // Without a CA entry caFile stays empty; the mapping is skipped so that an empty entry
        // does not turn into a path.
        if (!ca.empty()) out.caFile = os::MapPath(ca).string();
    } catch (const std::exception&) {
        // A fresh object is returned, not out, which may already have useSsl set when a later step
        // fails.
        return ServerTlsSettings{};
    }
    return out;
}

void TmkConnectData::SaveData() const {
    xml::Document doc;
    xml::Node root = doc.CreateRoot("ConfigSQL");
    xml::Node server = root.AddChild("ServerName");
    server.AddChild("Data_Source").SetText(ServerName);
    // The provider is derived from UseSSL by the same rule as in BuildConnectionString; LoadData
    // does not read it back, so both places must change together.
    server.AddChild("Provider").SetText(UseSSL ? "MSOLEDBSQL.1" : "SQLOLEDB.1");
    xml::Node user = root.AddChild("User");
    user.AddChild("User_ID").SetText(UserID);
    user.AddChild("Pass").SetText(os::Protect(Password));
    root.AddChild("Base").AddChild("Default").SetText(DataBase);
    root.AddChild("SSL").AddChild("UseSSL").SetText(UseSSL ? "True" : "False");
    doc.SaveToFile(os::MapPath(GetSettingsFileName()));
}

// Equal fields must give an equal text, order included: the look-up over a kept connection
// compares this string with the one the connection was opened with. For user app, base main and
// server db1 it contains ";User ID=app;Initial Catalog=main;Data Source=db1".
std::string TmkConnectData::BuildConnectionString() const {
    std::string s = std::string("Provider=") + (UseSSL ? "MSOLEDBSQL.1" : "SQLOLEDB.1");
    s += ";Password=" + PairValue(Password);
    s += ";Persist Security Info=True";
    s += ";User ID=" + PairValue(UserID);
    s += ";Initial Catalog=" + PairValue(DataBase);
    s += ";Data Source=" + PairValue(ServerName);
    if (UseSSL)
        s += ";Initial File Name=\"\";Trust Server Certificate=True;Server SPN=\"\";Authentication=\"\";"
             "Access Token=\"\"";
    return s;
}

namespace {

std::string ReadModuleConnectionString(ado::TADOQuery& q, const std::string& moduleName) {
    // Must be switched off before the text is set, or a colon inside the module name would be
    // taken for a parameter.
    q.SetParamCheck(false);
    q.SQL().SetText("declare @mod_name nvarchar(50);\nset @mod_name = " + SqlLiteral(moduleName) +
                    ";\nselect [dbo].[getConnectionString](@mod_name);");
    q.Open();
    // No row, no column and a null all mean that the database has no string for the module, and
    // each gives an empty text.
    if (q.IsEmpty() || q.Fields().Count() == 0 || q.Fields()[0].IsNull()) return {};
    return q.Fields()[0].AsString();
}

} // namespace

// Opens a connection of its own for each call and drops it at the end. The caller cannot tell a
// failure from a module without a string.
std::string TmkConnectData::GetModuleConnectionString(const std::string& moduleName) const {
    try {
        ado::TADOQuery q;
        q.SetConnectionString(BuildConnectionString());
        return ReadModuleConnectionString(q, moduleName);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TmkConnectData::GetModuleConnectionString(const std::string& moduleName,
                                                      ado::TADOConnection& master) const {
    try {
        std::string connectionString = BuildConnectionString();
        // An open connection with the same string is used again, which saves a login per call.
        // Changed settings show up as a different string and force a reopening.
        if (!master.Connected() || master.ConnectionString() != connectionString) {
            master.Close();
            master.SetConnectionString(connectionString);
            master.Open();
        }
        ado::TADOQuery q;
        q.SetConnection(&master);
        return ReadModuleConnectionString(q, moduleName);
    } catch (const std::exception&) {
        // Closing makes the next call start with a fresh connection. Close may fail itself on a
        // broken connection, and this method must still return an empty text. The query is gone by
        // now, as it lives inside the try block.
        try {
            master.Close();
        } catch (const std::exception&) {
        }
        return {};
    }
}

// Runs a batch without parameters, so texts in it must already have gone through SqlLiteral.
// Errors end here: they go to OnError, or to the error stream when none is set, and the caller
// sees false.
bool TmkConnectData::RunStore(const std::string& batch) const {
    try {
        ado::TADOQuery q;
        q.SetConnectionString(BuildConnectionString());
        q.SetParamCheck(false);
        q.SQL().SetText(batch);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        if (OnError)
            OnError(e.what());
        else
            std::cerr << e.what() << '\n';
        return false;
    }
}

bool TmkConnectData::prSaveUserConnects() const {
    // The variables are declared once, ahead of the loop, because T-SQL refuses a second
    // declaration of the same name in one batch. Each round sets them anew.
    std::string batch = "declare @cnt int, @db_userName nvarchar(50), @ConString nvarchar(250), "
                        "@mod_name nvarchar(50);\n";
    // Both modules go into a single batch. For each, the row is counted first, then inserted when
    // there is none and updated otherwise. The module names are constants without quotes, so they
    // need no SqlLiteral.
    for (const char* module : {"default", "mod_rasp"}) {
        batch += "set @mod_name = N'" + std::string(module) + "';\nset @db_userName = N'dbo';\n";
        batch += "set @ConString = " + SqlLiteral(ConnectionString) + ";\n";
        batch += "select @cnt = count(*) from [dbo].[xumconf_Users] where [db_userName] = @db_userName "
                 "and [mod_name] = @mod_name;\n"
                 "if isnull(@cnt, 0) = 0\n"
                 "  insert into [dbo].[xumconf_Users] ([db_userName], [ConnectString], [mod_name]) "
                 "values (@db_userName, @ConString, @mod_name);\n"
                 "else\n"
                 "  update [dbo].[xumconf_Users] set [ConnectString] = @ConString where [db_userName] = "
                 "@db_userName and [mod_name] = @mod_name;\n";
    }
    return RunStore(batch);
}

bool TmkConnectData::EditConfig() const {
    std::string batch = "declare @cnt int, @idpar int, @ConString nvarchar(250);\n";
    // ConfigIndex is an int, so its digits can stand in the batch unquoted.
    batch += "set @idpar = " + std::to_string(ConfigIndex) + ";\n";
    batch += "set @ConString = " + SqlLiteral(ConnectionString) + ";\n";
    batch +=
        "select @cnt = count(*) from [dbo].[xumconf_listConfigs] where [idConfig] = @idpar;\n"
        "if isnull(@cnt, 0) = 0\n"
        "  insert into [dbo].[xumconf_listConfigs] ([idConfig], [ConString]) values (@idpar, @ConString);\n"
        "else\n"
        "  update [dbo].[xumconf_listConfigs] set [ConString] = @ConString where [idConfig] = @idpar;\n";
    return RunStore(batch);
}

} // namespace pelmora
