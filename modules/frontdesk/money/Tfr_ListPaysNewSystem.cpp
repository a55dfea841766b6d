#include "modules/frontdesk/money/Tfr_ListPaysNewSystem.h"

#include "modules/frontdesk/money/Ignoring.h"
#include "modules/frontdesk/money/Tfr_CorrectPayTerminal.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <any>
#include <array>
#include <vector>

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr const char* kAnyItem = "- не учитывать -";
constexpr int kHeaderRow = 10;
constexpr int xlJustify = -4130, xlCenter = -4108, xlContinuous = 1;

com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

void AllBorders(const com::DispatchPtr& range) {
    for (int edge = 7; edge <= 12; ++edge) Obj(range->Get("Borders", {edge}))->Put("LineStyle", xlContinuous);
}

void AutoFit(const com::DispatchPtr& range) {
    Obj(range->Get("Columns"))->Call("AutoFit");
}

// Opens a statement through a provider the application server makes for it.
void OpenThrough(remote::TCustomRemoteServer* server, TmySQL_Work& work, const std::string& name,
                 const std::string& statement, data::TClientDataSet& ds) {
    work.MakeProvider(name);
    ds.Close();
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(statement);
    ds.Open();
}

} // namespace

const vcl::TMethodTable<Tfr_ListPaysNewSystem>& Tfr_ListPaysNewSystem::Methods() {
    static const vcl::TMethodTable<Tfr_ListPaysNewSystem> table{
        {"cxButton1Click", &Tfr_ListPaysNewSystem::cxButton1Click},
        {"cxButton2Click", &Tfr_ListPaysNewSystem::cxButton2Click},
        {"N1Click", &Tfr_ListPaysNewSystem::N1Click},
        {"N2Click", &Tfr_ListPaysNewSystem::N2Click},
        {"N3Click", &Tfr_ListPaysNewSystem::N3Click},
        {"RzCheckBox1Click", &Tfr_ListPaysNewSystem::RzCheckBox1Click},
        {"RzPanel2MouseDown", &Tfr_ListPaysNewSystem::RzPanel2MouseDown},
        {"RzBackground11Click", &Tfr_ListPaysNewSystem::RzBackground11Click}};
    return table;
}

Tfr_ListPaysNewSystem::Tfr_ListPaysNewSystem(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_ListPaysNewSystem.vfm", Methods());
    using vcl::FindAs;
    cxDateEdit1 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    cxComboBox1 = FindAs<vcl::TcxComboBox>(*this, "cxComboBox1");
    cxComboBox2 = FindAs<vcl::TcxComboBox>(*this, "cxComboBox2");
    cxButton1 = FindAs<vcl::TRzButton>(*this, "cxButton1");
    cxButton2 = FindAs<vcl::TRzButton>(*this, "cxButton2");
    RzCheckBox1 = FindAs<vcl::TCheckBox>(*this, "RzCheckBox1");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    rzSumPanel = FindAs<vcl::TRzPanel>(*this, "rzSumPanel");
    RzPanel2 = FindAs<vcl::TRzPanel>(*this, "RzPanel2");
    RzBackground11 = FindAs<vcl::TRzLabel>(*this, "RzBackground11");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    pmExcel = FindAs<vcl::TPopupMenu>(*this, "pmExcel");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N2 = FindAs<vcl::TMenuItem>(*this, "N2");
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    ImageList2 = FindAs<vcl::TImageList>(*this, "ImageList2");
    clListAllPays = &FindAs<vcl::TClientDataSetComponent>(*this, "clListAllPays")->DataSet();
    clsumPayDs = &FindAs<vcl::TClientDataSetComponent>(*this, "clsumPayDs")->DataSet();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);

    // the marks: grey squares, 13 the daily summary report's
    std::array<vcl::TColor, 14> marks{};
    marks.fill(vcl::clSilver);
    marks[13] = static_cast<vcl::TColor>(0x808000);
    common::AddMarkSquares(*ImageList2, marks);

    const rtl::TDateTime today = rtl::Date();
    cxDateEdit1->SetDate(today);
    cxDateEdit2->SetDate(today);
    for (auto* grid : {DBGridEh1, DBGridEh2}) {
        grid->SetOptions(grid->Options() | vcl::dgRowSelect);
        grid->SetFooterColor(vcl::clYellow);
    }
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawCell(rect, dataCol, column, state); };
    // the exports read the loaded list
    cxButton2->SetEnabled(false);
    N2->SetEnabled(false);
    N3->SetEnabled(false);
}

