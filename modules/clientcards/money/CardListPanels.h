#pragma once
// The other list panels of the client card: the active directions of a card, its deleted documents, the
// recommendation templates, the drug prescriptions of a journal entry, the work plans of a card and the
// history of the client's legal documents.

#include "modules/clientcards/money/ListPanel.h"

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace vcl {
class TImageList;
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace data {
class TDataSource;
}

namespace common {
class TmkCompMenuTree;
class TmySQL_Work;
} // namespace common

namespace clientcards {
class Tfr_edit_Prescription;
class Tfr_listHist_Dogovors;
class Tfr_newrec;
class Tfr_pldata;
class Tfruser_ConfermNaprav;
class Tfruser_EditNaprav;
} // namespace clientcards

namespace clientcards {

// The open directions (referrals) of a card; a direction closed by a document is struck out.
class Tmkrt_ActiveNapravlenieList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ActiveNapravlenieList(vcl::TWinControl* owner);
    ~Tmkrt_ActiveNapravlenieList() override;
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetIdDoctor(int v) { idDoctor_ = v; }
    void SetHasActive(bool v) { hasActive_ = v; }
    bool HasActive() const { return hasActive_; }
    int IdDoctor() const { return idDoctor_; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int) override {}
    // The count of the card's active directions (0 when it cannot be read); sets the flag.
    int LoadCountActive();
    void GetCellParams(vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background);
    void GridDblClick();
    // The closing editor prepared on the edit panel (nothing opens it).
    Tfruser_ConfermNaprav* Editor = nullptr;

private:
    std::string idKart_, idGlobalClinic_;
    int idDoctor_ = 0;
    bool hasActive_ = false;
    std::unique_ptr<data::TClientDataSet> doctors_;
};

// The directions made from one visit document (a page of the document editor), over its header row; a new
// one is open (state 1), by the user's doctor as operator and opening doctor.
class Tmkrt_NapravlenieList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_NapravlenieList(vcl::TWinControl* owner);
    ~Tmkrt_NapravlenieList() override;
    void SetIdDoctor(int v) { idDoctor_ = v; }
    data::TDataSource& HeaderSource() { return *header_; }
    data::TClientDataSet& Kinds() { return *kinds_; }
    data::TClientDataSet& Doctors() { return *doctors_; }
    // The header row's values ("" when they cannot be read).
    std::string GetIdGlobalClinic() const;
    std::string GetDocumCode() const;
    std::string GetGlDocumCode() const;
    void LoadReferenceLists();
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    // A key released in the kind look-up: F3 is refused here.
    void KindKeyUp(int key);
    Tfruser_EditNaprav* Editor = nullptr;

private:
    std::string Header(const char* field) const;
    int idDoctor_ = 0;
    std::unique_ptr<data::TDataSource> header_;
    std::unique_ptr<data::TClientDataSet> kinds_, doctors_;
};

// The deleted documents of a card, in the columns the database gives.
class Tmkrt_DelletedDocuments : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_DelletedDocuments(vcl::TWinControl* owner);
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetupGrid() override { common::Tfr_listSystemModuls::SetupGrid(); }
    void PrepareLoadSQL() override;

private:
    std::string idKart_, idGlobalClinic_;
};

// The recommendation templates: a new one belongs to the current clinic and the worker's doctor and is
// not a personal template.
class Tmkrt_ActiveShabloneRecomendationsList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ActiveShabloneRecomendationsList(vcl::TWinControl* owner);
    int IdDoctor = 0; // the SQL worker's doctor
    Tfr_newrec* Editor = nullptr;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    // The mark of the SGS cell of the current row: true for a personal template.
    bool MarkShown() const;
    void DrawColumnCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

private:
    vcl::TImageList* marks_;
};

// The drug prescriptions of a card; new ones go into the document of the selected journal entry, edited in
// the prescription editor on the edit panel. Whether one may still be changed is the database's answer for
// each attempt.
class Tmkrt_ListPrescriptions : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ListPrescriptions(vcl::TWinControl* owner);
    ~Tmkrt_ListPrescriptions() override;
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetHronoCode(const std::string& v) { hronoCode_ = v; }
    void SetDocumCode(const std::string& v) { documCode_ = v; }
    const std::string& HronoCode() const { return hronoCode_; }
    vcl::TPopupMenu* PopupMenu;
    // The reference sets of the editor: drugs, doctors, urgency kinds, times relative to feeding.
    data::TClientDataSet& Drugs() { return *drugs_; }
    data::TClientDataSet& Doctors() { return *doctors_; }
    data::TClientDataSet& Urgency() { return *urgency_; }
    data::TClientDataSet& Feeding() { return *feeding_; }
    // The editor on the edit panel over the edit row, its look-ups over the four sets.
    Tfr_edit_Prescription* Editor = nullptr;

    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    void LoadReferenceLists();
    bool CanChangePrescription();
    void IssuePrescription();
    void MenuClick(int tag);
    // The "issued" mark of the SGS cell of the current row (drawn centred).
    bool MarkShown() const;
    void DrawColumnCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

