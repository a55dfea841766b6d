#pragma once
// The cash register library's world: the real application server in-process on the reference database
// with the emulated registers "kkm1" and "kkm2" on the fake clock (KassaTest), libtill.so loaded by name
// from the build's module folder, users "admin" / "pw" (every row of the window granted, both cash
// buttons allowed, not locked), "locked" / "pw" (granted, its mkuser row locked) and "closed" / "pw" (the
// window refused), and the boxes answered by rule (TillDialogs).
//
// A work frame of a register (MakeFrame) is the module's own class, linked from the internal libraries,
// on a form of the test, started as the registers page starts it.

#include "modules/till/register/Tfr_KASSA_WRK.h"
#include "modules/till/register/Tfr_Sutki.h"
#include "modules/till/register/Tfr_formCorrection.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/tests/KassaTestSupport.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Help.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace till::testing {

// Boxes answered by rule, their texts kept: a question (Yes/No) is answered by the first rule whose text
// it holds, else Yes; "Повторить запись?" Yes while retries are left; "Ошибка выполнения запроса" No;
// everything else OK. A modal form is handed to the handler of its name (none: it is cancelled).
class TillDialogs : public vcl::TDialogService {
public:
    TillDialogs() : previous_(vcl::InstallDialogService(this)) {}
    ~TillDialogs() override { vcl::InstallDialogService(previous_); }

    std::vector<std::string> texts;
    std::vector<std::pair<std::string, int>> rules; // text part -> answer
    int retries = 1;
    std::map<std::string, std::function<void(vcl::TCustomForm&)>> forms;
    std::vector<std::string> formsShown;
    std::function<void(vcl::TCustomForm&)> anyForm; // sees every modal form first

    vcl::TDialogAnswer Show(const vcl::TDialogRequest& r) override {
        texts.push_back(r.Text);
        vcl::TDialogAnswer a;
        a.Result = vcl::mrOk;
        const bool question = std::find(r.Buttons.begin(), r.Buttons.end(), "Yes") != r.Buttons.end();
        if (!question) return a;
        for (const auto& [part, answer] : rules)
            if (r.Text.find(part) != std::string::npos) {
                a.Result = answer;
                return a;
            }
        if (r.Text.find("Повторить запись?") != std::string::npos)
            a.Result = retries-- > 0 ? vcl::mrYes : vcl::mrNo;
        else if (r.Text.find("Ошибка выполнения запроса") != std::string::npos)
            a.Result = vcl::mrNo;
        else
            a.Result = vcl::mrYes;
        return a;
    }
    void ModalFormShown(vcl::TCustomForm& form) override {
        formsShown.push_back(form.Name());
        if (anyForm) anyForm(form);
        auto it = forms.find(form.Name());
        if (it != forms.end())
            it->second(form);
        else
            form.SetModalResult(vcl::mrCancel);
        if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& t : texts)
            if (t.find(part) != std::string::npos) ++n;
        return n;
    }
    std::string All() const {
        std::string s;
        for (const auto& t : texts) s += t + "\n";
        return s;
    }

private:
    vcl::TDialogService* previous_;
};

// The help commands the window gave.
class RecordingHelp : public vcl::THelpService {
public:
    std::vector<std::string> commands;
    void ShowContents(const std::string& file) override { commands.push_back("contents " + file); }
    void ShowTopic(const std::string& file, const std::string& topic) override {
        commands.push_back("topic " + file + " " + topic);
    }
};

class TillTest : public common::testing::KassaTest {
protected:
    static constexpr common::AppHandle kShellHandle = 0x7A11;
    static constexpr const char* kCashInReason = "Размен";

