#include "modules/frontdesk/money/Tfr_QweekPrice.h"

#include "modules/frontdesk/money/Ignoring.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"
#include "common/rights/Tfr_CennikSEE.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <array>
#include <cmath>
#include <span>

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr const char* kSeekHostClsid = "{C46F9A49-7812-44C2-8FFA-29796417D9AA}";
constexpr const char* kSeekHostProgId = "seekhost.coSeekHost";
constexpr int kEnter = 13, kEscape = 27, kDelete = 46;

// A field's text with a decimal point whatever the workstation's separator.
std::string WithPoint(const data::TField& field) {
    std::string text = field.AsString();
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

struct ResultColumn {
    const char* field;
    const char* title;
    int width; // 0: fills
};

constexpr ResultColumn kServiceColumns[] = {{"CodeServices", "Код услуги", 80},
                                            {"NameServices", "Наименование услуги", 0},
                                            {"SGS1", "Примечание", 18},
                                            {"NameFilial", "Клиника", 100},
                                            {"PriceServices", "Цена, руб", 80},
                                            {"NameServGroup", "Наименование группы", 120}};
constexpr ResultColumn kMaterialColumns[] = {{"CodeMaterial", "Код материала", 100},
                                             {"NameMaterial", "Наименование материала", 0},
                                             {"NameEdism", "Ед.измерения", 0},
                                             {"NameFilial", "Клиника", 100},
                                             {"NameCategor", "Категория цены", 100},
                                             {"PriceMat", "Цена, руб", 100}};

} // namespace

const vcl::TMethodTable<Tfr_QweekPrice>& Tfr_QweekPrice::Methods() {
    static const vcl::TMethodTable<Tfr_QweekPrice> table{
        {"rzSeachStrKeyUp", &Tfr_QweekPrice::rzSeachStrKeyUp},
        {"RzRadioButton1Click", &Tfr_QweekPrice::RzRadioButton1Click},
        {"RzRadioButton2Click", &Tfr_QweekPrice::RzRadioButton2Click},
        {"DBGridEh1KeyUp", &Tfr_QweekPrice::DBGridEh1KeyUp},
        {"DBGridEh2KeyUp", &Tfr_QweekPrice::DBGridEh2KeyUp},
        {"N1Click", &Tfr_QweekPrice::N1Click},
        {"N3Click", &Tfr_QweekPrice::N3Click}};
    return table;
}

Tfr_QweekPrice::Tfr_QweekPrice(vcl::TComponent* owner)
    : vcl::TFrame(owner), findServer_(std::make_unique<remote::TDCOMConnection>()), connection_(findServer_.get()) {
    vcl::ReadFormFile(*this, "Tfr_QweekPrice.vfm", Methods());
    using vcl::FindAs;
    rzSeachStr = FindAs<vcl::TRzEdit>(*this, "rzSeachStr");
    RzRadioButton1 = FindAs<vcl::TRadioButton>(*this, "RzRadioButton1");
    RzRadioButton2 = FindAs<vcl::TRadioButton>(*this, "RzRadioButton2");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    pmBill = FindAs<vcl::TPopupMenu>(*this, "pmBill");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageList2 = FindAs<vcl::TImageList>(*this, "ImageList2");
    clSeachDataFd = &FindAs<vcl::TClientDataSetComponent>(*this, "clSeachDataFd")->DataSet();
    clTmpBill = &FindAs<vcl::TClientDataSetComponent>(*this, "clTmpBill")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    work_->SetRemoteServer(connection_);
    // the marks: 1 the standard service (results); 1 a service, 2 a material (the bill)
    const std::array<vcl::TColor, 2> standard{vcl::clSilver, static_cast<vcl::TColor>(0x00A000)};
    common::AddMarkSquares(*ImageList1, standard);
    const std::array<vcl::TColor, 3> kinds{vcl::clSilver, static_cast<vcl::TColor>(0xC08000),
                                           static_cast<vcl::TColor>(0x0080FF)};
    common::AddMarkSquares(*ImageList2, kinds);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawResultCell(rect, dataCol, column, state); };
    DBGridEh2->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawBillCell(rect, dataCol, column, state); };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        Ignoring([&] {
            auto* colour = clSeachDataFd->FindField("color_svc");
            if (colour && !colour->IsNull() && !colour->AsString().empty()) background = vcl::StringToColor(colour->AsString());
        });
    };
    MakeBillDataset();
    SetupSearchColumns();
}

