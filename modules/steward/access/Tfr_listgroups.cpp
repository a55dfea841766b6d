// The groups screen: its clinic chooser, the buttons by the grants and the rights window of a group.

#include "modules/steward/access/Tfr_listgroups.h"

#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/access/Tfr_MainDSP.h"

#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <array>
#include <utility>

namespace steward {

namespace {

// Used both for the picture drawn in the constructor and for the window icon in OpenGroupRights.
// It must stay below 17, the size of the marks array.
constexpr int kRightsImage = 16;

} // namespace

Tfr_listgroups::Tfr_listgroups(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listgroups.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new common::TmySQL_Work(this);
    rzPanelGridData = vcl::FindAs<vcl::TRzPanel>(*this, "rzPanelGridData");
    rzPanelClinics = vcl::FindAs<vcl::TRzPanel>(*this, "rzPanelClinics");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    imlistTreeStocks = vcl::FindAs<vcl::TImageList>(*this, "imlistTreeStocks");
    IL1 = vcl::FindAs<vcl::TImageList>(*this, "IL1");
    // the list's pictures: 6 the deleted mark, 16 the rights of a group (the rights window's icon); IL1's 0
    // the clinic's
    std::array<vcl::TColor, 17> marks{};
    // The positions in the array matter, so the unused ones from 0 to 15 get a neutral colour to
    // keep 6 and 16 in place.
    marks.fill(vcl::clSilver);
    marks[6] = vcl::clRed;
    marks[kRightsImage] = vcl::TColor(0x00C08000);
    common::AddMarkSquares(*ImageList1, marks);
    const std::array<vcl::TColor, 1> clinic{vcl::TColor(0x00008000)};
    common::AddMarkSquares(*IL1, clinic);

    Clinics = new Tmk_ListCliniks(rzPanelClinics);
    Clinics->SetParent(rzPanelClinics);
    Clinics->SetAlign(vcl::alClient);
    Clinics->Tree->SetImages(imlistTreeStocks);
    Groups = new Tmk_GroupsSee(rzPanelGridData);
    Groups->SetParent(rzPanelGridData);
    Groups->SetAlign(vcl::alClient);
    auto* list = Groups->List;
    list->Images = ImageList1;
    // Must match the position given the red mark above.
    list->DeletedImage = 6;
    Clinics->Tree->OnClick = [this](vcl::TObject*) { SelectClinic(); };
    list->btnBooks->OnClick = [this](vcl::TObject*) { OpenGroupRights(); };
    list->btnClinic->OnClick = [this](vcl::TObject*) { ShowClinicChooser(); };
    rzPanelClinics->SetVisible(false);
}

Tfr_listgroups::~Tfr_listgroups() = default;

// The connection is handed on first, since the clinic, the lists and the grants are all read
// through it. The clinics are loaded outside the try block, so a failure there ends the whole
// load.
void Tfr_listgroups::Load() {
    work_->SetRemoteServer(RemoteServer);
    Clinics->Worker().SetRemoteServer(RemoteServer);
    Clinics->Load();
    auto* list = Groups->List;
    list->RemoteServer = RemoteServer;
    list->SQLWork->SetRemoteServer(RemoteServer);
    list->ClinicId = work_->GetClinicID();
    // This is the current user's own group, not a group from the list.
    list->UserInfo->GroupId = rtl::IntToStr(GroupId);
    try {
        list->LoadData();
    } catch (const rtl::Exception&) {
        // the list stays empty
    }
    // Runs even when the groups could not be read, so the buttons still follow the grants.
    ApplyRights();
}

void Tfr_listgroups::ApplyRights() {
    auto* list = Groups->List;
    const std::pair<vcl::TControl*, const char*> buttons[] = {
        {list->RzToolButton1, Tmk_GroupsOfUsers::kNewRight},
        {list->RzToolButton2, Tmk_GroupsOfUsers::kEditRight},
        {list->RzToolButton3, Tmk_GroupsOfUsers::kDeleteRight},
        {list->btnBooks, kRightsRight},
    };
    work_->SetRemoteServer(RemoteServer);
    // The grants are asked for the current user's group, so it is set before the first
    // CheckButGroup. Setting the connection here as well lets this method be called without Load.
    work_->UserGroupId = rtl::IntToStr(GroupId);
    for (const auto& [button, right] : buttons) {
        const bool granted = work_->CheckButGroup(right); // a failure leaves this and later buttons as they were
        button->SetEnabled(granted);
    }
}

void Tfr_listgroups::ShowClinicChooser() {
    rzPanelClinics->SetVisible(true);
    rzPanelClinics->BringToFront();
}

void Tfr_listgroups::SelectClinic() {
    auto* list = Groups->List;
    const std::string clinic = Clinics->Tree->GetSelectedClinicID();
    // Without a selected clinic the chooser stays open and the list is left alone.
    if (clinic.empty()) return;
    std::string name;
    Clinics->Tree->GetSelectedClinicName(name);
    list->ClinicId = clinic;
    // The caption and the hiding of the chooser come after the load, so if it raises, the chooser
    // stays open and the old caption remains.
    list->LoadData();
    Groups->SetCaption(name);
    rzPanelClinics->SetVisible(false);
    if (list->rzEditPanel->Visible()) list->RzButton2->Click();
}

void Tfr_listgroups::OpenGroupRights() {
    auto& rows = *Groups->List->clLoadData;
    // The window needs a current group row for its title and its group number.
    if (!rows.Active() || rows.IsEmpty()) return;
    vcl::TForm form(nullptr);
    form.SetCaption("Настройка доступа группы пользователей:<" + rows.FieldByName("NameGroup").AsString() + ">");
    // The form on the stack owns the window, so the window is freed with it when this method ends
    // and needs no delete.
    auto* window = new Tfr_MainDSP(&form);
    window->RemoteServer = RemoteServer;
    // Here the group is the one in the current row, whose rights are to be changed, and not this
    // screen's GroupId. The window copies these three fields to its pages on each menu choice, so
    // they must be set before ShowModal.
    window->GroupId = rows.FieldByName("ID").AsInteger();
    window->Icons = Icons;
    vcl::TBitmap icon;
    ImageList1->GetBitmap(kRightsImage, icon);
    // Assign copies the picture into the form's icon, so the local bitmap is only a carrier.
    form.Icon().Bitmap().Assign(icon);
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

} // namespace steward
