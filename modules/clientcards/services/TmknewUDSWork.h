#pragma once
// TmknewUDSWork: the client of the loyalty service UDS (HTTPS, JSON). It builds the requests itself but
// reads no reply itself: a reply goes as Base64 of its Windows-1251 text to a procedure of the database,
// which returns the values as columns, and every posted operation is stored with its request and reply.
//
// A request carries, in this order, Accept, Accept-Charset, Authorization (Basic of the account id and the
// key), X-Origin-Request-Id (a new GUID), X-Timestamp (the database server's time) and, on a POST,
// Content-Type; nothing leaves the program while _CanSendHTTP is off. _httpCode: 0 a reply was read, -1
// no reply, otherwise the status of an error reply.
//
// A purchase keeps its nonce until the service answered: a retry after a lost reply sends the same nonce,
// so the service never writes the points off twice. A purchase the service took whose storing failed is
// stored again by the next "Применить" (and its points applied), never posted again. The log holds
// neither the key nor the credential. Values go into batches as quoted literals, amounts as numbers with
// "."; the code and the phone are percent-encoded in the address, texts JSON-escaped in the body.

#include "rtl/Currency.h"
#include "vcl/Classes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {
class TmySQL_Work;
}
namespace vcl {
class TControl;
}

namespace clientcards {

class TmkUDSPanel;

class TmknewUDSWork : public vcl::TComponent {
public:
    explicit TmknewUDSWork(vcl::TComponent* owner);
    ~TmknewUDSWork() override;

    // ---- settings and state
    std::string _udsAccountId, _udsApiKey, _udsUrl, _udsAuthBasic;
    bool _CanSendHTTP = false;
    int _httpCode = 0;
    int _parseCode = 0;
    std::string _udsResponse;              // the last reply's text (UTF-8 after its Windows-1251 reading)
    std::vector<std::string> _udsRequest;  // the lines of the next POST's body
    std::string _requestId;
    bool _logOn = false;
    std::string _logDir;
    std::vector<std::string> _logLines;    // newest first
    std::string _docum_code, _idglobal_clinic, _idUDS_uuid, _uidKassir;
    bool _byCode = true;
    vcl::TControl* _btnRefresh = nullptr;

    // ---- the client data of the last look-up and the sums, shown on the panel's pages
    const std::string& ClientName() const { return name_; }
    const std::string& ClientPhone() const { return phone_; }
    const std::string& ClientPoints() const { return points_; }
    const std::string& ClientMaxPoints() const { return maxPoints_; }
    const std::string& ClientDiscountRate() const { return discountRate_; }
    const std::string& ClientCashbackRate() const { return cashbackRate_; }
    const std::string& ClientCode() const { return code_; }
    const std::string& KassirName() const { return kassirName_; }
    const std::string& Total() const { return total_; }
    const std::string& SkipLoyaltyTotal() const { return skipLoyaltyTotal_; }
    void SetClientName(const std::string& v);
    void SetClientPhone(const std::string& v) { phone_ = v; }
    void SetClientPoints(const std::string& v);
    void SetClientMaxPoints(const std::string& v);
    void SetClientDiscountRate(const std::string& v);
    void SetClientCashbackRate(const std::string& v);
    void SetClientCode(const std::string& v) { code_ = v; }
    void SetKassirName(const std::string& v);
    // The sums of the preliminary bill with and without the service, kept as text with "."
    void SetTotal(rtl::Currency v);
    void SetSkipLoyaltyTotal(rtl::Currency v);

    common::TmySQL_Work& SqlWork() { return *sql_; }

    // ---- operations
    void pr_LoadData();
    void LoadConnectSettings();
    void LoadLogSettings();
    // One request: the path after the service's address, "get" or "post" (the body: _udsRequest).
    void prsys_MakeQueryHttp(const std::string& path, const std::string& method, bool showErrors);
    // The look-up path of a code or a phone.
    std::string FindPath(const std::string& typed) const;
    // The purchase of the points (text of page 2) with the amount to pay with the service ("ИТОГО к
    // оплате:"); true when it was posted, stored and applied.
    bool PostOperation(const std::string& points, const std::string& toPay);
    // The body of a purchase: one member or closing bracket a line, lines ended by CR LF.
    std::string OperationBody(const std::string& nonce, rtl::Currency total, rtl::Currency cash,
                              rtl::Currency points) const;
    // A purchase the service took whose storing failed: the next PostOperation stores it.
    bool HasUnstoredOperation() const { return unstored_.has_value(); }
    const std::string& LastError() const { return lastError_; }
    void RefundOperation();
    void ReadCustomerReply(const std::string& reply);
    int ParseErrorReply(const std::string& body);
    std::string GetConfigData(const std::string& guid);
    std::string GetMenuParamValue(const std::string& guid);
    std::string GetTransactionId(const std::string& guid);
    bool StoreOperation(const std::string& nonce, const std::string& request, const std::string& response);
    bool ApplyPointsToServices(rtl::Currency points);
    void ReturnOperationInBase();

    // ---- the log
    void AddLog(const std::string& text);
    void SaveLog();
    std::string LogFileName() const;

    // ---- texts
    // UTF-8 bytes as Windows-1251: a complete sequence converted, a byte of 128 to 191 outside one copied,
    // an unfinished sequence at the end dropped.
    static std::string Utf8ToAnsiText(std::string_view utf8);
    static std::string StripBreaks(std::string_view text);
    static std::string PointDecimal(std::string_view text);
    static std::string JsonString(std::string_view text);

private:
    TmkUDSPanel* Panel() const;
    void ShowOnPanel();
    bool FinishOperation();

    common::TmySQL_Work* sql_;
    std::string name_, phone_, points_ = "0", maxPoints_ = "0", discountRate_ = "0", cashbackRate_ = "0", code_;
    std::string kassirName_, total_ = "0", skipLoyaltyTotal_ = "0";
    // the nonce of a purchase whose reply was lost, and the document it was for
    std::string pendingNonce_, pendingDocument_;
    struct Posted {
        std::string nonce, request, response;
        rtl::Currency points;
    };
    std::optional<Posted> unstored_;
    std::string lastError_;
};

} // namespace clientcards
