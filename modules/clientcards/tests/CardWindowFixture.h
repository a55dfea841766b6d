#pragma once
// A card window over the card's fixture (CardFixture.h) for the tests of the window's side parts: the
// user "Иванова" of the current clinic, a card of the owner "CL1", the connection of the fixture.

#include "CardFixture.h"

#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clientcards::testing {

class CardWindowTest : public CardTest {
protected:
    std::unique_ptr<TnewMorda> Window(const std::string& card = "K1", const std::string& code = "R002") {
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = card;
        w->RezhimCode = code;
        w->IdGlobalClinic = kClinic;
        return w;
    }
    // The window loaded (SET_REZHIM_WORK with its load).
    std::unique_ptr<TnewMorda> Loaded(const std::string& card = "K1") {
        auto w = Window(card);
        w->SET_REZHIM_WORK();
        return w;
    }
    void SetGlobalBase(bool on) { Exec(std::string("update dbo.sys_db_identity set IsGlobal=") + (on ? "1" : "0")); }
    static std::string Clinic() { return std::string("'") + kClinic + "'"; }
    // The first column of the first row of a query ("" for none or null).
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalarOfTest", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
        return ds.Fields()[0].AsString();
    }
};

} // namespace clientcards::testing
