/*
 * Lets the user pick an existing client as the owner of a new card, switching the two accepting
 * buttons according to the search result. The search itself comes from the frames registered
 * behind CardFrames, and RemoteServer must be set before it runs.
 */
#include "modules/clientcards/card/Tfrm_optNewKARTA.h"

#include "modules/clientcards/card/CardHooks.h"

#include "vcl/FormFile.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

const vcl::TMethodTable<Tfrm_optNewKARTA>& Tfrm_optNewKARTA::Methods() {
    static const vcl::TMethodTable<Tfrm_optNewKARTA> table{{"RzButton1Click", &Tfrm_optNewKARTA::RzButton1Click}};
    return table;
}

Tfrm_optNewKARTA::Tfrm_optNewKARTA(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_optNewKARTA.vfm", Methods());
    RzGroupBox1 = vcl::FindAs<vcl::TRzGroupBox>(*this, "RzGroupBox1");
    MaskEdit1 = vcl::FindAs<vcl::TMaskEdit>(*this, "MaskEdit1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    RzButton3 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton3");
    RzButton4 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton4");
    DoCreate();
}

void Tfrm_optNewKARTA::RzButton1Click(vcl::TObject*) {
    std::string client;
    auto* frames = CardFrames();
    // With no frames or no search registered the click counts as nothing found, the same as a
    // cancelled search.
    auto* search = frames ? frames->ClientSearch() : nullptr;
    const bool found = search && search->Search(RemoteServer, client);
    // Exactly one of the two buttons is enabled after a click, so a later search without a result
    // takes back the acceptance of an earlier one.
    RzButton2->SetEnabled(!found);
    RzButton3->SetEnabled(found);
    if (found) MaskEdit1->SetText(client);
}

} // namespace clientcards
