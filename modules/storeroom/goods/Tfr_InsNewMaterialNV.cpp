// The goods entry of a receipt invoice (Tfr_InsNewMaterialNV.h).

#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"

#include "modules/storeroom/goods/SalePrices.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

// Drives the entry of one goods line: typed values go into record_, which does the arithmetic, and
// ShowRecord writes the results back to the controls. Changes of quantity, VAT switch or
// calculation kind pass through ApplyWay, those of price or tax go directly to Recalculate, and
// both paths end in the sale-price check and a fresh read of the category prices. The flag
// showing_ keeps values set by code from being taken for typing. The connection, ids and login
// must be set before loading; Save then copies the record into the opener's line and stores the
// two switch positions for next time.
const char* const kSettingIncludesVat = "{D8D87625-ADA2-498F-922F-3DA28C64F1ED}";
// Both ids get external linkage from the extern declarations in the header; a const at namespace
// scope would otherwise be local to this unit.
const char* const kSettingKind = "{DD101F6C-E7BB-4B9D-8CB2-E8EFCAE882D9}";

namespace {

using common::TmySQL_Work;

constexpr const char* kSaleWarning = "Необходимо скорректировать цену продажи в прайсе!";
constexpr vcl::TColor kNegativeMargin = static_cast<vcl::TColor>(15395583);

std::string Shown(double value) {
    return rtl::Currency(value).ToString();
}

// A missing column and a NULL both read as 0, so callers can test or compute without checking the
// field first.
double FieldNumber(data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Missing and NULL both count as false.
bool FieldFlag(data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

} // namespace

const vcl::TMethodTable<Tfr_InsNewMaterialNV>& Tfr_InsNewMaterialNV::Methods() {
    static const vcl::TMethodTable<Tfr_InsNewMaterialNV> table{
        {"btnSaveClick", &Tfr_InsNewMaterialNV::btnSaveClick},
        {"btnCancelClick", &Tfr_InsNewMaterialNV::btnCancelClick},
        {"btnHistoryClick", &Tfr_InsNewMaterialNV::btnHistoryClick}};
    return table;
}

Tfr_InsNewMaterialNV::Tfr_InsNewMaterialNV(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      clCombSVCSv_(std::make_unique<data::TClientDataSet>()), spTX_(std::make_unique<data::TClientDataSet>()),
      clspListProisv_(std::make_unique<data::TClientDataSet>()),
      clListCategorPricesSee_(std::make_unique<data::TClientDataSet>()), dsPrices_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_InsNewMaterialNV.vfm", Methods());
    using vcl::FindAs;
    lbMaterial = FindAs<vcl::TLabel>(*this, "lbMaterial");
    lbUnit = FindAs<vcl::TLabel>(*this, "lbUnit");
    cxDBTextEdit1 = FindAs<vcl::TEdit>(*this, "cxDBTextEdit1");
    rbIncludes = FindAs<vcl::TRadioButton>(*this, "rbIncludes");
    rbExcludes = FindAs<vcl::TRadioButton>(*this, "rbExcludes");
    rgKind = FindAs<vcl::TRadioGroup>(*this, "rgKind");
    lbPriceInput = FindAs<vcl::TLabel>(*this, "lbPriceInput");
    cxDBCalcEdit1 = FindAs<vcl::TEdit>(*this, "cxDBCalcEdit1");
    cxDBLookupComboBox1 = FindAs<vcl::TComboBox>(*this, "cxDBLookupComboBox1");
    Label13 = FindAs<vcl::TLabel>(*this, "Label13");
    cxDBLabel6 = FindAs<vcl::TLabel>(*this, "cxDBLabel6");
    Label14 = FindAs<vcl::TLabel>(*this, "Label14");
    cxDBLabel5 = FindAs<vcl::TLabel>(*this, "cxDBLabel5");
    cxDBTextEdit5 = FindAs<vcl::TEdit>(*this, "cxDBTextEdit5");
    cxDBDateEdit1 = FindAs<vcl::TEdit>(*this, "cxDBDateEdit1");
    cxDBTextEdit7 = FindAs<vcl::TEdit>(*this, "cxDBTextEdit7");
    cxDBLookupComboBox2 = FindAs<vcl::TComboBox>(*this, "cxDBLookupComboBox2");
    cxDBLabel7 = FindAs<vcl::TLabel>(*this, "cxDBLabel7");
    lbWarning = FindAs<vcl::TLabel>(*this, "lbWarning");
    gridPrices = FindAs<vcl::TDBGridEh>(*this, "gridPrices");
    btnHistory = FindAs<vcl::TButton>(*this, "btnHistory");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    // The grid reaches its rows through dsPrices_, so LoadVariantPrices only has to reopen the
    // dataset for new rows to appear.
    dsPrices_->SetDataSet(clListCategorPricesSee_.get());
    gridPrices->SetDataSource(dsPrices_.get());

    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // Width and height are taken before the client alignment below, which would make the frame
        // follow the form instead: 600 by 400 gives a client area of 620 by 430.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Ввод товара в накладную");
    }
    SetAlign(vcl::alClient);

    // the keyboard path through the entry
    const auto next = [](vcl::TWinControl* to) {
        // The target is captured by value because the handler outlives the call to next.
        return [to](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == vcl::VK_RETURN) to->SetFocus();
        };
    };
    // Enter leads from quantity to price, tax, serial number, date and labels. The chain ends
    // there; the producer box is not part of it.
    cxDBTextEdit1->OnKeyDown = next(cxDBCalcEdit1);
    cxDBCalcEdit1->OnKeyDown = next(cxDBLookupComboBox1);
    cxDBLookupComboBox1->OnKeyDown = next(cxDBTextEdit5);
    cxDBTextEdit5->OnKeyDown = next(cxDBDateEdit1);
    cxDBDateEdit1->OnKeyDown = next(cxDBTextEdit7);

