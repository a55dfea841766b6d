// The address frame and its pop-up panel.

#include "common/card/Tfr_KladrForm.h"

#include "common/card/TMyRegionThread.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <initializer_list>

namespace common {

namespace {

// Drives a cascade of five lookup lists over the current address row. Each loader reads the codes
// already stored in the row, turns the nearest chosen level into a code prefix, and hands the
// finished SQL with the list's slot to a background thread. Key handlers start the loads below a
// level and move the focus; focus handlers clear the deeper codes, so the next loads fall back to
// the level just chosen. The panel class wraps the frame and, on OK, writes the visible choices
// into the row as one text.
const vcl::TMethodTable<Tfr_KladrForm>& Methods() {
    using F = Tfr_KladrForm;
    // Built once, on first use. The keys are the handler names used in the form file, so renaming
    // a handler means changing both; handlers with empty bodies are listed too.
    static const vcl::TMethodTable<F> table{
        {"_cxOBLASTKeyUp", &F::_cxOBLASTKeyUp},
        {"rzch_oblastChange", &F::rzch_oblastChange},
        {"_cxREGIONKeyUp", &F::_cxREGIONKeyUp},
        {"_cxREGIONFocusChanged", &F::_cxREGIONFocusChanged},
        {"_cxTownsKeyUp", &F::_cxTownsKeyUp},
        {"_cxTownsFocusChanged", &F::_cxTownsFocusChanged},
        {"_cxNASPUNKTKeyUp", &F::_cxNASPUNKTKeyUp},
        {"_cxNASPUNKTFocusChanged", &F::_cxNASPUNKTFocusChanged},
        {"_cxStreetsKeyUp", &F::_cxStreetsKeyUp},
        {"RzDBEdit6KeyUp", &F::RzDBEdit6KeyUp},
        {"RzDBEdit7KeyUp", &F::RzDBEdit7KeyUp},
        {"RzDBEdit8KeyUp", &F::RzDBEdit8KeyUp},
        {"RzToolButton8Click", &F::RzToolButton8Click},
        {"_cxOBLASTPropertiesChange", &F::_cxOBLASTPropertiesChange},
        {"_cxOBLASTFocusChanged", &F::_cxOBLASTFocusChanged},
        {"_cxStreetsFocusChanged", &F::_cxStreetsFocusChanged},
        {"RzDBEdit4KeyUp", &F::RzDBEdit4KeyUp},
    };
    return table;
}

// Joins with CRLF and no trailing break. An empty string at the start adds no separator, because
// the test looks at the text built so far.
std::string Join(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

// The first `length` characters of the first code of the chain that is set ("" when none is).
std::string Prefix(std::initializer_list<std::pair<const std::string*, std::size_t>> chain) {
    // Order matters: the deepest level comes first. With no town, region 5000100000000 at length 5
    // gives 50001 and the oblast is never looked at. A code shorter than its length is returned
    // whole.
    for (const auto& [code, length] : chain)
        if (!code->empty()) return code->substr(0, length);
    return {};
}

// Puts the prefix into a T-SQL variable that the query after it compares with LIKE ''+@Cod+'%'. An
// empty prefix leaves the bare pattern %, so the list is not narrowed by any parent.
std::string CodLines(const std::string& prefix) {
    std::string literal = "'";
    for (char c : prefix) {
        // A quote inside the code is doubled so that it stays part of the literal instead of
        // ending it.
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += "'";
    return Join({" DECLARE @Cod nvarchar(255) ", " SET @Cod=" + literal + " "});
}

// VCL raises an exception when a hidden or disabled control is given the focus, for instance the
// street list after Escape has hidden it. The focus then simply stays where it was.
void Focus(vcl::TWinControl* control) {
    try {
        control->SetFocus();
    } catch (const rtl::Exception&) {
    }
}

} // namespace

// The form file has to be read first, since the lookups by name below search the components it
// creates. Every pointer member is set here and stays owned by the frame's components.
Tfr_KladrForm::Tfr_KladrForm(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_KladrForm.vfm", Methods());
    RzGroupBox1 = vcl::FindAs<vcl::TRzGroupBox>(*this, "RzGroupBox1");
    _cxOBLAST = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "_cxOBLAST");
    _cxREGION = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "_cxREGION");
    _cxTowns = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "_cxTowns");
    _cxNASPUNKT = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "_cxNASPUNKT");
    _cxStreets = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "_cxStreets");
    cxStreetText = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "cxStreetText");
    RzDBEdit6 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit6");
    RzDBEdit7 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit7");
    RzDBEdit8 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit8");
    RzDBEdit4 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit4");
    rzch_oblast = vcl::FindAs<vcl::TRzDBEdit>(*this, "rzch_oblast");
    rzch_region = vcl::FindAs<vcl::TRzDBEdit>(*this, "rzch_region");
    rzch_town = vcl::FindAs<vcl::TRzDBEdit>(*this, "rzch_town");
    rzch_naspunkt = vcl::FindAs<vcl::TRzDBEdit>(*this, "rzch_naspunkt");
    rzch_street = vcl::FindAs<vcl::TRzDBEdit>(*this, "rzch_street");
    RzToolButton8 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton8");
    dsMainData = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->Source();
    clAdres_Oblast = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAdres_Oblast")->DataSet();
    clAdres_Rayon = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAdres_Rayon")->DataSet();
    clAdres_Town = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAdres_Town")->DataSet();
    clAdres_Naspunkt = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAdres_Naspunkt")->DataSet();
    clAdres_Street = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clAdres_Street")->DataSet();
    // The slots need the dataset pointers found just above. They are shared objects, so a loading
    // thread can be given one without being given the frame.
    oblast_ = std::make_shared<TKladrListSlot>(TKladrListSlot{clAdres_Oblast});
    rayon_ = std::make_shared<TKladrListSlot>(TKladrListSlot{clAdres_Rayon});
    town_ = std::make_shared<TKladrListSlot>(TKladrListSlot{clAdres_Town});
    naspunkt_ = std::make_shared<TKladrListSlot>(TKladrListSlot{clAdres_Naspunkt});
    street_ = std::make_shared<TKladrListSlot>(TKladrListSlot{clAdres_Street});
    // When a form owns the frame directly, the form is fitted round it. Its size is taken before
    // alClient is set, because from then on the frame follows the form's size and the margins
    // would be lost.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetBorderStyle(vcl::bsToolWindow);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

