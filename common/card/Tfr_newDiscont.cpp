// The change of owner of an animal card.

#include "common/card/Tfr_newDiscont.h"

#include "common/card/CardTexts.h"
#include "common/card/Tfrm_SearchClient.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Moves an animal card to another owner in two steps. The first button runs the modal search and
// copies the chosen client code into the text edit; the second builds an UPDATE from that text,
// sends it through a provider on the application server and closes the form. RemoteServer and the
// card's fields must be set before either button is used.
const vcl::TMethodTable<Tfr_newDiscont>& Methods() {
    using F = Tfr_newDiscont;
    static const vcl::TMethodTable<F> table{{"RzButton1Click", &F::RzButton1Click},
                                            {"RzButton2Click", &F::RzButton2Click}};
    return table;
}

} // namespace

Tfr_newDiscont::Tfr_newDiscont(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_newDiscont.vfm", Methods());
    cxTextEdit1 = vcl::FindAs<vcl::TcxTextEdit>(*this, "cxTextEdit1");
    SizeOwnerForm(10, 20, true);
}

Tfr_newDiscont::~Tfr_newDiscont() {
    Destroying();
}

// The central table is also filtered by clinic, so a card with the same IDKART at another clinic
// keeps its owner.
std::string Tfr_newDiscont::BuildMoveSQL(const std::string& client) const {
    if (IsGlobal)
        return "UPDATE dbo.repl_Pacients \r\nSET ID_CLIENT=" + CardQuoted(client) + "\r\nWhere IDKART=" + CardQuoted(CardCode) +
               " AND idglobal_clinic=" + CardQuoted(ClinicId);
    return "UPDATE dbo.Pacients \r\nSET ID_CLIENT=" + CardQuoted(client) + "\r\nWhere IDKART=" + CardQuoted(CardCode);
}

void Tfr_newDiscont::RzButton1Click(vcl::TObject*) {
    Tfrm_SearchClient search(nullptr);
    search.RemoteServer = RemoteServer;
    // Cancelling keeps the earlier text; OK with no row found puts an empty text there.
    if (search.ShowModal() == vcl::mrOk) cxTextEdit1->SetText(search.SelectedClient());
}

void Tfr_newDiscont::RzButton2Click(vcl::TObject*) {
    const std::string client = cxTextEdit1->Text();
    if (!client.empty()) {
        rtl::Variant result;
        // Must come before Execute: the provider set below carries this same name with ds in
        // front, so the two strings change together.
        RemoteServer->AppServer()->Call("MakeProvider", {"clobebbank", com::ByRef(result)});
        data::TClientDataSet exec("clobebbank");
        exec.SetRemoteServer(RemoteServer);
        exec.SetProviderName("dsclobebbank");
        exec.SetCommandText(BuildMoveSQL(client));
        exec.Execute();
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

} // namespace common
