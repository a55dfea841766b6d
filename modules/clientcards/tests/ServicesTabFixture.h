#pragma once
// The services tab over the real server in-process: a small stand-in of the document editor that hosts
// it (the document's header row in a dataset that can be left in insert state, the page the tab lies on,
// the bills frame's refresh button, counting its clicks), a price list of three services (the second
// carries two materials by its consumption norms), and the rights of the user's group.
//
// The user "Иванова" (doctor 42) of CardTest works in the current clinic; the document "D-1" of the card
// "K1" (owner "CL1") has the doctor 42 unless a test clears it.

#include "CardFixture.h"

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <initializer_list>
#include <string>

namespace clientcards::testing {

class ServicesTabTest : public CardTest {
protected:
    static constexpr const char* kDoc = "D-1";
    static constexpr const char* kGroup = "7"; // the user's group as the server's GetUserGroup gives it

    vcl::TForm page{nullptr};
    data::TClientDataSet header;
    data::TDataSource headerSource{&header};
    vcl::TButton* billsRefresh = nullptr;
    int billsRefreshed = 0;
    Tfr_uslugInDocum* tab = nullptr;

    void SetUp() override {
        CardTest::SetUp();
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, NAME_SERVICE, PRICE, CodeServicesFull, kind) "
             "values "
             "(1, N'Осмотр', 500, N'A01', 0), (2, N'Прививка', 1200.50, N'B02', 0), (3, N'Чистка O''Neil', "
             "333.33, N'C03', 0)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, PRICE) values (10, N'Шприц', "
             "15), "
             "(11, N'Вакцина', 700)");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, NAME_COMB) values "
             "(100, 10, N'шт'), "
             "(101, 11, N'доза')");
        Exec("insert into dbo.SVC_MaterialConsumptionRate (ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT, "
             "TER_COUNT, "
             "TER_ENABLE) values (2, 100, 1, null, 0), (2, 101, 1, 1, 1)");
        // the server's group of the login differs from the user row's id on purpose
        connection.proxy->local["getusergroup"] = [](std::span<rtl::Variant> args) {
            args[1] = 7;
            return rtl::Variant();
        };
        auto& defs = header.FieldDefs();
        defs.Add("DOCUM_CODE", data::TFieldType::ftWideString, 50);
        defs.Add("gl_docum_code", data::TFieldType::ftGuid, 38);
        defs.Add("idglobal_clinic", data::TFieldType::ftGuid, 38);
        defs.Add("IDDoctor", data::TFieldType::ftInteger);
        defs.Add("IDKART_P", data::TFieldType::ftWideString, 50);
        header.CreateDataSet();
        header.Append();
        header.FieldByName("DOCUM_CODE").SetAsString(kDoc);
        header.FieldByName("gl_docum_code").SetAsString("{0D0C0000-0000-0000-0000-000000000001}");
        header.FieldByName("idglobal_clinic").SetAsString(kClinic);
        header.FieldByName("IDDoctor").SetAsInteger(42);
        header.FieldByName("IDKART_P").SetAsString("K1");
        header.Post();
        billsRefresh = new vcl::TButton(&page);
        billsRefresh->SetCaption("Обновить таблицу");
        billsRefresh->OnClick = [this](vcl::TObject*) { ++billsRefreshed; };
        tab = new Tfr_uslugInDocum(&page);
        tab->SetParent(&page);
    }
    void TearDown() override {
        page.DestroyComponents();
        CardTest::TearDown();
    }

    // The rights of the group (every other right stays refused).
    void Grant(const std::vector<const char*>& guids) {
        for (const char* g : guids)
            Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") + g +
                 "', " + kGroup + ", 1)");
    }
    void GrantAll() {
        Grant({"{4E6B965A-42E1-4ACF-B827-52012E6A4646}", "{8875365F-DDD5-4EC1-BBE7-4C79AC35B678}",
               "{FE563952-B1D9-40EA-AFCD-3125DA6B9F17}", "{E827D6ED-BBC0-42B9-9363-BAECAAFA8DDF}",
               "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}", "{79E5654E-1EA7-4B3F-AEE4-FAE51BAF288D}",
               "{1EE2E6E2-1A73-44A0-B8EB-7981EE4AC538}", "{C962E41A-FB87-4072-A9D9-8E703D56C11D}",
               "{0E7CF9FC-78BA-42B0-B304-5FF5A3E457F1}", "{C31E0589-A996-4087-8293-FFF5671A2921}"});
    }
    void SetMenuParam(const char* guid, const char* value) {
        Exec(std::string("delete from dbo.cfg_menu_params where idmenu_param='") + guid + "'");
        Exec(std::string("insert into dbo.cfg_menu_params (idmenu_param, ValuePar) values ('") + guid +
             "', N'" + value + "')");
    }

    // The host's calls when the document shows the tab, in their order.
    void Host() {
        tab->SetRemoteServer(&connection);
        tab->SetDocumentSource(&headerSource);
        tab->Login = "Иванова";
        tab->IdGlobalClinic = kClinic;
        tab->BillsRefreshButton = billsRefresh;
        tab->LoadClientServices();
        tab->LoadAllMaterials();
        tab->UserId = tab->GetUserIdByLogin(tab->Login);
        tab->ApplyRights();
    }

    // A line of the document as the add procedure makes it; returns its key.
    std::string AddLine(int service) {
        Exec("exec dbo.repl_CVT_INSERTSERVICEWITHMATERIALS_IN_SVCLIST 'CL1', '" + std::string(kDoc) + "', " +
             std::to_string(service) + ", 42, 42, '" + kClinic + "'");
        return Scalar(
            "select top 1 gl_IND_SERVICES from dbo.AA_AA_CLIENT_SERVICE order by IND_SERVICES desc");
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clsrvtabtest", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return "NULL";
        return ds.Fields()[0].AsString();
    }
    int Count(const std::string& where) {
        return std::stoi(Scalar("select count(*) from dbo.AA_AA_CLIENT_SERVICE where " + where));
    }
    // The services list's column as texts, in list order.
    std::vector<std::string> ListColumn(const char* field) {
        std::vector<std::string> out;
        auto& ds = *tab->clClientServices;
        if (!ds.Active()) return out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(ds.FieldByName(field).IsNull() ? "NULL" : ds.FieldByName(field).AsString());
        return out;
    }
};

} // namespace clientcards::testing
