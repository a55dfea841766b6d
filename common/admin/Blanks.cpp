// Numbered blanks: the series and their dialog, the receipts and their form.

#include "common/admin/Blanks.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& batch) {
    ds.Close();
    ds.SetProviderName(provider);
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    ds.Open();
}

} // namespace

// ---- the receipt

TqrKvitan::TqrKvitan(vcl::TComponent* owner) : print::TQuickRep(owner) {
    Page().PaperSize = print::A5;
    Page().Orientation = print::poLandscape;
    Page().LeftMargin = Page().TopMargin = Page().RightMargin = Page().BottomMargin = 10;
    SetReportTitle("Квитанция");
    print::TQRBand* band = AddBand(print::rbDetail, 128);
    const double half = 93;
    auto text = [&](double left, double top, double width, const std::string& caption, int size = 8) {
        auto* l = band->Add<print::TQRLabel>(left, top, width, 4.5);
        l->SetCaption(caption);
        l->Font().SetSize(size);
        return l;
    };
    auto line = [&](double left, double top, double width) {
        auto* s = band->Add<print::TQRShape>(left, top, width, 0.3);
        s->SetShape(print::qrsHorLine);
    };
    for (int i = 0; i < 2; ++i) {
        const double x = i == 0 ? 0 : half + 4;
        const std::string side = i == 0 ? "1" : "2";
        text(x + 40, 0, half - 40, "Форма КВ-1. Квитанция", 7)->SetAlignment(vcl::taRightJustify);
        text(x + 40, 4, half - 40, "Утверждена Министерством финансов", 7)->SetAlignment(vcl::taRightJustify);
        text(x + 40, 8, half - 40, "Российской Федерации от 26.05.95 г.", 7)->SetAlignment(vcl::taRightJustify);
        text(x + 40, 12, half - 40, "№ 16-00-30-46", 7)->SetAlignment(vcl::taRightJustify);
        OrgName[i] = text(x, 19, half, "", 9);
        OrgName[i]->SetName("qrOrgName" + side);
        line(x, 24, half);
        text(x, 24.5, half, "наименование организации", 6)->SetAlignment(vcl::taCenter);
        OrgAddress[i] = text(x, 30, half, "", 9);
        OrgAddress[i]->SetName("qrOrgAddress" + side);
        line(x, 35, half);
        text(x, 35.5, half, "полный адрес", 6)->SetAlignment(vcl::taCenter);
        text(x, 43, i == 0 ? 24 : 36, i == 0 ? "Квитанция №" : "Корешок квитанции №", 10);
        Number[i] = text(x + (i == 0 ? 25 : 37), 43, 25, "", 10);
        Number[i]->SetName("qrNumber" + side);
        Year[i] = text(x + 66, 43, 27, "", 10);
        Year[i]->SetName("qrYear" + side);
        text(x, 53, 30, "Ф.И.О. владельца ");
        line(x + 30, 57, half - 30);
        text(x, 61, 20, "Вид услуги");
        text(x + 20, 61, half - 20, "ветеринарные услуги");
        line(x + 20, 65, half - 20);
        text(x, 69, 18, "Журнал №");
        line(x + 18, 73, 24);
        text(x + 45, 69, 30, "Регистрационный №");
        line(x + 75, 73, half - 75);
        text(x, 78, 12, "Сумма");
        line(x + 12, 82, half - 22);
        text(x + half - 9, 78, 9, "руб.");
        text(x + 12, 82.5, half - 22, "прописью", 6)->SetAlignment(vcl::taCenter);
        text(x, 90, 28, "Квитанцию выдал");
        line(x + 28, 94, half - 28);
        text(x + 28, 94.5, half - 28, "подпись, фамилия разборчиво", 6)->SetAlignment(vcl::taCenter);
        text(x, 99, 10, "М.П.");
        text(x, 108, 30, "Квитанцию получил");
        line(x + 30, 112, half - 30);
    }
}

// ---- the series dialog

