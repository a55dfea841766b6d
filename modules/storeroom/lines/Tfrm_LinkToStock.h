#pragma once
// Tfrm_LinkToStock: "Связка со складом", the write-off of a visit's materials into an expense to a client.
// Three lists: the visit's materials still to write off (by its document code, link mode 0, or by the
// visit, link mode 1, grouped), the rests of the current material on the stocks ("SSH" of the
// workstation: 1 every stock, 2 the document's only, other values none; no value counts as 1) and what is
// written off for the visit already. Enter on a rest writes off from it: only from the document's stock,
// only while the material still needs some, manually ("SSG" 2, the default) in the unit of the column
// (account or minimal units, matching the material's unit) through the quantity dialog, or automatically
// ("SSG" 1) from the first rest of the document's stock in the material's unit.
//
// Every write-off is a line of the editor's line set, with a key of its own, the document's code, key,
// clinic and stock, the rest position drawn (ID_POSITION_P) and the visit's material (PARENT_POS); posting
// it makes the editor store it. The database refuses more than the rest or than the visit still needs.

#include "vcl/FormFile.h"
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
class TRzToolbar;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tfrm_LinkToStock : public vcl::TForm {
public:
    explicit Tfrm_LinkToStock(vcl::TComponent* owner);
    ~Tfrm_LinkToStock() override;

    void SetConnection(remote::TCustomRemoteServer* server);
    int StockId = 0;
    int LinkMode = 0; // 0 by the visit's document code, 1 by the visit
    std::string ParentCode;
    data::TClientDataSet* HeaderSet = nullptr; // the editor's header
    data::TClientDataSet* LineSet = nullptr;   // the editor's lines (posting one stores it)
    // Stores a header that is being edited (the editor's save).
    std::function<void()> SaveHeader;

    int ShowStocks() const { return ssh_; } // "SSH"
    int WriteOffMode() const { return ssg_; } // "SSG"

    void LoadLists();
    // Enter in the rests grid, for the column of that field.
    void WriteOffFromRest(const std::string& column);
    void WriteOffMaterialAuto();
    void WriteOffAllAuto();

    data::TClientDataSet& Materials() { return *clListMatOfDDD_; }
    data::TClientDataSet& Rests() { return *clRestMatOff_; }
    data::TClientDataSet& WrittenOff() { return *clListMatOfLLL_; }

    vcl::TRzToolbar* tbAuto = nullptr;
    vcl::TRzToolButton* btnWriteOffAll = nullptr;
    vcl::TDBGridEh* gridMaterials = nullptr;
    vcl::TDBGridEh* gridRests = nullptr;
    vcl::TDBGridEh* gridWrittenOff = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_LinkToStock>& Methods();
    void miPositionInfoClick(vcl::TObject* Sender);

private:
    std::string Filter() const;
    std::string MaterialsSql(const std::string& extra, bool withRow) const;
    void LoadMaterials();
    void LoadRests();
    void LoadWrittenOff();
    void Reload();
    // A new line of the editor's set with the keys of the document.
    void AppendLine();
    bool OwnRest() const;
    void PostLine();

    remote::TCustomRemoteServer* connection_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> clListMatOfDDD_, clRestMatOff_, clListMatOfLLL_;
    std::unique_ptr<data::TDataSource> dsMaterials_, dsRests_, dsWrittenOff_, dsLine_;
    int ssh_ = 1;
    int ssg_ = 2;
};

} // namespace storeroom