private:
    std::string idKart_, idGlobalClinic_, hronoCode_, documCode_;
    std::unique_ptr<data::TClientDataSet> drugs_, doctors_, urgency_, feeding_;
    std::unique_ptr<data::TDataSource> drugsSource_, doctorsSource_, urgencySource_, feedingSource_;
    vcl::TImageList* marks_;
};

// The work plans of a card with the card's records to reception, an entry edited in the plan entry frame on
// the edit panel. Entries of a card of another clinic are listed but neither added, edited nor deleted.
class Tmkrt_PlansList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_PlansList(vcl::TWinControl* owner);
    ~Tmkrt_PlansList() override;
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinicKart(const std::string& v) { cardClinic_ = v; }
    void SetIdGlobalClinic(const std::string& v) { clinic_ = v; }
    void SetIdDoctor(int v) { idDoctor_ = v; }
    void SetCurrentPlan(const std::string& v) { currentPlan_ = v; }
    const std::string& CurrentPlan() const { return currentPlan_; }
    // The login whose group the rights are checked for.
    std::string Login;
    // The entry frame over the edit row and the three sets below; its plan group is the chooser's item for
    // a new entry, the row's group for an edited one.
    Tfr_pldata* Editor = nullptr;
    data::TClientDataSet& GroupKinds() { return *kinds_; } // the kinds of actions of the editor's group
    data::TClientDataSet& WarnUnits() { return *units_; }  // the units of the announcement
    data::TClientDataSet& Users() { return *users_; }      // the responsible users
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    void AfterInsertSaved() override;
    void AfterEditSaved() override;
    void ApplyRights();
    // The announcement's count and unit editable exactly when the setting PLAN_PREDO1 is off.
    void ApplyEditorLimits();
    void LoadEditorLists();
    void DeletePlan();
    void UpdatePlanNow();
    std::string GetAuthorUserId();
    void RegisterCall();
    // The book of plan groups (the module-settings button).
    void ShowPlanGroupsBook();
    // A click on a cell: the closing column of a row with a plan registers a call.
    void CellClick(vcl::TColumnEh* column);
    void GetCellParams(vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background);
    // The mark of the SGS cell of the current row: a record to reception.
    bool MarkShown() const;
    void DrawColumnCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

private:
    bool OwnCard(const char* refusal);
    std::string idKart_, cardClinic_, clinic_, currentPlan_;
    int idDoctor_ = 0;
    std::unique_ptr<data::TClientDataSet> kinds_, units_, users_;
    vcl::TImageList* marks_;
};

// The chooser "Добавить план": the plan groups of a clinic as a menu tree; a click on one starts a new entry.
class TActiveVariantPlansPanel : public common::TmkS_CustomFormPanel {
public:
    explicit TActiveVariantPlansPanel(vcl::TWinControl* owner);
    ~TActiveVariantPlansPanel() override;
    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::TmkCompMenuTree& Tree() { return *tree_; }
    void SetIdGlobalClinic(const std::string& v) { clinic_ = v; }
    void LoadPlanGroups();

private:
    std::unique_ptr<common::TmySQL_Work> sql_;
    common::TmkCompMenuTree* tree_;
    std::string clinic_;
};

// The work plans with their chooser: "Новый" opens the chooser, a chosen group starts the new entry.
class TActivePlansPanel : public TListPanel<Tmkrt_PlansList> {
public:
    explicit TActivePlansPanel(vcl::TWinControl* owner);
    TActiveVariantPlansPanel& Variants() { return *variants_; }
    void SetIdDoctor(int v);
    void AddPlanClick();
    void VariantTreeClick();

private:
    TActiveVariantPlansPanel* variants_;
    int idDoctor_ = 0;
};

// The history of the client's legal documents: the card's contracts frame on the panel's form. Each setter
// keeps its value and passes it on to the frame.
class TPanel_DogovorsHistory : public common::TmkS_CustomFormPanel {
public:
    explicit TPanel_DogovorsHistory(vcl::TWinControl* owner);
    Tfr_listHist_Dogovors& Frame() { return *frame_; }
    void SetIdDogovor(const std::string& v);
    void SetIdDopSoglash(const std::string& v);
    void SetIdClient(const std::string& v);
    void SetIdDoctor(int v);
    const std::string& IdDogovor() const { return idDogovor_; }
    const std::string& IdDopSoglash() const { return idDopSoglash_; }
    const std::string& IdClient() const { return idClient_; }
    int IdDoctor() const { return idDoctor_; }

private:
    Tfr_listHist_Dogovors* frame_;
    std::string idDogovor_, idDopSoglash_, idClient_;
    int idDoctor_ = 0;
};

using TActiveNapravPanel = TListPanel<Tmkrt_ActiveNapravlenieList>;
using TPanel_DelletedDocuments = TListPanel<Tmkrt_DelletedDocuments>;
using TActiveShabloneRecomPanel = TListPanel<Tmkrt_ActiveShabloneRecomendationsList>;
using TPanel_PrescriptionForm = TListPanel<Tmkrt_ListPrescriptions>;

} // namespace clientcards
