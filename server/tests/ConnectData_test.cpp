/*
 * Checks how TmkConnectData loads and saves its XML settings, builds the master connection string,
 * and stores and looks up module connection strings in a database. The first fixture writes
 * settings files by hand at the path that the registry leads to. The second builds on it but sets
 * the fields directly and works against a database of its own. Loading reports trouble by
 * exception, EditConfig by returning false and calling OnError, and a lookup just by an empty
 * string.
 */
#include "server/ConnectData.h"
#include "server/tests/ServerFixture.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "os/Secrets.h"
#include "rtl/Exception.h"
#include "xml/XmlDocument.h"

#include <fstream>

using pelmora::TmkConnectData;

namespace {

class ConnectDataTest : public pelmora::testing::DataRootTest {
protected:
    // Sets the registry folder as well, so that LoadData looks where the file is written. The
    // stream is a temporary, so the file is closed before the function returns, and a second call
    // replaces the content.
    void WriteSettings(const std::string& body) {
        SetFolder("C:\\CORVALT\\SERVER");
        auto file = os::MapPath("C:\\CORVALT\\SERVER\\CorvaltSet.xml");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << body;
    }
    // The password is inserted without escaping, so it must be valid XML text. The ssl argument is
    // a whole element; leaving it out gives a file without one.
    static std::string Settings(const std::string& pass, const std::string& ssl = "") {
        return "<?xml version=\"1.0\"?><ConfigSQL><ServerName><Data_Source>srv\\SQL</Data_Source>"
               "<Provider>MSOLEDBSQL.1</Provider></ServerName><User><User_ID>sa</User_ID><Pass>" +
               pass + "</Pass></User><Base><Default>clinic</Default></Base>" + ssl + "</ConfigSQL>";
    }
};

TEST_F(ConnectDataTest, SettingsFileNameFollowsTheRegistry) {
    // Without the registry key the folder is empty and only the separator and the file name
    // remain.
    EXPECT_EQ(TmkConnectData::GetSettingsFileName(), "\\CorvaltSet.xml");
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
    }
    // The key now exists but holds no folder, which brings in the default one.
    EXPECT_EQ(TmkConnectData::GetSettingsFileName(), "C:\\CORVALT\\SERVER\\CorvaltSet.xml");
    SetFolder("D:\\srv\\");
    // The separator is added even after a folder that ends in one, hence the doubled backslash.
    EXPECT_EQ(TmkConnectData::GetSettingsFileName(), "D:\\srv\\\\CorvaltSet.xml");
}

TEST_F(ConnectDataTest, PlainPasswordIsReadAndWrittenBackProtected) {
    WriteSettings(Settings("Secret;1"));
    TmkConnectData cd;
    cd.LoadData();
    EXPECT_EQ(cd.ServerName, "srv\\SQL");
    EXPECT_EQ(cd.UserID, "sa");
    EXPECT_EQ(cd.Password, "Secret;1");
    EXPECT_EQ(cd.DataBase, "clinic");
    EXPECT_FALSE(cd.UseSSL) << "the Provider element is never read";
    cd.SaveData();

    auto doc = xml::Document::FromFile(os::MapPath(TmkConnectData::GetSettingsFileName()));
    std::string stored = doc.Root().Find("User/Pass").Text();
    EXPECT_TRUE(os::IsProtected(stored));
    EXPECT_EQ(stored.find("Secret"), std::string::npos);
    // The file said MSOLEDBSQL.1; saving writes the provider that goes with UseSSL being off.
    EXPECT_EQ(doc.Root().Find("ServerName/Provider").Text(), "SQLOLEDB.1");
    EXPECT_EQ(doc.Root().Find("SSL/UseSSL").Text(), "False");

    // A new object has no password in memory, so this one must come from the protected text in the
    // file.
    TmkConnectData again;
    again.LoadData();
    EXPECT_EQ(again.Password, "Secret;1");
}