    void SetUp() override {
        KassaTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, avlog, mkpas, IDDOCTOR, NameDoc, Lock, HaveDopusk) values "
             "(N'admin', N'admin', N'pw', 42, N'Админ А.А.', 0, 1), (N'closed', N'closed', N'pw', 43, N'Закрытый', 0, 1), "
             "(N'locked', N'locked', N'pw', 44, N'Запертый', 1, 0)");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc) "
             "values (newid(), " + c + ", 1, 42, N'admin', N'admin', N'Админ А.А.'), "
             "(newid(), " + c + ", 2, 43, N'closed', N'closed', N'Закрытый'), "
             "(newid(), " + c + ", 3, 44, N'locked', N'locked', N'Запертый')");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 3, idobject, 1 from dbo.mkclasses");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 0 from dbo.mkclasses "
             "where classname = 'Tfr_kassa'");
        GrantCashButtons(1, true, true);
        Exec("insert into dbo.sp_cashinput (ncashinput) values (N'Размен'), (N'Инкассация обратно')");
        Exec("insert into dbo.sp_cashoutput (ncashoutput) values (N'Инкассация'), (N'Хозяйственные нужды')");
        vcl::SetHelpService(&help);
        savedHandle = vcl::Application->Handle();
    }
    void TearDown() override {
        if (lib) Call<common::TCloseNM_Modul>("CloseNM_Modul");
        frames.clear();
        forms.clear();
        vcl::SetHelpService(nullptr);
        vcl::Application->SetHandle(savedHandle);
        lib.reset();
        os::SetModuleFolder({});
        KassaTest::TearDown();
    }

    void GrantCashButtons(int group, bool cashIn, bool cashOut) {
        Exec("delete from dbo.MKN_MKOBJCL where idcl=" + std::to_string(group));
        Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('") + kCashInRight + "', " +
             std::to_string(group) + ", " + (cashIn ? "1" : "0") + "), ('" + kCashOutRight + "', " +
             std::to_string(group) + ", " + (cashOut ? "1" : "0") + ")");
    }

    // ---- the library as the shell loads it
    void LoadLibrary() {
        os::SetModuleFolder(std::filesystem::path(TILL_FILE).parent_path());
        lib = common::TModuleLibrary::Open("till", false);
        ASSERT_TRUE(lib);
    }
    template <typename F, typename... A> void Call(const char* name, A&&... args) {
        lib->Function<F>(name, false)(std::forward<A>(args)...);
    }
    void LoadNM(const std::string& login, int top = 40, const std::string& password = "pw") {
        const auto l = common::ToEntryText(login), p = common::ToEntryText(password);
        Call<common::TLoadNM_Modul>("LoadNM_Modul", kShellHandle, 7, 0, top, &connection, l.c_str(), p.c_str());
    }
    void ShowNM(const std::string& login) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TShowNMApplication>("ShowNMApplication", kShellHandle, &connection, l.c_str(), p.c_str());
    }
    static vcl::TCustomForm* Window() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_kassa") return vcl::Screen->Forms(i);
        return nullptr;
    }
    static int WindowCount() {
        int n = 0;
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_kassa") ++n;
        return n;
    }

