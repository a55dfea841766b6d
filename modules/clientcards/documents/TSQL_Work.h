#pragma once
// The batch builder of a document's rows: one batch that declares a variable per parameter of the row's
// per-table procedure (pr_cl_tab_ins_repl_<table> or pr_cl_tab_upd_repl_<table>), sets each from the
// dataset field named like the parameter, and calls the procedure. The parameter list comes from
// pr_cl_editor_get_params_of_tab_procedures by kind code (empty: the header table). Lines end with CR LF.
//
// Values: NULL as "=NULL"; GUIDs 'text'; the long text ("text") line by line, each line followed by a line
// break, as N'...'; other texts N'...'; every other type by the client foundation's literal table (bit,
// integers, money exactly, dates 'yyyymmdd hh:nn:ss' with milliseconds when not 0, decimals with "."),
// numeric and decimal declared with the list's precision and scale ((10,3) when it gives none).

#include "vcl/Classes.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}

namespace clientcards {

class TSQL_Work : public vcl::TComponent {
public:
    explicit TSQL_Work(vcl::TComponent* owner);
    ~TSQL_Work() override;
    data::TClientDataSet* Data() const { return data_; }
    void SetDataSet(data::TClientDataSet* dataSet) { data_ = dataSet; }
    std::string KindCode;
    std::string TableName; // without "repl_"
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    std::string MakeInsertSQL();
    std::string MakeUpdateSQL();
    // "<variable>=<literal>" of the field named like the parameter without its first character.
    std::string ParamValueSQL(const std::string& paramName, const std::string& variable, const std::string& sqlType);

private:
    std::string MakeSQL(bool insert);
    data::TClientDataSet* data_ = nullptr;
    std::unique_ptr<data::TClientDataSet> own_;
};

} // namespace clientcards
