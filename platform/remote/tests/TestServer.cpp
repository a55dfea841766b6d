/*
 * Supplies the server side of the remote tests: a server class whose methods each provoke one
 * behaviour, a small in-memory table behind a dataset provider, and a self-signed certificate for
 * TLS. A client's call is matched by name in the method table and runs a member that reads its
 * arguments from CallArgs and writes results back there. Instances and tests share one Events
 * object, through which methods report that they have started and tests let them go on.
 */
#include "TestServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "data/TDataSetProvider.h"
#include "rtl/Cancel.h"
#include "rtl/Exception.h"

namespace remotetest {

// One object for the process, because a test holds just a proxy and cannot look into the instance
// behind it.
Events& TheEvents() {
    static Events e;
    return e;
}

void ResetEvents() {
    auto& e = TheEvents();
    std::lock_guard lock(e.mutex);
    e.created = e.destroyed = e.blocked = e.rendezvous = e.spinsEnded = e.spinsCancelled = 0;
    e.release = false;
}

// Merging comes first, so the saved bytes hold the rows as plain data with no pending changes. The
// table then becomes its own application server, and AS_GetRecords answers from that snapshot.
void TMemTable::Save() {
    MergeChangeLog();
    saved_ = SaveToBytes();
    rows_ = RecordCount();
    SetProviderName("self");
    SetAppServer(this);
}

// Records the statement where a database would run it: the SQL, then " |" and the value for each
// parameter. Returning 1 reports one affected row, which tells the resolver that the update found
// its record.
int TMemTable::PSExecuteStatement(const std::string& sql, const data::TParams& params) {
    std::string line = sql;
    for (const auto& p : params)
        line += " |" + p.AsString();
    statements.push_back(line);
    return 1;
}

rtl::Variant TMemTable::AS_ApplyUpdates(const std::string&, const rtl::Variant&, int, int&, rtl::Variant&) {
    throw rtl::EDatabaseError("read-only");
}

// Ignores the requested count and hands out the whole snapshot, with recsOut set to match it.
rtl::Variant TMemTable::AS_GetRecords(const std::string&, int, int& recsOut, int, const std::string&,
                                      rtl::Variant&, rtl::Variant&) {
    recsOut = rows_;
    return rtl::Variant(rtl::Bytes(saved_.begin(), saved_.end()));
}

// Each instance builds its own table with IDs 1 to 3, so changes made by one client do not show up
// in another's.
TTestServer::TTestServer() {
    OnCreate = [] { TheEvents().Bump(&Events::created); };
    OnDestroy = [] { TheEvents().Bump(&Events::destroyed); };
    table_ = std::make_unique<TMemTable>();
    table_->FieldDefs().Add("ID", data::TFieldType::ftInteger, 0, true);
    table_->FieldDefs().Add("NAME", data::TFieldType::ftString, 30);
    table_->CreateDataSet();
    const char* names[] = {"Шприц", "бинт", "Вата"};
    for (int i = 0; i < 3; ++i) {
        table_->Append();
        table_->FieldByName("ID").SetAsInteger(i + 1);
        table_->FieldByName("NAME").SetAsString(names[i]);
        table_->Post();
    }
    table_->Save();
    // The provider gets a plain pointer to the table, which this object goes on owning.
    auto provider = std::make_unique<data::TDataSetProvider>("dsclExe", table_.get());
    provider->OnDataRequest = [](data::TDataSetProvider&, const rtl::Variant& input) -> rtl::Variant {
        if (input == rtl::Variant("fail")) throw rtl::EDatabaseError("Incorrect syntax near 'sql'.");
        return input;
    };
    AddProvider(std::move(provider));
    // The idle check every two minutes from creation.
    AddTimer(std::chrono::minutes(2), [this] { IdleCheck(); });
}

TTestServer::~TTestServer() {
    // Removed while table_ still exists, because the provider points to it.
    RemoveProvider("dsclExe");
}

com::ClassInfo TTestServer::Class() {
    com::ClassInfo info;
    info.progId = kProgId;
    info.clsid = kClsid;
    info.threading = com::ThreadingModel::Free;
    // A new server for every call of the factory, which gives each connection its own state.
    info.factory = [] { return std::make_shared<TTestServer>(); };
    return info;
}

const com::MethodTable& TTestServer::Methods() const {
    // Built on the first call and shared by all instances, on top of the methods in
    // AppServerMethods. The public name can differ from the member's: GetSystemDT runs Touch.
    static const com::MethodTable table =
        com::MethodTable::Builder("ITestServer", 301, &AppServerMethods())
            .Method("SetConnectString", {com::InRef("exeParam"), com::Out("ErrCode")},
                    &TTestServer::SetConnectString)
            .Method("getIDParam", {com::Out("Param1")}, &TTestServer::getIDParam)
            .Method("Inc", {com::Out("Value")}, &TTestServer::Inc)
            .Method("Echo", {com::In("Value")}, &TTestServer::Echo)
            .Method("Swap", {com::In("NewValue"), com::Ref("Target")}, &TTestServer::Swap)
            .Method("Fail", {com::In("Message")}, &TTestServer::Fail)
            .Method("Block", {}, &TTestServer::Block)
            .Method("Spin", {}, &TTestServer::Spin)
            .Method("Rendezvous", {com::Out("Met")}, &TTestServer::Rendezvous)
            .Method("FreeMe", {}, &TTestServer::FreeMe)
            .Method("GetSystemDT", {com::Out("SystDT")}, &TTestServer::Touch)
            .Method("GetDispatch", {}, &TTestServer::GetDispatch)
            .Method("Statements", {}, &TTestServer::Statements)
            // A text of the server that is not UTF-8 (a stray byte): returned, or raised in an error.
            .Method("BadText", {com::In("Raise")},
                    [](com::Dispatch&, com::CallArgs& a) {
                        // The literal is split after \xFF because a hex escape takes every hex
                        // digit that follows, and the d of "ds" is one.
                        if (a[0].AsBoolean()) throw rtl::EDatabaseError("Invalid object name 'go\xFF" "ds'.");
                        a.SetResult(std::string("go\xFF" "ds"));
                    })
            .Build();
    return table;
}

// ErrCode is deliberately left unwritten, so the caller sees what the call layer does with an
// untouched out parameter.
void TTestServer::SetConnectString(com::CallArgs& a) {
    config = a[0].AsInteger();
}
void TTestServer::getIDParam(com::CallArgs& a) {
    a.Out(0) = config;
}
void TTestServer::Inc(com::CallArgs& a) {
    a.Out(0) = ++counter;
}
void TTestServer::Echo(com::CallArgs& a) {
    a.SetResult(a[0]);
}

void TTestServer::Swap(com::CallArgs& a) {
    // The old value is taken before the next line overwrites it: with "old" in the variable and 5
    // passed in, the result is "old" and the variable becomes 5.
    a.SetResult(a[1]);
    a.Out(1) = a[0];
}

void TTestServer::Fail(com::CallArgs& a) {
    throw rtl::EDatabaseError(a[0].AsString());
}

void TTestServer::Block(com::CallArgs&) {
    auto& e = TheEvents();
    e.Bump(&Events::blocked);
    std::unique_lock lock(e.mutex);
    // The predicate also covers a release that was set before the wait began, and the 20 seconds
    // end the call if the test never sets it.
    e.cv.wait_for(lock, std::chrono::seconds(20), [&] { return e.release; });
}

// Busy until its cancel flag is set or 20 seconds pass. Without a flag it runs to the limit and
// returns false.
void TTestServer::Spin(com::CallArgs& a) {
    auto& e = TheEvents();
    e.Bump(&Events::blocked);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const rtl::CancelFlag* flag = rtl::CurrentCancel();
    while (!(flag && flag->IsSet()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    const bool cancelled = flag && flag->IsSet();
    {
        // Both counters change under one lock, so a test that sees the spin ended also sees
        // whether it was cancelled.
        std::lock_guard lock(e.mutex);
        e.spinsCancelled += cancelled ? 1 : 0;
        ++e.spinsEnded;
    }
    e.cv.notify_all();
    a.SetResult(cancelled);
}

void TTestServer::Rendezvous(com::CallArgs& a) {
    auto& e = TheEvents();
    e.Bump(&Events::rendezvous);
    // Both clients must be inside this call at once: only instances that run in parallel meet.
    a.Out(0) = e.WaitFor([&] { return e.rendezvous >= 2; });
}

void TTestServer::FreeMe(com::CallArgs&) {
    FreeSelf();
}

void TTestServer::Touch(com::CallArgs& a) {
    // The stamp that IdleCheck measures from; an instance that never gets it is freed at its first
    // check.
    lastActivity = Now();
    a.Out(0) = rtl::TDateTime(45000.5);
}

void TTestServer::GetDispatch(com::CallArgs& a) {
    // An object reference as a result, which cannot be encoded for the wire.
    a.SetResult(rtl::Variant(std::make_shared<TTestServer>()));
}

void TTestServer::Statements(com::CallArgs& a) {
    std::vector<rtl::Variant> out(table_->statements.begin(), table_->statements.end());
    a.SetResult(rtl::VarArrayOf(std::move(out)));
}

void TTestServer::IdleCheck() {
    if (idleMinutes == 0) return;
    // The cast drops the part of a minute: with a limit of 5, an idle time of 5 minutes 59 seconds
    // counts as 5 and stays, and 6 minutes goes. A limit of 0 turns the check off.
    const auto idle = std::chrono::duration_cast<std::chrono::minutes>(Now() - lastActivity).count();
    if (lastActivity == std::chrono::steady_clock::time_point{} || idle > idleMinutes) FreeSelf();
}

TestCertificate MakeTestCertificate(const std::filesystem::path& dir, const std::string& commonName) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("key generation failed");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, which leaves room for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Issuer and subject are the same, and CA:TRUE below lets a client load this one file as its
    // trusted root.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::string san = "DNS:" + commonName + ",IP:127.0.0.1";
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str())) {
        X509_add_ext(cert, ext, -1);
        // X509_add_ext stores a copy, so the extension is still ours to free.
        X509_EXTENSION_free(ext);
    }
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE")) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers the fields and extensions above, so it has to come after them.
    X509_sign(cert, key, EVP_sha256());

    TestCertificate out{(dir / (commonName + ".crt")).string(), (dir / (commonName + ".key")).string()};
    FILE* f = std::fopen(out.certFile.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(out.keyFile.c_str(), "w");
    // Written without a cipher, so the key loads with no passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

} // namespace remotetest
