#pragma once
// Shared by the money frames' tests: a dialog service that answers questions by rule and hands modal forms
// to handlers, and the first value of a probe query.

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/documents/DocumentHooks.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"
#include "common/tests/KassaTestSupport.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace clientcards::testing {

// Gives back everything RegisterMoneyServices registers, so that the card windows and documents of the
// tests that run after (in the same process) go without the area's frames, panels and print kit.
inline void GiveBackMoneyServices() {
    RegisterJournalBills(nullptr);
    RegisterInformerFrames(nullptr);
    RegisterCardPrintKit(nullptr);
    RegisterCardPanelsFactory(nullptr);
    RegisterDocumentDirectionsFactory(nullptr);
}

// Answers every question Yes unless its text is in `no` (other boxes OK), keeps the texts of all boxes
// (each also handed to `onBox` when set, as it shows), and hands a modal form to the handler of its name,
// else to `modal`; a form left without a result is cancelled.
class AnswerDialogs : public vcl::TDialogService {
public:
    AnswerDialogs() : previous_(vcl::InstallDialogService(this)) {}
    ~AnswerDialogs() override { vcl::InstallDialogService(previous_); }
    std::vector<std::string> texts, modals, modalCaptions;
    std::set<std::string> no;
    std::map<std::string, std::function<void(vcl::TCustomForm&)>> byName;
    std::function<void(vcl::TCustomForm&)> modal;
    std::function<void(const std::string&)> onBox;
    vcl::TDialogAnswer Show(const vcl::TDialogRequest& r) override {
        texts.push_back(r.Text);
        if (onBox) onBox(r.Text);
        vcl::TDialogAnswer a;
        const bool question = std::find(r.Buttons.begin(), r.Buttons.end(), "Yes") != r.Buttons.end();
        a.Result = !question ? vcl::mrOk : no.count(r.Text) ? vcl::mrNo : vcl::mrYes;
        return a;
    }
    void ModalFormShown(vcl::TCustomForm& form) override {
        modals.push_back(form.Name());
        modalCaptions.push_back(form.Caption());
        if (auto it = byName.find(form.Name()); it != byName.end())
            it->second(form);
        else if (modal)
            modal(form);
        if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
    }

private:
    vcl::TDialogService* previous_;
};

// While it lives, each driver object of version 10 made plays `fault` once, before its first call of
// `method` (lower-case): a receipt broken off by the register. `last` is the fixture's last recorded driver.
class BreakEachReceipt {
public:
    BreakEachReceipt(std::shared_ptr<common::testing::RecordingDriver>& last, std::string method,
                     fiscal::Fault fault)
        : saved_(*com::ClassRegistry::Default().Find(fiscal::kFptr10ProgId)) {
        com::ClassInfo info = *saved_;
        info.factory = [&last, make = saved_->factory, method = std::move(method), fault] {
            auto driver = make();
            common::testing::FaultBeforeCall(*last, fault, 1, {method});
            return driver;
        };
        com::ClassRegistry::Default().Register(info);
    }
    ~BreakEachReceipt() { com::ClassRegistry::Default().Register(*saved_); }
    BreakEachReceipt(const BreakEachReceipt&) = delete;
    BreakEachReceipt& operator=(const BreakEachReceipt&) = delete;

private:
    std::optional<com::ClassInfo> saved_;
};

// The first column of the first row as text ("" for none or null); the query must succeed.
inline std::string ScalarOf(common::TmySQL_Work& work, const std::string& select) {
    data::TClientDataSet ds;
    work.OpenQuery(select, "clProbe", ds);
    EXPECT_EQ(work.GetErrorText(), "");
    if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return "";
    return ds.Fields()[0].AsString();
}

// The emulated register "kkm1" (its settings given) with its shift open, cash in it, the shift recorded as
// `session`, and the login "admin" as doctor 7.
inline void OpenShiftOfKkm1(common::TmySQL_Work& work, const char* settings, const std::string& session) {
    common::TAtolKassa kassa(nullptr);
    kassa.ApplyDeviceSettings(settings);
    kassa.OpenShift();
    ASSERT_EQ(kassa.CashIncome(rtl::Currency(50000)), 0);
    for (const std::string& batch :
         {"insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen) values ('" + session +
              "', dbo.getClinicID(), '" + kassa.QuerySerialNumber() + "', '20240305 09:00:00')",
          std::string("delete from dbo.mkuser where mklog='admin'"),
          std::string("insert into dbo.mkuser (mklog, IDDoctor, NameDoc, ShotNameDoc) values ('admin', 7, "
                      "N'Иванова А. П.', N'Иванова А. П.')")}) {
        work.Errors().Clear();
        work.ExecSQL(batch);
        ASSERT_EQ(work.GetErrorText(), "");
    }
}

// The fast-payment connection and the clinic web service's address and key, all on one service.
inline void PointBillsServiceAt(common::TmySQL_Work& work, const std::string& url, const std::string& key) {
    for (const std::string& batch :
         {std::string("delete from dbo.sys_service_connections where service_code='kiosk_sbp'"),
          std::string("delete from dbo.cfg_menuparametrs_configsettings where idmenu_parametr in "
                      "('E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843')"),
          "insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey) values ('kiosk_sbp', N'" + url +
              "', N'sbp-key')",
          "insert into dbo.cfg_menuparametrs_configsettings (idmenu_parametr, value_parametr) values "
          "('E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9', N'" + url + "'), ('DCE6FF4B-2846-41AF-95B4-11CD1DF50843', N'" + key +
              "')"}) {
        work.Errors().Clear();
        work.ExecSQL(batch);
        ASSERT_EQ(work.GetErrorText(), "");
    }
}

} // namespace clientcards::testing