TEST_F(ConnectDataTest, SslFlagVariants) {
    // Letter case does not matter, and an absent, empty or unreadable flag counts as off without
    // an error.
    struct Case {
        const char* ssl;
        bool expected;
    } cases[] = {
        {"", false},
        {"<SSL/>", false},
        {"<SSL><UseSSL>True</UseSSL></SSL>", true},
        {"<SSL><UseSSL>true</UseSSL></SSL>", true},
        {"<SSL><UseSSL>False</UseSSL></SSL>", false},
        {"<SSL><UseSSL>maybe</UseSSL></SSL>", false},
    };
    for (const auto& c : cases) {
        WriteSettings(Settings("p", c.ssl));
        TmkConnectData cd;
        cd.LoadData();
        EXPECT_EQ(cd.UseSSL, c.expected) << c.ssl;
    }
}

TEST_F(ConnectDataTest, BrokenFilesFail) {
    {
        TmkConnectData cd;
        cd.ServerName = "kept";
        EXPECT_THROW(cd.LoadData(), rtl::Exception) << "missing file";
        EXPECT_EQ(cd.ServerName, "kept");
    }
    WriteSettings("<ConfigSQL><ServerName>");
    {
        TmkConnectData cd;
        cd.ServerName = "kept";
        EXPECT_THROW(cd.LoadData(), rtl::Exception) << "malformed";
        // A missing or malformed file fails before the first field is assigned, unlike the empty
        // password below.
        EXPECT_EQ(cd.ServerName, "kept");
    }
    WriteSettings(Settings(""));
    {
        TmkConnectData cd;
        // The server name has been read by the time the password fails, so a caller that catches
        // this error holds a half-loaded object.
        EXPECT_THROW(cd.LoadData(), rtl::EConvertError) << "empty password";
        EXPECT_EQ(cd.ServerName, "srv\\SQL") << "fields before the failure keep their new values";
    }
    WriteSettings("<ConfigSQL><ServerName><Data_Source>x</Data_Source></ServerName></ConfigSQL>");
    {
        TmkConnectData cd;
        EXPECT_THROW(cd.LoadData(), rtl::EConvertError) << "no User";
    }
}

TEST_F(ConnectDataTest, MasterConnectionStringForms) {
    TmkConnectData cd;
    cd.ServerName = "srv\\SQL2019";
    cd.UserID = "sa";
    cd.Password = "pw";
    cd.DataBase = "clinic";
    EXPECT_EQ(cd.BuildConnectionString(),
              "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
              "Initial Catalog=clinic;Data Source=srv\\SQL2019");
    // The flag switches the provider and also adds the pairs from Initial File Name onwards.
    cd.UseSSL = true;
    EXPECT_EQ(
        cd.BuildConnectionString(),
        "Provider=MSOLEDBSQL.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=clinic;"
        "Data Source=srv\\SQL2019;Initial File Name=\"\";Trust Server Certificate=True;Server SPN=\"\";"
        "Authentication=\"\";Access Token=\"\"");
    // a value that would break the string is quoted instead of letting it add pairs of its own
    cd.UseSSL = false;
    cd.Password = "a;Data Source=evil";
    EXPECT_EQ(cd.BuildConnectionString(),
              "Provider=SQLOLEDB.1;Password=\"a;Data Source=evil\";Persist Security "
              "Info=True;User ID=sa;Initial Catalog=clinic;Data Source=srv\\SQL2019");
}

class ModuleStringTest : public ConnectDataTest {
protected:
    TmkConnectData cd;
    void SetUp() override {
        ConnectDataTest::SetUp();
        cd.ServerName = MakeDatabase();
        cd.UserID = "sa";
        cd.Password = "pw";
        cd.DataBase = "clinic";
    }
};

