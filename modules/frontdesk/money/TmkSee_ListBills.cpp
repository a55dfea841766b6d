#include "modules/frontdesk/money/TmkSee_ListBills.h"

#include "modules/frontdesk/money/Ignoring.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <array>
#include <string>

namespace frontdesk {

using common::TmySQL_Work;

TmkSee_ListBills::TmkSee_ListBills(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    vcl::ReadFormFile(*this, "TmkSee_ListBills.vfm");
    SetName("mkSee_ListBills");
    pmBills = vcl::FindAs<vcl::TPopupMenu>(*this, "pmBills");
    miPrintBill = vcl::FindAs<vcl::TMenuItem>(*this, "miPrintBill");
    miNewCode = vcl::FindAs<vcl::TMenuItem>(*this, "miNewCode");
    ilBills = vcl::FindAs<vcl::TImageList>(*this, "ilBills");
    // the marks: grey squares up to 12, 13 the daily report, then the four states from 24
    std::array<vcl::TColor, 28> marks{};
    marks.fill(vcl::clSilver);
    marks[13] = static_cast<vcl::TColor>(0x808000);
    marks[24] = static_cast<vcl::TColor>(0x00A000);
    marks[25] = static_cast<vcl::TColor>(0x0080FF);
    marks[26] = static_cast<vcl::TColor>(0x808080);
    marks[27] = static_cast<vcl::TColor>(0xC08000);
    common::AddMarkSquares(*ilBills, marks);
    miPrintBill->OnClick = [this](vcl::TObject*) { PrintBill(); };
    miNewCode->OnClick = [this](vcl::TObject*) { IssueNewCode(); };
    link_ = new common::Tmknew_WebLink(this);

    LoadProviderName = "clListBillsSee";
    const rtl::TDateTime today = rtl::Date();
    DateBegin = today;
    DateEnd = common::PeriodEnd(today);
    SetShowPeriod(true);
    SetShowExportButton(true);
    SetShowEditButtons(false);
    DBGridEh1->SetPopupMenu(pmBills);
    SetupColumns();
    SetupGrid();
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawCell(rect, dataCol, column, state); };
}

void TmkSee_ListBills::SetupColumns() {
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"xSGS", " ", 18},
                   {"SGS", " ", 18},
                   {"xSGS1", "Код быстрой оплаты", 96},
                   {"DATE_BILL", "Дата счета", 80},
                   {"DOCUM_CODE", "Документ - основание", 80},
                   {"NOMBER_BILL", "Номер счета", 104},
                   {"SUMMA_BILL", "Сумма счета", 80},
                   {"ID_CLIENTA", "Пациент|Код карты", 80},
                   {"FIO", "Пациент|Наименование", 150},
                   {"USER_NAME", "Врач", 160},
                   {"Obj", "Объект", 80}};
    int index = 0;
    for (const auto& c : columns) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(index >= 2);
        // the marks, the states and the footer texts keep their widths; the others share the rest
        if (index <= 2 || std::string(c.field) == "NOMBER_BILL") column.SetAutoFitColWidth(false);
        ++index;
    }
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->SetFooterRowCount(3);
    auto& number = *DBGridEh1->FindColumn("NOMBER_BILL");
    const char* texts[] = {"Итого:", " - из них клиника:", " - из них аптека:"};
    for (int row = 0; row < 3; ++row) {
        vcl::TColumnFooterEh footer;
        footer.ValueType = vcl::fvtStaticText;
        footer.Value = texts[row];
        number.SetFooter(row, footer);
    }
    auto& sum = *DBGridEh1->FindColumn("SUMMA_BILL");
    const char* summed[] = {"SUMMA_BILL", "sum2", "sum1"};
    for (int row = 0; row < 3; ++row) {
        vcl::TColumnFooterEh footer;
        footer.ValueType = vcl::fvtSum;
        footer.FieldName = summed[row];
        sum.SetFooter(row, footer);
    }
}

TmkSee_ListBills::CodeState TmkSee_ListBills::StateOf(int state) {
    switch (state) {
    case 0: return {-1, "Отсутствует"};
    case 1: return {24, "Доступен"};
    case 2: return {25, "Просрочен"};
    case 3: return {27, "Активирован"};
    case 4: return {26, "нет связки"};
    default: return {-1, ""};
    }
}

std::string TmkSee_ListBills::BillPrintParams(const std::string& billKey) {
    std::string bare;
    for (char c : billKey) {
        if (c == '{' || c == '}') continue;
        if (c == '"' || c == '\\') bare += '\\';
        bare += c;
    }
    return "{\"gl-id-bill\" : \"" + bare + "\"}";
}