Tfr_QweekPrice::~Tfr_QweekPrice() {
    Destroying();
}

void Tfr_QweekPrice::SetConnection(remote::TCustomRemoteServer* connection) {
    connection_ = connection ? connection : findServer_.get();
    work_->SetRemoteServer(connection_);
}

void Tfr_QweekPrice::MakeBillDataset() {
    using data::TFieldType;
    auto& bill = *clTmpBill;
    bill.Close();
    if (bill.FieldCount() == 0) {
        bill.CreateField("ID", TFieldType::ftAutoInc);
        bill.CreateField("IDType", TFieldType::ftInteger);
        bill.CreateField("NameSM", TFieldType::ftString, 250);
        bill.CreateField("NameEdism", TFieldType::ftString, 50);
        bill.CreateField("CountSM", TFieldType::ftFloat);
        bill.CreateField("PriceSM", TFieldType::ftCurrency);
        bill.CreateField("ProcentSM", TFieldType::ftFloat);
        bill.CreateField("CodeSM", TFieldType::ftString, 150);
        bill.CreateField("Itogo", TFieldType::ftCurrency, 0, data::TFieldKind::fkCalculated);
    }
    // the line's total in floating point, kept as money; a missing term leaves it empty
    bill.OnCalcFields = [](data::TDataSet& ds) {
        auto& total = ds.FieldByName("Itogo");
        const auto &price = ds.FieldByName("PriceSM"), &count = ds.FieldByName("CountSM"),
                   &percent = ds.FieldByName("ProcentSM");
        if (price.IsNull() || count.IsNull() || percent.IsNull()) {
            total.Clear();
            return;
        }
        const double value = price.AsFloat() * count.AsFloat() * (100 - percent.AsFloat()) / 100;
        total.SetAsCurrency(rtl::Currency(value));
    };
    bill.CreateDataSet();
}

void Tfr_QweekPrice::CreateAndOpenFindServer() {
    findServer_->SetServerGUID(kSeekHostClsid);
    findServer_->SetServerName(kSeekHostProgId);
    findServer_->Open();
    try {
        rtl::Variant error;
        findServer_->AppServer()->Call("SetConnectString", {0, com::ByRef(error)});
    } catch (const std::exception& e) {
        vcl::MessageDlg(std::string("CreateAndOpenFindServer() -> ") + e.what(), vcl::mtError, vcl::mbOK);
    }
    SetConnection(findServer_.get());
}

void Tfr_QweekPrice::CloseFindServer() {
    Ignoring([&] { findServer_->Close(); });
}

bool Tfr_QweekPrice::ServicesMode() const {
    return !RzRadioButton2->Checked();
}

void Tfr_QweekPrice::SetupSearchColumns() {
    clSeachDataFd->Close();
    DBGridEh1->ClearColumns();
    const bool services = ServicesMode();
    for (const auto& c : services ? std::span<const ResultColumn>(kServiceColumns) : std::span<const ResultColumn>(kMaterialColumns)) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetTitleButton(true);
        if (c.width > 0) {
            column.SetWidth(c.width);
            column.SetAutoFitColWidth(false);
        } else {
            column.SetWidth(200);
        }
        if (std::string(c.field) == "SGS1") column.SetTitleOrientation(vcl::tohVertical);
    }
}

void Tfr_QweekPrice::SearchPrices() {
    clSeachDataFd->Close();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @FindStr nvarchar(150);", "declare @isService bit;",
                                         "set @FindStr=" + TmySQL_Work::Quoted(rzSeachStr->Text()),
                                         std::string("set @isService=") + (ServicesMode() ? "1" : "0"),
                                         "exec dbo.prsys_reception_seePrices @FindStr,@isService;"}),
                     "clSeachDataFd", *clSeachDataFd);
    work_->ShowErrors();
}