TEST_F(ModuleStringTest, StoresAndLooksUpConnectionStrings) {
    EXPECT_EQ(cd.GetModuleConnectionString(""), "");
    // The apostrophes have to come back unchanged from the database, in the stored text and in the
    // comparison.
    cd.ConnectionString = "Data Source=it's;User ID=o'neil";
    int errors = 0;
    cd.OnError = [&](const std::string&) { ++errors; };
    ASSERT_TRUE(cd.prSaveUserConnects());
    EXPECT_EQ(cd.GetModuleConnectionString(""), cd.ConnectionString);
    EXPECT_EQ(cd.GetModuleConnectionString("default"), cd.ConnectionString);
    // One save serves the empty name, "default" and a named module alike.
    EXPECT_EQ(cd.GetModuleConnectionString("mod_rasp"), cd.ConnectionString);
    // The quote stays part of the name, so the condition after it has no effect and no module is
    // found.
    EXPECT_EQ(cd.GetModuleConnectionString("x' or 1=1 --"), "");

    cd.ConnectionString = "second";
    ASSERT_TRUE(cd.prSaveUserConnects()) << "the second store updates";
    EXPECT_EQ(cd.GetModuleConnectionString("mod_rasp"), "second");

    // The first EditConfig adds row 7 and the second changes it. The query below therefore finds
    // one row, holding "third'".
    cd.ConfigIndex = 7;
    ASSERT_TRUE(cd.EditConfig());
    cd.ConnectionString = "third'";
    ASSERT_TRUE(cd.EditConfig());
    ado::TADOConnection con;
    con.SetConnectionString(cd.BuildConnectionString());
    con.Open();
    ado::TADOQuery q;
    q.SetConnection(&con);
    q.SQL().SetText("select count(*), max(ConString) from dbo.xumconf_listConfigs where idConfig = 7");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 1);
    EXPECT_EQ(q.Fields()[1].AsString(), "third'");
    EXPECT_EQ(errors, 0);
}

TEST_F(ModuleStringTest, FailuresAreQuietOrReported) {
    // Points at a folder that was never made, so connecting fails.
    cd.ServerName = (root / "nowhere" / "").string();
    cd.DataBase = "missing";
    EXPECT_EQ(cd.GetModuleConnectionString(""), "");
    std::string error;
    cd.OnError = [&](const std::string& e) { error = e; };
    EXPECT_FALSE(cd.EditConfig());
    EXPECT_FALSE(error.empty());

    ado::TADOConnection con;
    cd.ServerName = MakeDatabase();
    cd.DataBase = "clinic";
    con.SetConnectionString(cd.BuildConnectionString());
    con.Open();
    con.Execute("drop function dbo.getConnectionString");
    EXPECT_EQ(cd.GetModuleConnectionString(""), "") << "no function: empty, nothing shown";
}

TEST_F(ModuleStringTest, AKeptMasterConnectionFollowsTheSettingsAndRecovers) {
    cd.ConnectionString = "module one";
    ASSERT_TRUE(cd.prSaveUserConnects());
    ado::TADOConnection master;
    // This form leaves the caller's connection open for the next lookup, so a later answer must
    // still come from a fresh query and not from a remembered value.
    EXPECT_EQ(cd.GetModuleConnectionString("", master), "module one");
    ASSERT_TRUE(master.Connected());
    cd.ConnectionString = "module two";
    ASSERT_TRUE(cd.prSaveUserConnects());
    EXPECT_EQ(cd.GetModuleConnectionString("", master), "module two") << "rows stored since are seen";

    // The connection is still open to the good database. Reusing it blindly would return "module
    // two", so the empty answer shows that the settings are compared first.
    TmkConnectData elsewhere = cd;
    elsewhere.ServerName = (root / "nowhere" / "").string();
    EXPECT_EQ(elsewhere.GetModuleConnectionString("", master), "");
    EXPECT_FALSE(master.Connected()) << "a failure closes the kept connection";
    EXPECT_EQ(cd.GetModuleConnectionString("", master), "module two") << "and the next call opens it again";
    EXPECT_EQ(master.ConnectionString(), cd.BuildConnectionString());
}

} // namespace
