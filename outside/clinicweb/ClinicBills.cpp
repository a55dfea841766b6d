// The bill methods of the clinic web service stand-in, over the clinic database: "bills.details" sums the
// card's open bills, "bills.prepay" makes the payment link of the bills with its payments (the database's
// own procedures do both), and "billprint" adds the bill to its page.
#include "outside/clinicweb/ClinicWebService.h"

#include "tsql/Connection.h"

#include <cstdio>

namespace outside {
namespace {

// Returns the text as a JSON string with its surrounding quotes, so callers must not add their
// own. It works byte by byte; the bytes of multi-byte UTF-8 characters never equal the escaped
// ones and pass through unchanged.
std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote or backslash gets its leading backslash here and is then appended by the last
        // else below. A line break is replaced as a whole: a newline becomes a backslash and the
        // letter n.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "\"";
}

// Escapes text meant to stand between tags; quotes are left as they are, so it does not suit
// attribute values. Each source character is handled once, so "<" gives "&lt;" and its ampersand
// is not escaped again.
std::string HtmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Two decimals, with NULL shown as zero: 1250.5 gives "1250.50" and NULL gives "0.00".
std::string Money(const tsql::Value& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v.IsNull() ? 0.0 : v.ToDouble());
    return text;
}

std::string Text(const tsql::Value& v) { return v.IsNull() ? std::string() : v.ToText(); }

// Runs a batch on a connection opened for this call. The request's JSON travels as the single
// parameter @params, declared nvarchar(max) through the length -1, and the batches pick their
// fields from it with JSON_VALUE instead of having request text pasted into them. Exceptions are
// left to the callers.
std::vector<tsql::ResultTable> Run(const std::string& database, const std::string& batch, const std::string& params) {
    tsql::ConnectionOptions options;
    options.create = false;
    auto con = tsql::Connection::Open(database, options);
    std::vector<tsql::Parameter> ps{
        {"@params", tsql::SqlType::String(tsql::TypeId::NVarChar, -1), tsql::Value::Text(params)}};
    return con->Query(batch, ps);
}

// The result is inserted as it stands, so it must already be valid JSON; the id is written as a
// JSON string.
std::string Result(const std::string& result, const std::string& id) {
    return "{\"jsonrpc\": \"2.0\", \"result\": " + result + ", \"id\": " + JsonText(id) + "}";
}

// Unlike Result, this takes plain text and escapes the message itself.
std::string Error(const std::string& message, const std::string& id) {
    return "{\"jsonrpc\": \"2.0\", \"error\": {\"code\": -32000, \"message\": " + JsonText(message) +
           "}, \"id\": " + JsonText(id) + "}";
}

// Works in two steps: the open bills are listed and summed, then that sum is handed to the second
// procedure, whose row supplies the remainder and the imprest. With no open bills the list is
// empty and the second step still runs, with 0.00.
std::string Details(const std::string& database, const std::string& params) {
    const auto bills = Run(database,
                           "declare @idcard nvarchar(50) = JSON_VALUE(@params, '$.idcard');\n"
                           "declare @idclinic uniqueidentifier = TRY_CONVERT(uniqueidentifier, "
                           "JSON_VALUE(@params, '$.idclinic'));\n"
                           "exec dbo.prsys_websvc_bills_openBills @idcard, @idclinic;",
                           params);
    std::string list;
    double sum = 0;
    int n = 0;
    if (!bills.empty())
        for (const auto& row : bills.front().rows) {
            // The separator is chosen before n is increased, so the first bill gets none. Two
            // bills get the ids 1 and 2 with one comma between them.
            const std::string separator = n ? ", " : "";
            list += separator + "{\"id\": " + std::to_string(++n) + ", \"glidbill\": " + JsonText(Text(row[0])) + "}";
            sum += row[1].ToDouble();
        }
    char sumText[64];
    // The same text goes into the second batch and into the reply, so both use the sum rounded to
    // two decimals.
    std::snprintf(sumText, sizeof sumText, "%.2f", sum);
    const auto rest = Run(database,
                          "declare @idcard nvarchar(50) = JSON_VALUE(@params, '$.idcard');\n"
                          "exec dbo.prsys_websvc_bills_rest @idcard, " + std::string(sumText) + ";",
                          params);
    // at() throws when the procedure returns no table or no row, and BillsReply turns that into an
    // error reply.
    const auto& r = rest.at(0).rows.at(0);
    const bool imprest = r[1].ToDouble() > 0;
    return std::string("{\"SumBill\": ") + sumText + ", \"bills\": [" + list + "], \"lsrest\": " + Money(r[0]) +
           ", \"isimprest\": " + (imprest ? "1" : "0") + ", \"imprest\": " + Money(r[1]) + "}";
}

} // namespace

