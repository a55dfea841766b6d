// The blank of a visit document and its hidden menu.

#include "modules/clientcards/documents/Tfr_Bolvanka.h"

#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

namespace clientcards {

// The names on the left must match the handler names in the form file. The table is built once and
// shared by all instances.
const vcl::TMethodTable<Tfr_Bolvanka>& Tfr_Bolvanka::Methods() {
    static const vcl::TMethodTable<Tfr_Bolvanka> table{{"imgHideMenuClick", &Tfr_Bolvanka::imgHideMenuClick},
                                                       {"imgShowMenuClick", &Tfr_Bolvanka::imgShowMenuClick},
                                                       {"RzPanel8Click", &Tfr_Bolvanka::RzPanel8Click}};
    return table;
}

Tfr_Bolvanka::Tfr_Bolvanka(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Reading the form file creates the controls, so it has to come before the lookups that fetch
    // them by name.
    vcl::ReadFormFile(*this, "Tfr_Bolvanka.vfm", Methods());
    using vcl::FindAs;
    RzSizePanel1 = FindAs<vcl::TRzSizePanel>(*this, "RzSizePanel1");
    imgHideMenu = FindAs<vcl::TImage>(*this, "imgHideMenu");
    RzPageControl1 = FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    tsMenu = FindAs<vcl::TRzTabSheet>(*this, "tsMenu");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    RzPanel8 = FindAs<vcl::TRzPanel>(*this, "RzPanel8");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    imgShowMenu = FindAs<vcl::TImage>(*this, "imgShowMenu");
    ImItems = FindAs<vcl::TImageList>(*this, "ImItems");
    RzGroupBar1->SetStyle(vcl::gbsTaskList);
    // The image list is itself one of the looked-up components, so it can be attached only after
    // its lookup.
    RzGroupBar1->SetImages(ImItems);
}

void Tfr_Bolvanka::HideMenu() {
    // The panel and the strip are alternatives: each switch hides one before showing the other, so
    // the two are not visible together in between.
    RzSizePanel1->SetVisible(false);
    RzPanel8->SetVisible(true);
}

void Tfr_Bolvanka::ShowMenu() {
    RzPanel8->SetVisible(false);
    RzSizePanel1->SetVisible(true);
}

} // namespace clientcards
