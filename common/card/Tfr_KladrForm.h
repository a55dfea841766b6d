#pragma once
// The address frame of the owner's first contact page: region, district, town, settlement and street
// picked from the address classifier (KLADR), then house, building, flat and postcode typed by hand, all
// on the client row of dsMainData (KL_OBLAST, KL_REGION, KL_TOWN, KL_NASPUNKT, KL_STREET, House,
// Korpus, Flat, PostIndex; a street typed by hand in Street).
//
// Each list is loaded by a TMyRegionThread of its own (LoadRegions .. LoadStreets build the SQL; the
// code prefix @Cod of a list comes from the first chosen level above it, see the Build... functions).
// Enter in a list reloads the lists below it and moves on; entering a list while the row is edited or
// inserted clears the codes below it. Escape in the street list shows the free-text street in its
// place. A frame that is being freed starts no load. TmkPanelKladr is the pop-up panel holding the
// frame; its OK joins the chosen texts into adress_full.

#include <memory>
#include <string>

#include "common/foundation/FormPanel.h"
#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TRzGroupBox;
class TRzLabel;
class TRzDBEdit;
class TRzToolButton;
class TcxDBLookupComboBox;
class TcxDBTextEdit;
} // namespace vcl

namespace common {

struct TKladrListSlot;

class Tfr_KladrForm : public vcl::TFrame {
public:
    explicit Tfr_KladrForm(vcl::TComponent* owner);
    ~Tfr_KladrForm() override;

    // The SQL of the five loaders for the codes given (a null code is an empty text here).
    static std::string BuildRegionsSQL();
    static std::string BuildDistrictsSQL(const std::string& oblast);
    static std::string BuildTownsSQL(const std::string& region, const std::string& oblast);
    static std::string BuildSettlementsSQL(const std::string& town, const std::string& region,
                                           const std::string& oblast);
    static std::string BuildStreetsSQL(const std::string& naspunkt, const std::string& town,
                                       const std::string& region, const std::string& oblast);

    void LoadRegions();
    void LoadDistricts();
    void LoadTowns();
    void LoadSettlements();
    void LoadStreets();

    // The region code last confirmed with Enter.
    const std::string& ConfirmedRegion() const { return confirmedRegion_; }

    // Handlers of the form file.
    void _cxOBLASTKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void rzch_oblastChange(vcl::TObject* sender);
    void _cxREGIONKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void _cxREGIONFocusChanged(vcl::TObject* sender);
    void _cxTownsKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void _cxTownsFocusChanged(vcl::TObject* sender);
    void _cxNASPUNKTKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void _cxNASPUNKTFocusChanged(vcl::TObject* sender);
    void _cxStreetsKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void RzDBEdit6KeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void RzDBEdit7KeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void RzDBEdit8KeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    void RzToolButton8Click(vcl::TObject* sender);
    void _cxOBLASTPropertiesChange(vcl::TObject*) {}
    void _cxOBLASTFocusChanged(vcl::TObject*) {}
    void _cxStreetsFocusChanged(vcl::TObject*) {}
    void RzDBEdit4KeyUp(vcl::TObject*, int&, vcl::TShiftState) {}

    vcl::TRzGroupBox* RzGroupBox1;
    vcl::TcxDBLookupComboBox* _cxOBLAST;
    vcl::TcxDBLookupComboBox* _cxREGION;
    vcl::TcxDBLookupComboBox* _cxTowns;
    vcl::TcxDBLookupComboBox* _cxNASPUNKT;
    vcl::TcxDBLookupComboBox* _cxStreets;
    vcl::TcxDBTextEdit* cxStreetText; // the free-text street (field Street)
    vcl::TRzDBEdit* RzDBEdit6;        // house
    vcl::TRzDBEdit* RzDBEdit7;        // building
    vcl::TRzDBEdit* RzDBEdit8;        // flat
    vcl::TRzDBEdit* RzDBEdit4;        // postcode
    vcl::TRzDBEdit* rzch_oblast;
    vcl::TRzDBEdit* rzch_region;
    vcl::TRzDBEdit* rzch_town;
    vcl::TRzDBEdit* rzch_naspunkt;
    vcl::TRzDBEdit* rzch_street;
    vcl::TRzToolButton* RzToolButton8;
    data::TDataSource* dsMainData;
    data::TClientDataSet* clAdres_Oblast;
    data::TClientDataSet* clAdres_Rayon;
    data::TClientDataSet* clAdres_Town;
    data::TClientDataSet* clAdres_Naspunkt;
    data::TClientDataSet* clAdres_Street;

private:
    std::string Code(const char* field) const; // the row's code ("" when null or no row)
    bool RowEditing() const;
    void ClearCodes(std::initializer_list<const char*> fields);
    void StartLoad(std::string sql, const std::shared_ptr<TKladrListSlot>& slot);

    std::shared_ptr<TKladrListSlot> oblast_, rayon_, town_, naspunkt_, street_;
    std::string confirmedRegion_;
};

// The pop-up panel "Заполнение адреса" holding the address frame.
class TmkPanelKladr : public TmkS_CustomFormPanel {
public:
    explicit TmkPanelKladr(vcl::TWinControl* owner);
    Tfr_KladrForm* Frame() const { return frame_; }
    // The address text of the frame's choices: region, district, town, settlement, street (or the
    // free-text street when it is shown), house, building, flat, joined with "," and no blanks.
    std::string JoinAddress() const;
    // Writes the joined text into adress_full (edit state first), then the inherited step.
    void AfterOk() override;

private:
    Tfr_KladrForm* frame_ = nullptr;
};

} // namespace common
