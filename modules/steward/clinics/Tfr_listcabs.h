#pragma once
// The chain's structure window Tfr_listcabs (Tfr_listcabs.vfm): on the left the tree of every clinic
// with its cabinets and the doctors attached to each (TmkCVTTree), on the right the editor of the
// clicked node - the clinic requisites (Tfr_seeCliniks) or the cabinet's name (Tfr_EdCab) - and one tab
// per clinic chosen from the floating clinic list with that clinic's settings pages. The toolbar adds a
// cabinet to a clinic (Tfrm_cablist; the tree shows it after "Обновить"), attaches a doctor to a
// cabinet (Tfrm_doctor, which needs a doctor and a date), and removes a cabinet (only without
// doctors; one with doctors stays and the window says why) or a doctor's attachment to one cabinet.
// Each control of the grants table follows the server's CheckButGroup for the user's group.
//
// The tree costs one query for the clinics, one per clinic and one per cabinet.

#include "vcl/Forms.h"
#include "vcl/TreeView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TMenuItem;
class TPopupMenu;
class TRzButton;
class TRzEdit;
class TRzPageControl;
class TRzPanel;
class TRzTabSheet;
class TRzToolButton;
class TRzToolbar;
class TcxDBLookupComboBox;
class TcxDBDateEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

class Tfr_seeCliniks;
class Tmk_ListCliniks;

// One node of the structure: 0 clinic, 1 cabinet, 2 doctor.
struct TmkCVTItem {
    int Kind = 0;
    std::string Clinic;     // idglobal_clinic, every kind
    std::string ClinicRow;  // gl_id_filial (clinics)
    int ClinicNumber = 0;   // idfilial (clinics)
    std::string ClinicName; // clinics and cabinets
    int CabinetNumber = 0;  // IDCab (cabinets, and a doctor's cabinet)
    std::string CabinetName;
    int DoctorNumber = 0; // IDDoctor (doctors)
    std::string DoctorName;
    vcl::TTreeNode* Node = nullptr;
    std::string Text() const { return Kind == 0 ? ClinicName : Kind == 1 ? CabinetName : DoctorName; }
};

class TmkCVTTree : public vcl::TTreeView {
public:
    explicit TmkCVTTree(vcl::TComponent* owner);
    ~TmkCVTTree() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    bool CanLoad = false; // the window enables it before each load
    // images by kind: clinic 39/40, cabinet 47/48, doctor 13/13
    int ImageOf[3] = {39, 47, 13};
    int SelectedImageOf[3] = {40, 48, 13};
    const std::vector<std::unique_ptr<TmkCVTItem>>& Items2() const { return items_; }
    void LoadTree();
    TmkCVTItem* SelectedItem() const;
    TmkCVTItem* ItemOfNode(const vcl::TTreeNode* node) const;
    void RefreshSelectedName();
    // The queries the last load sent.
    int LoadQueries() const { return queries_; }

private:
    void Open(data::TClientDataSet& ds, const std::string& sql);
    TmkCVTItem& AddItem(vcl::TTreeNode* parent, TmkCVTItem item);
    std::unique_ptr<common::TmySQL_Work> work_;
    std::vector<std::unique_ptr<TmkCVTItem>> items_;
    int queries_ = 0;
};

// The cabinet's name (Tfr_EdCab.vfm).
class Tfr_EdCab : public vcl::TFrame {
public:
    explicit Tfr_EdCab(vcl::TComponent* owner);
    ~Tfr_EdCab() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int CabinetNumber = 0;
    std::string Clinic;
    bool IsGlobal = false;
    TmkCVTTree* Tree = nullptr;
    vcl::TRzButton* RzButton1; // "Сохранить"
    data::TClientDataSet& clEdClin() { return *cabinet_; }
    void Load();
    void Save();

private:
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> cabinet_;
    std::unique_ptr<data::TDataSource> source_;
};

// "Новый кабинет" (Tfrm_cablist.vfm).
class Tfrm_cablist : public vcl::TForm {
public:
    explicit Tfrm_cablist(vcl::TComponent* owner);
    vcl::TRzEdit* edName;
    vcl::TRzButton* btnOk;
};

// "Назначение врача" (Tfrm_doctor.vfm): "ОК" needs a doctor and a date, then inserts the attachment.
class Tfrm_doctor : public vcl::TForm {
public:
    explicit Tfrm_doctor(vcl::TComponent* owner);
    ~Tfrm_doctor() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int CabinetNumber = 0;
    std::string Clinic;
    vcl::TcxDBLookupComboBox* lcbDoctor;
    vcl::TcxDBDateEdit* deDate;
    vcl::TRzButton *RzButton1, *RzButton2;
    data::TClientDataSet& Row() { return *row_; }
    data::TClientDataSet& Doctors() { return *doctors_; }
    void LoadDoctors();
    void Ok();

private:
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> row_, doctors_;
    std::unique_ptr<data::TDataSource> rowSource_, doctorsSource_;
};

class Tfr_listcabs : public vcl::TFrame {
public:
    // The grants of the controls.
    static constexpr const char* kAddClinicRight = "{237560CD-0118-4F28-9073-1401208E0FD2}";
    static constexpr const char* kAddCabinetRight = "{9D2BA395-054E-4CC6-B72B-A90F6F61D436}";
    static constexpr const char* kAttachRight = "{2B00AD16-359B-43A6-930B-C3714DB14E7B}";
    static constexpr const char* kDeleteRight = "{B994B850-E6FF-4611-BABD-217A6F9EF3CE}";
    static constexpr const char* kActiveClinicRight = "{F79EFFE4-5C5E-4CF1-917D-40422F816533}";
    static constexpr const char* kSaveRight = "{DB7BD10F-BF1D-42D9-97B5-4156A009E68B}";
    static constexpr const char* kClinicMenuKey = "763A78F9-8CB4-46A8-8FD7-C465E1B36DFC";

    explicit Tfr_listcabs(vcl::TComponent* owner);
    ~Tfr_listcabs() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int UserGroup = 0;
    int DefaultClinic = 0; // "IDF" of the workstation
    TmkCVTTree* Tree;
    Tmk_ListCliniks* ClinicList;
    vcl::TRzToolButton *BtnRefresh, *rzBtnSeeClinics, *RzToolButton5, *RzToolButton8, *RzToolButton10,
        *RzToolButton11;
    vcl::TMenuItem* N1;
    vcl::TRzPanel *rzContTree, *RzPanel9, *rzPanelClinics;
    vcl::TRzPageControl* rzPagesOfClinics;
    vcl::TImageList *ILM1, *ImageList1;

    void Init();
    void Load();
    void LoadStructure();
    void ApplyRights();
    void ShowNodeEditor();
    void AddCabinet();
    void AttachDoctor();
    void RemoveNode();
    // A clinic chosen in the floating list: its tab, made once.
    void OpenClinicTab(const std::string& clinic, const std::string& name);
    // The editor now on the right (null when none).
    vcl::TControl* NodeEditor() const;

    // Hooks of the dialogs (tests replace them): true when the dialog ended with OK.
    std::function<bool(Tfrm_cablist&)> ShowCabinetDialog;
    std::function<bool(Tfrm_doctor&)> ShowDoctorDialog;
    // Made on a clinic tab (the settings pages); set by the clinics' screens.
    std::function<vcl::TControl*(vcl::TWinControl& sheet, const std::string& clinic)> MakeClinicPages;

private:
    bool Granted(const std::string& right);
    bool saveGranted_ = false;
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace steward