void Tfr_QweekPrice::AddCurrentResult() {
    if (!clSeachDataFd->Active() || clSeachDataFd->IsEmpty()) return;
    auto& bill = *clTmpBill;
    if (bill.State() == data::TDataSetState::dsEdit || bill.State() == data::TDataSetState::dsInsert) bill.Post();
    auto& row = *clSeachDataFd;
    auto copyMoney = [](const data::TField& from, data::TField& to) {
        if (from.IsNull()) to.Clear();
        else to.SetAsCurrency(from.AsCurrency());
    };
    bill.Append();
    if (ServicesMode()) {
        bill.FieldByName("IDType").SetAsInteger(1);
        bill.FieldByName("NameSM").SetAsString(row.FieldByName("NameServices").AsString());
        copyMoney(row.FieldByName("PriceServices"), bill.FieldByName("PriceSM"));
    } else {
        bill.FieldByName("IDType").SetAsInteger(2);
        bill.FieldByName("NameSM").SetAsString(row.FieldByName("NameMaterial").AsString());
        bill.FieldByName("NameEdism").SetAsString(row.FieldByName("NameEdism").AsString());
        copyMoney(row.FieldByName("PriceMat"), bill.FieldByName("PriceSM"));
        bill.FieldByName("CodeSM").SetAsString(row.FieldByName("CodeMaterial").AsString());
    }
    bill.FieldByName("CountSM").SetAsFloat(1);
    bill.FieldByName("ProcentSM").SetAsFloat(0);
    bill.Post();
}

std::string Tfr_QweekPrice::BillLineBatch(const std::string& billKey, const data::TDataSet& line) {
    // the count keeps its fraction: numeric(18,3) where an int dropped it
    return TmySQL_Work::Lines({"declare @id_bill uniqueidentifier;", "declare @NamePosition nvarchar(250);",
                               "declare @NameEdism nvarchar(150);", "declare @CountPosition numeric(18,3);",
                               "declare @PricePosition money;", "declare @Procent float;",
                               "set @id_bill=" + TmySQL_Work::Quoted(billKey) + ";",
                               "set @NamePosition=" + TmySQL_Work::Quoted(line.FieldByName("NameSM").AsString()) + ";",
                               "set @NameEdism=" + TmySQL_Work::Quoted(line.FieldByName("NameEdism").AsString()) + ";",
                               "set @CountPosition=" + WithPoint(line.FieldByName("CountSM")) + ";",
                               "set @PricePosition=" + WithPoint(line.FieldByName("PriceSM")) + ";",
                               "set @Procent=" + WithPoint(line.FieldByName("ProcentSM")) + ";",
                               "exec dbo.prsys_insert_tmp_my_billdata @id_bill, @NamePosition, @NameEdism, "
                               "@CountPosition, @PricePosition, @Procent;"});
}

void Tfr_QweekPrice::PrintBill() {
    auto& bill = *clTmpBill;
    if (bill.State() == data::TDataSetState::dsEdit || bill.State() == data::TDataSetState::dsInsert) bill.Post();
    lastBill_ = work_->NewGUID();
    // every line is offered to the database; the refused ones are told before the page shows
    std::vector<std::string> refused;
    const int mark = bill.RecNo();
    bill.DisableControls();
    for (bill.First(); !bill.Eof(); bill.Next()) {
        work_->Errors().Clear();
        work_->ExecSQL(BillLineBatch(lastBill_, bill));
        if (work_->ErrorCount() > 0) refused.push_back(work_->GetErrorText());
    }
    Ignoring([&] { bill.SetRecNo(mark); });
    bill.EnableControls();
    if (!refused.empty()) {
        work_->Errors().Clear();
        for (const auto& text : refused) work_->Errors().Add(text);
        work_->ShowErrors();
    }

    if (PrintForm) PrintForm->Show();
    if (!PrintWebForm) return;
    PrintWebForm->SetRemoteServer(connection_);
    data::TClientDataSet page;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @id_bill uniqueidentifier;", "declare @json nvarchar(max);",
                                         "set @id_bill=" + TmySQL_Work::Quoted(lastBill_) + ";",
                                         "exec [dbo].[prsys_HTML_PriceBill] @id_bill;"}),
                     "dsclprWsedr", page);
    std::string html;
    if (work_->ErrorCount() > 0) html = work_->GetErrorText();
    else Ignoring([&] { html = page.Fields()[0].AsString(); });
    PrintWebForm->HtmlLines().SetText(html);
    PrintWebForm->ShowHtml();
}