std::string TmkSee_ListBills::Current(const char* field) const {
    std::string text;
    Ignoring([&] {
        auto* ds = CurrentDataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) text = ds->FieldByName(field).AsString();
    });
    return text;
}

void TmkSee_ListBills::DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    const std::string field = column ? column->FieldName() : std::string();
    if (field != "xSGS" && field != "xSGS1") {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    auto& canvas = DBGridEh1->Canvas();
    canvas.FillRect(rect);
    if (field == "xSGS") {
        Ignoring([&] {
            if (!CurrentDataSet()->FieldByName("idSvodReport").IsNull()) ilBills->Draw(canvas, rect.Left + 1, rect.Top + 1, 13);
        });
        return;
    }
    int code = -1;
    Ignoring([&] {
        auto& f = CurrentDataSet()->FieldByName("id_sostCode");
        if (!f.IsNull()) code = f.AsInteger();
    });
    const CodeState s = StateOf(code);
    if (s.Image >= 0) {
        ilBills->Draw(canvas, rect.Left, rect.Top, s.Image);
        canvas.TextOut(rect.Left + 19, rect.Top, s.Text);
    } else if (*s.Text) {
        canvas.TextOut(rect.Left + 1, rect.Top, s.Text);
    }
}

std::string TmkSee_ListBills::PeriodBeginText() const {
    return common::PeriodBeginText(DateBegin);
}

std::string TmkSee_ListBills::PeriodEndText() const {
    return common::PeriodEndText(DateEnd);
}

bool TmkSee_ListBills::HasRight() {
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string clinic = SQLWork->GetClinicID();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @dtBeg datetime; ",
                                           "declare @dtEnd datetime; ", "declare @mklogin nvarchar(50);",
                                           "declare @kindOper int;", "declare @HaveDo bit;",
                                           "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                                           "set @mklogin=" + TmySQL_Work::Quoted(Login) + ";",
                                           "set @dtBeg=" + TmySQL_Work::Quoted(PeriodBeginText()) + ";",
                                           "set @dtEnd=" + TmySQL_Work::Quoted(PeriodEndText()) + ";",
                                           "set @kindOper=1;",
                                           "exec dbo.prsys_admin_getRightsSeeReport @idglobal_clinic,@mklogin,@dtBeg,"
                                           "@dtEnd,@kindOper,@HaveDo=@HaveDo output;",
                                           "select @HaveDo;"}),
                       "dscksdfvwddsde", ds);
    SQLWork->ShowErrors();
    if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() == 0 || ds.Fields()[0].IsNull()) return false;
    return ds.Fields()[0].AsBoolean();
}

void TmkSee_ListBills::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          "set @dtbeg=" + TmySQL_Work::Quoted(PeriodBeginText()) + ";",
          "set @dtend=" + TmySQL_Work::Quoted(PeriodEndText()) + ";",
          std::string("exec dbo.prsys_reception_listBillsSee @dtbeg, @dtend;")})
        LoadSQL.Add(line);
    if (!HasRight()) {
        // a failed right batch has offered its error already; only a refusal is told
        if (SQLWork->ErrorCount() == 0) vcl::MessageDlg("Нет прав доступа!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    common::Tfr_listSystemModuls::LoadData();
    if (PrintView) {
        PrintView->SetRemoteServer(RemoteServer);
        PrintView->LoadServiceSettings();
    }
}

void TmkSee_ListBills::PrintBill() {
    if (!PrintView) return;
    if (PrintForm) PrintForm->Show();
    PrintView->HtmlLines().SetText("Выполняется запрос...");
    PrintView->ShowHtml();
    link_->Worker().SetRemoteServer(RemoteServer);
    link_->LoadSettings();
    link_->SetPath("/rpc");
    link_->Rpc().SetMethod("billprint");
    link_->Rpc().SetId(SQLWork->NewGUID());
    link_->Rpc().SetParams(BillPrintParams(Current("gl_id_bill")));
    PrintView->SetAuthorization(link_->ApiKey());
    PrintView->SetUrlPath(link_->Path());
    PrintView->PostJson(link_->Rpc().BuildRequest());
}

void TmkSee_ListBills::IssueNewCode() {
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_bill uniqueidentifier;",
                                           "declare @idglobal_Clinic uniqueidentifier;",
                                           "set @gl_id_bill=" + TmySQL_Work::Quoted(Current("gl_id_bill")) + ";",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Current("idglobal_clinic")) + ";",
                                           "exec dbo.prsys_kiosk_generate_newCodeBill @gl_id_bill, @idglobal_Clinic;"}),
                       "dscdfvgh", ds);
    SQLWork->ShowErrors();
    RefreshData();
}

} // namespace frontdesk