// Answers each method and id pair once and repeats the stored reply afterwards, so a repeated
// prepay request does not run its procedure again. The parameters are not part of the key: a
// request with new parameters needs a new id.
std::string TClinicWebService::BillsReply(const Call& call) {
    // Held through the database work as well, so two simultaneous calls with the same key cannot
    // both miss the stored reply and run the procedure twice.
    std::lock_guard lock(billsMutex_);
    const std::string key = call.RpcMethod + "|" + call.RpcId;
    if (auto it = billsReplies_.find(key); it != billsReplies_.end()) return it->second;
    std::string reply;
    try {
        if (call.RpcMethod == "bills.details") {
            // Any method other than bills.details takes the prepay branch below, so only the two
            // bill methods may be routed here.
            reply = Result(Details(Database(), call.Params), call.RpcId);
        } else {
            const auto link = Run(Database(), "exec dbo.prsys_websvc_bills_prepay @params, NEWID();", call.Params);
            reply = Result("{\"idlink\": " + JsonText(Text(link.at(0).rows.at(0)[0])) + "}", call.RpcId);
        }
    } catch (const std::exception& e) {
        reply = Error(e.what(), call.RpcId);
    }
    // Errors are stored too: repeating a failed call with the same id returns the same error
    // without a new attempt.
    billsReplies_[key] = reply;
    return reply;
}

std::string TClinicWebService::MarkCodeReply(const Call& call) {
    const std::string database = Database();
    // With no database configured the code is acknowledged without being stored.
    if (database.empty()) return Result("{\"accepted\": true}", call.RpcId);
    try {
        // TRY_CONVERT gives NULL for a malformed id, so it is refused together with a missing one.
        // The JSON path quotes the key because it contains hyphens.
        const auto count = Run(database,
                               "declare @position uniqueidentifier = TRY_CONVERT(uniqueidentifier, "
                               "JSON_VALUE(@params, '$.\"gl-id-position\"'));\n"
                               "declare @code nvarchar(max) = JSON_VALUE(@params, '$.findcode');\n"
                               "if @position is null or isnull(@code, N'') = N''\n"
                               "    raiserror(N'Нет кода или позиции', 16, 1);\n"
                               "else begin\n"
                               "    exec dbo.prsys_stock_addMarkingCodeOfPosition @position, @code;\n"
                               "    select count(*) from dbo.repl_AA_D_MARKING_CODES where gl_id_position = @position;\n"
                               "end",
                               call.Params);
        // The count is the batch's last select, so it is read from the last table, whatever the
        // procedure may have returned before it.
        if (count.empty() || count.back().rows.empty()) return Error("Нет кода или позиции", call.RpcId);
        return Result("{\"count\": " + Text(count.back().rows.front()[0]) + "}", call.RpcId);
    } catch (const std::exception& e) {
        return Error(e.what(), call.RpcId);
    }
}

