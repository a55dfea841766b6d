/*
 * Supplies two payment clients with a server URL and API key read from the database. Each client's
 * LoadSettings passes itself and its own connection data to one shared helper, and the two differ
 * in the procedure their connection data executes.
 */
#include "common/foundation/WebSbp.h"

#include "common/foundation/TmySQL_Work.h"

namespace common {

namespace {

// The order matters: the reader needs the client's remote server before it can query, and the URL
// and key are copied after the read.
void LoadFromConnectData(Tmknew_ControlServer& client, Tmknew_ConnectData& connectData) {
    connectData.Worker().SetRemoteServer(client.Worker().RemoteServer());
    connectData.LoadConnectData();
    client.SetServerUrl(connectData.UrlApi());
    client.SetApiKey(connectData.ApiKey());
}

} // namespace

void Tmknew_ConnectWebSBP::LoadConnectData() {
    ReadConnectData("exec dbo.prsys_kiosk_sbp_getConnectionData;", "dsfgvcsxrfgq1");
}

void Tmknew_ConnectWebLink::LoadConnectData() {
    ReadConnectData("exec dbo.prsys_kiosk_weblink_getConnectionData;", "dsfgvcsxrfgq1");
}

// The client owns both helper components, so the raw pointers are not deleted here.
Tmknew_WebSBP::Tmknew_WebSBP(vcl::TComponent* owner)
    : Tmknew_ControlServer(owner), connectData_(new Tmknew_ConnectWebSBP(this)), rpc_(new Tmknew_JsonRpc(this)) {}
Tmknew_WebSBP::~Tmknew_WebSBP() { Destroying(); }
void Tmknew_WebSBP::LoadSettings() { LoadFromConnectData(*this, *connectData_); }

Tmknew_WebLink::Tmknew_WebLink(vcl::TComponent* owner)
    : Tmknew_ControlServer(owner), connectData_(new Tmknew_ConnectWebLink(this)), rpc_(new Tmknew_JsonRpc(this)) {}
Tmknew_WebLink::~Tmknew_WebLink() { Destroying(); }
void Tmknew_WebLink::LoadSettings() { LoadFromConnectData(*this, *connectData_); }

} // namespace common
