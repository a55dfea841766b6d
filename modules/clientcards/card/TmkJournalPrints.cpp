/*
 * Turns a journal node into an HTML query, a print request or a web link. JournalHtmlQuery picks
 * the SQL by node kind and JournalNodeHtml runs it. TmkJournalPrints holds a window with a web
 * frame, a link object and a database worker: the link object builds JSON-RPC requests, which go
 * out through the frame when the result is to be printed, or through the link itself when the code
 * must read the reply. SetRemoteServer must come before the methods that query or post, and
 * Selected decides what most of the print methods do.
 */
#include "modules/clientcards/card/TmkJournalPrints.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "os/Process.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <set>

namespace clientcards {
namespace {

using common::TmySQL_Work;

// Not owned here. It stays null until RegisterJournalBills is called, so users of JournalBills
// test it, and whoever registers an object must keep it alive or register null.
IJournalBills* registeredBills = nullptr;

// The text between single quotes of a batch, its quotes doubled.
std::string InQuotes(const std::string& text) {
    // For example, d'Or becomes d''Or. The surrounding quotes are left to the caller.
    std::string out;
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out;
}

// Puts a backslash before quotes and backslashes, so that a value such as 5" pipe cannot end its
// JSON string early.
std::string JsonText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Maps a node kind to the type name expected by repl_fn_xum_html_seetree. Null means the kind is
// not served by that function and JournalHtmlQuery goes on to its own switch.
const char* TreeType(int kind) {
    switch (kind) {
    case 0: return "TtpVisit";
    case 1: return "TtpVisitSecond";
    case 2: return "TtpVysov";
    case 3: return "TtpCall";
    case 4: return "TtpPlanWrk";
    case 5: return "TtpBills";
    case 8: return "TtpRecomend";
    case 9: return "TtpFiles";
    case 10:
    case 15: return "TtpDocument";
    case 20: return "TtpRecepts";
    default: return nullptr;
    }
}

// Sets the two variables from the node and appends the call, which refers to them by name. The
// call text is pasted in unescaped, so pass fixed text and never node data.
std::string DocumentBatch(const TJournalNode& node, const std::string& call) {
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
                               "set @idglobal_Clinic='" + InQuotes(node.ClinicId) + "'",
                               "set @docum_code='" + InQuotes(node.DocumCode) + "'", call});
}

} // namespace

IJournalBills* JournalBills() { return registeredBills; }
void RegisterJournalBills(IJournalBills* bills) { registeredBills = bills; }

// Drops braces wherever they stand, so {AB-12} and AB-12 both give AB-12; the requests carry ids
// in this form.
std::string BareGuid(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

// Writes every value as a JSON string, numbers included: the pair gl-id-bill and AB-12 gives
// {"gl-id-bill" : "AB-12"}. An empty list gives {}. Names are not escaped, so they must be plain
// literals.
std::string JsonParams(std::initializer_list<std::pair<const char*, std::string>> members) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : members) {
        if (!first) out += ", ";
        first = false;
        out += "\"" + std::string(name) + "\" : \"" + JsonText(value) + "\"";
    }
    return out + "}";
}

std::string JournalHtmlQuery(const TJournalNode& node) {
    const int kind = node.Kind;
    // Must stand before the TreeType lookup, which also knows kind 10 and would send a version 2
    // form to the general tree function.
    if (kind == 10 && node.FormVersion == 2)
        return DocumentBatch(node, "exec  [dbo].[pr_xumHTML_F2_SeeDocument]\t@docum_code,@idglobal_clinic;");
    if (const char* type = TreeType(kind)) {
        // Calls and plans are identified by their own ids instead of the document code. A kind 3
        // node with IdCall A and ClinicId B gives repl_fn_xum_html_seetree('TtpCall','A','B').
        std::string code = node.DocumCode;
        if (kind == 3) code = node.IdCall;
        if (kind == 4) code = node.GuidPlan;
        return "select dbo.repl_fn_xum_html_seetree('" + std::string(type) + "'" + "," + "'" + InQuotes(code) + "'" +
               "," + "'" + InQuotes(node.ClinicId) + "'" + ")";
    }
    switch (kind) {
    case 6:
        return DocumentBatch(node, "exec  [dbo].[pr_xumHTML_ListReferralsInDocument]\t@docum_code,@idglobal_clinic;");
    case 7:
        return DocumentBatch(node, "exec  [dbo].[pr_xumHTML_ListServicesInDocument]\t@docum_code,@idglobal_clinic;");
    case 11:
    case 12: return DocumentBatch(node, "exec [dbo].[pr_HTML_StatDocument] @docum_code,@idglobal_clinic;");
    case 14: return DocumentBatch(node, "exec [dbo].[pr_HTML_LabReestrDocument] @docum_code,@idglobal_clinic;");
    case 16:
        return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idrrr  uniqueidentifier;",
                                   "set @idglobal_Clinic='" + InQuotes(node.ClinicId) + "'",
                                   "set @idrrr='" + InQuotes(node.IdCall) + "'",
                                   "exec [dbo].[pr_HTML_RecordToPriem] @idrrr,@idglobal_clinic;"});
    // An empty query means the kind has no page, for example 13; JournalNodeHtml then returns an
    // empty string without touching the server.
    default: return {};
    }
}

