// The status changes of a record to reception.

#include "common/schedule/RecordStatus.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"

namespace common {

namespace {

// The record's id goes through Quoted, while the procedure name is pasted in as it is and so must
// be a constant of this code, as in both callers. The id becomes a uniqueidentifier on the server,
// at the set line.
std::string WaitSheetBatch(const std::string& recordId, const char* procedure) {
    return TmySQL_Work::Lines({"declare @idRecord uniqueidentifier;",
                               "set @idRecord=" + TmySQL_Work::Quoted(recordId) + ";",
                               std::string("exec dbo.") + procedure + " @idRecord;"});
}

// The dataset serves only to run the batch: it is local, and whatever the procedure returns is
// dropped with it.
void Run(TmySQL_Work& work, const std::string& batch) {
    data::TClientDataSet ds;
    work.OpenQuery(batch, "dsclTestDataTest", ds);
}

} // namespace

std::string ClientCameBatch(const std::string& recordId) {
    return WaitSheetBatch(recordId, "prsys_waitSheet_ClientCome");
}

std::string ClientNotCameBatch(const std::string& recordId) {
    return WaitSheetBatch(recordId, "prsys_waitSheet_ClientNonCome");
}

// The doctor's code is a number and goes in without quotes, for example set @idOperator=17; the
// two ids are quoted. The order in the exec line matters, since the arguments are passed by
// position.
std::string ConfirmRecordBatch(const std::string& recordId, const std::string& operatorClinic,
                               int operatorDoctor) {
    return TmySQL_Work::Lines(
        {"declare @idOperator int;", "declare @self_idRecord uniqueidentifier;",
         "declare @idglobal_Clinic uniqueidentifier;",
         "set @self_idRecord=" + TmySQL_Work::Quoted(recordId) + ";",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(operatorClinic) + ";",
         "set @idOperator=" + std::to_string(operatorDoctor) + ";",
         "exec dbo.prsys_raspisanie_ChangeSostRecordToConferm @self_idRecord,@idglobal_Clinic,@idOperator;"});
}

void SetClientCame(TmySQL_Work& work, const std::string& recordId) {
    Run(work, ClientCameBatch(recordId));
}

void SetClientNotCame(TmySQL_Work& work, const std::string& recordId) {
    Run(work, ClientNotCameBatch(recordId));
}

void ConfirmRecord(TmySQL_Work& work, const std::string& recordId, const TOperator& op) {
    // The clinic and doctor code are read from op at the moment of the call, so the operator must
    // be loaded beforehand.
    Run(work, ConfirmRecordBatch(recordId, op.IdGlobalClinic(), op.IdDoctor()));
    work.ShowErrors();
}

} // namespace common