    // An unreadable quantity is stored as 0, which Save later refuses. The text itself stays as
    // typed, since ShowRecord does not write this box.
    cxDBTextEdit1->OnChange = [this](vcl::TObject*) {
        if (showing_) return;
        double n = 0;
        record_.COUNTS = ParseTypedNumber(cxDBTextEdit1->Text(), n) ? n : 0;
        ApplyWay();
    };
    // SetPrice puts the number into whichever field the current way treats as input, so this
    // handler needs no knowledge of the VAT switch or the kind.
    cxDBCalcEdit1->OnChange = [this](vcl::TObject*) {
        if (showing_) return;
        double v = 0;
        record_.SetPrice(ParseTypedNumber(cxDBCalcEdit1->Text(), v) ? v : 0);
        Recalculate();
    };
    // The item index is a position in taxKeys_, filled in step with the names. With keys 0, 10, 20
    // the index 2 gives 20; no selection, index -1, gives 0.
    cxDBLookupComboBox1->OnChange = [this](vcl::TObject*) {
        if (showing_) return;
        const int i = cxDBLookupComboBox1->ItemIndex();
        record_.VALUE_TAX = i >= 0 && i < static_cast<int>(taxKeys_.size()) ? taxKeys_[static_cast<std::size_t>(i)] : 0;
        Recalculate();
    };
    // The check on showing_ matters when LoadUserSettings sets the switches from code: it calls
    // ApplyWay itself once both are in place.
    rbIncludes->OnClick = [this](vcl::TObject*) {
        if (!showing_) ApplyWay();
    };
    rbExcludes->OnClick = [this](vcl::TObject*) {
        if (!showing_) ApplyWay();
    };
    rgKind->OnClick = [this](vcl::TObject*) {
        if (!showing_) ApplyWay();
    };
    cxDBLookupComboBox2->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_F3) OpenProducers();
    };
    gridPrices->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) CorrectSalePrice();
    };
    // Reads marzha from the dataset's current record, so it relies on the dataset standing on the
    // row being painted. A NULL margin reads as 0 and keeps the normal background.
    gridPrices->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                         vcl::TGridDrawState) {
        if (clListCategorPricesSee_->Active() && FieldNumber(*clListCategorPricesSee_, "marzha") < 0)
            background = kNegativeMargin;
    };
}

// The grid belongs to the frame's base part, which is destroyed after the members, so it must let
// go of dsPrices_ before that source is gone.
Tfr_InsNewMaterialNV::~Tfr_InsNewMaterialNV() {
    gridPrices->SetDataSource(nullptr);
}

