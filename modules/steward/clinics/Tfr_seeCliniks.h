#pragma once
// Tfr_seeCliniks (Tfr_seeCliniks.vfm): the requisites of one clinic of the chain - its names and legal
// requisites for documents and bills, the texts for acts of work done, its tax rates, its logo, the bank
// terminals bound to it and the own organisations working in it - and "Установить по умолчанию", which
// makes it the workstation's default clinic (the registry value "IDF").
//
// Whether the base is the chain's central one is asked (dbo.aaa_fn_isglobal()) at every load: the
// central base keeps the clinic in repl_listfilials by gl_id_filial, its taxes in repl_xum_tax and its
// logo in cfg_AA_HTML_PARS; a clinic's own base in listfilials by idfilial, xum_tax and AA_HTML_PARS,
// without the representative clause, the state registration number and the SMS signature (their
// editors are hidden). The opener gives the connection, the clinic's number, its identity and, in the
// central base, its row key; the taxes are written where they were read.
//
// "Сохранить" writes the shown row with one UPDATE (texts as literals with quotes doubled, NULL for an
// empty field) only while the row is being edited, then reads it again and asks the opener to refresh
// the clinic's node (OnClinicSaved). While the tax panel is shown the tax grid and toolbar, "Сохранить"
// and "Установить по умолчанию" are disabled. The tab "Система Налогообложения" shows its layout only.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TOpenDialog;
class TRzButton;
class TRzLabel;
class TRzPageControl;
class TRzPanel;
class TRzTabSheet;
class TRzToolButton;
class TRzToolbar;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

class Tmy_ListSelfOrgs;
class Tmy_ListTerminals;

class Tfr_seeCliniks : public vcl::TFrame {
public:
    explicit Tfr_seeCliniks(vcl::TComponent* owner);
    ~Tfr_seeCliniks() override;

    // ---- set by the opener
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int IdFilial = 0;
    std::string IdGlobalClinic; // the clinic's identity
    std::string GlIdFilial;     // the row key in the central base
    std::function<void()> OnClinicSaved; // the structure tree re-reads the node's name

    bool IsGlobal() const { return isGlobal_; }
    data::TClientDataSet& clClinic() { return *clinic_; }
    data::TClientDataSet& clTaxes() { return *taxes_; }
    data::TClientDataSet& clTaxEdit() { return *taxEdit_; }
    common::TmySQL_Work* SQLWork; // owned

    // ---- the designed controls
    vcl::TRzPageControl* pcClinic;
    vcl::TRzTabSheet *tsMain, *tsDocs, *tsTaxes, *tsTaxSystem, *tsTerminals, *tsOrgs;
    vcl::TRzButton *RzButton1, *RzButton2, *RzButton5;
    vcl::TRzLabel* lbCurrentClinic; // "Текущая клиника: " + name
    vcl::TRzToolbar* tbTaxes;
    vcl::TRzToolButton *RzToolButton1, *RzToolButton2, *RzToolButton3;
    vcl::TDBGridEh* gridTaxes;
    vcl::TRzPanel* pnTaxEdit;
    vcl::TRzLabel *lbMode, *lbTaxClinic;
    vcl::TRzButton *RzButton3, *RzButton4;
    vcl::TOpenDialog* OpenDialog1;
    Tmy_ListTerminals* my_ListTerminals;
    Tmy_ListSelfOrgs* my_ListSelfOrgs;

    void Load();
    void LoadTaxes();
    void LoadTerminals();
    void LoadOrganisations();
    void SaveClinic();       // "Сохранить"
    void SetDefaultClinic(); // "Установить по умолчанию"
    void ShowCurrentClinic();
    void AddTax();
    void EditTax();
    void DeleteTax();
    void SaveTax();   // the panel's "Сохранить"
    void CancelTax(); // the panel's "Отмена"
    void LoadLogo();  // "Загрузить логотип"

    // The registry key and value of the workstation's default clinic.
    static constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";
    static constexpr const char* kDefaultClinicValue = "IDF";

private:
    std::string TaxTable() const { return isGlobal_ ? "repl_xum_tax" : "xum_tax"; }
    std::string ClinicSelect() const;
    void OpenTaxEdit(const std::string& key);
    void SetTaxPanel(bool shown);
    void RefreshTaxes();
    bool ExecChecked(const std::string& batch);
    std::unique_ptr<data::TClientDataSet> clinic_, taxes_, taxEdit_;
    std::unique_ptr<data::TDataSource> clinicSource_, taxesSource_, taxEditSource_;
    bool isGlobal_ = false;
    bool taxInserting_ = false;
};

} // namespace steward
