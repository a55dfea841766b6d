#include "modules/clientcards/money/Tfr_ListKKMKvos.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

constexpr const char* kCard = "41740619-8817-4BB1-BE9B-A73D693B3D8E";
constexpr const char* kAccount = "D7B5244B-5F19-419D-A7CE-02AC213B3DBD";
constexpr const char* kCash = "D8B8CD25-AF79-42AA-A6E1-3C004F35E910";

std::string WithoutBraces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

std::string Selected(const vcl::TComboBox& box, const std::vector<std::string>& ids) {
    const int i = box.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ids.size())) return {};
    return ids[static_cast<std::size_t>(i)];
}

} // namespace

Tfr_ListKKMKvos::Tfr_ListKKMKvos(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_ListKKMKvos");
    SetWidth(360);
    SetHeight(330);
    int top = 8;
    const auto place = [&](vcl::TControl* c, int height) {
        c->SetParent(this);
        c->SetBounds(8, top, 340, height);
        top += height + 6;
    };
    Label1 = new vcl::TLabel(this);
    Label1->SetCaption("Укажите ккм");
    place(Label1, 16);
    cbKKM = new vcl::TComboBox(this);
    place(cbKKM, 24);
    rzGroupKindPays = new vcl::TRadioGroup(this);
    rzGroupKindPays->SetCaption("Вид платежа");
    rzGroupKindPays->SetItems({"Картой", "На р/с", "Наличными"});
    place(rzGroupKindPays, 80);
    rzGroupKindPays->OnClick = [this](vcl::TObject* s) { rzGroupKindPaysClick(s); };
    gbTerminal = new vcl::TGroupBox(this);
    gbTerminal->SetCaption("Банковский терминал");
    place(gbTerminal, 50);
    cbTerminal = new vcl::TComboBox(this);
    cbTerminal->SetParent(gbTerminal);
    cbTerminal->SetBounds(8, 18, 320, 24);
    gbSumma = new vcl::TGroupBox(this);
    gbSumma->SetCaption("Сумма");
    place(gbSumma, 50);
    edSumma = new vcl::TCurrencyEdit(this);
    edSumma->SetParent(gbSumma);
    edSumma->SetBounds(8, 18, 160, 24);
    RzButton1 = new vcl::TButton(this);
    RzButton1->SetCaption("ОК");
    RzButton1->SetParent(this);
    RzButton1->SetBounds(180, top, 80, 26);
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2 = new vcl::TButton(this);
    RzButton2->SetCaption("Отмена");
    RzButton2->SetParent(this);
    RzButton2->SetBounds(268, top, 80, 26);
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
    }
    SetAlign(vcl::alClient);
    sql_ = std::make_unique<common::TmySQL_Work>(this);
    SetShowPayOptions(false);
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
