/*
 * Lets a list take a key from its current row and then run a procedure with it, through the list's
 * own SQLWork.
 */
#include "modules/steward/clinics/ListRows.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/Tfr_listSystemModuls.h"
#include "data/TDataSet.h"

namespace steward {

std::string CurrentText(common::Tfr_listSystemModuls& list, const std::string& field) {
    data::TDataSet* ds = list.CurrentDataSet();
    // No dataset, a closed one and an empty one all give the same empty text as a null or unknown
    // field, so callers test the key with empty() alone.
    if (!ds || !ds->Active() || ds->IsEmpty()) return {};
    const auto* f = ds->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

void RunBatch(common::Tfr_listSystemModuls& list, const std::string& batch) {
    list.SQLWork->SetRemoteServer(list.RemoteServer);
    // Errors of an earlier call would otherwise be counted and shown as this batch's.
    list.SQLWork->Errors().Clear();
    list.SQLWork->ExecSQL(batch);
    if (list.SQLWork->ErrorCount() > 0) list.SQLWork->ShowErrors();
}

} // namespace steward
