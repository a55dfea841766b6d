// Saving a visit document: the header row and the data row of the kind, each through one batch of its
// per-table procedure. A row is posted only once its batch ran; a failing batch stops the save with both
// rows still pending (insert or edit state), so the next Save writes them again. The batch is never put on
// the clipboard.

#include "modules/clientcards/documents/Tmkrt_Document.h"
#include "modules/clientcards/documents/TSQL_Work.h"
#include "modules/clientcards/documents/TmkDirections.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/GroupBar.h"

#include <fstream>

namespace clientcards {

namespace {

constexpr vcl::TColor kRequiredColour = 255;

// 1 insert, 2 update, 0 nothing to write.
int PendingMode(const data::TClientDataSet& ds) {
    if (ds.State() == data::TDataSetState::dsInsert) return 1;
    if (ds.State() == data::TDataSetState::dsEdit) return 2;
    return 0;
}

} // namespace

bool Tmkrt_Document::ExecBatch(const std::string& batch) {
    try {
        sqlWork_->MakeProvider("clExsqdomwsd");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclExsqdomwsd");
        ds.SetRemoteServer(remoteServer_);
        ds.SetCommandText(batch);
        ds.Execute();
        return true;
    } catch (const rtl::Exception& e) {
        if (vcl::MessageDlg("Ошибка: " + e.Message() + "\rСохранить в файл?", vcl::mtError, vcl::mbYesNo) ==
            vcl::mrYes) {
            vcl::TSaveDialog save(nullptr);
            save.SetFileName("sq_err.sql");
            if (save.Execute() && !save.FileName().empty()) {
                std::ofstream out(os::MapPath(save.FileName()), std::ios::binary);
                out << batch;
            }
        }
        return false;
    }
}

bool Tmkrt_Document::Make_History_sql_Code(int mode) {
    TSQL_Work work(nullptr);
    work.RemoteServer = remoteServer_;
    work.TableName = "hh_history_documents";
    work.SetDataSet(headerData_.get());
    return ExecBatch(mode == 1 ? work.MakeInsertSQL() : work.MakeUpdateSQL());
}

bool Tmkrt_Document::SaveDataRow(int mode) {
    TSQL_Work work(nullptr);
    work.RemoteServer = remoteServer_;
    work.KindCode = DocKind;
    work.TableName = TableName;
    work.SetDataSet(documentData_.get());
    return ExecBatch(mode == 1 ? work.MakeInsertSQL() : work.MakeUpdateSQL());
}

bool Tmkrt_Document::CheckDiagnoses() {
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("SELECT dbo.fn_DOC_GetCountDiagnosov(" + common::TmySQL_Work::Quoted(DocumCode) + ")",
                        "clchdiagcnt", ds);
    if (sqlWork_->ErrorCount() > 0) sqlWork_->ShowErrors();
    const bool has = ds.Active() && !ds.IsEmpty() && ds.Fields()[0].AsInteger() >= 1;
    for (int i = 0; i < pages_.Count(); ++i) {
        Tmkrt_DocumentPage& page = pages_.GetItem(i);
        if (page.Kind != 3) continue;
        if (page.TabSheet) page.TabSheet->SetColor(has ? vcl::clBtnFace : kRequiredColour);
        if (page.MenuItem) page.MenuItem->SetImageIndex(has ? -1 : 0);
    }
    return has;
}

namespace {

// Writes the pending rows: the header first, then the data row, each posted once its batch ran. False when
// a batch failed (the rows not yet written stay pending). `guarded` shows a failure to build the header's
// batch (and stops); without it the failure leaves the save.
bool WriteRows(Tmkrt_Document& doc, bool guarded) {
    data::TClientDataSet& header = doc.HeaderData();
    data::TClientDataSet& row = doc.DocumentData();
    if (header.Active()) header.UpdateRecord();
    if (row.Active()) row.UpdateRecord();
    if (const int mode = header.Active() ? PendingMode(header) : 0) {
        header.FieldByName("dtLastEdit").SetAsDateTime(rtl::Now());
        header.FieldByName("idOperator").SetAsInteger(doc.IdOperator);
        bool written = false;
        if (guarded) {
            try {
                written = doc.Make_History_sql_Code(mode);
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg("Make_History_sql_Code(" + std::to_string(mode) + "); \r" + e.Message(),
                                vcl::mtWarning, vcl::mbYesNo);
            }
        } else {
            written = doc.Make_History_sql_Code(mode);
        }
        if (!written) return false;
        header.Post();
    }
    if (const int mode = row.Active() ? PendingMode(row) : 0) {
        if (!doc.SaveDataRow(mode)) return false;
        row.Post();
    }
    return true;
}

} // namespace

void Tmkrt_Document::Save() {
    pages_.MarkRequiredFields();
    if (HasEmptyRequiredFields()) {
        vcl::MessageDlg("Имеются незаполненные поля! Сохранение невозможно!", vcl::mtError, vcl::mbOK);
        return;
    }
    if (!WriteRows(*this, true)) return;
    if (H_CONTROL_DIAG && !CheckDiagnoses()) {
        pages_.MarkRequiredFields();
        vcl::MessageDlg("! Имеются незаполненные поля! Сохранение невозможно!", vcl::mtError, vcl::mbOK);
    }
    pages_.MarkRequiredFields();
    CheckDirectionsForClose();
}

void Tmkrt_Document::CreateDirectionsForm() {
    if (directionsForm_) return;
    directionsForm_ = new TmkDirectionsForm(pageHost_);
    directionsForm_->SetVisible(false);
    directionsForm_->SetBounds((pageHost_->Width() - 600) / 2, (pageHost_->Height() - 400) / 2, 600, 400);
}

bool Tmkrt_Document::CheckDirectionsForClose() {
    if (!directionsForm_) return false; // a second-version layout has no panel
    return clientcards::CheckDirectionsForClose(*sqlWork_, GetGlDocumCode(), IdOperator, *directionsForm_);
}

void Tmkrt_Document::PostAndSave() {
    WriteRows(*this, false);
}

} // namespace clientcards