// Returns the first field of the first row. The worker must already have its server, since the
// dataset takes it from there.
std::string JournalNodeHtml(TmySQL_Work& worker, const TJournalNode& node) {
    const std::string query = JournalHtmlQuery(node);
    if (query.empty()) return {};
    try {
        worker.MakeProvider("clhtmfn");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclhtmfn");
        ds.SetRemoteServer(worker.RemoteServer());
        ds.SetCommandText(query);
        ds.Open();
        if (ds.IsEmpty() || ds.FieldCount() == 0) return {};
        return ds.Fields()[0].AsString();
    } catch (const rtl::Exception& e) {
        // A failed query comes back as a page with the message and the query text, so a non-empty
        // result does not prove success.
        return "<html><body><h1>" + e.Message() + "</h1><h2>Текст запроса:</h2>" + query + "</body></html>";
    }
}

// ---- the print window and its requests

TmkJournalPrints::TmkJournalPrints()
    : window_(std::make_unique<vcl::TForm>(nullptr)), link_(std::make_unique<common::Tmknew_WebLink>(nullptr)),
      worker_(std::make_unique<TmySQL_Work>(nullptr)) {
    // The window is the frame's owner and frees it, which is why form_ is a plain pointer; the
    // parent only places it inside the window.
    form_ = new common::Tfr_printWebForm(window_.get());
    form_->SetParent(window_.get());
    window_->SetPosition(vcl::poMainFormCenter);
}

TmkJournalPrints::~TmkJournalPrints() = default;

// The frame is not given the server here. The methods that use the frame hand it over themselves
// before posting, and a new one must do the same.
void TmkJournalPrints::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    worker_->SetRemoteServer(server);
    link_->Worker().SetRemoteServer(server);
}

void TmkJournalPrints::LoadServiceSettings() {
    form_->SetRemoteServer(server_);
    form_->LoadServiceSettings();
}

void TmkJournalPrints::LoadLinkSettings() {
    link_->Worker().SetRemoteServer(server_);
    link_->LoadSettings();
}

std::string TmkJournalPrints::fn_get_html_ofNode() {
    if (!Selected) return {};
    return JournalNodeHtml(*worker_, *Selected);
}

// A database error is shown to the user and gives an empty list, so printing goes on without
// recipients.
std::string TmkJournalPrints::GetPetGroupEmails() {
    try {
        worker_->MakeProvider("clgetemls");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclgetemls");
        ds.SetRemoteServer(server_);
        ds.SetCommandText("exec dbo.pr_get_list_emails_by_pets_group '" + InQuotes(IdGr) + "'");
        ds.Open();
        if (ds.IsEmpty() || ds.FieldCount() == 0) return {};
        return ds.Fields()[0].AsString();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ошибка : " + e.Message(), vcl::mtError, vcl::mbOK);
        return {};
    }
}

// Without a selected node the code is sent as an empty string, so callers check Selected first.
std::string TmkJournalPrints::DocumentParams() const {
    return JsonParams({{"gl-docum-code", BareGuid(Selected ? Selected->GlDocumCode : std::string())}});
}

