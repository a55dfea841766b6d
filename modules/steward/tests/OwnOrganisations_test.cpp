// The own organisations of the chain and the bank terminals of a clinic: the catalogue, the picker and
// the clinic's links, the terminals with their close and restore, the two builds, over the application
// server in-process on the reference database with scripted dialogs.

#include "modules/steward/clinics/OwnOrganisations.h"

#include "common/foundation/TmySQL_Work.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using steward::TListBuild;

constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr const char* kOrgA = "5E000000-0000-4000-8000-00000000000A";
constexpr const char* kOrgB = "5E000000-0000-4000-8000-00000000000B";

class OwnOrganisationsTest : public steward::testing::ScreenTest {
protected:
    void Organisations() {
        Exec(std::string("insert into dbo.cfg_listSelfOrg (idSelfOrg, INN, ShName) values ('") + kOrgA +
             "', N'7701', N'ООО \"Айболит\"'), ('" + kOrgB + "', N'7702', N'ИП O''Neil')");
    }
    template <class L> L* Make(TListBuild build = TListBuild::Requisites) {
        auto* list = new L(window.get(), build);
        list->SetParent(window.get());
        list->SetAlign(vcl::alClient);
        list->RemoteServer = &connection;
        return list;
    }
};

TEST_F(OwnOrganisationsTest, BothBuildsColumns) {
    struct Case {
        const char* list;
        TListBuild build;
        std::vector<std::string> columns; // caption:width
    };
    auto columnsOf = [](common::Tfr_listSystemModuls& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.DBGridEh1->ColumnCount(); ++i)
            out.push_back(l.DBGridEh1->Columns(i).TitleCaption() + ":" + std::to_string(l.DBGridEh1->Columns(i).Width()));
        return out;
    };
    const std::vector<Case> cases = {
        {"catalogue", TListBuild::Requisites, {"ИНН:120", "Наименование:80"}},
        {"catalogue", TListBuild::Pages, {"ИНН:120", "Наименование:250"}},
        {"picker", TListBuild::Requisites, {"Организация|ИНН:120", "Организация|Наименование:180"}},
        {"picker", TListBuild::Pages, {"Организация|ИНН:120", "Организация|Наименование:250"}},
        {"clinic", TListBuild::Requisites, {"Организация|ИНН:120", "Организация|Наименование:80"}},
        {"clinic", TListBuild::Pages, {"Организация|ИНН:120", "Организация|Наименование:250"}},
        {"terminals", TListBuild::Requisites,
         {"Закрыть:60", "Терминал:120", "номер терминала:80", "Комментарий:80"}},
        {"terminals", TListBuild::Pages,
         {"Закрыть:60", "default :24", "Терминал:120", "номер терминала:80", "Комментарий:80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.build == TListBuild::Pages ? " pages" : " requisites"));
        common::Tfr_listSystemModuls* l = nullptr;
        const std::string kind = c.list;
        if (kind == "catalogue") l = Make<steward::Tmy_SettingsListOrgs>(c.build);
        else if (kind == "picker") l = Make<steward::Tmy_CheckListOrgs>(c.build);
        else if (kind == "clinic") l = Make<steward::Tmy_ListSelfOrgs>(c.build);
        else l = Make<steward::Tmy_ListTerminals>(c.build);
        EXPECT_EQ(columnsOf(*l), c.columns);
        if (kind == "terminals") {
            EXPECT_EQ(static_cast<steward::Tmy_ListTerminals*>(l)->miSetDefault != nullptr, c.build == TListBuild::Pages);
        }
        if (kind == "picker") {
            EXPECT_FALSE(l->RzToolbar1->Visible());
        }
        delete l;
    }
}

TEST_F(OwnOrganisationsTest, CatalogueAddsSavesAndDeletes) {
    auto* list = Make<steward::Tmy_SettingsListOrgs>();
    list->LoadData();
    list->RzToolButton3->Click(); // empty: asks nothing
    list->RzToolButton1->Click();
    ASSERT_TRUE(list->rzEditPanel->Visible());
    const std::string key = list->clEditData->FieldByName("idSelfOrg").AsString();
    EXPECT_EQ(key.size(), 38u) << key;
    list->clEditData->FieldByName("ShName").SetAsString("ООО \"Вет'Сервис\"");
    list->clEditData->FieldByName("INN").SetAsString("7712");
    list->clEditData->FieldByName("v_lice").SetAsString("директора Иванова И.И., действующего на основании Устава");
    list->RzButton1->Click();
    EXPECT_EQ(Rows(*list, "ShName"), (std::vector<std::string>{"ООО \"Вет'Сервис\""}));
    EXPECT_EQ(Scalar("select v_lice from cfg_listSelfOrg"), "директора Иванова И.И., действующего на основании Устава");
    // edit
    list->RzToolButton2->Click();
    list->clEditData->Edit();
    list->clEditData->FieldByName("KPP").SetAsString("771201001");
    list->RzButton1->Click();
    EXPECT_EQ(Scalar("select KPP from cfg_listSelfOrg"), "771201001");
    // delete: No keeps it, Yes removes it from the list at once
    dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
    list->RzToolButton3->Click();
    EXPECT_EQ(Rows(*list, "ShName").size(), 1u);
    dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_TRUE(Rows(*list, "ShName").empty());
    EXPECT_EQ(Scalar("select count(*) from cfg_listSelfOrg"), "0");
}

TEST_F(OwnOrganisationsTest, ClinicLinksPickedOrganisationsAndUnlinks) {
    Organisations();
    auto* list = Make<steward::Tmy_ListSelfOrgs>();
    list->IdGlobalClinic = kClinicId;
    list->LoadData();
    EXPECT_FALSE(list->RzToolButton2->Visible());
    EXPECT_EQ(list->btnSettings->Caption(), "Настройка");
    list->RzToolButton3->Click(); // nothing linked: asks nothing
    list->RzToolButton1->Click();
    ASSERT_TRUE(list->rzEditPanel->Visible());
    EXPECT_EQ(Rows(*list->Picker, "ShName"), (std::vector<std::string>{"ИП O'Neil", "ООО \"Айболит\""}));
    Select(*list->Picker, "ShName", "ООО \"Айболит\"");
    int enter = vcl::VK_RETURN;
    list->Picker->DBGridEh1->OnKeyDown(list->Picker->DBGridEh1, enter, {});
    list->Picker->DBGridEh1->OnKeyDown(list->Picker->DBGridEh1, enter, {}); // twice: one link
    EXPECT_EQ(Rows(*list, "ShName"), (std::vector<std::string>{"ООО \"Айболит\""}));
    EXPECT_EQ(Rows(*list, "INN"), (std::vector<std::string>{"7701"}));
    // unlink (the picker closed): the organisation stays in the catalogue
    list->RzButton2->Click();
    EXPECT_FALSE(list->rzEditPanel->Visible());
    dialogs.Answer("Вы хотите удалить привязку к организации?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_TRUE(Rows(*list, "ShName").empty());
    EXPECT_EQ(Scalar("select count(*) from cfg_listSelfOrg"), "2");
}

TEST_F(OwnOrganisationsTest, EnterOnAnEmptyPickerLinksNothingAndReloads) {
    auto* list = Make<steward::Tmy_ListSelfOrgs>();
    list->IdGlobalClinic = kClinicId;
    list->LoadData();
    list->RzToolButton1->Click();
    Organisations(); // after the picker was read
    connection.proxy->commandTexts.clear();
    int enter = vcl::VK_RETURN;
    list->Picker->DBGridEh1->OnKeyDown(list->Picker->DBGridEh1, enter, {});
    EXPECT_EQ(Scalar("select count(*) from repl_cfg_ClinicSelfOrgs"), "0");
    int reloads = 0;
    for (const auto& t : connection.proxy->commandTexts)
        if (t.find("prsys_ListClinicSelfOrg") != std::string::npos) ++reloads;
    EXPECT_EQ(reloads, 1);
}

TEST_F(OwnOrganisationsTest, TheCatalogueOpensInItsOwnWindow) {
    Organisations();
    auto* list = Make<steward::Tmy_ListSelfOrgs>();
    list->IdGlobalClinic = kClinicId;
    std::vector<std::string> seen;
    dialogs.OnModal("frmSelfOrgsSettings", [&](vcl::TCustomForm& form) {
        seen.push_back(form.Caption());
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<steward::Tmy_SettingsListOrgs*>(form.Components(i)))
                for (const auto& name : Rows(*c, "ShName")) seen.push_back(name);
        form.SetModalResult(vcl::mrCancel);
    });
    list->btnSettings->Click();
    EXPECT_EQ(seen, (std::vector<std::string>{"Настройки", "ИП O'Neil", "ООО \"Айболит\""}));
    EXPECT_EQ(list->CatalogueForm(), nullptr);
}

TEST_F(OwnOrganisationsTest, TerminalsAddCloseRestoreAndDefault) {
    Exec("delete from dbo.repl_AA_LISTKASS"); // the reference data's demo terminal
    Exec(std::string("insert into dbo.repl_AA_LISTKASS (idkassa, idglobal_Clinic, nkassa, regnom, isDell, isDefault) values "
                     "('7A000000-0000-4000-8000-000000000001', '") + kClinicId + "', N'Сбер', N'001', 0, 1)");
    auto* list = Make<steward::Tmy_ListTerminals>(TListBuild::Pages);
    list->IdGlobalClinic = kClinicId;
    list->LoadData();
    list->RzToolButton1->Click();
    ASSERT_TRUE(list->rzEditPanel->Visible());
    // a fresh key and the list's clinic before the editor shows
    const std::string key = list->clEditData->FieldByName("idkassa").AsString();
    EXPECT_EQ(key.size(), 38u);
    EXPECT_NE(rtl::UpperCase(list->clEditData->FieldByName("idglobal_Clinic").AsString()).find(kClinicId), std::string::npos);
    list->clEditData->FieldByName("nkassa").SetAsString("Альфа 'Т'");
    list->clEditData->FieldByName("regnom").SetAsString("002");
    list->RzButton1->Click();
    EXPECT_EQ(Rows(*list, "nkassa"), (std::vector<std::string>{"Альфа 'Т'", "Сбер"}));
    // the verb follows the state: open "удалить", closed "восстановить"
    Select(*list, "nkassa", "Сбер");
    dialogs.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(Scalar("select isDell from repl_AA_LISTKASS where nkassa=N'Сбер'"), "True");
    Select(*list, "nkassa", "Сбер");
    dialogs.Answer("Вы действительно хотите восстановить запись?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(Scalar("select isDell from repl_AA_LISTKASS where nkassa=N'Сбер'"), "False");
    // the default moves
    Select(*list, "nkassa", "Альфа 'Т'");
    list->miSetDefault->Click();
    EXPECT_EQ(Scalar("select nkassa from repl_AA_LISTKASS where isDefault=1"), "Альфа 'Т'");
    EXPECT_EQ(Scalar("select count(*) from repl_AA_LISTKASS where isDefault=1"), "1");
}

TEST_F(OwnOrganisationsTest, EditorsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    auto* catalogue = Make<steward::Tmy_SettingsListOrgs>();
    catalogue->LoadData();
    catalogue->RzToolButton1->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*catalogue->rzEditPanel).cut), "");
    delete catalogue;
    auto* terminals = Make<steward::Tmy_ListTerminals>();
    terminals->IdGlobalClinic = kClinicId;
    terminals->LoadData();
    terminals->RzToolButton1->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*terminals->rzEditPanel).cut), "");
}

} // namespace