void Tfr_InsNewMaterialNV::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Asks the opposite button, so with neither one checked the price counts as including VAT.
bool Tfr_InsNewMaterialNV::IncludesVat() const {
    return !rbExcludes->Checked();
}

// Anything but the first item means Total, including index -1 when nothing is selected.
TPriceKind Tfr_InsNewMaterialNV::Kind() const {
    return rgKind->ItemIndex() == 0 ? TPriceKind::PerUnit : TPriceKind::Total;
}

// ---- loading

void Tfr_InsNewMaterialNV::ReadCombination() {
    // Reads the combination that Recalculate checks against: PrMAT, isauto and pcadd come from
    // this row. The left joins keep the row even if its material or unit name is missing. When no
    // row is found, the two labels keep their former text.
    work_->MakeProvider("clCombSVCSv");
    clCombSVCSv_->Close();
    clCombSVCSv_->SetRemoteServer(server_);
    clCombSVCSv_->SetProviderName("dsclCombSVCSv");
    clCombSVCSv_->SetCommandText(TmySQL_Work::Lines(
        {" SELECT A2.NameMaterial, A3.N_EDISM AS N_E, A1.*, CAST(A1.PRICE_MATERIALS as money) AS PrMAT, ",
         "NULL as PN,  ", "NULL as PriceN ", "FROM SVC_MATERIALS_COMB A1",
         " LEFT JOIN SVC_MATERIALS A2 ON A1.ID_SVC_MATERIALS=A2.ID_SVC_MATERIALS ",
         " LEFT JOIN dbo.AA_D_EDISMLIST A3 ON A3.ID_E=A1.ID_EDISM  ",
         " WHERE A1.ID_SVC_MATERIALS_COMB=" + std::to_string(CombId)}));
    clCombSVCSv_->Open();
    if (!clCombSVCSv_->IsEmpty()) {
        lbMaterial->SetCaption(clCombSVCSv_->FieldByName("NameMaterial").AsString());
        lbUnit->SetCaption(clCombSVCSv_->FieldByName("N_E").AsString());
    }
}

// Keys and names are rebuilt together, as the combo box knows only positions. If the query does
// not open, both end up empty and any selection yields tax 0.
void Tfr_InsNewMaterialNV::LoadTaxes() {
    work_->OpenQuery("select * from sp_tax", "spTX", *spTX_);
    taxKeys_.clear();
    std::vector<std::string> names;
    if (spTX_->Active())
        for (spTX_->First(); !spTX_->Eof(); spTX_->Next()) {
            taxKeys_.push_back(spTX_->FieldByName("idtax").AsInteger());
            names.push_back(spTX_->FieldByName("ntax").AsString());
        }
    cxDBLookupComboBox1->SetItems(names);
}

// Same pairing as for taxes, but with text keys. OpenProducers calls it again, so the keys must be
// cleared here or positions would no longer match the names.
void Tfr_InsNewMaterialNV::LoadProducers() {
    work_->OpenQuery("select * from spsp_proisv", "clspListProisv", *clspListProisv_);
    producerKeys_.clear();
    std::vector<std::string> names;
    if (clspListProisv_->Active())
        for (clspListProisv_->First(); !clspListProisv_->Eof(); clspListProisv_->Next()) {
            producerKeys_.push_back(clspListProisv_->FieldByName("idproisv").AsString());
            names.push_back(clspListProisv_->FieldByName("nproisv").AsString());
        }
    cxDBLookupComboBox2->SetItems(names);
}

// Sends the purchase price just computed, so it must run after the record's arithmetic. The clinic
// is ClinicId from the opener, whereas the user settings take theirs from the work object.
void Tfr_InsNewMaterialNV::LoadVariantPrices() {
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_svc_materials_comb int;",
                                         "declare @PriceBuy money;", "set @PriceBuy=" + SqlMoney(record_.PriceZakupka),
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId),
                                         "set @id_svc_materials_comb=" + std::to_string(CombId) + ";",
                                         "exec dbo.prsys_stock_ListMaterailsVariantPrices @idglobal_Clinic,"
                                         "@id_svc_materials_comb, @PriceBuy;"}),
                     "clListCategorPricesSee", *clListCategorPricesSee_);
    work_->ShowErrors();
}