// Destroying() marks the frame while its members still exist, so a change event fired during
// teardown reaches StartLoad and is turned away there.
Tfr_KladrForm::~Tfr_KladrForm() {
    // The list slots go with the frame, before its lists: a load still running finds its slot gone and
    // drops its rows (frames are freed on the main thread, where the hand-overs run too).
    Destroying();
}

// A KLADR object code has 13 digits: 2 for the region, 3 district, 3 town, 3 settlement and 2 for
// the status. Eleven zeros after the first two digits therefore select the regions themselves.
std::string Tfr_KladrForm::BuildRegionsSQL() {
    return Join({" SELECT (KL.[NAME]+' '+KL.SOCR) as NAMEKL, KL.CODE, KL.SOCR, KL.[INDEX]  ",
                 " FROM KLADR.DBO.KLADR KL    ", " WHERE KL.CODE LIKE ('%00000000000') ",
                 " ORDER BY KL.[NAME]+' '+KL.SOCR "});
}

// Keeps codes whose town, settlement and status digits are zero but whose district digits are not:
// 5000100000000 is listed for region 50, while 5000000000000, the region itself, is excluded.
std::string Tfr_KladrForm::BuildDistrictsSQL(const std::string& oblast) {
    return Join({CodLines(Prefix({{&oblast, 2}})),
                 " SELECT KL.[NAME]+' '+KL.SOCR as NAMEREGION, KL.CODE, KL.SOCR, KL.[INDEX]  ",
                 " FROM KLADR.DBO.KLADR KL    ", " WHERE KL.CODE LIKE ('%00')",
                 " AND (NOT KL.CODE LIKE ('%00000000000')) ", " AND KL.CODE LIKE ('%00000000') ",
                 " AND KL.CODE LIKE ''+@Cod+'%' ", " ORDER BY KL.[NAME]+' '+KL.SOCR "});
}

// With a district chosen the prefix is its first 5 digits. Without one, 5 digits of the region
// code are used, so 5000000000000 gives 50000 and only codes with district 000 match, not those
// inside the region's districts.
std::string Tfr_KladrForm::BuildTownsSQL(const std::string& region, const std::string& oblast) {
    return Join({CodLines(Prefix({{&region, 5}, {&oblast, 5}})),
                 " SELECT KL.NAME+' '+KL.SOCR as NAMETOWN, KL.CODE, KL.[INDEX]  ", " FROM KLADR.DBO.KLADR KL      ",
                 " WHERE KL.CODE LIKE ('%00')   ", " AND (NOT KL.CODE LIKE ('%00000000000'))   ",
                 " AND (NOT KL.CODE LIKE ('%00000000'))      ", " AND KL.CODE LIKE ('%0000')     ",
                 " AND KL.CODE LIKE ''+@Cod+'%'    "});
}

