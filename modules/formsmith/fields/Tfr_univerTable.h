#pragma once
// Tfr_univerTable: one grid over clUniverTable with the columns "Код" (112) and "Наименование" (245),
// sortable. Open reads a statement and shows its key and name columns; a double click on a row of a
// non-empty list hands its key to OnChoose. In a form the frame sizes the form to itself plus 10 by 20.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TDBGridEh;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_univerTable : public vcl::TFrame {
public:
    explicit Tfr_univerTable(vcl::TComponent* owner);
    ~Tfr_univerTable() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void Open(const std::string& statement, const std::string& keyField, const std::string& nameField);
    // Picks the current row (what a double click does).
    void ChooseCurrent();
    std::function<void(const std::string& key)> OnChoose;

    data::TClientDataSet& Rows() { return *rows_; }
    vcl::TDBGridEh* Grid = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> rows_;
    data::TDataSource* source_ = nullptr;
    std::string keyField_;
};

} // namespace formsmith
