#pragma once
// The datasets of a frame over providers that the application server makes by name: the server is asked
// for the query and its provider "ds" + name, the dataset is bound to that provider and to the executor's
// connection, and the batch is opened or executed. Failures are raised to the caller.

#include <string>

namespace data {
class TClientDataSet;
}

namespace common {

class TmySQL_Work;

void OpenProvided(TmySQL_Work& work, data::TClientDataSet& dataSet, const std::string& name, const std::string& batch);
// Executes the batch on a temporary dataset.
void ExecProvided(TmySQL_Work& work, const std::string& name, const std::string& batch);

} // namespace common
