#pragma once
// The users and groups screens over the real application server in-process on the reference database:
// three users of the own clinic (one marked deleted, one bound to the clinic's bot), a user of the second
// clinic, the rights of group 1 to new, edit and delete users and groups granted (group 2 has none), the
// bot's parameters pointing at the recording Bot API peer on loopback.

#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/access/UsersList.h"

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "net/HttpPeer.h"
#include "os/Paths.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace steward::testing {

inline constexpr const char* kOtherClinic = "{0B6E1C52-7D3A-4F19-9C2E-5A4B3C2D1E0F}";
inline constexpr const char* kBotToken = "123456:AAE-secret_Token";

class AccessTest : public common::testing::ExecutorTest {
protected:
    netpeer::HttpPeer api;
    std::unique_ptr<vcl::TForm> window;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, idfilial, namefilial) values ('" +
             std::string(kOtherClinic) + "', 2, N'Клиника на Лесной')");
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, NameDoc, "
             "idkinduser, isDell, isValidEmail, isMobile, isValidPhone, TelegUserID, IsCall) values "
             "('{11111111-0000-0000-0000-000000000001}', " + c + ", 1, 101, N'admin', N'pw1', N'Админ А.А.', 1, 0, "
             "1, 0, 1, N'5550001', 0), "
             "('{11111111-0000-0000-0000-000000000002}', " + c + ", 2, 102, N'petrov', N'pw2', N'Петров П.П.', 2, 0, "
             "0, 1, 0, NULL, 1), "
             "('{11111111-0000-0000-0000-000000000003}', " + c + ", 2, 103, N'gone', N'pw3', N'Уволенный У.У.', 3, 1, "
             "0, 0, 0, NULL, 0), "
             "('{11111111-0000-0000-0000-000000000004}', '" + std::string(kOtherClinic) + "', 2, 104, N'les', "
             "N'pw4', N'Лесной Л.Л.', 1, 0, 0, 0, 0, NULL, 0)");
        for (const char* right : {Tmk_UsersList::kNewRight, Tmk_UsersList::kEditRight, Tmk_UsersList::kDeleteRight,
                                  Tmk_GroupsOfUsers::kNewRight, Tmk_GroupsOfUsers::kEditRight,
                                  Tmk_GroupsOfUsers::kDeleteRight})
            Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + std::string(right) + "', 1, 1)");
        os::ForceDirectories("c:\\corvalt\\logs");
        Exec("insert into dbo.cf_telegram_bot (idbot, urla, apiKey) values (1, N'" + api.Url("/bot") + "', N'" +
             kBotToken + "')");
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, 1280, 800);
    }
    void TearDown() override {
        window.reset();
        ExecutorTest::TearDown();
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds("clTestScalar");
        work->OpenQuery(sql, "clTestScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return !ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
};

} // namespace steward::testing
