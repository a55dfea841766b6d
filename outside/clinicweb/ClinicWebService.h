#pragma once
// TClinicWebService: the local clinic web service as the card and the documents meet it, served on a
// loopback port (built on netpeer::ClinicWebPeer, whose key check and own pages it keeps).
//
//   POST /rpc, /bills          JSON-RPC 2.0: an HTML page naming the path, the method, the id and the params;
//                              with a database set, "bills.details" and "bills.prepay" on /bills answer
//                              JSON from it, "billprint" on /rpc adds the bill to the page and
//                              "create.summary.report" and "print.summary.report" the report's range,
//                              payments and expenses, "stock.document.print" the stock document of
//                              "gl-iddocum" (ClinicBills.cpp)
//                              "stock.receipt_invoice.markcode.add" on /rpc answers JSON: with a database it
//                              stores the code ("findcode", Base64) of the position ("gl-id-position") once and
//                              answers the position's number of codes, without one {"accepted": true}
//   POST /link, /doclink       JSON-RPC 2.0: a JSON reply {"jsonrpc": "2.0", "result": {"id": <link id>},
//                              "id": <request id>}; link ids "LNK-1", "LNK-2", ... unless one is set
//   GET  /v10/recom/edit       an HTML page naming the page and its "gl-docum-code"
//   GET  /v10/recom/sample     (from the query or from the "name=value" post-data elements)
//   GET  /dc?id=, /doc?id=     an HTML page naming the document link
//   GET  /ckeditor/ckeditor.js a small stand-in of the browser HTML editor's script (no key asked):
//                              CKEDITOR.replace, instances.<id>.getData(), setData(), insertText()
//   /rpc ... without JSON      404
//   anything else              the peer's own: a page set for the path, or one naming the path and body
//
// Request bodies arrive in Windows-1251 (or UTF-8); the log and the pages hold them as UTF-8. Every
// request is logged (Log) with its headers in the order received.

#include "net/ClinicWebPeer.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace outside {

class TClinicWebService : public netpeer::ClinicWebPeer {
public:
    explicit TClinicWebService(bool tls = false);
    ~TClinicWebService() override;

    struct Call {
        std::string HttpMethod; // as sent
        std::string Path;       // without the query
        std::string Query;      // after "?", empty when none
        std::vector<std::pair<std::string, std::string>> Headers; // in the order received
        std::string Body;      // as UTF-8
        std::string RpcMethod; // JSON-RPC members (empty for pages)
        std::string RpcId;
        std::string Params;    // the JSON text of "params", as UTF-8
        std::string LinkId;    // the link id answered (link services only)
        int Status = 200;
    };
    std::vector<Call> Log() const;
    // The calls to one path, in order.
    std::vector<Call> CallsTo(const std::string& path) const;
    void ClearLog();

    // The link id of the next link request (then back to the numbered ones).
    void SetNextLinkId(std::string id);
    // Link requests answer with a JSON-RPC error of this code (0: normally).
    void SetLinkError(int code);
    // Link requests answer with this HTTP status and an empty body (0: normally).
    void SetLinkStatus(int status);

    // The clinic database (a file of the embedded engine) that the bill methods read and write; each
    // request opens its own connection to it.
    void SetDatabase(std::string path);
    // The reply to the next "/bills" request is dropped after the request was served: the connection
    // closes without an answer, as when the network fails on the way back.
    void DropNextBillsReply();
    // The next "/bills" request is served, then answered with this HTTP status and an empty body, as by a
    // gateway that gave up waiting after the service had acted.
    void AnswerNextBillsWith(int status);

    // The value of "name=" in a query or a post-data text: from the name to the next "&" or the end.
    static std::string ParameterOf(const std::string& text, const std::string& name);

private:
    netpeer::ScriptedReply Serve(const netpeer::RecordedRequest& request);
    // "bills.details" and "bills.prepay": the JSON-RPC reply; a repeated request id gets its first reply.
    std::string BillsReply(const Call& call);
    // The bill's table of "billprint" (empty without a database or a bill).
    std::string BillPrintHtml(const Call& call);
    // The figures of "create.summary.report" and "print.summary.report" for their "id_summary_report"
    // (empty without a database).
    std::string SummaryReportHtml(const Call& call);
    // "stock.document.print": the stock document of "gl-iddocum" (its number, date, code and lines).
    std::string StockDocumentHtml(const Call& call);
    // "stock.receipt_invoice.markcode.add": the JSON-RPC reply.
    std::string MarkCodeReply(const Call& call);
    std::string Database() const;

    std::string database_;
    bool dropNextBills_ = false;
    int nextBillsStatus_ = 0;
    std::mutex billsMutex_; // one bill request at a time
    std::map<std::string, std::string> billsReplies_; // method and request id -> first reply

    mutable std::mutex logMutex_;
    std::vector<Call> log_;
    std::string nextLinkId_;
    int linkError_ = 0;
    int linkStatus_ = 0;
    int linkCount_ = 0;
};

} // namespace outside
