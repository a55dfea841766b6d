#pragma once
// Tfr_use_TSD: the terminal panel of the stock documents ("Настройки ТСД (терминал сбора данных)"): the
// stock's caption in bold, the three reference exports for the stock (each with the panel's connection
// and clinic, replacing what the terminal holds), "Импорт тест" (a result file's lines shown in the memo)
// and "Разборка" (the loaded file stored and taken apart by the database; a file of fewer than two lines
// is refused with a message and nothing is stored).

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TLabel;
class TMemo;
} // namespace vcl

namespace storeroom {

class TDataMobileComp;

class Tfr_use_TSD : public vcl::TFrame {
public:
    static constexpr const char* kTooShort = "В файле меньше двух строк: разбирать нечего";

    explicit Tfr_use_TSD(vcl::TComponent* owner);
    ~Tfr_use_TSD() override;

    void SetServer(remote::TCustomRemoteServer* server);
    void SetIdGlobalClinic(const std::string& clinic) { IdGlobalClinic = clinic; }
    void SetIdStock(int stock);
    void SetStockCaption(const std::string& caption);

    void ExportUnits();
    void ExportBarcodes();
    void ExportGoods();
    void ImportTest();
    void Parse();

    std::string IdGlobalClinic;
    int IdStock = 0;
    std::string StockCaption;
    TDataMobileComp* DataMobile = nullptr;
    vcl::TLabel* rzStockCaption = nullptr;
    vcl::TMemo* mmLines = nullptr;

    static const vcl::TMethodTable<Tfr_use_TSD>& Methods();

private:
    void Prepare();
    void btnUnitsClick(vcl::TObject*) { ExportUnits(); }
    void btnBarcodesClick(vcl::TObject*) { ExportBarcodes(); }
    void btnGoodsClick(vcl::TObject*) { ExportGoods(); }
    void btnImportTestClick(vcl::TObject*) { ImportTest(); }
    void btnParseClick(vcl::TObject*) { Parse(); }

    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
