#pragma once
// The documents a service fills and their fields, on the list frame:
//   T_mkDocumentsDefaultsInService  the documents of a service (the tab "Документы" of the service
//                                   editor), edited in Tfr_newDocumentInService (document kind and print
//                                   form; F3 on the print form opens refbooks' LoadSpravN_User for
//                                   "cfg_LabDocsPrintNames"); a double click opens the document's fields
//   T_mkDocumentFieldsInService     the fields of one linked document the service fills (green), with
//                                   "Настройка полей": the panel TpanelServLabSettings holding
//                                   Tfr_SettingFileds, the service's fields (TFieldsOfService) beside all
//                                   fields of the document kind (TFieldsOfDocument) and the buttons that
//                                   add and remove them

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TButton;
class TcxDBLookupComboBox;
class TForm;
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace steward {

class Tfr_newDocumentInService : public vcl::TFrame {
public:
    explicit Tfr_newDocumentInService(vcl::TComponent* owner);
    ~Tfr_newDocumentInService() override;
    vcl::TcxDBLookupComboBox* lcbDocument;
    vcl::TcxDBLookupComboBox* lcbPrintForm;
};

class T_mkDocumentsDefaultsInService : public common::Tfr_listSystemModuls {
public:
    explicit T_mkDocumentsDefaultsInService(vcl::TWinControl* owner);
    ~T_mkDocumentsDefaultsInService() override;
    std::string IdGlobalClinic;
    std::string IdService; // integer key as text
    void LoadData() override;
    void EditRecord(int mode) override;
    // Double click: the fields of the current document.
    void ShowDocumentFields();
    // F3 on the print form: the reference book of print forms through refbooks, then the list again.
    void OpenPrintFormsBook();
    void ReloadLookups();
    Tfr_newDocumentInService* Editor;
    data::TClientDataSet* cLDocs;
    data::TClientDataSet* clPrintDocNames;
    // The fields window is shown through this (tests answer it).
    std::function<int(vcl::TForm&)> ShowWindow;

private:
    std::unique_ptr<data::TClientDataSet> docs_, prints_;
    std::unique_ptr<data::TDataSource> docsSource_, printsSource_;
};

// The field lists of the settings panel.
class TFieldsOfService : public common::Tfr_listSystemModuls {
public:
    explicit TFieldsOfService(vcl::TWinControl* owner);
    ~TFieldsOfService() override;
    std::string IdVarDocument, IdGlobalClinic, IdService;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void RemoveFields(bool all);
    std::function<void()> RefreshLinks;
};

class TFieldsOfDocument : public common::Tfr_listSystemModuls {
public:
    explicit TFieldsOfDocument(vcl::TWinControl* owner);
    ~TFieldsOfDocument() override;
    std::string DocCode, IdVarDocument, IdGlobalClinic, IdService;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void AddFields(bool all, const std::string& fieldName);
    // Double click: the current row's mark toggled in the loaded list.
    void ToggleMark();
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    std::function<void()> RefreshLinks;
};

class Tfr_SettingFileds : public vcl::TFrame {
public:
    explicit Tfr_SettingFileds(vcl::TComponent* owner);
    ~Tfr_SettingFileds() override;
    void SetDocCode(const std::string& v);
    void SetIdGlobalClinic(const std::string& v);
    void SetIdVarDocument(const std::string& v);
    void SetIdService(const std::string& v);
    void AddOne();    // "< "
    void AddAll();    // "<< "
    void RemoveOne(); // ">"
    void RemoveAll(); // ">>"
    TFieldsOfService* ServiceFields;
    TFieldsOfDocument* DocumentFields;
    vcl::TButton* btnAddOne;
    vcl::TButton* btnAddAll;
    vcl::TButton* btnRemoveOne;
    vcl::TButton* btnRemoveAll;
};

class TpanelServLabSettings : public common::TmkS_CustomFormPanel {
public:
    explicit TpanelServLabSettings(vcl::TWinControl* owner);
    ~TpanelServLabSettings() override;
    Tfr_SettingFileds* Settings;
};

class T_mkDocumentFieldsInService : public common::Tfr_listSystemModuls {
public:
    explicit T_mkDocumentFieldsInService(vcl::TWinControl* owner);
    ~T_mkDocumentFieldsInService() override;
    std::string IdVarDocument, IdGlobalClinic, IdService;
    void LoadData() override;
    void ShowFieldSettings();
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    static constexpr vcl::TColor kFilledColor = static_cast<vcl::TColor>(0x008000);
    TpanelServLabSettings* Panel;
    vcl::TPopupMenu* pmFields;
};

} // namespace steward
