/*
 * Prepares the database and the library for the designer's tests in two layers. The lower layer
 * adds the two users and their rights to the database and gives tests short helpers for reading
 * rows, granting rights and making kinds. The upper layer opens the library, calls its entries by
 * name with typed signatures and finds the windows they leave on the screen. Application handle,
 * help service, module folder and screen size belong to the whole process, so the upper layer puts
 * them back after each test, closing the module's window before it lets go of the library.
 */
#pragma once
// The designer's tests over the real application server in-process on a copy of the reference database.
// Users: "admin" / "pw" (id 1, group 1: the designer's window granted, every button right of the
// catalogue), "closed" / "pw" (id 2: the window refused). LibraryTest loads libformsmith.so by name from
// the build's module folder as the shell does.

#include "common/documents/ProvidedQuery.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/Help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace formsmith::testing {

// Turns each help request into one line of text, such as "topic mkmrasp.hlp raspismain", so that a
// test can check both the kind of request and their order.
class RecordingHelp : public vcl::THelpService {
public:
    std::vector<std::string> commands;
    void ShowContents(const std::string& file) override { commands.push_back("contents " + file); }
    void ShowTopic(const std::string& file, const std::string& topic) override {
        commands.push_back("topic " + file + " " + topic);
    }
};

class FormsmithTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        // IDDOCTOR 42 and 43 are repeated in repl_mkuser below, next to the ids 1 and 2, so the
        // two inserts have to change together.
        Exec("insert into dbo.mkuser (mklog, avlog, mkpas, IDDOCTOR, NameDoc) values "
             "(N'admin', N'admin', N'pw', 42, N'Админ А.А.'), (N'closed', N'closed', N'pw', 43, N'Закрытый')");
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, avlog, NameDoc) "
             "values (newid(), " + c + ", 1, 42, N'admin', N'admin', N'Админ А.А.'), "
             "(newid(), " + c + ", 2, 43, N'closed', N'closed', N'Закрытый')");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 1, idobject, 1 from dbo.mkclasses");
        // The first statement enables every class listed in mkclasses for id 1; this one gives id
        // 2 a single row with isenable 0, which is what makes "closed" a refused user.
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select 2, idobject, 0 from dbo.mkclasses "
             "where classname = 'Tfr_neweditor'");
        // Forgets what the setup itself sent, so that a test counting calls or command texts
        // starts from zero.
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }

    // The first column of the first row of a query ("" when none).
    std::string Scalar(const std::string& sql) {
        // A NULL value and an empty result both come back as "", so a caller cannot tell them
        // apart.
        data::TClientDataSet ds;
        common::OpenProvided(*work, ds, "cltestscalar", sql);
        if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
        return ds.Fields()[0].AsString();
    }
    int Count(const std::string& sql) {
        const std::string v = Scalar(sql);
        // An empty text counts as 0; a text that does not begin with a number makes stoi throw and
        // fails the test.
        return v.empty() ? 0 : std::stoi(v);
    }
    // The rows of a query, each as its columns joined by "|".
    std::vector<std::string> Rows(const std::string& sql) {
        data::TClientDataSet ds;
        common::OpenProvided(*work, ds, "cltestrows", sql);
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // The separator goes before each column but the first, and a null is written as NULL,
            // so the values 12, true and null read "12|True|NULL".
            std::string row;
            for (int i = 0; i < ds.Fields().Count(); ++i)
                row += (i ? "|" : "") + (ds.Fields()[i].IsNull() ? std::string("NULL") : ds.Fields()[i].AsString());
            out.push_back(row);
        }
        return out;
    }
    // Deletes before inserting, so granting and then refusing the same right leaves one row with
    // the last state. The group is fixed at 1, the one the tests give to the frame.
    void Grant(const std::string& right, bool on = true) {
        Exec("delete from dbo.MKN_MKOBJCL where idmkobject = '" + right + "' and idcl = 1");
        Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values ('" + right + "', 1, " +
             (on ? "1" : "0") + ")");
    }
    // A user kind under a new group with its page root: code, caption, TNN.
    void MakeKind(const std::string& code, const std::string& caption, const std::string& tnn,
                  const std::string& root, int group = 70) {
        // The group is made on first use, which lets several kinds of one test share group 70.
        if (Count("select count(*) from dbo.cfg_HH_DOC_TYPEGROUPS where IDGR_DOC = " + std::to_string(group)) == 0)
            Exec("insert into dbo.cfg_HH_DOC_TYPEGROUPS (IDGR_DOC, IDGR_DOC_P, NAMEGR) values (" + std::to_string(group) +
                 ", null, N'Группа " + std::to_string(group) + "')");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, IDGR_DOC, isus, EnableDo, TNN, mTableName, "
             "IDGR, IDGUID, CNTFIELDS, idFormVersion) values (N'" + code + "', N'" + caption + "', " +
             std::to_string(group) + ", 1, 1, N'" + tnn + "', N'" + tnn + "', 1, '" + root + "', 0, 1)");
        // The root's idf equals the kind's IDGUID; this is the link by which a kind finds its
        // pages.
        Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault) values ('" + root +
             "', null, N'" + caption + "', 1, 1, 0, 0)");
    }
};

