// Generic row insert and update through the per-table procedures pr_cl_tab_ins_<table> and
// pr_cl_tab_upd_<table>.
//
// The parameter list comes from "exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] 'table','insert'"
// (or the _universal form) under "clparshproc": one row per parameter with PARAMETER_NAME, DATA_TYPE,
// CHARACTER_MAXIMUM_LENGTH (-1 for max), NUMERIC_PRECISION and NUMERIC_SCALE. The batch declares @p1..@pN,
// assigns each the typed literal of the DefaultDataSet field named like the parameter without its "@",
// and ends with "EXEC [dbo].[pr_cl_tab_ins_<table>] @p1,...,@pN".
//
// Where the values would otherwise be lost or the batch would fail for a supported type:
// - numeric and decimal are declared with the list's precision and scale in every form ((10,3) when the
//   list gives none), so the fraction of a value is kept;
// - tinyint, smallint, int and bigint are written as 64-bit integers;
// - smallint, decimal, smallmoney, smalldatetime, datetime2, ntext, binary, varbinary, image and xml get
//   assignments of their own (only unknown types give an empty one, which fails on the server);
// - binary types are declared with their length (max when the list says -1), text and ntext as
//   nvarchar(max), image as varbinary(max);
// - texts are Unicode literals (N'...'), long texts keep their line breaks as they are;
// - dates keep their milliseconds; floating values are written in the shortest form that reads back
//   the same double; exact decimals (currency and BCD fields) are written exactly.

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/SqlLiterals.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace common {

namespace {

// Table names are identifiers: letters (also non-ASCII), digits and "_".
void CheckTableName(const std::string& name) {
    bool ok = !name.empty();
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c >= 0x80)) ok = false;
    if (!ok) throw rtl::EArgumentException("Invalid table name '" + name + "'");
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

bool IsLongText(data::TFieldType t) {
    return t == data::TFieldType::ftMemo || t == data::TFieldType::ftFmtMemo ||
           t == data::TFieldType::ftOraClob;
}

std::string HexBytes(const std::string& bytes) {
    return TmySQL_Work::BinaryLiteral(bytes);
}

std::string DateText(rtl::TDateTime value) {
    std::string text = rtl::FormatDateTime("yyyymmdd hh:nn:ss", value);
    if (rtl::MilliSecondOf(value) != 0) text += rtl::FormatDateTime(".zzz", value);
    return "'" + text + "'";
}

std::string WithoutLineBreaks(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string LengthSuffix(const data::TField& length) {
    if (length.IsNull()) return {};
    int n = length.AsInteger();
    return n == -1 ? "(max)" : "(" + std::to_string(n) + ")";
}

} // namespace

std::string FloatLiteral(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string DecimalLiteral(const data::TField& field) {
    using F = data::TFieldType;
    switch (field.DataType()) {
    case F::ftCurrency:
    case F::ftBCD:
        return rtl::CurrToStr(field.AsCurrency(), rtl::TFormatSettings::Invariant());
    case F::ftFMTBcd: {
        std::string s = field.AsString();
        for (char& c : s)
            if (c == ',') c = '.';
        return s;
    }
    default:
        return FloatLiteral(field.AsFloat());
    }
}

std::string TmySQL_Work::DeclaredParameterType(const data::TClientDataSet& list) {
    const std::string dataType = list.FieldByName("DATA_TYPE").AsString();
    const std::string type = rtl::LowerCase(dataType);
    std::string declared = dataType;
    if (type == "text" || type == "ntext") {
        declared = "nvarchar(max)";
    } else if (type == "image") {
        declared = "varbinary(max)";
    } else if (type.find("char") != std::string::npos || type == "binary" || type == "varbinary") {
        declared += LengthSuffix(list.FieldByName("CHARACTER_MAXIMUM_LENGTH"));
    } else if (type == "numeric" || type == "decimal") {
        const data::TField* precision = list.FindField("NUMERIC_PRECISION");
        const data::TField* scale = list.FindField("NUMERIC_SCALE");
        if (precision && !precision->IsNull() && precision->AsInteger() > 0)
            declared += "(" + std::to_string(precision->AsInteger()) + "," +
                        std::to_string(scale && !scale->IsNull() ? scale->AsInteger() : 0) + ")";
        else
            declared += "(10,3)";
    }
    return declared;
}

std::string TmySQL_Work::FieldToSQLValue(const std::string& paramName, const std::string& variable,
                                         const std::string& sqlType) {
    const data::TField& field =
        defaultDataSet_->FieldByName(paramName.empty() ? paramName : paramName.substr(1));
    const std::string type = rtl::LowerCase(sqlType);
    if (field.IsNull()) return variable + "=NULL";
    if (type == "text" || type == "ntext") {
        if (!IsLongText(field.DataType()))
            throw rtl::EInvalidCast("Invalid class typecast: field '" + field.FieldName() +
                                    "' is not a long text");
        return variable + "=" + QuotedN(field.AsString());
    }
    if (type.find("char") != std::string::npos || type == "xml")
        return variable + "=" + QuotedN(field.AsString());
    std::string text;
    if (type == "uniqueidentifier") {
        text = variable + "=" + Quoted(field.AsString());
    } else if (type == "bit") {
        text = variable + (field.AsBoolean() ? "=1" : "=0");
    } else if (IsOneOf(type, {"int", "tinyint", "smallint", "bigint"})) {
        text = variable + "=" + std::to_string(field.AsLargeInt());
    } else if (IsOneOf(type, {"money", "smallmoney"})) {
        text = variable + "=" + rtl::CurrToStr(field.AsCurrency(), rtl::TFormatSettings::Invariant());
    } else if (IsOneOf(type, {"datetime", "date", "time", "smalldatetime", "datetime2"})) {
        text = variable + "=" + DateText(field.AsDateTime());
    } else if (IsOneOf(type, {"float", "real", "numeric", "decimal"})) {
        text = variable + "=" + DecimalLiteral(field);
    } else if (IsOneOf(type, {"binary", "varbinary", "image"})) {
        text = variable + "=" + HexBytes(field.AsBytes());
    }
    return WithoutLineBreaks(text);
}

std::string TmySQL_Work::BuildRowSQL(RowOp op, bool universal) {
    CheckTableName(TableName);
    const std::string procedure = universal ? "[dbo].[pr_cl_editor_get_params_of_tab_procedures_universal]"
                                            : "[dbo].[pr_cl_editor_get_params_of_tab_procedures]";
    const std::string listBatch = "exec  " + procedure + " " + Quoted(TableName) + "," +
                                  Quoted(op == RowOp::Insert ? "insert" : "update");
    try {
        MakeProviderTwoSteps("clparshproc");
    } catch (const rtl::Exception&) {
    }
    data::TClientDataSet list;
    list.SetProviderName("dsclparshproc");
    list.SetRemoteServer(RemoteServer());
    list.SetCommandText(listBatch);
    try {
        list.Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(op == RowOp::Update ? listBatch : e.Message() + "\r" + listBatch);
        throw rtl::EDatabaseError("Cannot perform this operation on a closed dataset");
    }

    std::string declarations, assignments, arguments;
    int n = 0;
    for (list.First(); !list.Eof(); list.Next()) {
        ++n;
        const std::string variable = "@p" + std::to_string(n);
        const std::string dataType = list.FieldByName("DATA_TYPE").AsString();
        const std::string declared = DeclaredParameterType(list);
        declarations += "declare " + variable + " " + declared + ";\r\n";
        assignments += "set " +
                       FieldToSQLValue(list.FieldByName("PARAMETER_NAME").AsString(), variable, dataType) +
                       ";\r\n";
        if (!arguments.empty()) arguments += ",";
        arguments += variable;
    }
    return declarations + assignments + "EXEC [dbo].[" +
           (op == RowOp::Insert ? "pr_cl_tab_ins_" : "pr_cl_tab_upd_") + TableName + "] " + arguments;
}

std::string TmySQL_Work::BuildInsertSQL() {
    return BuildRowSQL(RowOp::Insert, false);
}

std::string TmySQL_Work::BuildInsertSQLUniversal() {
    return BuildRowSQL(RowOp::Insert, true);
}

std::string TmySQL_Work::BuildUpdateSQL() {
    return BuildRowSQL(RowOp::Update, false);
}

std::string TmySQL_Work::BuildUpdateSQLUniversal() {
    return BuildRowSQL(RowOp::Update, true);
}

void TmySQL_Work::InsertRecord() {
    ExecSQLCollect(BuildInsertSQL());
}

void TmySQL_Work::InsertRecordUniversal() {
    ExecSQLCollect(BuildInsertSQLUniversal());
}

void TmySQL_Work::UpdateRecord() {
    ExecSQLCollect(BuildUpdateSQL());
}

void TmySQL_Work::UpdateRecordUniversal() {
    ExecSQLCollect(BuildUpdateSQLUniversal());
}

} // namespace common
