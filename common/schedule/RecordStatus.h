#pragma once
// The three status changes of a record to reception that the day grid's menu runs (the grid asks its
// question first): the client came, the client did not come, the record is confirmed by the client. Each
// runs its batch through the executor's OpenQuery under the dataset name "dsclTestDataTest" on a dataset
// of its own; only the confirmation offers its errors (ShowErrors). The procedures set the state in the
// database and write the record's history.

#include <string>

namespace common {

class TmySQL_Work;
class TOperator;

std::string ClientCameBatch(const std::string& recordId);
std::string ClientNotCameBatch(const std::string& recordId);
std::string ConfirmRecordBatch(const std::string& recordId, const std::string& operatorClinic,
                               int operatorDoctor);

void SetClientCame(TmySQL_Work& work, const std::string& recordId);
void SetClientNotCame(TmySQL_Work& work, const std::string& recordId);
// The operator (the grid's) gives his clinic and doctor code.
void ConfirmRecord(TmySQL_Work& work, const std::string& recordId, const TOperator& op);

} // namespace common