Tfr_ListPaysNewSystem::~Tfr_ListPaysNewSystem() {
    Destroying();
}

void Tfr_ListPaysNewSystem::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

std::string Tfr_ListPaysNewSystem::PeriodBegin() const {
    return rtl::FormatDateTime("yyyymmdd", cxDateEdit1->Date()) + " 00:00:00.000";
}

std::string Tfr_ListPaysNewSystem::PeriodEnd() const {
    return common::PeriodEndText(cxDateEdit2->Date());
}

std::string Tfr_ListPaysNewSystem::ItemKey(const vcl::TcxComboBox& box) {
    const int index = box.ItemIndex();
    if (index < 1) return {};
    const auto* keys = std::any_cast<std::vector<std::string>>(&box.Items().Objects(index));
    return keys && !keys->empty() ? keys->front() : std::string();
}

void Tfr_ListPaysNewSystem::LoadCaption() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return;
    Ignoring([&] {
        const int branch = reg.ReadInteger("IDF");
        data::TClientDataSet ds;
        OpenThrough(server_, *work_, "clrrufwas", "select namefilial from listfilials where idfilial=" +
                                                      std::to_string(branch), ds);
        SetCaption("Список платежей по клинике: " + ds.Fields()[0].AsString());
    });
}

void Tfr_ListPaysNewSystem::LoadFilters() {
    cxComboBox1->Items().Clear();
    cxComboBox1->Items().Add(kAnyItem);
    cxComboBox1->SetItemIndex(0);
    cxComboBox2->Items().Clear();
    cxComboBox2->Items().Add(kAnyItem);
    cxComboBox2->SetItemIndex(0);
    data::TClientDataSet ds;
    OpenThrough(server_, *work_, "cllepimstoest", "SELECT * FROM dbo.SPK_KINDPAY ", ds);
    for (ds.First(); !ds.Eof(); ds.Next())
        cxComboBox1->Items().AddObject(ds.FieldByName("nkindpay").AsString(),
                                       std::vector<std::string>{ds.FieldByName("idkindpay").AsString()});
    ds.Close();
    ds.SetCommandText("select * from repl_AA_LISTKASS where idglobal_Clinic=dbo.getClinicID();");
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
        cxComboBox2->Items().AddObject(ds.FieldByName("nkassa").AsString(),
                                       std::vector<std::string>{ds.FieldByName("idkassa").AsString()});
}