public:
    // ---- a work frame of a register
    Tfr_KASSA_WRK& MakeFrame(const std::string& registerId = kKkm1, int group = 1, const std::string& login = "admin") {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1024, 700);
        auto* frame = new Tfr_KASSA_WRK(form.get());
        frame->SetParent(form.get());
        frame->SetServer(&connection);
        frame->RegisterId = registerId;
        frame->RegisterName = registerId == kKkm1 ? "kkm1" : "kkm2";
        frame->UserGroup = group;
        frame->Login = login;
        frame->DoctorId = 42;
        frame->StartWork();
        forms.push_back(std::move(form));
        frames.push_back(frame);
        return *frame;
    }

    // The cash dialog answered with a sum and the reason of that name (empty: none); `during` runs while
    // it is shown (a second press of a button).
    void AnswerCash(rtl::Currency sum, const std::string& reason = kCashInReason, std::function<void()> during = {}) {
        dialogs.forms["frmCashOperation"] = [this, sum, reason, during](vcl::TCustomForm& form) {
            auto* dialog = Child<Tfr_Sutki>(form);
            ASSERT_TRUE(dialog);
            dialog->cxSumma->SetValue(sum.ToDouble());
            if (!reason.empty()) {
                const auto id = Scalar(dialog->Kind == 1
                                           ? "select idcashinput from dbo.sp_cashinput where ncashinput=N'" + reason + "'"
                                           : "select idcashoutput from dbo.sp_cashoutput where ncashoutput=N'" + reason +
                                                 "'");
                dialog->clCashOp->FieldByName(dialog->Kind == 1 ? "idcahinput" : "idcashoutput").SetAsString(id);
            }
            if (during) during();
            form.SetModalResult(vcl::mrOk);
        };
    }
    void AnswerCorrection(rtl::Currency sum) {
        dialogs.forms["frmCorrection"] = [sum](vcl::TCustomForm& form) {
            auto* dialog = Child<Tfr_formCorrection>(form);
            ASSERT_TRUE(dialog);
            dialog->cxCalcEdit1->SetValue(sum.ToDouble());
            dialog->RzButton1->Click();
        };
    }
    template <class T> static T* Child(vcl::TComponent& owner) {
        for (int i = 0; i < owner.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<T*>(owner.Components(i))) return c;
        return nullptr;
    }

    std::string Scalar(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        if (!ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return "";
        return ds.Fields()[0].AsString();
    }
    int Count(const std::string& fromWhere) {
        const auto v = Scalar("select count(*) " + fromWhere);
        return v.empty() ? 0 : std::stoi(v);
    }
    // ---- the register and the database agreeing
    static std::string Serial(const std::string& name = "kkm1") { return Reg(name)->State().serialNumber; }
    int ActiveSessions(const std::string& name = "kkm1") {
        return Count("from dbo.AA_KKM_SESSIONS where SNKKM=N'" + Serial(name) + "' and dtClose is null");
    }
    // A document of the register or a row of the database: kind (cash: 1 in, 2 out; corrections: 1 income,
    // 2 expense), the sum in kopecks, the document number.
    using Doc = std::tuple<int, long long, std::string>;
    static long long Kopecks(const std::string& text) { return std::llround(std::stod(text) * 100); }
    // The register's cash documents and correction receipts, printed or waiting for paper.
    static std::pair<std::multiset<Doc>, std::multiset<Doc>> RegisterDocs(const std::string& name = "kkm1") {
        std::istringstream in(Journal(name) + Reg(name)->State().pendingPrint);
        std::multiset<Doc> cash, corrections;
        std::string line;
        int cashKind = 0, correctionKind = 0;
        long long sum = 0;
        while (std::getline(in, line)) {
            if (line == "ВНЕСЕНИЕ" || line == "ВЫПЛАТА") {
                cashKind = line == "ВНЕСЕНИЕ" ? 1 : 2;
                correctionKind = 0;
            } else if (line.rfind("КАССОВЫЙ ЧЕК", 0) == 0) {
                cashKind = 0;
                correctionKind = line.find("КОРРЕКЦИЯ ПРИХОДА") != std::string::npos   ? 1
                                 : line.find("КОРРЕКЦИЯ РАСХОДА") != std::string::npos ? 2
                                                                                        : 0;
            } else if (cashKind && line.rfind("СУММА =", 0) == 0) {
                sum = Kopecks(line.substr(std::string("СУММА =").size()));
            } else if (cashKind && line.rfind("ДОКУМЕНТ ", 0) == 0) {
                cash.insert({cashKind, sum, line.substr(std::string("ДОКУМЕНТ ").size())});
                cashKind = 0;
            } else if (correctionKind && line.rfind("ИТОГ =", 0) == 0) {
                sum = Kopecks(line.substr(std::string("ИТОГ =").size()));
            } else if (correctionKind && line.rfind("СМЕНА ", 0) == 0 && line.find("ФД ") != std::string::npos) {
                const auto at = line.find("ФД ") + std::string("ФД ").size();
                corrections.insert({correctionKind, sum, line.substr(at, line.find(' ', at) - at)});
                correctionKind = 0;
            }
        }
        return {cash, corrections};
    }
    std::multiset<Doc> Rows(const std::string& select) {
        data::TClientDataSet ds;
        work->Errors().Clear();
        work->OpenQuery(select, "clProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        std::multiset<Doc> rows;
        for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
            rows.insert({ds.Fields()[0].AsInteger(), Kopecks(ds.Fields()[1].AsString()), ds.Fields()[2].AsString()});
        return rows;
    }
    std::multiset<Doc> RecordedCash() {
        return Rows("select idkindop, isnull(cashinput, cashoutput), ncash from dbo.aa_kkmcash");
    }
    std::multiset<Doc> RecordedCorrections() {
        return Rows("select idPrihodRashod, Summa, ncash from dbo.aa_kkmcorrection");
    }
    // The register and the database agree: a session exactly while the register's shift is open, one row
    // per cash document and per correction receipt with its sum and number.
    void ExpectAgreement(const std::string& name = "kkm1") {
        EXPECT_EQ(ActiveSessions(name), Reg(name)->State().shiftOpen ? 1 : 0);
        const auto [cash, corrections] = RegisterDocs(name);
        EXPECT_EQ(RecordedCash(), cash);
        EXPECT_EQ(RecordedCorrections(), corrections);
    }
    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }
    static void ClearFaults(const std::string& name = "kkm1") {
        for (int f = 0; f < fiscal::kFaults; ++f) Reg(name)->SetFault(static_cast<fiscal::Fault>(f), 0);
    }

    // The module's log, as UTF-8 (it is written in Windows-1251).
    std::string LogFile() const {
        std::ifstream in(os::MapPath("c:\\corvalt\\logs\\till.log"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return rtl::Cp1251ToUtf8(s.str());
    }

    TillDialogs dialogs;
    RecordingHelp help;
    std::unique_ptr<common::TModuleLibrary> lib;
    common::AppHandle savedHandle = 0;
    std::vector<std::unique_ptr<vcl::TForm>> forms;
    std::vector<Tfr_KASSA_WRK*> frames;
};

} // namespace till::testing