void TmkJournalPrints::PrepareWindow(bool showErrors) {
    window_->Show();
    form_->HtmlLines().Clear();
    form_->SetRemoteServer(server_);
    try {
        form_->MailRecipients = GetPetGroupEmails();
    } catch (const std::exception& e) {
        if (showErrors) vcl::ShowMessage(std::string("-> ") + e.what());
    }
}

// The link object supplies the path, the key and the request text, while the frame does the
// sending. The path, method, id and parameters are all set anew because link_ is shared with
// PrintOpenWeb and PrintListDirections, which leave their own values in it.
void TmkJournalPrints::PostThroughFrame(const std::string& method, const std::string& params) {
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod(method);
    link_->Rpc().SetId(worker_->NewGUID());
    link_->Rpc().SetParams(params);
    form_->SetAuthorization(link_->ApiKey());
    form_->SetUrlPath(link_->Path());
    form_->PostJson(link_->Rpc().BuildRequest());
}

void TmkJournalPrints::PrintDocument() {
    if (!Selected) {
        vcl::ShowMessage(kNoNode);
        return;
    }
    const int kind = Selected->Kind;
    window_->Show();
    form_->HtmlLines().Clear();
    // Kinds outside this set first get the kNoHtmlPage text. That does not end the method: kind 15
    // shows the text and then still posts laboratory.direction below, while kind 5 has no method
    // and keeps the text.
    static const std::set<int> kWithPage = {0, 1, 2, 8, 10, 14};
    if (!kWithPage.count(kind)) {
        window_->SetCaption(Selected->Caption);
        form_->SetMailFromBrowser(true);
        try {
            form_->HtmlLines().SetText(kNoHtmlPage);
            form_->ShowHtml();
        } catch (const std::exception& e) {
            form_->HtmlLines().SetText(e.what());
        }
    }
    form_->SetRemoteServer(server_);
    try {
        form_->MailRecipients = GetPetGroupEmails();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("-> ") + e.what());
    }
    const char* method = nullptr;
    switch (kind) {
    case 0: method = "clinic.visit1"; break;
    case 1: method = "clinic.visit2"; break;
    case 2: method = "home.vyzov"; break;
    case 8: method = "print.recomendation"; break;
    case 10: method = "tree.document"; break;
    case 11: method = "hospital.hotel"; break;
    case 14: method = "laboratory.register"; break;
    case 15: method = "laboratory.direction"; break;
    default: break;
    }
    if (method) PostThroughFrame(method, DocumentParams());
}

// Selected must not be null; PrintBill checks it. A bill is looked for on a kind 5 node, or on a
// kind 10 node with HasBill set. An empty result covers a wrong kind, several bills, no registered
// provider or no bill found.
std::string TmkJournalPrints::FindBill() {
    const int kind = Selected->Kind;
    if ((kind != 5 && kind != 10) || !(kind == 5 || Selected->HasBill)) return {};
    if (Selected->CountBills >= 2) {
        vcl::ShowMessage("Более одного счета !");
        return {};
    }
    IJournalBills* bills = JournalBills();
    if (!bills) return {};
    return bills->FirstBillId(server_, Selected->DocumCode, Selected->ClinicId, true);
}

void TmkJournalPrints::PrintBill() {
    if (!Selected) {
        vcl::ShowMessage(kNoNode);
        return;
    }
    // The bill is found before the window opens, so a node without one leaves no empty window
    // behind.
    const std::string bill = FindBill();
    if (bill.empty()) return;
    window_->Show();
    form_->HtmlLines().SetText("Выполняется запрос...");
    form_->ShowHtml();
    form_->SetRemoteServer(server_);
    form_->MailRecipients = GetPetGroupEmails();
    PostThroughFrame("billprint", JsonParams({{"gl-id-bill", BareGuid(bill)}}));
}