// The order matters. The combination is needed by the price check, and the tax list must be filled
// before ApplyWay so that ShowRecord can select the entry for rate 0. The closing
// LoadVariantPrices also covers the cases where Recalculate leaves the prices unread: a refusal,
// or a CombId not above 0.
void Tfr_InsNewMaterialNV::LoadMaterialComb() {
    ReadCombination();
    record_ = TGoodsEntry{};
    record_.VALUE_TAX = 0;
    record_.IncludesVat = IncludesVat();
    record_.Kind = Kind();
    LoadTaxes();
    ApplyWay();
    LoadProducers();
    LoadVariantPrices();
}

// ---- the settings

std::string Tfr_InsNewMaterialNV::SettingBatch(const char* parameter) const {
    // Declares the variables shared by reading and writing. @ValueParametr is left unset here:
    // ReadSetting receives its output in it, WriteSetting assigns it first. Both append their
    // statements to the same batch, because T-SQL variables do not outlive one.
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @userLogin nvarchar(50);",
                               "declare @idParametr uniqueidentifier;", "declare @ValueParametr nvarchar(50);",
                               "set @idglobal_Clinic=" + TmySQL_Work::Quoted(work_->GetClinicID()) + ";",
                               "set @userLogin=" + TmySQL_Work::QuotedN(Login) + ";",
                               "set @idParametr=" + TmySQL_Work::Quoted(parameter) + ";"});
}

