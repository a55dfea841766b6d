// The executor's operations of the stock (TmySQL_WorkStock.h).

#include "common/foundation/TmySQL_WorkStock.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

namespace common {

namespace {

void Call(remote::TCustomRemoteServer* server, const char* method, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call(method, {name, com::ByRef(result)});
}

// MakeProviderR, on failure MakeProvider; the second failure is shown with the prefix.
void MakeShown(remote::TCustomRemoteServer* server, const std::string& name, const std::string& prefix) {
    try {
        Call(server, "MakeProviderR", name);
    } catch (const rtl::Exception&) {
        try {
            Call(server, "MakeProvider", name);
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(prefix + e.Message());
        }
    }
}

} // namespace

void SaveTempFile(TmySQL_Work& work, const std::string&, const std::string& keyField, const std::string& text,
                  const std::string& blobField, int mode, const std::string& id) {
    auto* server = work.RemoteServer();
    try {
        // With an empty prefix the box shows the bare server message.
        MakeShown(server, "clExeprW", std::string());
        data::TClientDataSet ds;
        ds.SetProviderName("dsclExeprW");
        ds.SetRemoteServer(server);
        // The opened row is not read. The select gives the dataset the table's columns, which the
        // insert below needs, and it works the same when no row has this id.
        ds.SetCommandText("select top 1 * from [dbo].[tmp_DM_Files] where idDMFile=" + TmySQL_Work::Quoted(id) + ";");
        ds.Open();
        if (mode == 1) {
            ds.Insert();
            ds.FieldByName(keyField).SetAsString(id);
            // The text arrives as UTF-8 and is converted before it is stored, so the blob's byte
            // count can differ from text.size().
            ds.FieldByName(blobField).SetAsBytes(rtl::Utf8ToCp1251(text));
            ds.Post();
            // ApplyUpdates returns the number of rows in error, and the argument 0 means that not
            // even one is tolerated.
            if (ds.ApplyUpdates(0) > 0) vcl::ShowMessage("криво");
        }
        ds.Close();
    } catch (const rtl::Exception& e) {
        // Replaces whatever earlier operations had collected, whereas LoadProcXML keeps the list
        // and puts its message in front.
        work.Errors().Clear();
        work.Errors().Add(e.Message());
    }
}

// Runs in a fixed order: provider, stored row, procedure, error display. The procedure receives
// just the id, so the XML has to be in the table before it starts.
void LoadProcXML(TmySQL_Work& work, const std::string& xml, const std::string& id, const std::string& providerName) {
    auto* server = work.RemoteServer();
    MakeShown(server, providerName, "Err ");
    try {
        data::TClientDataSet ds;
        ds.SetProviderName("ds" + providerName);
        ds.SetRemoteServer(server);
        ds.SetCommandText("select top 1 idproc, str_xml_value from [dbo].[tmpsys_xmlProcs] where idproc=" +
                          TmySQL_Work::Quoted(id));
        ds.Open();
        ds.Insert();
        ds.FieldByName("idproc").SetAsString(id);
        ds.FieldByName("str_xml_value").SetAsString(xml);
        ds.Post();
        ds.ApplyUpdates(0);
    } catch (const rtl::Exception& e) {
        // The exception ends the storing step alone, and the procedure call below is still made.
        work.Errors().Insert(0, e.Message());
    }
    work.ExecSQLCollect(TmySQL_Work::Lines({"declare @idproc uniqueidentifier;", "set @idproc=" + TmySQL_Work::Quoted(id) + ";",
                                            "exec prsys_tmp_updateProcXML @idproc;"}));
    work.ShowErrors();
}

} // namespace common
