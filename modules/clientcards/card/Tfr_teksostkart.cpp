/*
 * Shows where a card is now and where it has been, in two frames built the same way. Both build
 * their select from shared pieces, the name columns and the joins that supply them, and open it
 * through OpenOn into a dataset taken from the form file. RemoteServer and IdKart have to be set
 * before loading. Closing just hides the owner form, so the frame and its loaded data stay in
 * place.
 */
#include "modules/clientcards/card/Tfr_teksostkart.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

// The joins of the names, for the table `t` (the location record or its history).
std::string NameJoins(const std::string& t) {
    // Outer joins keep the record when a clinic, cabinet or user is not found; its name is then
    // null. The user table is joined twice, as uh for DOC_CLINIK and as um for IDDOCTOR. The table
    // name goes into the text unquoted: for dbo.HH_KART_SOST the first condition ends in
    // dbo.HH_KART_SOST.SELF_CLINIK.
    return TmySQL_Work::Lines(
        {" LEFT OUTER JOIN dbo.listfilials fs ON fs.idfilial=" + t + ".SELF_CLINIK",
         " LEFT OUTER JOIN dbo.listfilials ft ON ft.idfilial=" + t + ".TAG_CLINIK",
         " LEFT OUTER JOIN dbo.xv_Cabinets cb ON cb.IDCab=" + t + ".CAB_CLINIK AND cb.Clinik=" + t + ".TAG_CLINIK",
         " LEFT OUTER JOIN dbo.mkuser uh ON uh.IDDoctor=" + t + ".DOC_CLINIK",
         " LEFT OUTER JOIN dbo.HH_SOST_KINDS sk ON sk.SELF_ID=" + t + ".SELF_ID",
         " LEFT OUTER JOIN dbo.mkuser um ON um.IDDoctor=" + t + ".IDDOCTOR"});
}

// The prefixes must match the aliases in NameJoins. The leading space parts the list from SELECT,
// and the closing comma means that the caller has to add at least one more column.
const char* kNameColumns = " fs.namefilial AS SELF_CLINIK_NAME, ft.namefilial AS TAG_CLINIK_NAME, "
                           "cb.NameCab AS CAB_CLINIK_NAME, uh.NameDoc AS DOC_CLINIK_NAME, sk.NAMEKINDS AS SELF_ID_NAME, ";

// The owner form one pixel larger than the frame, the frame filling it.
void FillOwner(vcl::TFrame& frame) {
    if (auto* form = dynamic_cast<vcl::TForm*>(frame.Owner())) {
        // The size is taken from the frame before alClient ties it to the form.
        form->SetClientWidth(frame.Width() + 1);
        form->SetClientHeight(frame.Height() + 1);
        frame.SetParent(form);
        frame.SetAlign(vcl::alClient);
    }
}

void HideOwner(vcl::TFrame& frame) {
    if (auto* form = dynamic_cast<vcl::TForm*>(frame.Owner())) {
        form->SetTag(0);
        form->Hide();
    }
}

void OpenOn(TmySQL_Work& worker, remote::TCustomRemoteServer* server, data::TClientDataSet& ds,
            const std::string& name, const std::string& sql) {
    // The dataset is closed before its provider and command change, which also lets the same view
    // be loaded again for another card.
    ds.Close();
    worker.SetRemoteServer(server);
    worker.MakeProvider(name);
    // The provider is asked for under the worker's name with ds in front: clSstKartCur becomes
    // dsclSstKartCur. Both names come from the one argument, so they cannot drift apart.
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server);
    ds.SetCommandText(sql);
    ds.Open();
}

} // namespace

// ---- the current location

const vcl::TMethodTable<Tfr_teksostkart>& Tfr_teksostkart::Methods() {
    static const vcl::TMethodTable<Tfr_teksostkart> table{{"RzPanelCloseClick", &Tfr_teksostkart::RzPanelCloseClick}};
    return table;
}

Tfr_teksostkart::Tfr_teksostkart(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_teksostkart.vfm", Methods());
    RzPanelClose = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanelClose");
    RzGroupBox1 = vcl::FindAs<vcl::TRzGroupBox>(*this, "RzGroupBox1");
    // The dataset belongs to the component from the form file, so this pointer is borrowed and
    // must not be deleted.
    clSstKartCur = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clSstKartCur")->DataSet();
    worker_ = new TmySQL_Work(this);
    FillOwner(*this);
}

std::string Tfr_teksostkart::StateSql(const std::string& card) {
    // Here um.NameDoc keeps its own name, while the history select renames it to WHODO; fields
    // bound to the two datasets have to use the matching name.
    return TmySQL_Work::Lines({std::string("SELECT") + kNameColumns +
                                   "dbo.HH_KART_SOST.IDKART, dbo.HH_KART_SOST.COM, dbo.HH_KART_SOST.DV, um.NameDoc",
                               " FROM dbo.HH_KART_SOST", NameJoins("dbo.HH_KART_SOST"),
                               " WHERE dbo.HH_KART_SOST.IDKART=" + TmySQL_Work::Quoted(card)});
}

void Tfr_teksostkart::LoadState() {
    try {
        // Building the text, making the provider and opening all lie inside the try, so a failure
        // in any of them is kept from the caller.
        OpenOn(*worker_, RemoteServer, *clSstKartCur, "clSstKartCur", StateSql(IdKart));
    } catch (const std::exception&) {
        // the view stays empty
    }
}

void Tfr_teksostkart::RzPanelCloseClick(vcl::TObject*) { HideOwner(*this); }

// ---- the history

const vcl::TMethodTable<Tfr_histPeremKarts>& Tfr_histPeremKarts::Methods() {
    static const vcl::TMethodTable<Tfr_histPeremKarts> table{
        {"RzPanelCloseClick", &Tfr_histPeremKarts::RzPanelCloseClick}};
    return table;
}

Tfr_histPeremKarts::Tfr_histPeremKarts(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_histPeremKarts.vfm", Methods());
    RzPanelClose = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanelClose");
    RzGroupBox1 = vcl::FindAs<vcl::TRzGroupBox>(*this, "RzGroupBox1");
    clClHisVal = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clClHisVal")->DataSet();
    worker_ = new TmySQL_Work(this);
    FillOwner(*this);
}

std::string Tfr_histPeremKarts::HistorySql(const std::string& card) {
    // The rows are those of one card. WHODO is the name of the user in the move's IDDOCTOR, apart
    // from DOC_CLINIK_NAME, which comes from DOC_CLINIK.
    return TmySQL_Work::Lines({std::string("SELECT") + kNameColumns +
                                   "um.NameDoc AS WHODO, dbo.HH_HISTORY_PETKARTS.DT, dbo.HH_HISTORY_PETKARTS.IDKART",
                               " FROM dbo.HH_HISTORY_PETKARTS", NameJoins("dbo.HH_HISTORY_PETKARTS"),
                               " WHERE dbo.HH_HISTORY_PETKARTS.IDKART=" + TmySQL_Work::Quoted(card),
                               "order by dbo.HH_HISTORY_PETKARTS.DT desc"});
}

// Unlike LoadState this has no try, so a failure to open reaches the caller.
void Tfr_histPeremKarts::LoadHistory() { OpenOn(*worker_, RemoteServer, *clClHisVal, "clClHisVal", HistorySql(IdKart)); }

void Tfr_histPeremKarts::RzPanelCloseClick(vcl::TObject*) { HideOwner(*this); }

} // namespace clientcards
