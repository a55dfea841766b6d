#pragma once
// The journal's views and prints: the HTML of a node for the card's document view, and the prints of
// the selected node through the local clinic web service (JSON-RPC posted into the print window's
// browser), the bill and the act of a document, the laboratory norms, the document link opened in the
// system browser and the card's list of directions.
//
// The journal tree hands over its selected entry as a TJournalNode (no entry: empty). Every value put
// into a batch is a quoted literal with single quotes doubled; GUID values in JSON params lose "{" and
// "}", and params are one line with one blank each side of every colon. A document link whose reply
// gives no id opens nothing.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TForm;
}
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
class Tmknew_WebLink;
} // namespace common

namespace clientcards {

// An entry of the journal as its views and prints read it.
struct TJournalNode {
    int Kind = -1;            // 0 .. 20
    std::string Caption;      // the node's caption
    std::string DocumCode;    // the entry's document code
    std::string ClinicId;     // the entry's clinic
    std::string GlDocumCode;  // its global code
    std::string IdCall;       // calls (kind 3) and records to reception (kind 16)
    std::string GuidPlan;     // work plans (kind 4)
    int FormVersion = 1;      // of a document (kind 10)
    bool HasBill = false;     // the has-bill state (a bills group always has)
    int CountBills = 0;       // of a bills group or a document
};

// The bills of one document as the bills frame of the payments area gives them (in a window of its own,
// "Список счетов для печати"); registered by that area, none by default.
class IJournalBills {
public:
    virtual ~IJournalBills() = default;
    // Loads the bills of the document; the global id of its current (first) bill, empty when none.
    virtual std::string FirstBillId(remote::TCustomRemoteServer* server, const std::string& documCode,
                                    const std::string& clinic, bool global) = 0;
    // The HTML act of the current bill.
    virtual std::string FirstBillAct(remote::TCustomRemoteServer* server, const std::string& documCode,
                                     const std::string& clinic, bool global) = 0;
};
IJournalBills* JournalBills();
void RegisterJournalBills(IJournalBills* bills);

// The HTML query of a node by its kind (empty for the kinds without one: 13, 17, 18, 19).
std::string JournalHtmlQuery(const TJournalNode& node);
// The node's HTML: the query's first field on "dsclhtmfn"; a failing query gives the error page.
std::string JournalNodeHtml(common::TmySQL_Work& worker, const TJournalNode& node);
// A GUID text without "{" and "}".
std::string BareGuid(const std::string& text);
// {"name" : "value", ...} on one line, in the order given.
std::string JsonParams(std::initializer_list<std::pair<const char*, std::string>> members);
// The link id of a link service's reply (Base64 through prsys_Doclink_readDataFromJSON, "dsfgbcdfg"):
// "res" when "ErrCode" is 200; "" otherwise, and after a failure the worker offers (ShowErrors).
std::string ReadDocLinkReply(common::TmySQL_Work& worker, const std::string& reply);

class TmkJournalPrints {
public:
    static constexpr const char* kNoNode = "Узел не выбран !";
    static constexpr const char* kNoHtmlPage = "<html><body>Тип узла не имеет HTML формы</body></html>";

    TmkJournalPrints();
    ~TmkJournalPrints();

    // The tree's connection, its pets group, the card (set only on a local base) and the user's clinic.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    std::string IdGr;
    std::string IdAmbulatorKarta;
    std::string SelfIdGlobalClinic;
    bool IsGlobal = false;
    std::optional<TJournalNode> Selected;

    vcl::TForm& PrintWindow() { return *window_; }
    common::Tfr_printWebForm& PrintForm() { return *form_; }
    common::Tmknew_WebLink& LinkClient() { return *link_; }
    common::TmySQL_Work& Worker() { return *worker_; }

    // The print frame's service settings (end of every journal load) and the link client's.
    void LoadServiceSettings();
    void LoadLinkSettings();

    std::string fn_get_html_ofNode();
    void PrintDocument();
    void PrintBill();
    void PrintActBill();
    void PrintNorms();
    void PrintOpenWeb();
    void PrintListDirections();
    std::string prsys_get_json_result(const std::string& reply);
    std::string GetPetGroupEmails();

private:
    void PrepareWindow(bool showErrors);
    void PostThroughFrame(const std::string& method, const std::string& params);
    std::string FindBill();
    std::string DocumentParams() const;

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<vcl::TForm> window_;
    common::Tfr_printWebForm* form_;
    std::unique_ptr<common::Tmknew_WebLink> link_;
    std::unique_ptr<common::TmySQL_Work> worker_;
};

} // namespace clientcards