class LibraryTest : public FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        // Has to come before Open, which is given a bare name and no path.
        os::SetModuleFolder(std::filesystem::path(FORMSMITH_FILE).parent_path());
        lib = common::TModuleLibrary::Open("formsmith", false);
        // A failure here leaves SetUp early while TearDown still runs, hence the test of lib
        // there.
        ASSERT_TRUE(lib);
        vcl::SetHelpService(&help);
        savedHandle = vcl::Application->Handle();
    }
    // The close entry is reached through lib, so it is called first and lib is released later.
    // Closing with no window open is allowed.
    void TearDown() override {
        if (lib) Call<common::TCloseNM_Modul>("CloseNM_Modul");
        // The service points at a member of this fixture, so it is withdrawn before the fixture
        // ends.
        vcl::SetHelpService(nullptr);
        vcl::Application->SetHandle(savedHandle);
        lib.reset();
        os::SetModuleFolder({});
        vcl::Screen->SetSize(1920, 1080, {0, 0, 1920, 1040});
        FormsmithTest::TearDown();
    }
    // F has to match the export's real signature, since a lookup by name cannot check it.
    template <typename F, typename... A> void Call(const char* name, A&&... args) {
        lib->Function<F>(name, false)(std::forward<A>(args)...);
    }
    void LoadNM(const std::string& login, int top = 40, common::AppHandle app = kShellHandle) {
        // These locals own the texts whose pointers the entry receives; they end when this method
        // returns.
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TLoadNM_Modul>("LoadNM_Modul", app, 7, 8, top, &connection, l.c_str(), p.c_str());
    }
    void EditorSee(const std::string& login, common::AppHandle app = kShellHandle) {
        const auto l = common::ToEntryText(login), p = common::ToEntryText("pw");
        Call<common::TModalEntry>("EditorSee", app, &connection, l.c_str(), p.c_str());
    }
    // Compares class names because the library's classes are not the test's own, so a cast to the
    // test's type would not do. Gives null when no such window is open.
    static vcl::TCustomForm* Window() {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_neweditor") return vcl::Screen->Forms(i);
        return nullptr;
    }
    static int WindowCount() {
        int n = 0;
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (vcl::Screen->Forms(i)->ClassName() == "Tfr_neweditor") ++n;
        return n;
    }

    // A recognisable value to compare with the Application handle while the library's window is
    // open.
    static constexpr common::AppHandle kShellHandle = 0x5E11;
    std::unique_ptr<common::TModuleLibrary> lib;
    RecordingHelp help;
    common::AppHandle savedHandle = 0;
};

} // namespace formsmith::testing