std::string Tfr_ListPaysNewSystem::PaymentsStatement() const {
    const std::string columns =
        "SELECT CASE WHEN A.ID_CLIENTA LIKE '99-%' THEN N'Аптека' ELSE N'Клиника' END AS Obj, "
        "CASE WHEN F.namefilial IS NULL THEN B.nkassa ELSE B.nkassa + N'(' + F.namefilial + N')' END AS KASSA, "
        "D.NameDoc AS operator, R.NameDoc AS Doctor, A2.namevidr AS nvidr, G.nkindpay, "
        "dbo.fn_getClientFIONew(A.ID_CLIENTA) AS FIO, A.* "
        "FROM AA_B_PAYS A "
        "LEFT JOIN AA_LISTKASS B ON B.idkassa=A.idkassa "
        "LEFT JOIN listfilials F ON F.idfilial=B.idclinik "
        "LEFT JOIN MKUSER D ON D.mklog=A.UserLog "
        "LEFT JOIN SPK_KINDPAY G ON G.idkindpay=A.IDKINDPAY "
        "LEFT JOIN MKUSER R ON R.IDDoctor=A.IDDoctor "
        "LEFT JOIN sp_vidr A2 ON A2.idvidr=A.idvidr ";
    std::string where = "WHERE A.DTP BETWEEN " + TmySQL_Work::Quoted(PeriodBegin()) + " AND " +
                        TmySQL_Work::Quoted(PeriodEnd()) + " ";
    if (const std::string kind = ItemKey(*cxComboBox1); !kind.empty())
        where += "AND A.IDKINDPAY=" + TmySQL_Work::Quoted(kind) + " ";
    if (const std::string terminal = ItemKey(*cxComboBox2); !terminal.empty())
        where += "AND A.idkassa=" + TmySQL_Work::Quoted(terminal) + " ";
    return columns + where + "AND A.ID_CLIENTA NOT LIKE  '99-%' " + "UNION ALL " + columns + where +
           "AND A.ID_CLIENTA LIKE '99-%'";
}

void Tfr_ListPaysNewSystem::LoadPayments() {
    data::TClientDataSet right;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @dtBeg datetime;",
                                         "declare @dtEnd datetime;", "declare @mklogin nvarchar(50);",
                                         "declare @kindOper int;", "declare @HaveDo bit;",
                                         "set @idglobal_clinic=" + TmySQL_Work::Quoted(work_->GetClinicID()) + ";",
                                         "set @mklogin=" + TmySQL_Work::Quoted(Login) + ";",
                                         "set @dtBeg=" + TmySQL_Work::Quoted(PeriodBegin()) + ";",
                                         "set @dtEnd=" + TmySQL_Work::Quoted(PeriodEnd()) + ";", "set @kindOper=2;",
                                         "exec dbo.prsys_admin_getRightsSeeReport @idglobal_clinic,@mklogin,@dtBeg,"
                                         "@dtEnd,@kindOper,@HaveDo=@HaveDo output;",
                                         "select @HaveDo;"}),
                     "dscksdfvw12sde", right);
    work_->ShowErrors();
    if (!right.Active() || right.IsEmpty() || right.FieldCount() == 0) return;
    if (right.Fields()[0].IsNull() || !right.Fields()[0].AsBoolean()) {
        vcl::MessageDlg("Нет прав доступа!", vcl::mtWarning, vcl::mbOK);
        return;
    }

    // an error of the list statement reaches the module's error display; the totals stay
    loaded_ = false;
    cxButton2->SetEnabled(false);
    N2->SetEnabled(false);
    N3->SetEnabled(false);
    OpenThrough(server_, *work_, "cllwerdas", PaymentsStatement(), *clListAllPays);
    loaded_ = true;
    cxButton2->SetEnabled(true);
    N2->SetEnabled(true);
    N3->SetEnabled(true);

    clsumPayDs->Close();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @dtbeg datetime;", "declare @dtend datetime;",
                                         "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @dtbeg=" + TmySQL_Work::Quoted(PeriodBegin()) + ";",
                                         "set @dtend=" + TmySQL_Work::Quoted(PeriodEnd()) + ";",
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(work_->GetClinicID()) + ";",
                                         "exec dbo.prsys_reception_listPays @dtbeg,@dtend, @idglobal_Clinic;"}),
                     "clsumPayDs", *clsumPayDs);
    work_->ShowErrors();
    if (RzCheckBox1->Checked()) ShowTotals(true);
}

void Tfr_ListPaysNewSystem::ShowTotals(bool visible) {
    rzSumPanel->SetVisible(visible);
    if (visible) rzSumPanel->BringToFront();
}

