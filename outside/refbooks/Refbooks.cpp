// The stand-in of the outside reference book library `refbooks` (librefbooks.so): LoadSpravN_User,
// LoadSpravN and LoadSprav open a modal editor ("frmRefBook", caption the book's name) of the named
// table over the caller's connection and return when it closes; OK ("Сохранить") writes the changes
// back. A name that is not a table of the catalog opens nothing. Every call is first recorded as one line
// "<export>|<book>|<flag 0/1>|<user id>|<server: 1 given, 0 none>" (the book name as given, in
// Windows-1251); RefbooksCalls gives the lines recorded since the library was loaded, each followed by
// "\n", and RefbooksClear empties the record.

#include "common/entry/ModuleEntry.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_calls;

// The name as the catalog spells it; empty when it is no table.
std::string CatalogTable(common::Server server, const std::string& name) {
    if (name.empty() || name.find(']') != std::string::npos) return {};
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    data::TClientDataSet ds;
    work.OpenQuery("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_NAME=" +
                       common::TmySQL_Work::Quoted(name),
                   "clRefBookCatalog", ds);
    if (!ds.Active() || ds.IsEmpty()) return {};
    return ds.Fields()[0].AsString();
}

void Edit(const char* entry, common::Text book, bool flag, common::Server server, int user) {
    {
        std::lock_guard lock(g_mutex);
        g_calls += std::string(entry) + "|" + (book ? book : "") + "|" + (flag ? "1" : "0") + "|" +
                   std::to_string(user) + "|" + (server ? "1" : "0") + "\n";
    }
    if (!server) return;
    const std::string name = common::EntryText(book);
    const std::string table = CatalogTable(server, name);
    if (table.empty()) return;
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    data::TClientDataSet rows;
    work.OpenQuery("select * from [" + table + "]", "clRefBookRows", rows);
    vcl::TForm form(nullptr);
    form.SetName("frmRefBook");
    form.SetCaption(name);
    form.SetBounds(0, 0, 600, 400);
    data::TDataSource source;
    source.SetDataSet(&rows);
    auto* grid = new vcl::TDBGridEh(&form);
    grid->SetParent(&form);
    grid->SetAlign(vcl::alClient);
    grid->SetDataSource(&source);
    auto* ok = new vcl::TButton(&form);
    ok->SetParent(&form);
    ok->SetAlign(vcl::alBottom);
    ok->SetCaption("Сохранить");
    ok->SetModalResult(vcl::mrOk);
    if (form.ShowModal() == vcl::mrOk && rows.Active()) {
        if (rows.State() == data::TDataSetState::dsEdit || rows.State() == data::TDataSetState::dsInsert) rows.Post();
        rows.ApplyUpdates(0);
    }
}

} // namespace

CORVALT_MODULE_ENTRY void LoadSpravN_User(common::AppHandle app, common::Text book, bool flag, common::Server server,
                                          int user) {
    common::RunEntry(app, [&] { Edit("LoadSpravN_User", book, flag, server, user); });
}

CORVALT_MODULE_ENTRY void LoadSpravN(common::AppHandle app, common::Text book, bool flag, common::Server server,
                                     int user) {
    common::RunEntry(app, [&] { Edit("LoadSpravN", book, flag, server, user); });
}

CORVALT_MODULE_ENTRY void LoadSprav(common::AppHandle app, common::Text book, bool flag, common::Server server) {
    common::RunEntry(app, [&] { Edit("LoadSprav", book, flag, server, 0); });
}

CORVALT_MODULE_ENTRY const char* RefbooksCalls() {
    std::lock_guard lock(g_mutex);
    return g_calls.c_str();
}

CORVALT_MODULE_ENTRY void RefbooksClear() {
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}
