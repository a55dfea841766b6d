/*
 * Builds the SQL text that saves one dataset row through its table's replication procedure. Both
 * public builders go through one routine, which asks the server for the procedure's parameters,
 * numbers a variable for each, and has every value rendered as a literal from the current row. The
 * kind code, table name, server and dataset must therefore be set before a build. The result is
 * returned as text, and running it is left to the caller.
 */
#include "modules/clientcards/documents/TSQL_Work.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

namespace clientcards {

using common::TmySQL_Work;

TSQL_Work::TSQL_Work(vcl::TComponent* owner)
    : vcl::TComponent(owner), data_(nullptr), own_(std::make_unique<data::TClientDataSet>()) {
    // The member data_ is declared before own_ and so is initialised first; the pointer can only
    // be taken here, once own_ exists. SetDataSet later redirects data_ without touching this
    // owned dataset.
    data_ = own_.get();
}

TSQL_Work::~TSQL_Work() {
    Destroying();
}

std::string TSQL_Work::ParamValueSQL(const std::string& paramName, const std::string& variable,
                                     const std::string& sqlType) {
    // "@DOCUM_CODE" looks up the field DOCUM_CODE. An empty name is passed on as it is, because
    // substr(1) on an empty string throws.
    const data::TField& field = data_->FieldByName(paramName.empty() ? paramName : paramName.substr(1));
    const std::string type = rtl::LowerCase(sqlType);
    if (field.IsNull()) return variable + "=NULL";
    if (type == "uniqueidentifier") return variable + "=" + TmySQL_Work::Quoted(field.AsString());
    if (type == "text") {
        std::string lines;
        const std::string text = field.AsString();
        std::size_t start = 0;
        // Both LF and CR LF input end up as CR LF: "a\nb" gives "a\r\nb\r\n", and "a\n" gives
        // "a\r\n" with no extra blank line. An empty text skips the loop.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines += line + "\r\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // the quotes of the whole text doubled, kept as a Unicode literal
        return variable + "=" + TmySQL_Work::QuotedN(lines);
    }
    // The substring test covers char, varchar, nchar and nvarchar alike.
    if (type.find("char") != std::string::npos) return variable + "=" + TmySQL_Work::QuotedN(field.AsString());
    TmySQL_Work literals(nullptr);
    literals.SetDefaultDataSet(data_);
    return literals.FieldToSQLValue(paramName, variable, sqlType);
}

std::string TSQL_Work::MakeSQL(bool insert) {
    const std::string mode = insert ? "insert" : "update";
    const std::string command =
        KindCode.empty() ? "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] NULL," + TmySQL_Work::Quoted(mode)
                         : "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] " + TmySQL_Work::Quoted(KindCode) +
                               "," + TmySQL_Work::Quoted(mode);
    TmySQL_Work provider(nullptr);
    provider.SetRemoteServer(RemoteServer);
    provider.MakeProvider("clparshproc");
    data::TClientDataSet list;
    list.SetProviderName("dsclparshproc");
    list.SetRemoteServer(RemoteServer);
    list.SetCommandText(command);
    try {
        list.Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(insert ? e.Message() + "\r" + command : command);
    }
    std::string declarations, assignments, arguments;
    int n = 0;
    if (list.Active())
        for (list.First(); !list.Eof(); list.Next()) {
            // Arguments are passed by position, so the list must come in the procedure's own
            // parameter order. Two rows give the declarations of @p1 and @p2, then their two set
            // lines, then a call ending in "@p1,@p2".
            ++n;
            const std::string variable = "@p" + std::to_string(n);
            const std::string dataType = list.FieldByName("DATA_TYPE").AsString();
            const std::string declared = common::TmySQL_Work::DeclaredParameterType(list);
            declarations += "declare " + variable + " " + declared + ";\r\n";
            assignments +=
                "set " + ParamValueSQL(list.FieldByName("PARAMETER_NAME").AsString(), variable, dataType) + ";\r\n";
            arguments += (n == 1 ? "" : ",") + variable;
        }
    return declarations + assignments + "EXEC [dbo].[" + (insert ? "pr_cl_tab_ins_repl_" : "pr_cl_tab_upd_repl_") +
           TableName + "] " + arguments + "\r\n";
}

std::string TSQL_Work::MakeInsertSQL() {
    return MakeSQL(true);
}

std::string TSQL_Work::MakeUpdateSQL() {
    return MakeSQL(false);
}

} // namespace clientcards