void Tfr_ListPaysNewSystem::DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    if (!column || column->FieldName() != "xSGS") {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    auto& canvas = DBGridEh1->Canvas();
    canvas.FillRect(rect);
    Ignoring([&] {
        if (!clListAllPays->FieldByName("idSvodReport").IsNull()) ImageList2->Draw(canvas, rect.Left + 1, rect.Top + 1, 13);
    });
}

// ---- the correction

void Tfr_ListPaysNewSystem::CorrectTerminal() {
    if (!clListAllPays->Active() || clListAllPays->IsEmpty()) return;
    std::string pay, type, terminal;
    Ignoring([&] {
        pay = clListAllPays->FieldByName("idpays").AsString();
        type = clListAllPays->FieldByName("idvidr").AsString();
        terminal = clListAllPays->FieldByName("idkassa").AsString();
    });
    if (pay.empty() || !rtl::SameText(type, kCardPayment)) return;
    vcl::TForm form(this);
    auto* frame = new Tfr_CorrectPayTerminal(&form);
    frame->SetRemoteServer(server_);
    frame->LoadTerminals();
    frame->PayKey = pay;
    frame->clEdt->Append();
    frame->clEdt->FieldByName("idpays").SetAsString(pay);
    frame->clEdt->FieldByName("idkassa").SetAsString(terminal);
    frame->clEdt->FieldByName("idvidr").SetAsString(type);
    form.SetCaption("Оплата по карте. Уточнение терминала");
    form.SetPosition(vcl::poMainFormCenter);
    if (form.ShowModal() != vcl::mrOk) return;
    const int row = clListAllPays->RecNo();
    LoadPayments();
    Ignoring([&] {
        if (clListAllPays->Active()) clListAllPays->SetRecNo(row);
    });
}

// ---- the exports

void Tfr_ListPaysNewSystem::ExportSimplified() {
    Export(false);
}

void Tfr_ListPaysNewSystem::ExportExpanded() {
    Export(true);
}

