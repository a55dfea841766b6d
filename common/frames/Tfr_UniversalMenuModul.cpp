// The module menu frame.

#include "common/frames/Tfr_UniversalMenuModul.h"

#include "com/Dispatch.h"
#include "common/foundation/LeftMenu.h"
#include "common/reception/TOperator.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// TryStrToInt reports bad text through its result instead of an exception, so a menu row without a
// number yields 0.
int IntOrZero(const std::string& text) {
    int value = 0;
    return rtl::TryStrToInt(text, value) ? value : 0;
}

// A date-time value of an open key; today when it is missing or of another type.
rtl::TDateTime ReadDateOrToday(os::TRegistry& reg, const std::string& name) {
    try {
        return reg.ReadDateTime(name);
    } catch (const os::ERegistryException&) {
        return rtl::Date();
    }
}

} // namespace

const vcl::TMethodTable<Tfr_UniversalMenuModul>& Tfr_UniversalMenuModul::Methods() {
    // Built on the first call and shared by all frames. The keys are the handler names handed to
    // the form reader, so renaming a method must leave its string alone unless the form file
    // changes too.
    static const vcl::TMethodTable<Tfr_UniversalMenuModul> table{
        {"RzPageControl1TabClick", &Tfr_UniversalMenuModul::RzPageControl1TabClick},
        {"RzPageControl1Close", &Tfr_UniversalMenuModul::RzPageControl1Close}};
    return table;
}

// remoteServer_ is initialised from ownServer_, which works because the class declares ownServer_
// first; members are initialised in declaration order.
Tfr_UniversalMenuModul::Tfr_UniversalMenuModul(vcl::TWinControl* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()) {
    // The form file is read first, since the lookups below search for the components it creates.
    vcl::ReadFormFile(*this, "Tfr_UniversalMenuModul.vfm", Methods());
    FindMenuPagesParts(*this);
    IML2 = vcl::FindAs<vcl::TImageList>(*this, "IML2");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    PopupMenu1 = vcl::FindAs<vcl::TPopupMenu>(*this, "PopupMenu1");
    N1 = vcl::FindAs<vcl::TMenuItem>(*this, "N1");
    SetAlign(vcl::alClient);
    SetParent(owner);

    menu_ = new TmkLeftMenu(this);
    menu_->SetParent(LeftMP);
    menu_->SetAlign(vcl::alClient);
    menu_->SetReadOnly(true);
    menu_->SetImages(IML1);
    menu_->ApplyStyle();
    menu_->LoadColors();
    menu_->ApplyStyle();
    menu_->Invalidate();
    menu_->OnClick = [this](vcl::TObject* s) { MenuClick(s); };
    // The texts are keyed by node address. Dropping them with the node keeps a later node at the
    // same address from inheriting them.
    menu_->OnDeletion = [this](vcl::TObject*, vcl::TTreeNode* node) { nodeTexts_.erase(node); };

    ModuleNumber = 1;
    LoadDefaultPeriod();
    hiddenForm_ = new vcl::TForm(this);
    operator_ = new TOperator(this);
}

// The children are deleted here, while the members still exist. Left to the base class destructor,
// the menu would be freed after nodeTexts_, and its deletion handler would reach a destroyed map.
Tfr_UniversalMenuModul::~Tfr_UniversalMenuModul() {
    delete operator_;
    delete hiddenForm_;
    menu_->OnDeletion = nullptr;
    delete menu_;
    nodeTexts_.clear();
    remoteServer_ = nullptr; // the shell's connection is not the frame's to free
}

// Null switches back to the frame's own connection, so LoadMenu has a connection object to call.
void Tfr_UniversalMenuModul::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

rtl::TStringList* Tfr_UniversalMenuModul::NodeTexts(const vcl::TTreeNode* node) const {
    auto it = nodeTexts_.find(node);
    return it == nodeTexts_.end() ? nullptr : it->second.get();
}

// The order is fixed, as OpenSelectedItem reads the texts by index: 0 idmenu, 1 idrun, 2 running
// number. Attaching to the same node again replaces its texts.
void Tfr_UniversalMenuModul::AttachNodeTexts(const vcl::TTreeNode* node, const std::string& idmenu,
                                             const std::string& idrun, const std::string& number) {
    auto texts = std::make_unique<rtl::TStringList>();
    texts->Add(idmenu);
    texts->Add(idrun);
    texts->Add(number);
    nodeTexts_[node] = std::move(texts);
}

