/*
 * Shows a tree of clinics and opens a staff schedule on a tab for each clinic clicked.
 * LoadClinicTree finds the current clinic, sets up the dataset and fills the tree; from then on a
 * click either brings up the tab already made for that node or creates a new one with its
 * schedule. RemoteServer has to be set before LoadClinicTree, and Login and Password before the
 * first click, because each new schedule gets them as they are at that moment.
 */
#include "modules/steward/clinics/Tfr_global_conf_conteiner.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/reception/TOperator.h"
#include "common/rights/TmkDBTree.h"
#include "common/schedule/StaffSchedule.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace steward {

namespace {

// A tab sheet that remembers the tree node it was opened for.
class TClinicSheet : public vcl::TRzTabSheet {
public:
    explicit TClinicSheet(vcl::TComponent* owner) : vcl::TRzTabSheet(owner) {}
    // Compared by address with the selected node to find an open tab; it does not own the node.
    const vcl::TTreeNode* Node = nullptr;
};

} // namespace

Tfr_global_conf_conteiner::Tfr_global_conf_conteiner(vcl::TComponent* owner)
    : vcl::TFrame(owner), clinics_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_global_conf_conteiner.vfm");
    // The owner also becomes the parent when it is a windowed control; otherwise the caller has to
    // set a parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    rzCaption = FindAs<vcl::TRzLabel>(*this, "rzCaption");
    pnTop = FindAs<vcl::TRzSizePanel>(*this, "pnTop");
    pan_sclads = FindAs<vcl::TRzPanel>(*this, "pan_sclads");
    rzPG = FindAs<vcl::TRzPageControl>(*this, "rzPG");
    imlistTreeStocks = FindAs<vcl::TImageList>(*this, "imlistTreeStocks");
    clinics_->SetName("clClinicTreeNew");
    Tree = new common::TmkDBTree(pan_sclads);
    Tree->SetImages(imlistTreeStocks);
    Tree->SetColor(vcl::RGB(128, 128, 128));
    Tree->Font().SetColor(vcl::clWhite);
    Tree->Font().SetStyle(vcl::fsBold);
    Tree->SetReadOnly(true);
    Tree->SetCursor(vcl::crHandPoint);
    SQLWork = new common::TmySQL_Work(this);
}

Tfr_global_conf_conteiner::~Tfr_global_conf_conteiner() {
    // Marks the frame and its components as going away while clinics_ still exists, since the tree
    // refers to that dataset and is freed only later, with the base class.
    Destroying();
}

void Tfr_global_conf_conteiner::SetCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    rzCaption->SetCaption(text);
}

void Tfr_global_conf_conteiner::LoadClinicTree() {
    SQLWork->SetRemoteServer(RemoteServer);
    try {
        // Read before the tree is set up, because OwnClinic below takes the value.
        common::GetClinicIDAlt(*SQLWork, currentClinic_);
        clinics_->Close();
        SQLWork->MakeProvider("clClinicTreeNew");
        // The provider's name is the name given to MakeProvider with "ds" in front, so the two
        // must be changed together.
        clinics_->SetProviderName("dsclClinicTreeNew");
        clinics_->SetRemoteServer(RemoteServer);
        Tree->DataSetRef = clinics_.get();
        Tree->SetRemoteServer(RemoteServer);
        Tree->ClinicsOnly = true;
        Tree->OwnClinic = currentClinic_;
        Tree->CanLoad = true;
        Tree->OnClick = [this](vcl::TObject*) { ClinicClicked(); };
        // Comes after all the settings above: the dataset, the connection, the filter and CanLoad
        // must be in place when the tree starts to load.
        Tree->LoadTree();
        // Reached only when the loading succeeded; after a failed first load the tree keeps the
        // lighter grey of the constructor.
        Tree->SetColor(vcl::RGB(54, 54, 54));
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ошибка в функции RefreshDataTree\n" + e.Message(), vcl::mtError, vcl::mbOK);
    }
}

common::Tfr_grWork* Tfr_global_conf_conteiner::ScheduleOf(vcl::TTabSheet& sheet) {
    // Looks only at components owned directly by the sheet, and gives null for a tab on which no
    // schedule was made.
    for (int i = 0; i < sheet.ComponentCount(); ++i)
        if (auto* schedule = dynamic_cast<common::Tfr_grWork*>(sheet.Components(i))) return schedule;
    return nullptr;
}

void Tfr_global_conf_conteiner::ClinicClicked() {
    const vcl::TTreeNode* node = Tree->Selected();
    if (!node) return;
    // One tab per node: a second click on a clinic returns to its tab, with whatever the user has
    // done there, and does not build the schedule again.
    for (int i = 0; i < rzPG->PageCount(); ++i)
        if (auto* sheet = dynamic_cast<TClinicSheet*>(rzPG->Pages(i)); sheet && sheet->Node == node) {
            rzPG->SetActivePage(sheet);
            return;
        }
    auto* sheet = new TClinicSheet(this);
    sheet->Node = node;
    std::string name;
    Tree->GetSelectedClinicName(name);
    sheet->SetCaption(name);
    // The sheet must belong to the page control before it can be made the active page.
    sheet->SetPageControl(rzPG);
    rzPG->SetActivePage(sheet);

    auto* schedule = common::StaffScheduleFactory() ? common::StaffScheduleFactory()(sheet) : nullptr;
    // With no factory registered, or when it returns null, the tab stays open and empty, and later
    // clicks on the node lead back to it.
    if (!schedule) return;
    schedule->SetRemoteServer(RemoteServer);
    schedule->IdGlobalClinic = Tree->GetSelectedID();
    schedule->Operator->SetRemoteServer(RemoteServer);
    schedule->Operator->Login = Login;
    schedule->Operator->Password = Password;
    try {
        // Needs the operator's connection, login and password set above. A failure is shown but
        // does not stop the work: the grid is still opened.
        schedule->Operator->LoadDoctorByLogin();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    schedule->ShowScheduleGrid();
}

} // namespace steward