void Tfr_ListPaysNewSystem::Export(bool expanded) {
    // nothing is started before the list is loaded, so no spreadsheet is left running unseen
    if (!loaded_ || !clListAllPays->Active()) return;
    auto excel = com::CreateOleObject("Excel.Application");
    excel->Put("EnableEvents", false);
    auto book = Obj(Obj(excel->Get("Workbooks"))->Call("Add"));
    auto sheet = Obj(book->Get("Worksheets", {1}));
    auto cell = [&](int r, int c) { return Obj(sheet->Get("Cells", {r, c})); };
    auto range = [&](int r1, int c1, int r2, int c2) { return Obj(sheet->Get("Range", {sheet->Get("Cells", {r1, c1}), sheet->Get("Cells", {r2, c2})})); };

    auto title = cell(1, 1);
    title->Put("Value", Caption());
    Obj(title->Get("Font"))->Put("Size", 24);

    struct Column {
        std::string field, caption;
    };
    std::vector<Column> columns;
    if (expanded)
        for (int j = 0; j < DBGridEh1->ColumnCount(); ++j)
            columns.push_back({DBGridEh1->Columns(j).FieldName(), DBGridEh1->Columns(j).TitleCaption()});
    else
        columns = {{"DTP", "Дата"}, {"VL", "Сумма"}, {"nvidr", "Тип оплаты"}, {"FIO", "Плательщик"}};
    const int c = static_cast<int>(columns.size());
    const int n = clListAllPays->RecordCount();

    for (int j = 1; j <= c; ++j) cell(kHeaderRow, j)->Put("Value", columns[j - 1].caption);
    auto styleBlock = [&](const com::DispatchPtr& block) {
        AutoFit(block);
        AllBorders(block);
    };
    auto header = range(kHeaderRow, 1, kHeaderRow, c);
    AutoFit(header);
    Obj(header->Get("Interior"))->Put("ColorIndex", 37);
    header->Put("WrapText", true);
    header->Put("HorizontalAlignment", xlJustify);
    header->Put("VerticalAlignment", xlCenter);
    AllBorders(header);

    // the rows, in one write
    std::vector<rtl::Variant> rows;
    rows.reserve(n);
    clListAllPays->DisableControls();
    const int mark = clListAllPays->RecNo();
    std::vector<data::TField*> fields(c, nullptr);
    for (int j = 0; j < c; ++j) fields[j] = clListAllPays->FindField(columns[j].field);
    for (clListAllPays->First(); !clListAllPays->Eof(); clListAllPays->Next()) {
        std::vector<rtl::Variant> row(c);
        for (int j = 0; j < c; ++j) {
            try {
                if (!fields[j]) throw rtl::Exception("no field " + columns[j].field);
                if (!expanded && columns[j].field == "DTP")
                    row[j] = fields[j]->IsNull() ? rtl::Variant() : rtl::Variant(rtl::DateOf(fields[j]->AsDateTime()));
                else
                    row[j] = fields[j]->AsVariant();
            } catch (const rtl::Exception&) {
                row[j] = std::string("err");
            }
        }
        rows.emplace_back(std::move(row));
    }
    Ignoring([&] { clListAllPays->SetRecNo(mark); });
    clListAllPays->EnableControls();
    if (n > 0) {
        try {
            auto block = range(kHeaderRow + 1, 1, kHeaderRow + n, c);
            block->Put("Value", rtl::Variant(std::move(rows)));
            styleBlock(block);
        } catch (const rtl::Exception&) {
            vcl::ShowMessage("Не могу вывести вариантный массив");
        }
    }

    const int footers = DBGridEh1->FooterRowCount();
    const std::string sum = "=sum(R[-" + std::to_string(n + 1) + "]C:R[-2]C)";
    if (expanded) {
        for (int f = 1; f <= footers; ++f)
            for (int j = 1; j <= c; ++j)
                Ignoring([&] {
                    const auto& footer = DBGridEh1->Columns(j - 1).Footer(f - 1);
                    auto at = cell(kHeaderRow + 1 + n + f, j);
                    if (footer.ValueType == vcl::fvtStaticText) {
                        at->Put("Value", footer.Value);
                    } else if (footer.ValueType == vcl::fvtSum) {
                        at->Put("FormulaR1C1", sum);
                        AutoFit(at);
                    }
                });
    } else {
        auto at = cell(kHeaderRow + 1 + n + 1, 2);
        at->Put("FormulaR1C1", sum);
        AutoFit(at);
    }
    if (footers > 0) {
        auto band = range(kHeaderRow + 2 + n, 1, kHeaderRow + 1 + n + footers, c);
        Obj(band->Get("Interior"))->Put("ColorIndex", 36);
        AllBorders(band);
    }
    excel->Put("Visible", true);
}

// ---- events

void Tfr_ListPaysNewSystem::cxButton1Click(vcl::TObject*) {
    LoadPayments();
}

void Tfr_ListPaysNewSystem::cxButton2Click(vcl::TObject*) {
    const vcl::TPoint below = cxButton2->ClientToScreen({0, cxButton2->Height()});
    pmExcel->Popup(below.X, below.Y);
}

void Tfr_ListPaysNewSystem::N1Click(vcl::TObject*) {
    CorrectTerminal();
}

void Tfr_ListPaysNewSystem::N2Click(vcl::TObject*) {
    ExportSimplified();
}

void Tfr_ListPaysNewSystem::N3Click(vcl::TObject*) {
    ExportExpanded();
}

void Tfr_ListPaysNewSystem::RzCheckBox1Click(vcl::TObject*) {
    ShowTotals(RzCheckBox1->Checked());
}

void Tfr_ListPaysNewSystem::RzPanel2MouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int) {
    if (button != vcl::mbLeft) return;
    vcl::ReleaseCapture();
    rzSumPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfr_ListPaysNewSystem::RzBackground11Click(vcl::TObject*) {
    rzSumPanel->SetVisible(false);
}

} // namespace frontdesk