void Tfr_QweekPrice::PrintPriceTags() {
    auto& bill = *clTmpBill;
    if (bill.State() == data::TDataSetState::dsEdit || bill.State() == data::TDataSetState::dsInsert) bill.Post();
    vcl::TForm form(nullptr);
    auto* tags = new common::Tfr_CennikSEE(&form);
    tags->SetRemoteServer(connection_);
    tags->Clinic = work_->GetClinicID();
    tags->LoadPriceCategories();
    tags->LoadLabelLayout();
    tags->EmptyList = true;
    try {
        tags->LoadOrgNameForPrices();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    tags->LoadMaterials();
    if (tags->panelFindMaterial) tags->panelFindMaterial->SetEnabled(false);
    auto& labels = tags->clListEtik();
    const int mark = bill.RecNo();
    bill.DisableControls();
    for (bill.First(); !bill.Eof(); bill.Next()) {
        if (bill.FieldByName("IDType").AsInteger() != 2) continue;
        labels.Append();
        labels.FieldByName("NameMaterial").SetAsString(bill.FieldByName("NameSM").AsString());
        labels.FieldByName("N_E").SetAsString(bill.FieldByName("NameEdism").AsString());
        labels.FieldByName("PRS").SetAsString(bill.FieldByName("PriceSM").AsString());
        labels.FieldByName("codmat").SetAsString(bill.FieldByName("CodeSM").AsString());
        labels.Post();
    }
    Ignoring([&] { bill.SetRecNo(mark); });
    bill.EnableControls();
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

// ---- drawing

void Tfr_QweekPrice::DrawResultCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
    if (!column || column->FieldName() != "SGS1") return;
    Ignoring([&] {
        auto* standard = clSeachDataFd->FindField("see_standart");
        if (standard && !standard->IsNull() && standard->AsBoolean())
            ImageList1->Draw(DBGridEh1->Canvas(), rect.Left + 1, rect.Top + 1, 1);
    });
}

void Tfr_QweekPrice::DrawBillCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    if (!column || column->FieldName() != "SGS1") {
        DBGridEh2->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    auto& canvas = DBGridEh2->Canvas();
    canvas.FillRect(rect);
    Ignoring([&] {
        const int type = clTmpBill->FieldByName("IDType").AsInteger();
        if (type == 1 || type == 2) ImageList2->Draw(canvas, rect.Left, rect.Top, type);
    });
}

// ---- events

void Tfr_QweekPrice::rzSeachStrKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != kEnter) return;
    SearchPrices();
    Ignoring([&] { DBGridEh1->SetFocus(); });
}

void Tfr_QweekPrice::RzRadioButton1Click(vcl::TObject*) {
    SetupSearchColumns();
}

void Tfr_QweekPrice::RzRadioButton2Click(vcl::TObject*) {
    SetupSearchColumns();
}

void Tfr_QweekPrice::DBGridEh1KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == kEscape) {
        Ignoring([&] {
            rzSeachStr->SetFocus();
            rzSeachStr->SelectAll();
        });
    } else if (key == kEnter) {
        AddCurrentResult();
    }
}

void Tfr_QweekPrice::DBGridEh2KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != kDelete) return;
    Ignoring([&] {
        if (clTmpBill->Active() && !clTmpBill->IsEmpty()) clTmpBill->Delete();
    });
}

void Tfr_QweekPrice::N1Click(vcl::TObject*) {
    PrintPriceTags();
}

void Tfr_QweekPrice::N3Click(vcl::TObject*) {
    PrintBill();
}

} // namespace frontdesk
