/*
 * Fills a frame with registers and bank terminals read from the database, preselects the defaults
 * and closes the host form with a modal result. Each name list runs parallel to an id list, so the
 * row picked in a combo box leads to its id. The constructor loads neither list and hides the
 * payment options: the caller runs LoadKKMList, and for refunds also LoadTerminals and
 * SetShowPayOptions(true). IdVidPay is taken from the radio group on a click and once more at OK.
 */
#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

// The ids UpdateKindPay puts into IdVidPay for radio positions 0 (card), 1 (account) and 2 (cash).
constexpr const char* kCard = "41740619-8817-4BB1-BE9B-A73D693B3D8E";
constexpr const char* kAccount = "D7B5244B-5F19-419D-A7CE-02AC213B3DBD";
constexpr const char* kCash = "D8B8CD25-AF79-42AA-A6E1-3C004F35E910";

// Drops braces wherever they stand: "{A1}" and "A1" both give "A1", so LoadTerminals can put
// exactly one pair back.
std::string WithoutBraces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

// Turns the selected row into its id. No selection (-1) or a row past the end gives an empty
// string: with two ids, row 1 gives the second and row 2 gives "".
std::string Selected(const vcl::TComboBox& box, const std::vector<std::string>& ids) {
    const int i = box.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ids.size())) return {};
    return ids[static_cast<std::size_t>(i)];
}

} // namespace

Tfr_ListKKMKvos::Tfr_ListKKMKvos(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The controls come from the form file, so it is read before they are looked up by name and
    // given handlers.
    vcl::ReadFormFile(*this, "Tfr_ListKKMKvos.vfm");
    using vcl::FindAs;
    Label1 = FindAs<vcl::TLabel>(*this, "Label1");
    cbKKM = FindAs<vcl::TComboBox>(*this, "cbKKM");
    rzGroupKindPays = FindAs<vcl::TRadioGroup>(*this, "rzGroupKindPays");
    gbTerminal = FindAs<vcl::TGroupBox>(*this, "gbTerminal");
    cbTerminal = FindAs<vcl::TComboBox>(*this, "cbTerminal");
    gbSumma = FindAs<vcl::TGroupBox>(*this, "gbSumma");
    edSumma = FindAs<vcl::TCurrencyEdit>(*this, "edSumma");
    RzButton1 = FindAs<vcl::TButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TButton>(*this, "RzButton2");
    rzGroupKindPays->OnClick = [this](vcl::TObject* s) { rzGroupKindPaysClick(s); };
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    // The form takes its size from the frame while the frame still has its own; alClient below
    // then makes the frame follow the form.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
    }
    SetAlign(vcl::alClient);
    sql_ = std::make_unique<common::TmySQL_Work>(this);
    SetShowPayOptions(false);
    // The terminal box stays disabled until UpdateKindPay sees the card position.
    gbTerminal->SetEnabled(false);
}

Tfr_ListKKMKvos::~Tfr_ListKKMKvos() = default;

void Tfr_ListKKMKvos::SetShowPayOptions(bool v) {
    ShowPayOptions = v;
    rzGroupKindPays->SetVisible(v);
    gbTerminal->SetVisible(v);
    gbSumma->SetVisible(v);
}

void Tfr_ListKKMKvos::LoadKKMList() {
    KKMNames.clear();
    KKMIds.clear();
    data::TClientDataSet ds;
    sql_->OpenQuery("exec dbo.pr_kkm_Seelistkkm_kvo;", "clkkmlistssee", ds);
    sql_->ShowErrors();
    try {
        if (ds.Active())
            for (ds.First(); !ds.Eof(); ds.Next()) {
                // Both fields are read before either is stored, so an exception on the second
                // cannot leave a name without its id and shift the rows after it.
                const std::string name = ds.FieldByName("kkm_discribtion").AsString();
                const std::string id = ds.FieldByName("idkkm").AsString();
                KKMNames.push_back(name);
                KKMIds.push_back(id);
            }
    } catch (const rtl::Exception&) {
    }
    cbKKM->SetItems(KKMNames);
    data::TClientDataSet def;
    sql_->OpenQuery(common::TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                                "declare @idmodul nvarchar(10);",
                                                "set @idglobal_Clinic=dbo.getClinicID();", "set @idmodul='kvo';",
                                                "select [dbo].[fnsys_kkm_getDefault_idkkm](@idmodul,@idglobal_Clinic)"}),
                    "cdfvfwsfd", def);
    sql_->ShowErrors();
    std::string id;
    if (def.Active() && !def.Eof() && !def.Fields()[0].IsNull()) id = def.Fields()[0].AsString();
    // With the selection cleared first, a default that is NULL or not in the list leaves no
    // register chosen, and OK then keeps the form open.
    cbKKM->SetItemIndex(-1);
    for (std::size_t i = 0; i < KKMIds.size(); ++i)
        if (!id.empty() && KKMIds[i] == id) {
            cbKKM->SetItemIndex(static_cast<int>(i));
            break;
        }
}

void Tfr_ListKKMKvos::LoadTerminals() {
    TerminalNames.clear();
    TerminalIds.clear();
    data::TClientDataSet ds;
    sql_->OpenQuery("exec dbo.prsys_SeeListBankTeriminals;", "dsfcfgbh", ds);
    if (sql_->ErrorCount() == 0 && ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next()) {
            TerminalNames.push_back(ds.FieldByName("nkassa").AsString());
            TerminalIds.push_back(ds.FieldByName("idkassa").AsString());
        }
    cbTerminal->SetItems(TerminalNames);
    data::TClientDataSet def;
    sql_->OpenQuery("select [dbo].[fnsys_getDefaultBankTerminal]() as f1;", "dsfcfjhgbh", def);
    if (sql_->ErrorCount() != 0) {
        sql_->ShowErrors();
        return;
    }
    if (!def.Active() || def.Eof() || def.Fields()[0].IsNull()) return;
    // The default may come with or without braces, while the match below is on exact text, so it
    // is brought to the braced form first.
    const std::string id = "{" + WithoutBraces(def.Fields()[0].AsString()) + "}";
    for (std::size_t i = 0; i < TerminalIds.size(); ++i)
        if (TerminalIds[i] == id) {
            cbTerminal->SetItemIndex(static_cast<int>(i));
            break;
        }
}

std::string Tfr_ListKKMKvos::GetSelectedKKM() const {
    return Selected(*cbKKM, KKMIds);
}

std::string Tfr_ListKKMKvos::GetSelectedTerminal() const {
    return Selected(*cbTerminal, TerminalIds);
}

void Tfr_ListKKMKvos::UpdateKindPay() {
    switch (rzGroupKindPays->ItemIndex()) {
    case 0:
        IdVidPay = kCard;
        gbTerminal->SetEnabled(true);
        break;
    case 1:
        IdVidPay = kAccount;
        gbTerminal->SetEnabled(false);
        break;
    case 2:
        IdVidPay = kCash;
        gbTerminal->SetEnabled(false);
        break;
    default:
        IdVidPay.clear();
        gbTerminal->SetEnabled(false);
        break;
    }
}

void Tfr_ListKKMKvos::RzButton1Click(vcl::TObject*) {
    // Covers a radio position that was set without a click, so IdVidPay matches the group when the
    // form closes.
    UpdateKindPay();
    if (GetSelectedKKM().empty()) return;
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_ListKKMKvos::RzButton2Click(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

void Tfr_ListKKMKvos::rzGroupKindPaysClick(vcl::TObject*) {
    UpdateKindPay();
}

} // namespace clientcards