void TmkJournalPrints::PrintActBill() {
    if (!Selected) {
        vcl::ShowMessage(kNoNode);
        return;
    }
    const int kind = Selected->Kind;
    if ((kind != 5 && kind != 10) || !(kind == 5 || Selected->HasBill)) return;
    // Unlike FindBill, several bills bring just a notice here, and the act of the first one is
    // still shown.
    if (Selected->CountBills > 1) vcl::ShowMessage("Более одного счета");
    IJournalBills* bills = JournalBills();
    if (!bills) return;
    const std::string act = bills->FirstBillAct(server_, Selected->DocumCode, Selected->ClinicId, true);
    if (act.empty()) return;
    window_->Show();
    // The act is already a finished page from the bills provider, so it goes straight into the
    // frame and no print request is posted.
    form_->HtmlLines().SetText(act);
    form_->SetMailFromBrowser(true);
    form_->ShowHtml();
    form_->SetRemoteServer(server_);
    form_->MailRecipients = GetPetGroupEmails();
}

void TmkJournalPrints::PrintNorms() {
    PrepareWindow(true);
    // The window opens with the recipients filled in for whatever is selected, but the request is
    // posted for a kind 10 node alone.
    if (Selected && Selected->Kind == 10) PostThroughFrame("document.lab.norms", DocumentParams());
}

void TmkJournalPrints::PrintOpenWeb() {
    if (!Selected) return;
    const int kind = Selected->Kind;
    std::string path, method, page;
    // The kind fixes three things together: the request path, the method and the page that will
    // show the result. Other kinds leave before anything is sent.
    if (kind == 8) path = "/link", method = "print.recomendation", page = "/dc?id=";
    else if (kind == 10) path = "/link", method = "tree.document", page = "/doc?id=";
    else if (kind == 11) path = "/doclink", method = "hospital.hotel", page = "/doc?id=";
    else return;
    link_->SetPath(path);
    link_->Rpc().SetMethod(method);
    link_->Rpc().SetId(worker_->NewGUID());
    link_->Rpc().SetParams(DocumentParams());
    // Sent through the link object and not the frame, because the link id has to be read from the
    // reply here.
    link_->PostJson(link_->Rpc().BuildRequest());
    const std::string linkId = prsys_get_json_result(link_->GetResponseText());
    // A reply without a link id opens nothing (the bare page address leads nowhere).
    if (linkId.empty()) return;
    // For kind 8 and link id 57 the address is the configured public link followed by /dc?id=57.
    const std::string address = link_->GetConfigData(common::kPublicLinkParameter) + page + linkId;
    if (kind == 11) vcl::Clipboard().SetAsText(address);
    os::ShellOpen(address);
}

// Needs no selected node, as it works from the card id and the object's own clinic. The link id
// from the reply is dropped, yet reading it still runs the server procedure and shows its errors.
void TmkJournalPrints::PrintListDirections() {
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod("card.list.directions");
    link_->Rpc().SetId(worker_->NewGUID());
    link_->Rpc().SetParams(
        JsonParams({{"pacient-card", IdAmbulatorKarta}, {"idglobal-clinic", BareGuid(SelfIdGlobalClinic)}}));
    link_->PostJson(link_->Rpc().BuildRequest());
    prsys_get_json_result(link_->GetResponseText());
}

// Has the server procedure parse a web reply and returns its res column, or an empty string on
// failure. The reply travels as Base64, whose alphabet has no single quote, so it fits the SQL
// literal without doubling.
std::string ReadDocLinkReply(TmySQL_Work& worker, const std::string& reply) {
    const std::string batch = TmySQL_Work::Lines({"declare @idPath int;", "declare @uds_JSON nvarchar(max);",
                                                  "set @idPath=1;",
                                                  "set @uds_JSON='" + common::ReplyToBase64(reply) + "'" + ";",
                                                  "exec dbo.prsys_Doclink_readDataFromJSON @idPath,@uds_JSON;"});
    data::TClientDataSet ds;
    worker.OpenQuery(batch, "fgbcdfg", ds);
    // Query errors are collected by the worker and not thrown to this point, so they are checked
    // before the dataset is read.
    if (worker.ErrorCount() > 0) {
        worker.ShowErrors();
        return {};
    }
    try {
        // Only an ErrCode of 200 counts as success; any other code gives an empty string without a
        // message, which PrintOpenWeb takes as no link.
        if (ds.IsEmpty() || ds.FieldByName("ErrCode").AsInteger() != 200) return {};
        return ds.FieldByName("res").AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

std::string TmkJournalPrints::prsys_get_json_result(const std::string& reply) { return ReadDocLinkReply(*worker_, reply); }

} // namespace clientcards
