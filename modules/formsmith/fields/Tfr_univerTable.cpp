/*
 * Lets the user pick one row from the result of a caller's statement and hands back its key as
 * text. The server has to be set before Open, which fills rows_ and remembers the key field;
 * ChooseCurrent later reads that same field from the current row.
 */
#include "modules/formsmith/fields/Tfr_univerTable.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"

namespace formsmith {

Tfr_univerTable::Tfr_univerTable(vcl::TComponent* owner)
    : vcl::TFrame(owner), rows_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_univerTable.vfm");
    work_ = new common::TmySQL_Work(this);
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    source_ = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsUniverTable")->SourcePtr();
    source_->SetDataSet(rows_.get());
    Grid->OnDblClick = [this](vcl::TObject*) { ChooseCurrent(); };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        // The form takes its size from the frame's own width and height, so this comes before
        // alClient makes the frame follow the form.
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        SetAlign(vcl::alClient);
    }
}

Tfr_univerTable::~Tfr_univerTable() {
    // rows_ is destroyed before the base class part of the frame, so the source lets go of it
    // first.
    source_->SetDataSet(nullptr);
}

void Tfr_univerTable::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_univerTable::Open(const std::string& statement, const std::string& keyField, const std::string& nameField) {
    keyField_ = keyField;
    rows_->Close();
    common::OpenProvided(*work_, *rows_, "clUniverTable", statement);
    Grid->Columns(0).SetFieldName(keyField);
    Grid->Columns(1).SetFieldName(nameField);
}

void Tfr_univerTable::ChooseCurrent() {
    // Without a handler, an open list or a row there is nothing to hand over, and the call does
    // nothing.
    if (!rows_->Active() || rows_->IsEmpty() || !OnChoose) return;
    OnChoose(rows_->FieldByName(keyField_).AsString());
}

} // namespace formsmith
