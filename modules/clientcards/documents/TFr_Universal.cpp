// The universal save frame of a document's header and user-table row.

#include "modules/clientcards/documents/TFr_Universal.h"

#include "common/foundation/Quietly.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"

namespace clientcards {

namespace {
// A null dataset counts as not editing, so callers may pass a source's dataset without checking it
// first.
bool Editing(const data::TDataSet* ds) {
    return ds && (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert);
}
} // namespace

const vcl::TMethodTable<TFr_Universal>& TFr_Universal::Methods() {
    // Maps the handler name used in the form file to the member function; renaming either side
    // requires the same change here.
    static const vcl::TMethodTable<TFr_Universal> table{{"RzButton1Click", &TFr_Universal::RzButton1Click}};
    return table;
}

TFr_Universal::TFr_Universal(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file must be read first, since the lookups below find the components it creates.
    vcl::ReadFormFile(*this, "TFr_Universal.vfm", Methods());
    using vcl::FindAs;
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    cxDBVerticalGrid1 = FindAs<vcl::TcxDBVerticalGrid>(*this, "cxDBVerticalGrid1");
    dsclHistory = FindAs<vcl::TDataSourceComponent>(*this, "dsclHistory");
    dsclUserTablesSee = FindAs<vcl::TDataSourceComponent>(*this, "dsclUserTablesSee");
}

void TFr_Universal::Save() {
    data::TDataSet* header = dsclHistory->Source().DataSet();
    if (Editing(header)) header->Post();
    auto* row = dynamic_cast<data::TClientDataSet*>(dsclUserTablesSee->Source().DataSet());
    // Without a client dataset for the row, saving ends here, after the header has been posted.
    if (!row) return;
    if (Editing(row)) {
        row->Post();
        // The document code is reported only after the post, so the listener receives the value as
        // stored in the row.
        common::Quietly([&] {
            if (OnDocumCode) OnDocumCode(row->FieldByName("DOCUM_CODE").AsString());
        });
        if (row->Name() == "clDOCSHab") {
            vcl::ShowMessage("Сохраняем данные...");
            // the posted changes go to the server (the row is no longer in edit state after the post)
            if (row->ChangeCount() > 0 && row->ApplyUpdates(0) > 0) {
                vcl::MessageDlg("Ошибка обновления шаблона", vcl::mtError, vcl::mbOK);
                row->UndoLastChange(true);
            }
        }
    }
    common::Quietly([&] { row->Refresh(); });
}

} // namespace clientcards
