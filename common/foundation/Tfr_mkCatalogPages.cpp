// The catalogue pages frame.

#include "common/foundation/Tfr_mkCatalogPages.h"

#include "common/foundation/TmySQL_Work.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

namespace common {

// Image1Click leads to HideMenu and RzPageControl1TabClick to SetPageCaption; the other five
// handlers lead to ShowMenu.
const vcl::TMethodTable<Tfr_mkCatalogPages>& Tfr_mkCatalogPages::Methods() {
    static const vcl::TMethodTable<Tfr_mkCatalogPages> table{
        {"Image1Click", &Tfr_mkCatalogPages::Image1Click},
        {"Image2Click", &Tfr_mkCatalogPages::Image2Click},
        {"RzPanel8Click", &Tfr_mkCatalogPages::RzPanel8Click},
        {"RzPanel8DblClick", &Tfr_mkCatalogPages::RzPanel8DblClick},
        {"RzLabel1Click", &Tfr_mkCatalogPages::RzLabel1Click},
        {"RzLabel1DblClick", &Tfr_mkCatalogPages::RzLabel1DblClick},
        {"RzPageControl1TabClick", &Tfr_mkCatalogPages::RzPageControl1TabClick}};
    return table;
}

Tfr_mkCatalogPages::Tfr_mkCatalogPages(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_mkCatalogPages.vfm", Methods());
    // Finds the parts that come from TMenuPagesParts. It has to follow ReadFormFile, which creates
    // them, and precede the use of RzLabel1 below.
    FindMenuPagesParts(*this);
    RzPanel9 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel9");
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
    }
    // Any windowed owner becomes the parent, while only a form is also resized above.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    worker_ = new TmySQL_Work(this);
    RzLabel1->SetCaption("");
}

Tfr_mkCatalogPages::~Tfr_mkCatalogPages() {
    // The worker has the frame as its owner but is freed here, before the base destructor runs.
    delete worker_;
    worker_ = nullptr;
}

void Tfr_mkCatalogPages::SetPageCaption(const std::string& text) {
    if (text != pageCaption_) pageCaption_ = text;
    RzLabel1->SetCaption(text);
}

void Tfr_mkCatalogPages::SetMenuVisible(bool value) {
    // The flag holds the last value passed here; the click handlers call ShowMenu and HideMenu
    // directly and leave it alone. So the pane is switched even when the value repeats: after
    // Image1Click hid it, SetMenuVisible(true) shows it again although the flag was already true.
    if (value != menuVisible_) menuVisible_ = value;
    if (value) ShowMenu();
    else HideMenu();
}

void Tfr_mkCatalogPages::HideMenu() {
    RzSizePanel1->SetVisible(false);
    RzPanel8->SetVisible(true);
}

void Tfr_mkCatalogPages::ShowMenu() {
    RzPanel8->SetVisible(true);
    RzSizePanel1->SetVisible(true);
    // The strip stays visible, so the pane is raised last to lie over it.
    RzSizePanel1->BringToFront();
}

void Tfr_mkCatalogPages::Image1Click(vcl::TObject*) {
    HideMenu();
}
void Tfr_mkCatalogPages::Image2Click(vcl::TObject*) {
    ShowMenu();
}
void Tfr_mkCatalogPages::RzPanel8Click(vcl::TObject*) {
    ShowMenu();
}
void Tfr_mkCatalogPages::RzPanel8DblClick(vcl::TObject*) {
    ShowMenu();
}
void Tfr_mkCatalogPages::RzLabel1Click(vcl::TObject*) {
    ShowMenu();
}
void Tfr_mkCatalogPages::RzLabel1DblClick(vcl::TObject*) {
    ShowMenu();
}

void Tfr_mkCatalogPages::RzPageControl1TabClick(vcl::TObject*) {
    try {
        // With no active page the caption stays as it was.
        if (auto* page = RzPageControl1->ActivePage()) SetPageCaption(page->Caption());
    } catch (const rtl::Exception&) {
    }
}

} // namespace common