Tfr_blsakas::Tfr_blsakas(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_blsakas.vfm");
    edSer = vcl::FindAs<vcl::TDBEdit>(*this, "edSer");
    edCount = vcl::FindAs<vcl::TDBEdit>(*this, "edCount");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    DataSource = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsSeries")->Source();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetCaption("Создание серии бланков");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

// ---- the series

Tfr_newblanks::Tfr_newblanks(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_newblanks.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    N2 = vcl::FindAs<vcl::TMenuItem>(*this, "N2");
    N6 = vcl::FindAs<vcl::TMenuItem>(*this, "N6");
    N8 = vcl::FindAs<vcl::TMenuItem>(*this, "N8");
    N9 = vcl::FindAs<vcl::TMenuItem>(*this, "N9");
    clSeries = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clSeries")->DataSet();
    N6->OnClick = [this](vcl::TObject*) { CreateSeries(); };
    N9->OnClick = [this](vcl::TObject*) { N9Click(); };
}

Tfr_newblanks::~Tfr_newblanks() = default;

void Tfr_newblanks::LoadSeries() {
    work_->SetRemoteServer(RemoteServer);
    work_->MakeProvider("clslseeqaz1");
    OpenOn(*clSeries, RemoteServer, "dsclslseeqaz1", "SELECT * FROM dbo.BB_BLSER ORDER BY nser");
    clSeries->SetReadOnly(true);
}

void Tfr_newblanks::CreateSeries() {
    work_->SetRemoteServer(RemoteServer);
    work_->MakeProvider("claddsnser");
    data::TClientDataSet series("claddsnser");
    OpenOn(series, RemoteServer, "dscladdsnser", "SELECT TOP 1 * FROM dbo.BB_BLSER");
    series.Insert();
    {
        vcl::TForm form(nullptr);
        form.SetPosition(vcl::poMainFormCenter);
        auto* dialog = new Tfr_blsakas(&form);
        dialog->DataSource->SetDataSet(&series);
        if (form.ShowModal() == vcl::mrOk) {
            series.FieldByName("dtreg").SetAsDateTime(rtl::Date());
            series.FieldByName("ncount").SetAsInteger(0);
            series.Post();
            std::string error;
            series.OnReconcileError = [&](data::TClientDataSet&, data::EReconcileError& e, data::TUpdateKind,
                                          data::TReconcileAction& action) {
                error = e.Message();
                action = data::TReconcileAction::raSkip;
            };
            if (series.ApplyUpdates(0) > 0) {
                series.CancelUpdates();
                vcl::MessageDlg("Серия не сохранена: " + error, vcl::mtError, vcl::mbOK);
            }
        } else {
            series.Cancel();
        }
        dialog->DataSource->SetDataSet(nullptr);
    }
    LoadSeries();
}

void Tfr_newblanks::N9Click() {
    vcl::InputBox("Печать бланков", "Требуемое число", "0");
}

// ---- the receipts

TFrBlankKvoFin::TFrBlankKvoFin(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "TFrBlankKvoFin.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    seStart = vcl::FindAs<vcl::TSpinEdit>(*this, "seStart");
    seCount = vcl::FindAs<vcl::TSpinEdit>(*this, "seCount");
    seYear = vcl::FindAs<vcl::TSpinEdit>(*this, "seYear");
    BtnPrintPreview = vcl::FindAs<vcl::TRzToolButton>(*this, "BtnPrintPreview");
    BtnPrint = vcl::FindAs<vcl::TRzToolButton>(*this, "BtnPrint");
    clClinics = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clClinics")->DataSet();
    seYear->SetValue(rtl::YearOf(rtl::Date()));
    Receipt = new TqrKvitan(this);
    Receipt->SetName("qrKvitan");
    PrintJob = [](const print::TQRPreparedReport& report, const std::string& title) {
        print::PrintReport(report, title);
    };
    BtnPrintPreview->OnClick = [this](vcl::TObject*) { BtnPrintPreviewClick(); };
    BtnPrint->OnClick = [this](vcl::TObject*) { BtnPrintClick(); };
}

TFrBlankKvoFin::~TFrBlankKvoFin() = default;

void TFrBlankKvoFin::LoadClinics() {
    OpenOn(*clClinics, RemoteServer, "dsclEdClin", "SELECT * FROM LISTFILIALS ");
    clClinics->SetReadOnly(true);
}

void TFrBlankKvoFin::FillReceipt(TqrKvitan& report, const std::string& number) {
    std::string name, address;
    if (clClinics->Active() && !clClinics->IsEmpty()) {
        name = clClinics->FieldByName("namefilial").AsString();
        address = clClinics->FieldByName("contextfilial").AsString();
    }
    const std::string year = rtl::IntToStr(seYear->Value()) + " г.";
    for (int i = 0; i < 2; ++i) {
        report.OrgName[i]->SetCaption(name);
        report.OrgAddress[i]->SetCaption(address);
        report.Number[i]->SetCaption(number);
        report.Year[i]->SetCaption(year);
    }
}

void TFrBlankKvoFin::BtnPrintPreviewClick() {
    FillReceipt(*Receipt, "____");
    Receipt->Preview();
}

void TFrBlankKvoFin::BtnPrintClick() {
    const int start = seStart->Value();
    const int count = seCount->Value();
    if (count < 1) return;
    for (int n = start; n <= start + count - 1; ++n) {
        TqrKvitan report(nullptr);
        report.SetName("qrKv" + rtl::IntToStr(n));
        FillReceipt(report, rtl::IntToStr(n));
        PrintJob(report.Prepare(), report.Name());
    }
}

} // namespace common
