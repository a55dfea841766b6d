// The datasets of a frame over providers made by name.

#include "common/documents/ProvidedQuery.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"

namespace common {

namespace {

void Bind(TmySQL_Work& work, data::TClientDataSet& dataSet, const std::string& name, const std::string& batch) {
    // Closed first, so that Open later fetches the rows of the new batch instead of finding the
    // dataset already active.
    dataSet.Close();
    // The server has to make the provider before the dataset refers to it as "ds" + name.
    work.MakeProvider(name);
    dataSet.SetProviderName("ds" + name);
    dataSet.SetRemoteServer(work.RemoteServer());
    dataSet.SetCommandText(batch);
}

} // namespace

void OpenProvided(TmySQL_Work& work, data::TClientDataSet& dataSet, const std::string& name, const std::string& batch) {
    Bind(work, dataSet, name, batch);
    dataSet.Open();
}

void ExecProvided(TmySQL_Work& work, const std::string& name, const std::string& batch) {
    // Being local, the dataset is also released when Execute raises.
    data::TClientDataSet dataSet;
    Bind(work, dataSet, name, batch);
    dataSet.Execute();
}

} // namespace common
