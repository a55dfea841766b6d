#pragma once
// Drug requirements: a dated request for issuable drug forms under a visit document of an animal card. The
// database creates a requirement as soon as the user starts one (prsys_drg_create_new_req) and fixes it
// when the user confirms (prsys_drg_requirements_make_fix); meanwhile its date and lines are edited in the
// card. A new requirement cancelled before it got any line is deleted again. The module's test panel
// opens every drug book and the requirements from its context menu.

#include "modules/clientcards/documents/DrugBooks.h"

#include <array>
#include <memory>
#include <string>

namespace vcl {
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace common {
class TmySQL_Work;
}

namespace clientcards {

// A line: the drug form "Препарат:" and the quantity "Количество:" (the check box hidden).
class Tdrg_edit_req_detail : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_req_detail(vcl::TWinControl* owner);
    common::Tmks_DBLookUpEdit* MaterialEditor() const;
    void SetMaterialField(const std::string& field) { SetEditorField(0, field); }
    void SetCountField(const std::string& field) { SetNameField(field); }
};

// The lines of one requirement.
class Tdrg_list_req_details : public common::Tfr_listSystemModuls {
public:
    explicit Tdrg_list_req_details(vcl::TWinControl* owner);
    ~Tdrg_list_req_details() override;
    const std::string& IdReq() const { return idReq_; }
    void SetIdReq(const std::string& id) { idReq_ = id; }
    Tdrg_edit_req_detail* EditPanel() const { return editPanel_; }
    data::TClientDataSet& DrugForms() { return *forms_; }
    void EditRecord(int mode) override;
    void SetupGrid() override;
    void PrepareLoadSQL() override;

private:
    std::string idReq_;
    std::unique_ptr<data::TClientDataSet> forms_;
    std::unique_ptr<data::TDataSource> formsSource_;
    Tdrg_edit_req_detail* editPanel_ = nullptr;
};

// The requirement's edit panel: "Дата требования" on the master part, its lines on the detail part.
class Tdrg_edit_req : public common::TmkS_CustomMasterDetailsPanel {
public:
    explicit Tdrg_edit_req(vcl::TWinControl* owner);
    ~Tdrg_edit_req() override;
    data::TDataSource* DataSource() const { return source_.get(); }
    common::Tmks_DBDateTime* DateEditor() const { return dateEditor_; }
    Tdrg_list_req_details* Lines() const { return lines_; }
    // Frees the lines and the date editor, then the parts.
    void FreeParts() override;
    virtual void ApplyBorders();

private:
    void CreateOwnParts();
    std::unique_ptr<data::TDataSource> source_;
    common::Tmks_DBDateTime* dateEditor_ = nullptr;
    Tdrg_list_req_details* lines_ = nullptr;
};

// The requirements of a card (or all of them, with the card-only flag off).
class Tdrg_list_reqs : public common::Tfr_listSystemModuls {
public:
    static constexpr vcl::TColor kOpenColor = static_cast<vcl::TColor>(0xDCD7D1);
    static constexpr vcl::TColor kFixedColor = static_cast<vcl::TColor>(0xC4FFFF);

    explicit Tdrg_list_reqs(vcl::TWinControl* owner);
    ~Tdrg_list_reqs() override;

    vcl::TPopupMenu* GridMenu;
    vcl::TMenuItem* miMakeFix; // "Сформировать требование"
    vcl::TMenuItem* miCopyId;  // "Скопировать id требования в буфер"
    Tdrg_edit_req* EditPanel() const { return editPanel_; }

    void SetOnlyCard(bool on) { onlyCard_ = on; }
    void SetIdGlobalClinic(const std::string& clinic) { idGlobalClinic_ = clinic; }
    void SetIdKart(const std::string& card) { idKart_ = card; }
    void SetDocumCode(const std::string& code) { documCode_ = code; }
    void SetIdUser(int idDoctor) { idUser_ = idDoctor; }
    void SetGlDocumCode(const std::string& code) { glDocumCode_ = code; }
    bool OnlyCard() const { return onlyCard_; }

    // 1 a new requirement (created in the database first, then edited), 2 the current one, 3 deleted
    // after the question.
    void EditRecord(int mode) override;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // The state colour, on the SGS1 column only.
    void CellParamsHook(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background,
                        unsigned state) override;
    // "Сформировать требование": after "Зафиксировать требование?" the current requirement is fixed.
    void MakeFix();
    // "Скопировать id требования в буфер".
    void CopyId();

private:
    void BindEditRow(const std::string& key);
    void CancelEdit();
    std::string CurrentId() const;
    Tdrg_edit_req* editPanel_ = nullptr;
    std::string idGlobalClinic_, idKart_, documCode_, glDocumCode_;
    int idUser_ = 0;
    bool onlyCard_ = false;
    std::string createdKey_; // the requirement created by the open "new" edit, until it is saved
};

// The pop-up panel "Список выданных требований" with the card's context; card-only from the start.
class Tdrg_panel_reqs : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_reqs(vcl::TWinControl* owner);
    ~Tdrg_panel_reqs() override;
    Tdrg_list_reqs* Requirements() const { return reqs_; }
    common::TmySQL_Work& Worker() { return *work_; }
    void SetOnlyCard(bool on);
    void SetIdGlobalClinic(const std::string& clinic);
    void SetIdKart(const std::string& card);
    void SetGlDocumCode(const std::string& code);
    void SetDocumCode(const std::string& code);
    void SetIdUser(int idDoctor);

private:
    common::TmySQL_Work* work_;
    Tdrg_list_reqs* reqs_;
    bool onlyCard_ = true;
    std::string idGlobalClinic_, idKart_, glDocumCode_, documCode_;
    int idUser_ = 0;
};

// The drug module's test panel: its context menu opens the panels of the seven books and of the
// requirements, each loaded over the panel's worker's connection.
class Tdrg_TestDrugPanel : public common::TmkS_CustomFormPanel {
public:
    static constexpr int kChildren = 8;
    explicit Tdrg_TestDrugPanel(vcl::TWinControl* owner);
    ~Tdrg_TestDrugPanel() override;
    common::TmySQL_Work& Worker() { return *work_; }
    vcl::TPopupMenu* Menu;
    // The child panel of a menu tag (1..8).
    Tdrg_panel_book* Child(int tag) const;
    // The item's tag: the child's list gets the worker's connection, is shown, brought to the front and loaded.
    void MenuClick(vcl::TObject* item);

private:
    common::TmySQL_Work* work_;
    std::array<Tdrg_panel_book*, kChildren> children_{};
};

} // namespace clientcards
