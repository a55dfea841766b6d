#pragma once
// Tfrb_sprav_materialov: the materials picker. The caller sets its caption, its grid's key-up event and
// the click of the count panel's "ОК". The search box finds materials by code, barcode or name; the three
// check boxes ("Показывать остатки", "Показывать цену закупки", "Категория цены по умолчанию") rebuild
// the grid's columns and search again at once. The small panel "Количество" (hidden at first) takes the
// count of the picked material; Enter in its box presses "ОК". Escape anywhere closes the picker.

#include "vcl/Forms.h"

#include <functional>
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
class TEdit;
class TButton;
class TCheckBox;
class TLabel;
class TPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrb_sprav_materialov : public vcl::TForm {
public:
    explicit Tfrb_sprav_materialov(vcl::TComponent* owner);
    ~Tfrb_sprav_materialov() override;

    vcl::TLabel* lbFind;
    vcl::TEdit* edSearch;
    vcl::TButton* btnSearch;
    vcl::TCheckBox* cbRest;       // "Показывать остатки"
    vcl::TCheckBox* cbPriceBayer; // "Показывать цену закупки"
    vcl::TCheckBox* cbCategor;    // "Категория цены по умолчанию"
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPanel* pnlCount; // "Количество"
    vcl::TEdit* edCount;
    vcl::TButton* btnOk;
    data::TClientDataSet* clList;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void LoadAll();
    void SetupColumns();
    void Search();
    // Shown modally to pick materials with counts: captioned "Справочник Материал-Ед.изм", loaded, centred on
    // the main form; Enter in the grid shows the count panel, its "ОК" runs onPicked.
    void PickWithCounts(std::function<void()> onPicked);
    // The count panel shown with "1", focused and selected (the callers' Enter in the grid).
    void ShowCountPanel();
    // The count box's text as a number literal with "." ("," read as "."); text that is no number shows
    // its conversion error and gives "1".
    std::string CountLiteral();
    // After a material is added: the search box focused and selected, the count panel hidden.
    void BackToSearch();

private:
    common::TmySQL_Work* worker_;
    data::TDataSource* source_;
};

} // namespace clientcards
