#include "modules/frontdesk/money/Tfr_listDocumsForBillAndPay.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr vcl::TColor Rgb(int r, int g, int b) {
    return static_cast<vcl::TColor>(r | (g << 8) | (b << 16));
}

} // namespace

// ---- the list

Tmk_GridOplats::Tmk_GridOplats(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_GridOplats");
    LoadProviderName = "clKartsForPay";
    SetShowPeriod(true);
    SetShowEditButtons(false);
    rzCalendarSee->SetTop(50);
    SetShowExportButton(true);
    SetCaption("Список документов к оплате");
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (auto* ds = DBGridEh1->DataSet(); ds && column) background = RowColour(*ds, column->FieldName(), background);
    };
    SetupGrid();
}

void Tmk_GridOplats::SetupGrid() {
    DBGridEh1->ClearColumns();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"DatDoc", "Дата и время", 112},
                   {"IDKart_P", "Карта", 80},
                   {"ClientInfo", "Данные по владельцу", 210},
                   {"PetInfo", "Данные по животному", 180},
                   {"DOCUM_CODE", "Документ", 80},
                   {"NameDoc", "Врач", 80},
                   {"SR", "Услуг и материалов на сумму", 80},
                   {"SUMUSL", "Всего оказано услуг на сумму (по всем документам)", 101},
                   {"txtsost", "Состояние карты", 118}};
    for (const auto& c : columns) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
        column.SetAutoFitColWidth(false);
    }
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_GridOplats::PrepareLoadSQL() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          "set @dtbeg='" + rtl::FormatDateTime("yyyymmdd", DateBegin) + "';",
          "set @dtend='" + common::PeriodEndText(DateEnd) + "';",
          std::string("exec dbo.prsys_reception_KartsForPay @dtbeg, @dtend ;")})
        LoadSQL.Add(line);
}

std::string Tmk_GridOplats::GetDocumentCode() const {
    try {
        auto* ds = CurrentDataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) return {};
        return ds->FieldByName("docum_code").AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

vcl::TColor Tmk_GridOplats::RowColour(const data::TDataSet& row, const std::string& field, vcl::TColor background) {
    try {
        auto& ds = const_cast<data::TDataSet&>(row);
        if (!ds.Active() || ds.IsEmpty()) return background;
        auto& state = ds.FieldByName("IDSOST");
        if (!state.IsNull()) {
            switch (state.AsInteger()) {
            case 2:
            case 5: background = Rgb(241, 242, 210); break;
            case 3:
            case 10: background = Rgb(253, 210, 208); break;
            case 4:
            case 11: background = Rgb(220, 252, 222); break;
            default: break;
            }
        }
        if (rtl::SameText(field, "SUMUSL")) {
            auto& sr = ds.FieldByName("SR");
            auto& done = ds.FieldByName("SUMUSL");
            if (!sr.IsNull() && !done.IsNull() && sr.AsCurrency() < done.AsCurrency()) background = Rgb(252, 95, 82);
        }
    } catch (const rtl::Exception&) {
    }
    return background;
}

// ---- the frame

Tfr_listDocumsForBillAndPay::Tfr_listDocumsForBillAndPay(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listDocumsForBillAndPay.vfm");
    RzSizePanel1 = vcl::FindAs<vcl::TRzSizePanel>(*this, "RzSizePanel1");
    RzDBEdit1 = vcl::FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit1");
    DBGridEh2 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    clServices = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clServices")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (dynamic_cast<vcl::TCustomForm*>(owner)) SizeOwnerForm(10, 20);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    Grid = new Tmk_GridOplats(RzSizePanel1);
    Grid->SetParent(RzSizePanel1);
    Grid->SetAlign(vcl::alClient);
    Grid->DateBegin = rtl::Date() - 7;
    Grid->DateEnd = common::PeriodEnd(rtl::Date());
    RzDBEdit1->SetDataSource(&Grid->dsclLoadData->Source());
    RzDBEdit1->OnChange = [this](vcl::TObject*) { RzDBEdit1Change(); };
    DBGridEh2->OnGetCellParams = [](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                    vcl::TGridDrawState state) {
        background = (state & vcl::gdSelected) ? Rgb(122, 119, 234) : vcl::clWhite;
    };
}

Tfr_listDocumsForBillAndPay::~Tfr_listDocumsForBillAndPay() {
    Destroying();
}

void Tfr_listDocumsForBillAndPay::LoadList() {
    Grid->RemoteServer = Server;
    Grid->SQLWork->SetRemoteServer(Server);
    Grid->LoadData();
}

void Tfr_listDocumsForBillAndPay::LoadServices(const std::string& documentCode) {
    ++serviceLoads_;
    loaded_ = true;
    loadedCode_ = documentCode;
    work_->SetRemoteServer(Server);
    clServices->Close();
    work_->OpenQuery(" SELECT * FROM [dbo].[fn_GetPRE_BillsSoder] (" + TmySQL_Work::Quoted(documentCode) + ")",
                     "dsclLwszrng", *clServices);
}

void Tfr_listDocumsForBillAndPay::RzDBEdit1Change() {
    try {
        // while the list reloads no row is current; the services stay until a row is
        auto* list = Grid->CurrentDataSet();
        if (!list || !list->Active()) return;
        const std::string code = Grid->GetDocumentCode();
        if (loaded_ && code == loadedCode_) return;
        LoadServices(code);
    } catch (const rtl::Exception&) {
    }
}

} // namespace frontdesk