void Tfr_UniversalMenuModul::LoadMenu() {
    // The old nodes go before the server is asked, so a request that throws leaves the menu empty.
    menu_->Items().Clear();
    rtl::Variant answer;
    // The provider is requested under the name that the data set below uses with "ds" in front, so
    // the two strings must be changed together.
    remoteServer_->AppServer()->Call("MakeProvider", {std::string("clkoott"), com::ByRef(answer)});
    data::TClientDataSet ds;
    ds.SetProviderName("dsclkoott");
    ds.SetRemoteServer(remoteServer_);
    ds.SetCommandText("select * from mkrt_rg_menu_left  where idmodul=" + std::to_string(ModuleNumber) +
                      " and idconf=1" + " order by idpos");
    ds.Open();
    ds.First();
    while (!ds.Eof()) {
        vcl::TTreeNode* node = menu_->Items().Add(nullptr, ds.FieldByName("nmenu").AsString());
        // Counted up before use: three rows loaded first get 1 to 3, and a reload gives them 4 to
        // 6. Pages opened before the reload keep their old tags and are not matched by the new
        // nodes.
        ++ItemCounter;
        AttachNodeTexts(node, ds.FieldByName("idmenu").AsString(), ds.FieldByName("idrun").AsString(),
                        std::to_string(ItemCounter));
        ds.Next();
    }
}

void Tfr_UniversalMenuModul::LoadDefaultPeriod() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\SETTINGS")) {
        BeginDate = rtl::Date();
        EndDate = rtl::Date();
        return;
    }
    // The two dates are read independently, so a bad value for one does not discard the other.
    BeginDate = ReadDateOrToday(reg, "_BeginDate");
    EndDate = ReadDateOrToday(reg, "_EndDate");
}

void Tfr_UniversalMenuModul::MenuClick(vcl::TObject*) {
    vcl::TTreeNode* node = menu_->Selected();
    // A level-1 node gets its item opened only when a subclass calls OpenSelectedItem itself.
    if (node && !node->Parent()) OpenSelectedItem();
}

void Tfr_UniversalMenuModul::OpenSelectedItem() {
    vcl::TTreeNode* node = menu_->Selected();
    if (!node) return;
    rtl::TStringList* texts = NodeTexts(node);
    if (!texts || texts->Count() < 3) return;
    // With the texts "17", "3", "2" a top-level node calls RunMenuItem(2, 3, 0) and a level-1 node
    // calls RunMenuItem(2, 5, 17). Deeper nodes run nothing.
    const int number = IntOrZero(texts->Get(2));
    if (node->Level() == 0) RunMenuItem(number, IntOrZero(texts->Get(1)), 0);
    else if (node->Level() == 1) RunMenuItem(number, 5, IntOrZero(texts->Get(0)));
}

void Tfr_UniversalMenuModul::RunMenuItem(int, int, int) {}

vcl::TRzTabSheet* Tfr_UniversalMenuModul::OpenWorkPage(int number) {
    for (int i = 0; i < RzPageControl1->PageCount(); ++i) {
        auto* page = RzPageControl1->Pages(i);
        if (page->Tag() == number) {
            RzPageControl1->SetActivePage(page);
            // Null tells the caller that the page already has its screen and nothing more is to be
            // created.
            return nullptr;
        }
    }
    auto* page = new vcl::TRzTabSheet(RzPageControl1);
    page->SetPageControl(RzPageControl1);
    const vcl::TTreeNode* node = Menu().Selected();
    page->SetCaption(node ? node->Text() : std::string());
    page->SetTag(number);
    RzPageControl1->SetActivePage(page);
    return page;
}

void Tfr_UniversalMenuModul::RzPageControl1TabClick(vcl::TObject*) {
    if (auto* page = RzPageControl1->ActivePage()) RzLabel1->SetCaption(page->Caption());
}

void Tfr_UniversalMenuModul::RzPageControl1Close(vcl::TObject*, bool& AllowClose) {
    delete RzPageControl1->ActivePage();
    // The page is already freed at this point, so the control must not go on to close it a second
    // time.
    AllowClose = false;
    if (RzPageControl1->PageCount() > 0) {
        RzPageControl1->SetActivePage(RzPageControl1->Pages(RzPageControl1->PageCount() - 1));
        RzLabel1->SetCaption(RzPageControl1->ActivePage()->Caption());
    }
}

} // namespace common
