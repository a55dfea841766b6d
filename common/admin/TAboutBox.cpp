/*
 * Shows an about box from its form file and, on a double click on the version label, runs a fixed
 * CREATE TABLE batch on the server. The server pointer is only kept for that click, so the
 * connection must live as long as the box.
 */
#include "common/admin/TAboutBox.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace common {

TAboutBox::TAboutBox(vcl::TComponent* owner, remote::TCustomRemoteServer* server)
    : vcl::TForm(owner), server_(server) {
    vcl::ReadFormFile(*this, "TAboutBox.vfm");
    ProductName = vcl::FindAs<vcl::TLabel>(*this, "ProductName");
    Version = vcl::FindAs<vcl::TLabel>(*this, "Version");
    Copyright = vcl::FindAs<vcl::TLabel>(*this, "Copyright");
    Version->OnDblClick = [this](vcl::TObject*) { CreateMksqTable(); };
    // Comes last, so that whatever it triggers finds the labels and the click handler in place.
    DoCreate();
}

// The batch does not test whether the table exists, so a second run on the same database ends in
// the error box. Rows inserted without idsq get their key from newid().
std::string TAboutBox::MksqBatch() {
    return "CREATE TABLE [dbo].[mksq] (\r\n"
           "\t[idsq] [uniqueidentifier] ROWGUIDCOL  NOT NULL CONSTRAINT [DF_mksq_idsq] DEFAULT (newid()),\r\n"
           "\t[dtsq] [datetime] NULL ,\r\n"
           "\t[txtsq] [text] COLLATE Cyrillic_General_CI_AS NULL ,\r\n"
           "\t[logsq] [text] COLLATE Cyrillic_General_CI_AS NULL ,\r\n"
           "\t[verinf] [varchar] (50) COLLATE Cyrillic_General_CI_AS NULL ,\r\n"
           "\tCONSTRAINT [PK_mksq] PRIMARY KEY  CLUSTERED \r\n"
           "\t(\r\n"
           "\t\t[idsq]\r\n"
           "\t)  ON [PRIMARY] \r\n"
           ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]";
}

void TAboutBox::CreateMksqTable() {
    try {
        rtl::Variant result;
        // The provider is made first, then addressed with "ds" before its name. If this call
        // raises, the batch is not sent.
        server_->AppServer()->Call("MakeProvider", {std::string("clloopim"), com::ByRef(result)});
        data::TClientDataSet ds;
        ds.SetProviderName("dsclloopim");
        ds.SetRemoteServer(server_);
        ds.SetCommandText(MksqBatch());
        // Execute and not Open, because the batch returns no rows.
        ds.Execute();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

} // namespace common