// The three exclusions drop regions, districts and towns, leaving codes with a settlement part:
// 5000100000100 stays, 5000100000000 goes. The prefix shortens from 8 to 5 to 2 digits as the
// nearest chosen level gets higher.
std::string Tfr_KladrForm::BuildSettlementsSQL(const std::string& town, const std::string& region,
                                                const std::string& oblast) {
    return Join({CodLines(Prefix({{&town, 8}, {&region, 5}, {&oblast, 2}})),
                 " SELECT   KL.NAME+' '+KL.SOCR AS NAMENASPUNKT,   KL.CODE, KL.[INDEX] ",
                 " FROM KLADR.DBO.KLADR KL                   ", " WHERE KL.CODE LIKE ('%00')                ",
                 " AND (NOT KL.CODE LIKE ('%00000000000'))   ", " AND (NOT KL.CODE LIKE ('%00000000'))      ",
                 " AND (NOT KL.CODE LIKE ('%00000'))         ", " AND KL.CODE LIKE ''+@Cod+'%'              ",
                 "ORDER BY KL.NAME+' '+KL.SOCR"});
}

// Street codes begin with the 11 digits of their settlement, so the full settlement part is the
// narrowest prefix. With only a region chosen, 2 digits match every street of that region whose
// code ends in 00.
std::string Tfr_KladrForm::BuildStreetsSQL(const std::string& naspunkt, const std::string& town,
                                            const std::string& region, const std::string& oblast) {
    return Join({CodLines(Prefix({{&naspunkt, 11}, {&town, 8}, {&region, 5}, {&oblast, 2}})),
                 "SELECT ST.[NAME]+' '+ST.SOCR AS NAMESTREET, ST.CODE,  ST.[INDEX] ", "FROM KLADR.dbo.STREET ST  ",
                 "WHERE ST.CODE LIKE ('%00')   ", "AND ST.CODE LIKE ''+@Cod+'%' ",
                 "ORDER BY  ST.[NAME]+' '+ST.SOCR "});
}

// Reads the row's field, not the text of a list. No dataset, a closed one, an absent field and a
// null all come back as "", which Prefix takes as a level not chosen.
std::string Tfr_KladrForm::Code(const char* field) const {
    data::TDataSet* row = dsMainData->DataSet();
    if (!row || !row->Active()) return {};
    data::TField* f = row->FindField(field);
    if (!f || f->IsNull()) return {};
    return f->AsString();
}

bool Tfr_KladrForm::RowEditing() const {
    data::TDataSet* row = dsMainData->DataSet();
    return row && (row->State() == data::TDataSetState::dsEdit || row->State() == data::TDataSetState::dsInsert);
}

// Does nothing on a row that is only being browsed, so moving the focus through the lists cannot
// change it. FieldByName raises for an unknown name; the fields before it are then already cleared
// and the rest are left.
void Tfr_KladrForm::ClearCodes(std::initializer_list<const char*> fields) {
    if (!RowEditing()) return;
    try {
        for (const char* name : fields)
            dsMainData->DataSet()->FieldByName(name).Clear();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_KladrForm::StartLoad(std::string sql, const std::shared_ptr<TKladrListSlot>& slot) {
    // A frame being freed loads nothing: letting its data source go empties the hidden region edit,
    // whose change would otherwise start a districts load that outlives the frame and writes its log
    // wherever the error log is by the time it ends.
    if (IsDestroying()) return;
    // The SQL is complete at this point, so later changes to the row's codes do not affect a load
    // already started.
    new TMyRegionThread(std::move(sql), slot); // frees itself when it ends
}

// Regions depend on no other level, so none of the key handlers reloads them. The catch covers
// only building and starting the load; the query itself runs in the thread.
void Tfr_KladrForm::LoadRegions() {
    try {
        StartLoad(BuildRegionsSQL(), oblast_);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

void Tfr_KladrForm::LoadDistricts() {
    StartLoad(BuildDistrictsSQL(Code("KL_OBLAST")), rayon_);
}

void Tfr_KladrForm::LoadTowns() {
    StartLoad(BuildTownsSQL(Code("KL_REGION"), Code("KL_OBLAST")), town_);
}

void Tfr_KladrForm::LoadSettlements() {
    try {
        StartLoad(BuildSettlementsSQL(Code("KL_TOWN"), Code("KL_REGION"), Code("KL_OBLAST")), naspunkt_);
    } catch (const rtl::Exception&) {
    }
}

void Tfr_KladrForm::LoadStreets() {
    StartLoad(BuildStreetsSQL(Code("KL_NASPUNKT"), Code("KL_TOWN"), Code("KL_REGION"), Code("KL_OBLAST")),
              street_);
}

// The confirmed code is taken from the row and kept apart from it, so later edits to the region do
// not alter it until the next Enter.
void Tfr_KladrForm::_cxOBLASTKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_RETURN) return;
    confirmedRegion_ = Code("KL_OBLAST");
    LoadDistricts();
    LoadTowns();
    LoadSettlements();
    LoadStreets();
}

// Follows the region code itself, so the districts are reloaded when the code changes without
// Enter being pressed in the region list.
void Tfr_KladrForm::rzch_oblastChange(vcl::TObject*) {
    try {
        LoadDistricts();
    } catch (const rtl::Exception&) {
    }
}

// The loads start before the focus moves, because their codes are read from the row at once and
// focusing the town list can clear the settlement and street codes.
void Tfr_KladrForm::_cxREGIONKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_RETURN) return;
    LoadTowns();
    LoadSettlements();
    LoadStreets();
    Focus(_cxTowns);
}