// Returns a fragment for the page: empty without a database, otherwise the bill, a "missing"
// paragraph or an error paragraph, each with its own element id. Query failures do not leave the
// method as exceptions.
std::string TClinicWebService::BillPrintHtml(const Call& call) {
    const std::string database = Database();
    if (database.empty()) return {};
    try {
        const auto bill = Run(database,
                              "declare @glidbill uniqueidentifier = TRY_CONVERT(uniqueidentifier, "
                              "JSON_VALUE(@params, '$.\"gl-id-bill\"'));\n"
                              "exec dbo.prsys_websvc_billprint @glidbill;",
                              call.Params);
        if (bill.empty() || bill.front().rows.empty()) return "<p id=\"bill-missing\">Счет не найден</p>";
        // The heading fields are read from the first row alone; the lines come from all the rows,
        // this one included.
        const auto& head = bill.front().rows.front();
        std::string html = "<h2 id=\"bill\">Счет № " + HtmlText(Text(head[0])) + "</h2><p id=\"bill-client\">" +
                           HtmlText(Text(head[3])) + "</p><table id=\"bill-rows\">";
        for (const auto& row : bill.front().rows)
            if (!row[4].IsNull())
                html += "<tr><td>" + HtmlText(Text(row[5])) + "</td><td>" + HtmlText(Text(row[6])) + "</td><td>" +
                        Money(row[7]) + "</td></tr>";
        // The total is the procedure's own figure from column 2, not a sum of the printed lines.
        return html + "</table><p id=\"bill-sum\">" + Money(head[2]) + "</p>";
    } catch (const std::exception& e) {
        return "<p id=\"bill-error\">" + HtmlText(e.what()) + "</p>";
    }
}

// Follows the same pattern as the bill page, but the whole document comes from one row, including
// its lines as a single text.
std::string TClinicWebService::StockDocumentHtml(const Call& call) {
    const std::string database = Database();
    if (database.empty()) return {};
    try {
        const auto document = Run(database,
                                  "declare @gl_id_docum uniqueidentifier = TRY_CONVERT(uniqueidentifier, "
                                  "JSON_VALUE(@params, '$.\"gl-iddocum\"'));\n"
                                  "exec dbo.prsys_websvc_stockDocumentPrint @gl_id_docum;",
                                  call.Params);
        if (document.empty() || document.front().rows.empty())
            return "<p id=\"stock-document-missing\">Документ не найден</p>";
        const auto& row = document.front().rows.front();
        return "<h2 id=\"stock-document\">Документ № " + HtmlText(Text(row[0])) + " от " + HtmlText(Text(row[1])) +
               "</h2><p id=\"stock-document-code\">" + HtmlText(Text(row[2])) + "</p><p id=\"stock-document-lines\">" +
               HtmlText(Text(row[3])) + "</p>";
    } catch (const std::exception& e) {
        return "<p id=\"stock-document-error\">" + HtmlText(e.what()) + "</p>";
    }
}

// Builds the report from one row: two texts for the period, then two amounts. A NULL amount prints
// as 0.00, while a report with no row gives the "missing" paragraph instead of zeros.
std::string TClinicWebService::SummaryReportHtml(const Call& call) {
    const std::string database = Database();
    if (database.empty()) return {};
    try {
        const auto report = Run(database,
                                "declare @idSvodReport uniqueidentifier = TRY_CONVERT(uniqueidentifier, "
                                "JSON_VALUE(@params, '$.id_summary_report'));\n"
                                "exec dbo.prsys_websvc_summaryReport @idSvodReport;",
                                call.Params);
        if (report.empty() || report.front().rows.empty())
            return "<p id=\"report-missing\">Отчет не найден</p>";
        const auto& row = report.front().rows.front();
        return "<h2 id=\"report\">Сводный отчет с " + HtmlText(Text(row[0])) + " по " + HtmlText(Text(row[1])) +
               "</h2><p id=\"report-pays\">" + Money(row[2]) + "</p><p id=\"report-expenses\">" + Money(row[3]) +
               "</p>";
    } catch (const std::exception& e) {
        return "<p id=\"report-error\">" + HtmlText(e.what()) + "</p>";
    }
}

} // namespace outside
