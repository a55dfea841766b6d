#pragma once
// The card's tests: the real application server in-process on a copy of the reference database
// (common::testing::ExecutorTest), the card's users, rights, owner and animals, and the fake card
// server (FakeCardServer.h) for the global entry.
//
// Users of the current clinic: 1 "Иванова" / "пароль" (granted, doctor 42), 2 "locked" / "pw" (granted,
// locked), 3 "norights" / "pw" (no rights row). The owner "CL1" ("Петров П.П.", a valid mobile number
// without SMS, colour clYellow) has the cards "K1" (a male dog "Рекс"), "K2" and "K3"; the owner "CL2" has
// no animals.

#include "common/tests/ExecutorFixture.h"

#include <string>

namespace clientcards::testing {

class CardTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, NameDoc, Lock, "
             "HaveDopusk) values "
             "(newid(), " + c + ", 1, 42, N'Иванова', N'пароль', N'Иванова И.И.', 0, 1), "
             "(newid(), " + c + ", 2, 43, N'locked', N'pw', N'Закрытый', 1, 0), "
             "(newid(), " + c + ", 3, 44, N'norights', N'pw', N'Без прав', 0, 0)");
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDoctor, NameDoc) values (N'Иванова', N'пароль', 42, N'Иванова И.И.')");
        Exec("insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber) values "
             "(null, N'Карта клиента', 0, 'TnewMorda', null, 0)");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses where classname='TnewMorda'");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 1 from dbo.mkclasses where classname='TnewMorda'");
        Exec("insert into dbo.Clients (ID_Client, FAMIL, Adress, tel_sot, smssend, ixColor, Urist, idglobal_clinic) values "
             "('CL1', N'Петров П.П.', N'Москва, ул. Ленина, 1', N' +79001234567 ', 0, 'clYellow', 0, " + c + "), "
             "('CL2', N'Сидоров С.С.', N'', N'', 0, null, 1, " + c + ")");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME, id_pol, DayRozhd, idglobal_clinic) values "
             "('K1', 'CL1', N'Рекс', 1, '20200101', " + c + "), ('K2', 'CL1', N'Мурка', 2, null, " + c + "), "
             "('K3', 'CL1', N'Кеша', null, null, " + c + ")");
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }
    // The command texts sent since the last call, then cleared.
    std::vector<std::string> TakeTexts() {
        auto texts = std::move(connection.proxy->commandTexts);
        connection.proxy->commandTexts.clear();
        return texts;
    }
    // The position of the first command text containing `part`, -1 when none.
    static int IndexOf(const std::vector<std::string>& texts, const std::string& part) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

} // namespace clientcards::testing