std::string Tfr_InsNewMaterialNV::ReadSetting(const char* parameter) {
    data::TClientDataSet ds;
    work_->OpenQuery(SettingBatch(parameter) + "\r\n" +
                         TmySQL_Work::Lines({"exec dbo.prsys_stock_getUserSettingByParametr @userLogin,@idglobal_Clinic,"
                                             "@idParametr,@ValueParametr=@ValueParametr output;",
                                             "Select @ValueParametr;"}),
                     "dscljkfgd", ds);
    // The batch's final select names no column, so the value is taken by position. An unopened
    // query, no row and NULL all come back as an empty string, which LoadUserSettings treats as
    // nothing stored.
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// Errors are shown but not returned, so a caller such as Save carries on after a failed write.
void Tfr_InsNewMaterialNV::WriteSetting(const char* parameter, const std::string& value) {
    work_->ExecSQL(SettingBatch(parameter) + "\r\n" +
                   TmySQL_Work::Lines({"set @ValueParametr=" + TmySQL_Work::QuotedN(value) + ";",
                                       "exec dbo.prsys_stock_setUserSettingByParametr @userLogin,@idglobal_Clinic,"
                                       "@idParametr,@ValueParametr;"}));
    work_->ShowErrors();
}

void Tfr_InsNewMaterialNV::LoadUserSettings() {
    const std::string vat = ReadSetting(kSettingIncludesVat);
    const std::string kind = ReadSetting(kSettingKind);
    // The click handlers are held off while the stored values go in, so the way is applied once,
    // after both switches are right, instead of after each with a server query every time. Values
    // other than 0 and 1 leave the control as it was.
    showing_ = true;
    if (vat == "0") rbExcludes->SetChecked(true);
    if (vat == "1") rbIncludes->SetChecked(true);
    if (kind == "0" || kind == "1") rgKind->SetItemIndex(kind == "0" ? 0 : 1);
    showing_ = false;
    ApplyWay();
}

// ---- the arithmetic

void Tfr_InsNewMaterialNV::ApplyWay() {
    // The switches are copied into the record first; the captions are then looked up from the
    // record, so they match the way it really calculates by.
    refusal_ = record_.SetWay(IncludesVat(), Kind());
    const TPriceWay& way = PriceWay(record_.IncludesVat, record_.Kind);
    lbPriceInput->SetCaption(way.PriceCaption);
    Label13->SetCaption(way.ResultCaption1);
    Label14->SetCaption(way.ResultCaption2);
    rbExcludes->SetCaption(way.ExcludesCaption);
    rbIncludes->SetCaption(way.IncludesCaption);
    Recalculate();
}

// Results are shown even after a refusal, but then its text takes the warning label and the
// sale-price check and the server query are skipped. Otherwise each change of an input ends with a
// query for the category prices.
void Tfr_InsNewMaterialNV::Recalculate() {
    refusal_ = record_.Recalculate();
    ShowRecord();
    if (!refusal_.empty()) {
        lbWarning->SetCaption(refusal_);
        return;
    }
    // Without a loaded combination there is no sale price to compare, so the warning is cleared.
    if (clCombSVCSv_->Active() && !clCombSVCSv_->IsEmpty() &&
        SalePriceTooLow(FieldNumber(*clCombSVCSv_, "PrMAT"), FieldFlag(*clCombSVCSv_, "isauto"),
                        FieldNumber(*clCombSVCSv_, "pcadd"), record_.PriceZakupka)) {
        lbWarning->SetCaption(kSaleWarning);
        lbWarning->Font().SetColor(vcl::clRed);
        lbWarning->Font().SetStyle(vcl::fsBold);
    } else {
        lbWarning->SetCaption("");
    }
    // A CombId of 0 means no combination has been set, so there is nothing to ask the server for.
    if (CombId > 0) LoadVariantPrices();
}

void Tfr_InsNewMaterialNV::ShowRecord() {
    // A plain flag, not a counter: it is cleared at the end whatever it was before, so code that
    // sets it itself must not expect it to survive this call.
    showing_ = true;
    const TPriceWay& way = PriceWay(record_.IncludesVat, record_.Kind);
    double typed = 0;
    // The box is rewritten only if its number differs from the record's. While the user types,
    // 12.0 read as 12 equals a record price of 12 and stays, so 12.05 can be finished. Text that
    // does not parse is replaced by the record's price.
    if (!ParseTypedNumber(cxDBCalcEdit1->Text(), typed) || typed != record_.Price())
        cxDBCalcEdit1->SetText(Shown(record_.Price()));
    cxDBLabel6->SetCaption(Shown(*record_.Field(way.ResultField1)));
    cxDBLabel5->SetCaption(Shown(*record_.Field(way.ResultField2)));
    cxDBLabel7->SetCaption(Shown(record_.PriceZakupka));
    // Selects the entry whose key equals the record's tax; without a match the previous selection
    // remains.
    for (std::size_t i = 0; i < taxKeys_.size(); ++i)
        if (taxKeys_[i] == record_.VALUE_TAX) cxDBLookupComboBox1->SetItemIndex(static_cast<int>(i));
    showing_ = false;
}

// ---- the sale price and the reference books

void Tfr_InsNewMaterialNV::CorrectSalePrice() {
    auto& prices = *clListCategorPricesSee_;
    // Only a row marked with isRecalc = 1 may be corrected; a NULL or missing mark reads as 0 and
    // Enter does nothing.
    if (!prices.Active() || prices.IsEmpty() || FieldNumber(prices, "isRecalc") != 1) return;
    vcl::TForm form(nullptr);
    // The form owns the frame and frees it when it goes out of scope, so there is no delete here.
    auto* frame = new Tfr_changePrice(&form);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetCaption("Редактирование цены продажи");
    frame->SetServer(server_);
    // The id comes from the selected row, not from CombId, so the change applies to the
    // combination that row stands for.
    frame->id_svc_materials_comb = prices.FieldByName("id_svc_materials_comb").AsInteger();
    const double old = FieldNumber(prices, "price_materials");
    frame->SetPrices(old, ProposedSalePrice(old, FieldFlag(prices, "isauto"), FieldNumber(prices, "pcadd"),
                                            record_.PriceZakupka));
    if (form.ShowModal() == vcl::mrOk) {
        // The combination is read again first, since Recalculate judges the warning by its PrMAT;
        // Recalculate then also refreshes the category prices in the grid.
        ReadCombination();
        Recalculate();
    }
}

void Tfr_InsNewMaterialNV::OpenProducers() {
    // The group stays -1 if the server call fails or returns nothing, and the reference book is
    // opened with that value.
    int group = -1;
    try {
        rtl::Variant value;
        server_->AppServer()->Call("GetUserGroup", {Login, com::ByRef(value)});
        if (!value.IsEmpty() && !value.IsNull()) group = value.AsInteger();
    } catch (const rtl::Exception&) {
    }
    common::CallRefBook(common::RefBookEntry::LoadSpravN, "spsp_proisv", server_, group, "! Exception error: ");
    // The book may have changed the list, so names and keys are loaded anew.
    LoadProducers();
}

void Tfr_InsNewMaterialNV::btnHistoryClick(vcl::TObject*) {
    // Both ids for the history come from the combination row, so without one no window opens.
    if (!clCombSVCSv_->Active() || clCombSVCSv_->IsEmpty()) return;
    vcl::TForm form(nullptr);
    form.SetCaption("История закупок");
    auto* frame = new Tfr_history_sales(&form);
    frame->SetServer(server_);
    frame->id_svc_materials = static_cast<int>(FieldNumber(*clCombSVCSv_, "ID_SVC_MATERIALS"));
    frame->id_edism = static_cast<int>(FieldNumber(*clCombSVCSv_, "ID_EDISM"));
    frame->LoadHistory();
    form.ShowModal();
}

// ---- save and cancel

void Tfr_InsNewMaterialNV::CloseWith(int result) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_InsNewMaterialNV::Save() {
    // Written as a negation so that a NaN is refused along with 0 and negative numbers.
    if (!(record_.COUNTS > 0)) {
        vcl::MessageDlg("Количество должно быть больше 0!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // Serial number, date, labels and producer have no change handler that feeds the record; they
    // are collected here, at the moment of saving.
    record_.SN = cxDBTextEdit5->Text();
    record_.DE = 0;
    double day = 0;
    // DE = 0 stands for no date, and the line then gets NULL. Empty text and text that does not
    // parse both end there.
    if (!cxDBDateEdit1->Text().empty() && data::ParseDateTimeText(cxDBDateEdit1->Text(), day)) record_.DE = day;
    int labels = 0;
    // HasLabels separates a typed 0, which is stored, from text that is no whole number, which
    // becomes NULL.
    record_.HasLabels = rtl::TryStrToInt(cxDBTextEdit7->Text(), labels);
    record_.COUNTLABELS = labels;
    const int producer = cxDBLookupComboBox2->ItemIndex();
    record_.idproisv = producer >= 0 && producer < static_cast<int>(producerKeys_.size())
                           ? producerKeys_[static_cast<std::size_t>(producer)]
                           : std::string();
    // The line is written only while it is being inserted. Without such a line the settings are
    // still stored and the window still closes with OK.
    if (Line && Line->State() == data::TDataSetState::dsInsert) {
        auto& l = *Line;
        l.FieldByName("COUNTS").SetAsFloat(record_.COUNTS);
        if (record_.SN.empty()) l.FieldByName("SN").Clear();
        else l.FieldByName("SN").SetAsString(record_.SN);
        if (record_.DE == 0) l.FieldByName("DE").Clear();
        else l.FieldByName("DE").SetAsDateTime(rtl::TDateTime(record_.DE));
        if (record_.HasLabels) l.FieldByName("COUNTLABELS").SetAsInteger(record_.COUNTLABELS);
        else l.FieldByName("COUNTLABELS").Clear();
        l.FieldByName("VALUE_TAX").SetAsFloat(record_.VALUE_TAX);
        if (record_.idproisv.empty()) l.FieldByName("idproisv").Clear();
        else l.FieldByName("idproisv").SetAsString(record_.idproisv);
        l.FieldByName("PRICE_INPUT").SetAsCurrency(rtl::Currency(record_.PRICE_INPUT));
        // Post comes before the settings and the close: if it throws, neither happens and the
        // window stays open with the typed values.
        l.Post();
    }
    WriteSetting(kSettingIncludesVat, IncludesVat() ? "1" : "0");
    // With nothing selected this stores -1, which LoadUserSettings ignores, so the control keeps
    // its own default next time.
    WriteSetting(kSettingKind, std::to_string(rgKind->ItemIndex()));
    CloseWith(vcl::mrOk);
}

void Tfr_InsNewMaterialNV::Cancel() {
    // Drops the opener's unfinished line, but only in insert state, so a line already posted is
    // left alone.
    if (Line && Line->State() == data::TDataSetState::dsInsert) Line->Cancel();
    CloseWith(vcl::mrCancel);
}

void Tfr_InsNewMaterialNV::btnSaveClick(vcl::TObject*) {
    Save();
}

void Tfr_InsNewMaterialNV::btnCancelClick(vcl::TObject*) {
    Cancel();
}

} // namespace storeroom