// Without this clearing, a leftover town or settlement code would win in Prefix and the lists
// would still show the old branch. With both empty, LoadStreets falls back to the first 5 digits
// of KL_REGION.
void Tfr_KladrForm::_cxREGIONFocusChanged(vcl::TObject*) {
    ClearCodes({"KL_TOWN", "KL_NASPUNKT", "KL_STREET"});
}

void Tfr_KladrForm::_cxTownsKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_RETURN) return;
    LoadSettlements();
    LoadStreets();
    Focus(_cxNASPUNKT);
}

void Tfr_KladrForm::_cxTownsFocusChanged(vcl::TObject*) {
    ClearCodes({"KL_NASPUNKT", "KL_STREET"});
}

// Streets are the only list below a settlement, so one load is enough.
void Tfr_KladrForm::_cxNASPUNKTKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_RETURN) return;
    LoadStreets();
    Focus(_cxStreets);
}

void Tfr_KladrForm::_cxNASPUNKTFocusChanged(vcl::TObject*) {
    ClearCodes({"KL_STREET"});
}

void Tfr_KladrForm::_cxStreetsKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_ESCAPE) {
        // The text edit is shown before it is focused, since a hidden control cannot take the
        // focus. Its visibility is also what JoinAddress tests to choose between typed and listed
        // street.
        cxStreetText->SetVisible(true);
        _cxStreets->SetVisible(false);
        Focus(cxStreetText);
    } else if (key == vcl::VK_RETURN) {
        Focus(RzDBEdit6);
    }
}

// Enter walks through the edits 6, 7, 8 and 4 in that order; the handler of RzDBEdit4 is empty, so
// the chain ends there.
void Tfr_KladrForm::RzDBEdit6KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN) Focus(RzDBEdit7);
}

void Tfr_KladrForm::RzDBEdit7KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN) Focus(RzDBEdit8);
}

void Tfr_KladrForm::RzDBEdit8KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN) Focus(RzDBEdit4);
}

// Shows an empty message until Enter has been pressed in the region list with a code in the row.
void Tfr_KladrForm::RzToolButton8Click(vcl::TObject*) {
    vcl::ShowMessage(confirmedRegion_);
}

TmkPanelKladr::TmkPanelKladr(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    frame_ = new Tfr_KladrForm(this);
    frame_->SetName("fr_KladrForm");
    frame_->SetParent(this);
    // Measured before the frame is aligned to the panel: a frame of 400 by 300 makes a panel of
    // 420 by 360.
    SetPanelSize(frame_->Width() + 20, frame_->Height() + 60);
    frame_->SetAlign(vcl::alClient);
    SetCaption("Заполнение адреса");
    SetShowButtons(true);
}

std::string TmkPanelKladr::JoinAddress() const {
    // Missing values become "" so that each part keeps its place in the joined text.
    auto field = [this](const char* name) -> std::string {
        data::TDataSet* row = frame_->dsMainData->DataSet();
        if (!row || !row->Active()) return {};
        data::TField* f = row->FindField(name);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    // A street typed by hand stands where the list's street would.
    const std::string street = frame_->cxStreetText->Visible() ? field("Street") : frame_->_cxStreets->Text();
    std::string out = frame_->_cxOBLAST->Text();
    // Seven parts follow the region, so the text has seven separators even when parts are empty:
    // region A, town C, street S, house 5 and flat 12 give A,,C,,S,5,,12.
    for (const std::string& part : {frame_->_cxREGION->Text(), frame_->_cxTowns->Text(), frame_->_cxNASPUNKT->Text(),
                                    street, field("House"), field("Korpus"), field("Flat")})
        out += "," + part;
    return out;
}

void TmkPanelKladr::AfterOk() {
    try {
        data::TDataSet* row = frame_->dsMainData->DataSet();
        // Raised here only to reach the catch below, which shows it to the user.
        if (!row) throw rtl::EDatabaseError("No client row");
        const std::string text = JoinAddress();
        // A field can be set only in edit or insert state. A row already in one of them is left
        // there, and nothing is posted here.
        if (row->State() != data::TDataSetState::dsEdit && row->State() != data::TDataSetState::dsInsert) row->Edit();
        row->FieldByName("adress_full").SetAsString(text);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    // Outside the try, so the inherited step runs even when the address could not be written.
    TmkS_CustomFormPanel::AfterOk();
}

} // namespace common
