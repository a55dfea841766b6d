// The documents of a stock and kind (Tfr_SeeGrido.h).

#include "modules/storeroom/documents/Tfr_SeeGrido.h"

#include "modules/storeroom/documents/Tfr_datacontrol.h"
#include "modules/storeroom/editor/Tfrm_mkdocum.h"
#include "modules/storeroom/history/StockTotals.h"
#include "modules/storeroom/print/StockPrints.h"
#include "modules/storeroom/stocks/StockRacks.h"
#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listCalls.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/ComponentStream.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;

constexpr const char* kGridClass = "TDBGridEh";
constexpr const char* kPeriodBegin = "140C9F74-8232-44CE-85FA-1DAE572CA0AC";
constexpr const char* kPeriodEnd = "50688E04-6910-4B1A-8207-177C787E3854";
constexpr unsigned kUnlinkedColor = 15395583;
constexpr unsigned kUnlinkedSelectedColor = 8421631;

struct FixedColumn {
    const char* Field;
    const char* Title;
    int Width;
    bool Fitted;
};

const std::vector<FixedColumn>* FixedColumnsOf(int kind) {
    static const std::vector<FixedColumn> receipts{{"SGS1C", " ", 24, false},
                                                   {"DT", "Дата", 120, false},
                                                   {"NB", "Номер документа", 150, false},
                                                   {"NAMEPOSTAV", "Поставщик", 150, true},
                                                   {"sum_input", "Сумма входная", 80, false},
                                                   {"count_positions", "Число позиций", 80, false},
                                                   {"DOCUM_CODE", "UID", 130, true}};
    static const std::vector<FixedColumn> clients{{"DT", "Дата", 120, false},
                                                  {"NB", "Номер документа", 150, false},
                                                  {"DOCUM_CODE", "UID", 130, true},
                                                  {"sum_input", "Сумма входная", 80, false},
                                                  {"count_positions", "Число позиций", 80, false},
                                                  {"OSNOVANIE", "Документ - основание", 80, false},
                                                  {"sum_output", "Сумма выходная", 80, false}};
    static const std::vector<FixedColumn> writeOffs{{"DT", "Дата", 120, false},
                                                    {"NB", "Номер документа", 150, false},
                                                    {"DOCUM_CODE", "UID", 130, true},
                                                    {"count_positions", "Число позиций", 80, false},
                                                    {"sum_input", "Сумма входная", 80, false},
                                                    {"NM_PRICHINA", "Причина списания", 130, true}};
    static const std::vector<FixedColumn> inventories{{"SKS", " ", 24, false},
                                                      {"dtinvent", "Дата и время", 120, true},
                                                      {"NameDoc", "Автор", 180, true},
                                                      {"SKSt", "Стеллаж", 120, true},
                                                      {"DOC_PRIH", "Документы|Прихода", 160, true},
                                                      {"DOC_RASH", "Документы|Расхода", 160, true}};
    switch (kind) {
    case 1:
        return &receipts;
    case 5:
        return &clients;
    case 7:
        return &writeOffs;
    case 10:
        return &inventories;
    default:
        return nullptr;
    }
}

bool Has(const data::TDataSet& row, const char* field) {
    return row.FindField(field) != nullptr;
}

bool FieldTrue(const data::TDataSet& row, const char* field) {
    const data::TField* f = row.FindField(field);
    if (!f || f->IsNull()) return false;
    try {
        return f->AsBoolean();
    } catch (const rtl::Exception&) {
        return f->AsString() == "True" || f->AsString() == "1";
    }
}

int FieldInt(const data::TDataSet& row, const char* field) {
    const data::TField* f = row.FindField(field);
    return !f || f->IsNull() ? 0 : f->AsInteger();
}

} // namespace

const std::vector<TStockListKind>& StockListKinds() {
    static const std::vector<TStockListKind> kinds{
        {1, "Приход товара", "От поставщиков", "STOCK_PRIHOD_001", 1},
        {2, "Приход товара", "От внутренних перемещений", "STOCK_PRIHOD_002", 1},
        {4, "Приход товара", "Лоток входящих документов", "STOCK_PRIHOD_004", 1},
        {11, "Приход товара", "Авто приход", "STOCK_AUTO_001", 0},
        {5, "Расход товара", "На пациентов", "STOCK_RASHOD_005", 2},
        {6, "Расход товара", "На внутренние перемещения", "STOCK_RASHOD_006", 2},
        {7, "Расход товара", "Списание по причине", "STOCK_RASHOD_007", 2},
        {9, "Расход товара", "Лоток исходящих документов", "STOCK_RASHOD_009", 2},
        {10, "Инвентаризация", "Список инвентаризаций", "STOCK_INVENTAR_001", 0},
    };
    return kinds;
}

const TStockListKind* FindListKind(int kind) {
    for (const auto& k : StockListKinds())
        if (k.Kind == kind) return &k;
    return nullptr;
}

const vcl::TMethodTable<Tfr_SeeGrido>& Tfr_SeeGrido::Methods() {
    static const vcl::TMethodTable<Tfr_SeeGrido> table{
        {"BtnNewDocClick", &Tfr_SeeGrido::BtnNewDocClick},
        {"BtnOpenDocClick", &Tfr_SeeGrido::BtnOpenDocClick},
        {"BtnDelDocClick", &Tfr_SeeGrido::BtnDelDocClick},
        {"BtnDeleteClick", &Tfr_SeeGrido::BtnDeleteClick},
        {"RzToolButton1Click", &Tfr_SeeGrido::RzToolButton1Click},
        {"BtnMonthViewClick", &Tfr_SeeGrido::BtnMonthViewClick},
        {"DBGridEh1DblClick", &Tfr_SeeGrido::DBGridEh1DblClick},
        {"RzDBStatusPane1DblClick", &Tfr_SeeGrido::RzDBStatusPane1DblClick},
        {"RzStatusPane1Click", &Tfr_SeeGrido::RzStatusPane1Click},
        {"RzToolButton2Click", &Tfr_SeeGrido::RzToolButton2Click},
        {"xml1Click", &Tfr_SeeGrido::xml1Click},
        {"xml1C1Click", &Tfr_SeeGrido::xml1C1Click},
        {"XML2Click", &Tfr_SeeGrido::XML2Click},
        {"N10Click", &Tfr_SeeGrido::N10Click},
        {"N13Click", &Tfr_SeeGrido::N13Click},
        {"BtnPrintDocClick", &Tfr_SeeGrido::BtnPrintDocClick},
        {"N4Click", &Tfr_SeeGrido::N4Click},
        {"N6Click", &Tfr_SeeGrido::N6Click},
        {"N7Click", &Tfr_SeeGrido::N7Click},
        {"BtnStrihCodeClick", &Tfr_SeeGrido::BtnStrihCodeClick},
        {"RzToolButton3Click", &Tfr_SeeGrido::RzToolButton3Click},
        {"N1Click", &Tfr_SeeGrido::N1Click},
        {"N3Click", &Tfr_SeeGrido::N3Click},
        {"rcgjhndctjcnfnrjd1Click", &Tfr_SeeGrido::rcgjhndctjcnfnrjd1Click},
        {"N9Click", &Tfr_SeeGrido::N9Click},
        {"RzToolButton5Click", &Tfr_SeeGrido::RzToolButton5Click},
        {"RzToolButton8Click", &Tfr_SeeGrido::RzToolButton8Click},
        {"RzToolButton7Click", &Tfr_SeeGrido::RzToolButton7Click}};
    return table;
}

Tfr_SeeGrido::Tfr_SeeGrido(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    vcl::ReadFormFile(*this, "Tfr_SeeGrido.vfm", Methods());
    using vcl::FindAs;
    clListDocums = &FindAs<vcl::TClientDataSetComponent>(*this, "clListDocums")->DataSet();
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    BtnNewDoc = FindAs<vcl::TRzToolButton>(*this, "BtnNewDoc");
    BtnOpenDoc = FindAs<vcl::TRzToolButton>(*this, "BtnOpenDoc");
    BtnDelDoc = FindAs<vcl::TRzToolButton>(*this, "BtnDelDoc");
    BtnDelete = FindAs<vcl::TRzToolButton>(*this, "BtnDelete");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    BtnMonthView = FindAs<vcl::TRzToolButton>(*this, "BtnMonthView");
    BtnShowTree = FindAs<vcl::TRzToolButton>(*this, "BtnShowTree");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    BtnImportXml = FindAs<vcl::TRzToolButton>(*this, "BtnImportXml");
    pmImportXml = FindAs<vcl::TPopupMenu>(*this, "pmImportXml");
    xml1 = FindAs<vcl::TMenuItem>(*this, "xml1");
    xml1C1 = FindAs<vcl::TMenuItem>(*this, "xml1C1");
    XML2 = FindAs<vcl::TMenuItem>(*this, "XML2");
    N10 = FindAs<vcl::TMenuItem>(*this, "N10");
    N13 = FindAs<vcl::TMenuItem>(*this, "N13");
    BtnPrintDoc = FindAs<vcl::TRzToolButton>(*this, "BtnPrintDoc");
    pmPrint = FindAs<vcl::TPopupMenu>(*this, "pmPrint");
    N4 = FindAs<vcl::TMenuItem>(*this, "N4");
    N6 = FindAs<vcl::TMenuItem>(*this, "N6");
    N7 = FindAs<vcl::TMenuItem>(*this, "N7");
    BtnStrihCode = FindAs<vcl::TRzToolButton>(*this, "BtnStrihCode");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    BtnExecute = FindAs<vcl::TRzToolButton>(*this, "BtnExecute");
    pmExecute = FindAs<vcl::TPopupMenu>(*this, "pmExecute");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    rcgjhndctjcnfnrjd1 = FindAs<vcl::TMenuItem>(*this, "rcgjhndctjcnfnrjd1");
    N9 = FindAs<vcl::TMenuItem>(*this, "N9");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton8 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton8");
    RzToolButton7 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton7");
    ProgressBar1 = FindAs<vcl::TProgressBar>(*this, "ProgressBar1");
    ImgSection = FindAs<vcl::TImage>(*this, "ImgSection");
    RzSectionTitle = FindAs<vcl::TRzLabel>(*this, "RzSectionTitle");
    RzDBStatusPane1 = FindAs<vcl::TRzStatusPane>(*this, "RzDBStatusPane1");
    RzStatusPane1 = FindAs<vcl::TRzStatusPane>(*this, "RzStatusPane1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageList2 = FindAs<vcl::TImageList>(*this, "ImageList2");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    PeriodBegin = rtl::EncodeDate(2023, 1, 1);
    PeriodEnd = common::PeriodEnd(rtl::Date());
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState state) {
        if (!clListDocums->Active() || clListDocums->IsEmpty() || !IsUnlinked(*clListDocums)) return;
        const bool selected = (state & vcl::gdSelected) && (state & vcl::gdFocused);
        background = static_cast<vcl::TColor>(selected ? kUnlinkedSelectedColor : kUnlinkedColor);
    };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawCell(column, rect, dataCol, state); };
    DBGridEh1->OnDblClick = [this](vcl::TObject* sender) { DBGridEh1DblClick(sender); };
}

Tfr_SeeGrido::~Tfr_SeeGrido() {
    server_ = nullptr;
}

void Tfr_SeeGrido::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(server_);
    clListDocums->SetRemoteServer(server_);
}

void Tfr_SeeGrido::SetStockId(int id) {
    stockId_ = id;
}

void Tfr_SeeGrido::SetStockCaption(const std::string& text) {
    stockCaption_ = text;
}

void Tfr_SeeGrido::SetSectionCaption(int imageIndex, const std::string& text) {
    RzSectionTitle->SetCaption(text);
    if (imageIndex >= 0 && imageIndex < ImageList2->Count()) ImageList2->GetBitmap(imageIndex, ImgSection->Picture().Bitmap());
}

// ---- loading

void Tfr_SeeGrido::ReadPeriod() {
    auto read = [this](const char* id, const char* alias) {
        data::TClientDataSet ds;
        work_->OpenQuery("select cast ([dbo].[fnsys_admin_getParametrValueOfModul]('" + std::string(id) +
                             "') as datetime) as " + alias + ";",
                         "clPeriodGet", ds);
        try {
            if (ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull()) return ds.Fields()[0].AsDateTime();
        } catch (const rtl::Exception&) {
        }
        return rtl::EncodeDate(2023, 1, 1);
    };
    PeriodBegin = read(kPeriodBegin, "dtbeg");
    PeriodEnd = read(kPeriodEnd, "dtend");
    work_->Errors().Clear();
}

std::string Tfr_SeeGrido::ListBatch(int kind, int stockId, const std::string& stockClinic, bool multiClinic,
                                    const std::string& begin, const std::string& end) {
    const std::string stock = std::to_string(stockId);
    // no stock chosen yet: no clinic either, and the list comes back empty instead of failing on ''
    const std::string clinic = stockClinic.empty() ? std::string("NULL") : TmySQL_Work::Quoted(stockClinic);
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
        return TmySQL_Work::Lines({"declare @SUBTYPE_DOC int;", "declare @ID_PSTOCK int;",
                                   "declare @idglobal_clinic uniqueidentifier;", "declare @dtbeg datetime;",
                                   "declare @dtend datetime;", "set @SUBTYPE_DOC=" + std::to_string(kind) + ";",
                                   "set @ID_PSTOCK=" + stock + ";", "set @idglobal_clinic=" + clinic + ";",
                                   "set @dtbeg='" + begin + "';", "set @dtend='" + end + "';",
                                   "exec dbo.prsys_stock_listDocumetsInClinicInStock "
                                   "@SUBTYPE_DOC,@ID_PSTOCK,@idglobal_clinic,@dtbeg,@dtend;"});
    case 4:
    case 9:
        return TmySQL_Work::Lines(
            {std::string("SELECT * FROM ") + (multiClinic ? "repl_V_D_STOCKDOCUMS" : "V_D_STOCKDOCUMS"),
             std::string("WHERE ") + (kind == 4 ? "TAG_STOCK=" : "ID_PSTOCK=") + stock + " AND TYPE_DOC=2",
             "AND DT BETWEEN '" + begin + "' AND '" + end + "'" + (multiClinic ? " AND idglobal_clinic=" + clinic : ""),
             "ORDER BY DT DESC"});
    case 10:
        return TmySQL_Work::Lines({"declare @idStock int;", "declare @idglobal_Clinic uniqueidentifier;",
                                   "set @idStock=" + stock + ";",
                                   "set @idglobal_Clinic=" + (multiClinic ? clinic : std::string("dbo.getClinicID()")) + ";",
                                   "exec dbo.prsys_stock_inventar_seeListINventars @idStock, @idglobal_Clinic;"});
    case 11:
        if (multiClinic)
            return TmySQL_Work::Lines(
                {"SELECT n.*, (SELECT MAX(u.NameDoc) FROM repl_mkuser u WHERE u.idglobal_clinic=n.idglobal_clinic "
                 "AND u.IDDoctor=n.idAvtor) AS NameDoc, n.txDataN AS DT",
                 "FROM repl_AA_TT_NAKLIST n", "WHERE n.IdStock=" + stock + " AND n.idglobal_clinic=" + clinic,
                 "ORDER BY n.txDataN DESC"});
        return TmySQL_Work::Lines({"SELECT n.*, (SELECT MAX(u.NameDoc) FROM mkuser u WHERE u.IDDOCTOR=n.idAvtor) AS "
                                   "NameDoc, n.txDataN AS DT",
                                   "FROM AA_TT_NAKLIST n", "WHERE n.IdStock=" + stock, "ORDER BY n.txDataN DESC"});
    default:
        return {};
    }
}

void Tfr_SeeGrido::Load_Data_of_Grid() {
    ReadPeriod();
    const std::string begin = rtl::FormatDateTime("yyyymmdd hh:nn:ss:zzz", PeriodBegin);
    const std::string end = rtl::FormatDateTime("yyyymmdd hh:nn:ss:zzz", PeriodEnd);
    LoadLayout();
    clListDocums->Close();
    clListDocums->SetRemoteServer(server_);
    clListDocums->SetProviderName("dsclListDocums");
    clListDocums->SetCommandText(ListBatch(Kind, stockId_, StockClinic, MultiClinic, begin, end));
    if (!clListDocums->CommandText().empty()) {
        work_->MakeProvider("clListDocums");
        clListDocums->Open();
    }
    SetupToolbar();
}

void Tfr_SeeGrido::LoadLayout() {
    const TStockListKind* kind = FindListKind(Kind);
    if (kind && Kind != 10) {
        work_->MakeProvider("clSave");
        data::TClientDataSet layout;
        layout.SetProviderName("dsclSave");
        layout.SetRemoteServer(server_);
        layout.SetCommandText("SELECT tablestream FROM cfg_AA_MK_LISTTABLES WHERE idtable=" +
                              TmySQL_Work::Quoted(kind->LayoutId));
        try {
            layout.Open();
            if (!layout.IsEmpty() && !layout.Fields()[0].IsNull()) {
                std::string bytes = layout.Fields()[0].AsBytes();
                std::string_view image = bytes;
                if (!image.empty() && static_cast<unsigned char>(image[0]) == 0xFF) image = vcl::UnwrapResource(image);
                const vcl::TStreamNode node = vcl::ReadBinaryStream(image);
                if (!rtl::SameText(node.ClassName, kGridClass))
                    throw vcl::EReadError("Class " + node.ClassName + " may not be created here");
                // the grid holds no other component: a layout naming one is refused before the grid changes
                if (!node.Children.empty())
                    throw vcl::EReadError("Class " + node.Children.front().ClassName + " may not be created here");
                static const std::vector<std::string> nothingBelow;
                vcl::TReadOptions options;
                options.AllowedClasses = &nothingBelow;
                options.SkipUnknownProperties = true;
                auto* source = DBGridEh1->DataSource();
                DBGridEh1->SetDataSource(nullptr);
                struct Reattach {
                    vcl::TDBGridEh* grid;
                    data::TDataSource* source;
                    ~Reattach() { grid->SetDataSource(source); }
                } reattach{DBGridEh1, source};
                const std::string name = DBGridEh1->Name();
                DBGridEh1->ClearColumns();
                vcl::ReadComponent(node, DBGridEh1, options);
                DBGridEh1->SetName(name);
            }
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Ошибка -> " + e.Message(), vcl::mtError, vcl::mbOK);
        }
    }
    ApplyFixedColumns();
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->SetSortLocal(true);
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghRowHighlight | vcl::dghMultiSortMarking |
                            vcl::dghAutoSortMarking | vcl::dghIncSearch | vcl::dghHighlightFocus);
}

void Tfr_SeeGrido::ApplyFixedColumns() {
    const auto* columns = FixedColumnsOf(Kind);
    if (!columns) return;
    DBGridEh1->ClearColumns();
    for (const auto& c : *columns) {
        auto& column = DBGridEh1->AddColumn(c.Field);
        column.SetTitleCaption(c.Title);
        column.SetWidth(c.Width);
        column.SetColor(vcl::clWhite);
        column.SetTitleButton(true);
        column.SetAutoFitColWidth(c.Fitted);
    }
}

std::optional<TGridButtons> Tfr_SeeGrido::ToolbarOf(int kind, bool multiClinic, bool ownStock, TGridButtons current) {
    TGridButtons b;
    b.Receive = false;
    switch (kind) {
    case 1:
        if (multiClinic) {
            b.New = b.Edit = b.View = b.Delete = ownStock;
        } else {
            b.Delete = current.Delete;
        }
        return b;
    case 2:
    case 5:
        b.New = b.Edit = false;
        return b;
    case 4:
        b.New = b.Edit = b.View = b.Delete = false;
        b.Receive = true;
        return b;
    case 6:
    case 7:
    case 10:
    case 11:
        return b;
    case 9:
        b.New = b.Edit = b.View = b.Delete = false;
        return b;
    default:
        return std::nullopt;
    }
}

void Tfr_SeeGrido::SetupToolbar() {
    TGridButtons current{BtnNewDoc->Visible(), BtnOpenDoc->Visible(), BtnDelDoc->Visible(), BtnDelete->Visible(),
                         RzToolButton1->Visible()};
    const auto b = ToolbarOf(Kind, MultiClinic, rtl::SameText(StockClinic, OwnClinic), current);
    if (!b) return;
    BtnNewDoc->SetVisible(b->New);
    BtnOpenDoc->SetVisible(b->Edit);
    BtnDelDoc->SetVisible(b->View);
    BtnDelete->SetVisible(b->Delete);
    RzToolButton1->SetVisible(b->Receive);
}

// ---- cells

TCellPicture Tfr_SeeGrido::CellPictureOf(const std::string& field, const data::TDataSet& row) {
    TCellPicture p;
    if (rtl::SameText(field, "SGS")) {
        if (FieldInt(row, "SOST_DOCUM") == 1) p = {1, 21, {}, 0};
    } else if (rtl::SameText(field, "SKS")) {
        if (FieldInt(row, "st_inventar") == 1) p = {1, 43, {}, 0};
    } else if (rtl::SameText(field, "SKSt")) {
        if (FieldTrue(row, "isStell")) {
            const data::TField* name = row.FindField("Name_stockStel");
            p = {1, 52, name ? name->AsString() : std::string(), 20};
        } else {
            p = {0, -1, "без учета стеллажей", 0};
        }
    } else if (rtl::SameText(field, "SGS1C")) {
        if (FieldTrue(row, "seeUchet")) p = {2, 10, {}, 0};
    }
    return p;
}

bool Tfr_SeeGrido::IsUnlinked(const data::TDataSet& row) {
    if (!Has(row, "gl_ID_DOCUM")) return false;
    return row.FieldByName("gl_ID_DOCUM").AsString().empty();
}

void Tfr_SeeGrido::DrawCell(vcl::TColumnEh* column, const vcl::TRect& rect, int dataCol, unsigned state) {
    DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
    if (!column || !clListDocums->Active() || clListDocums->IsEmpty()) return;
    const TCellPicture p = CellPictureOf(column->FieldName(), *clListDocums);
    vcl::TCanvas& canvas = DBGridEh1->Canvas();
    if (p.Index >= 0) {
        const vcl::TImageList* list = p.List == 2 ? ImageList2 : ImageList1;
        if (p.Index < list->Count()) list->Draw(canvas, rect.Left + 2, rect.Top + 1, p.Index);
    }
    if (!p.Text.empty()) {
        if (p.Index < 0) {
            canvas.Brush().SetColor(vcl::clWhite);
            canvas.FillRect(rect);
        }
        canvas.TextOut(rect.Left + p.TextOffset + 2, rect.Top + 2, p.Text);
    }
}

// ---- the row

std::string Tfr_SeeGrido::RowText(const char* field) const {
    if (!clListDocums->Active() || clListDocums->IsEmpty()) return {};
    const data::TField* f = clListDocums->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

std::string Tfr_SeeGrido::FocusedField() const {
    const vcl::TColumnEh* column = DBGridEh1->SelectedField();
    return column ? column->FieldName() : std::string();
}

void Tfr_SeeGrido::Reopen() {
    clListDocums->Close();
    if (!clListDocums->CommandText().empty()) clListDocums->Open();
}

void Tfr_SeeGrido::RefreshQuietly() {
    try {
        if (clListDocums->Active()) clListDocums->Refresh();
    } catch (const rtl::Exception&) {
    }
}

// ---- documents

bool Tfr_SeeGrido::CanChangeDocument() {
    work_->MakeProvider("clCanDel");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclCanDel");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select dbo.fn_CanDelete_DOCUM(" + TmySQL_Work::QuotedN(RowText("DOCUM_CODE")) + ") as cnt");
    ds.Open();
    return ds.IsEmpty() || ds.Fields()[0].IsNull() || ds.Fields()[0].AsInteger() < 1;
}

void Tfr_SeeGrido::OpenDocument(int mode) {
    auto editor = std::make_unique<Tfrm_mkdocum>(this);
    editor->SetConnection(server_);
    editor->ClinicId = StockClinic;
    editor->LinesClinicId = StockClinic;
    editor->CurrentClinicId = work_->GetClinicID();
    editor->Login = Login;
    const TStockListKind* kind = FindListKind(Kind);
    editor->TypeDoc = kind && kind->Class == 2 ? 2 : 1;
    editor->OpenMode = mode;
    editor->SubTypeDoc = Kind;
    editor->StockId = stockId_;
    if (mode == 2 || mode == 3) {
        editor->CallerDocumCode = RowText("DOCUM_CODE");
        editor->DocumCode = editor->CallerDocumCode;
        editor->DocumId = RowText("gl_ID_DOCUM");
        if (Kind == 10) {
            const std::string focused = FocusedField();
            if (rtl::SameText(focused, "DOC_PRIH")) {
                editor->CallerDocumCode = RowText("DOC_PRIH");
                editor->SubTypeDoc = 1;
                editor->TypeDoc = 1;
            } else if (rtl::SameText(focused, "DOC_RASH")) {
                editor->CallerDocumCode = RowText("DOC_RASH");
                editor->SubTypeDoc = 7;
                editor->TypeDoc = 2;
            }
            if (!editor->CallerDocumCode.empty()) {
                // the inventory's row names its documents by code: their global keys come from the header
                editor->DocumCode = editor->CallerDocumCode;
                data::TClientDataSet ds;
                work_->OpenQuery("select gl_ID_DOCUM from repl_AA_D_STOCKDOCUMS where DOCUM_CODE=" +
                                     TmySQL_Work::QuotedN(editor->CallerDocumCode) +
                                     " and idglobal_clinic=" + TmySQL_Work::Quoted(StockClinic),
                                 "clInvDoc", ds);
                if (ds.Active() && !ds.IsEmpty()) editor->DocumId = ds.Fields()[0].AsString();
            }
        }
    }
    if (mode == 4) {
        const std::string code = RowText("DOCUM_CODE");
        editor->CallerDocumCode = code;
        if (!CanChangeDocument()) {
            vcl::MessageDlg("Удаление документа невозможно! Т.к. он создан автоматически при инвентаризации! ",
                            vcl::mtWarning, vcl::mbOK);
        } else if (vcl::MessageDlg("Вы хотите удалить документ " + code + ". Восстановление невозможно! ",
                                   vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            if (MultiClinic) {
                work_->Errors().Clear();
                work_->ExecSQL("exec dbo.repl_pr_Delete_Stock_Document " + TmySQL_Work::Quoted(StockClinic) + "," +
                               TmySQL_Work::QuotedN(code));
                if (work_->ErrorCount() > 0) vcl::MessageDlg(work_->GetErrorText(), vcl::mtError, vcl::mbOK);
            } else {
                rtl::Variant rows;
                server_->AppServer()->Call("MKDELETE_NAKLAD", {code, com::ByRef(rows)});
            }
            Reopen();
        }
    } else if (mode == 1 || mode == 3) {
        try {
            editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
        } catch (const std::exception& e) {
            editor->AddLog(std::string("SET_MAIN_PROPERTES_OF_DOCUMENT() -> ") + e.what());
        }
        editor->ShowModal();
    } else if (mode == 2) {
        if (CanChangeDocument()) {
            editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
            editor->ShowModal();
        } else {
            vcl::MessageDlg("Редактирование документа невозможно! Т.к. он создан автоматически при инвентаризации! ",
                            vcl::mtWarning, vcl::mbOK);
        }
    }
    editor.reset();
    RefreshQuietly();
}

void Tfr_SeeGrido::ReceiveTransfer() {
    if (RowText("SOST_DOCUM") == "1") {
        vcl::MessageDlg("На основании указанного документа,\r уже создан документ постановки материала на склад!",
                        vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (vcl::MessageDlg("Создать документ прихода на основании\rпоступившего документа передачи материалов?",
                        vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    RzToolButton1->SetEnabled(false);
    struct Enable {
        vcl::TRzToolButton* button;
        ~Enable() { button->SetEnabled(true); }
    } enable{RzToolButton1};
    const std::string parent = RowText("DOCUM_CODE");
    const std::string sender = RowText("ID_PSTOCK");
    std::string code;
    {
        Tfrm_mkdocum editor(nullptr);
        editor.SetConnection(server_);
        editor.TypeDoc = 1;
        editor.SubTypeDoc = 2;
        code = editor.GenerateStockDocumCode();
    }
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @parent_docum_code nvarchar(150);", "declare @_NB nvarchar(150);", "declare @_ID_tag_stocka int;",
         "declare @Current_Docum_Code nvarchar(150);", "declare @self_ID_STOCKA int;", "declare @dt datetime;",
         "set @parent_docum_code=" + TmySQL_Work::QuotedN(parent) + ";", "set @_NB=" + TmySQL_Work::QuotedN("Пр-" + code) + ";",
         "set @_ID_tag_stocka=" + std::to_string(sender.empty() ? 0 : std::stoi(sender)) + ";",
         "set @Current_Docum_Code=" + TmySQL_Work::QuotedN(code) + ";", "set @self_ID_STOCKA=" + std::to_string(stockId_) + ";",
         "set @dt='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + "';",
         "exec dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock  "
         "@parent_docum_code,@_NB,@_ID_tag_stocka,@Current_Docum_Code,@self_ID_STOCKA,@dt"}));
    work_->ShowErrors();
    RefreshQuietly();
    Reopen();
}

// ---- inventories

bool Tfr_SeeGrido::ShowMadeScreen(const std::string& key, const std::string& caption, const std::string& id,
                                  bool rackMode) {
    auto maker = common::FindFrameMaker(kStockFamily, key);
    if (!maker) return false;
    vcl::TForm form(this);
    form.SetCaption(caption);
    form.SetPosition(vcl::poMainFormCenter);
    common::TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.DoctorId = DoctorId;
    context.TableKey = id;
    context.RunCode = stockId_;
    context.HasCabinet = rackMode;
    context.Host = this;
    if (auto* frame = maker(form, context)) frame->SetAlign(vcl::alClient);
    form.ShowModal();
    return true;
}

void Tfr_SeeGrido::StartInventory() {
    rtl::Variant guid;
    server_->AppServer()->Call("GenerGUID", {com::ByRef(guid)});
    const std::string id = guid.AsString();
    if (id.empty()) return;
    std::string rack = "null";
    bool rackMode = false;
    if (vcl::MessageDlg("Выбрать стеллаж для инвентаризации?", vcl::mtInformation, vcl::mbYes | vcl::mbNo) ==
        vcl::mrYes) {
        std::string chosen;
        if (!ChooseRack(this, server_, stockId_, StockClinic, chosen)) return;
        rack = TmySQL_Work::Quoted(chosen);
        rackMode = true;
    }
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @newCode uniqueidentifier;", "declare @idDoctor int;", "declare @idStock int;",
         "declare @idStockStell uniqueidentifier;", "set @newCode=" + TmySQL_Work::Quoted(id) + ";",
         "set @idDoctor=" + std::to_string(DoctorId) + ";", "set @idStock=" + std::to_string(stockId_) + ";",
         "set @idStockStell=" + rack + ";", "exec dbo.pr_PreINVENT_DOC @newCode,@idDoctor,@idStock,@idStockStell;"}));
    work_->ShowErrors();
    ShowMadeScreen("Tfr_INVENT", rackMode ? "Инвентаризация по стеллажу" : "Инвентаризация по складу", id, rackMode);
}

void Tfr_SeeGrido::OpenInventory() {
    const std::string id = RowText("idinventar");
    if (RowText("st_inventar") == "1") {
        vcl::MessageDlg("Редактирование проведеного документа невозможно!", vcl::mtWarning, vcl::mbOK);
        ShowMadeScreen("Tfr_INVENT.view", "Инвентаризация. РЕЖИМ ПРОСМОТРА.", id, false);
    } else {
        ShowMadeScreen("Tfr_INVENT", "Инвентаризация. Ввод данных.", id, false);
    }
    Reopen();
}

void Tfr_SeeGrido::DeleteInventory() {
    const std::string id = RowText("idinventar");
    const std::string state = RowText("st_inventar");
    if (state == "0" || (state.empty() && !id.empty())) {
        if (vcl::MessageDlg("Удалить не проведенную инвентаризацию?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        work_->Errors().Clear();
        work_->ExecSQL("exec dbo.pr_DelINVENT_Doc " + TmySQL_Work::Quoted(id));
        work_->ShowErrors();
        Reopen();
    } else if (state == "1" && !id.empty()) {
        if (vcl::MessageDlg("Вы хотите откатить инвентаризаци? Документы прихода и расхода будут удалены, список "
                            "остатков останется.",
                            vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            work_->Errors().Clear();
            work_->ExecSQLCollect(TmySQL_Work::Lines(
                {"declare @idglobal_Clinic uniqueidentifier;", "declare @idinventar uniqueidentifier;",
                 "set @idglobal_Clinic=" + TmySQL_Work::Quoted(StockClinic) + ";",
                 "set @idinventar=" + TmySQL_Work::Quoted(id) + ";",
                 "exec dbo.prsys_stock_RollBackInventarisation @idinventar, @idglobal_Clinic;"}));
            work_->ShowErrors();
        }
        Reopen();
    }
}

// ---- the toolbar and the grid

void Tfr_SeeGrido::BtnNewDocClick(vcl::TObject*) {
    if (Kind == 10) {
        if (vcl::MessageDlg("Вы действительно хотите выполнить инвентаризацию?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) == vcl::mrYes)
            StartInventory();
        Reopen();
    } else if (Kind == 11) {
        ShowMadeScreen("Tfr_autonakl", "Авто приход", {}, false);
        Reopen();
    } else {
        OpenDocument(1);
    }
}

void Tfr_SeeGrido::BtnOpenDocClick(vcl::TObject*) {
    if (Kind == 10) {
        OpenInventory();
    } else if (Kind == 11) {
        ShowMadeScreen("Tfr_autonakl", "Авто приход", RowText("idn"), false);
        Reopen();
    } else {
        OpenDocument(2);
    }
}

void Tfr_SeeGrido::BtnDelDocClick(vcl::TObject*) {
    if (Kind == 10) {
        const std::string f = FocusedField();
        if (rtl::SameText(f, "DOC_PRIH") || rtl::SameText(f, "DOC_RASH")) OpenDocument(3);
    } else if (Kind == 11) {
        ShowMadeScreen("Tfr_autonakl", "Авто приход", RowText("idn"), false);
    } else {
        OpenDocument(3);
    }
}

void Tfr_SeeGrido::BtnDeleteClick(vcl::TObject*) {
    if (Kind == 10) {
        DeleteInventory();
    } else if (Kind == 11) {
        if (vcl::MessageDlg("Вы действительно хотите удалить автонакладную?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) ==
            vcl::mrYes) {
            work_->Errors().Clear();
            work_->ExecSQL("exec dbo.pr_DeleteAutoNaklad " + TmySQL_Work::Quoted(RowText("idn")));
            work_->ShowErrors();
        }
        Reopen();
    } else {
        OpenDocument(4);
    }
}

void Tfr_SeeGrido::RzToolButton1Click(vcl::TObject*) {
    if (!RzToolButton1->Enabled()) return;
    ReceiveTransfer();
}

void Tfr_SeeGrido::ChoosePeriod() {
    common::Tfrm_Calendar1 dialog(this);
    dialog.deBegin->SetDate(PeriodBegin);
    dialog.deEnd->SetDate(common::PeriodEnd(PeriodEnd));
    if (dialog.ShowModal() != vcl::mrOk) return;
    PeriodBegin = rtl::DateOf(dialog.deBegin->Date());
    PeriodEnd = common::PeriodEnd(dialog.deEnd->Date());
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @dtbeg nvarchar(50);", "declare @dtend nvarchar(50);",
         "set @dtbeg='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", PeriodBegin) + "';",
         "set @dtend='" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", PeriodEnd) + "';",
         "exec dbo.prsys_admin_stock_save_period_data @dtbeg,@dtend;"}));
    work_->ShowErrors();
}

void Tfr_SeeGrido::BtnMonthViewClick(vcl::TObject*) {
    ChoosePeriod();
}

void Tfr_SeeGrido::DBGridEh1DblClick(vcl::TObject*) {
    if (Kind != 10) return;
    const std::string f = FocusedField();
    if (rtl::SameText(f, "DOC_PRIH") || rtl::SameText(f, "DOC_RASH")) OpenDocument(3);
}

void Tfr_SeeGrido::EditDateAndNumber() {
    const std::string id = RowText("ID_DOCUM");
    if (id.empty()) return;
    vcl::TForm form(this);
    form.SetCaption("Редактирование даты сч/ф");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
    auto* frame = new Tfr_datacontrol(&form);
    frame->SetServer(server_);
    frame->LoadDocument(std::stoi(id));
    form.ShowModal();
    Reopen();
}

void Tfr_SeeGrido::RzDBStatusPane1DblClick(vcl::TObject*) {
    EditDateAndNumber();
}

void Tfr_SeeGrido::SaveListQuery() {
    vcl::TSaveDialog dialog(this);
    dialog.SetDefaultExt("sql");
    if (!dialog.Execute()) return;
    rtl::TStringList text;
    text.SetText(clListDocums->CommandText());
    text.SaveToFile(dialog.FileName());
}

void Tfr_SeeGrido::RzStatusPane1Click(vcl::TObject*) {
    SaveListQuery();
}

// ---- totals and the e-invoice import

void Tfr_SeeGrido::ShowTotals() {
    // the same key written with or without braces, in either case
    auto bare = [](std::string id) {
        std::erase(id, '{');
        std::erase(id, '}');
        return id;
    };
    if (!rtl::SameText(bare(StockClinic), bare(work_->GetClinicID()))) {
        vcl::MessageDlg("Расчет итогов чужой клиники запрещен!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    ShowStockTotals(this, server_, StockClinic, stockId_, stockCaption_);
}

std::string Tfr_SeeGrido::ImportCaption(int variant) {
    static const char* const names[] = {"формат Корвалт", "формат 1C", "формат XML из накладной общего формата",
                                        "формат XML из СБиС3 формата"};
    return std::string("Импорт накладной из xml файла ") + (variant >= 1 && variant <= 4 ? names[variant - 1] : "");
}

void Tfr_SeeGrido::ImportXmlInvoice(int variant) {
    auto maker = common::FindFrameMaker(kStockFamily, "Tfr_xml_nakladn");
    if (!maker) return;
    {
        vcl::TForm form(this);
        form.SetCaption(ImportCaption(variant));
        form.SetPosition(vcl::poMainFormCenter);
        common::TFrameContext context;
        context.Server = server_;
        context.Login = Login;
        context.DoctorId = DoctorId;
        context.TableKey = StockClinic;
        context.CabinetId = stockId_;
        context.HasCabinet = true;
        context.RunCode = variant;
        context.Host = this;
        if (auto* frame = maker(form, context)) frame->SetAlign(vcl::alClient);
        form.ShowModal();
    }
    RefreshQuietly();
}

void Tfr_SeeGrido::RzToolButton2Click(vcl::TObject*) {
    ShowTotals();
}
void Tfr_SeeGrido::xml1Click(vcl::TObject*) {
    ImportXmlInvoice(1);
}
void Tfr_SeeGrido::xml1C1Click(vcl::TObject*) {
    ImportXmlInvoice(2);
}
void Tfr_SeeGrido::XML2Click(vcl::TObject*) {
    ImportXmlInvoice(3);
}
void Tfr_SeeGrido::N10Click(vcl::TObject*) {
    ImportXmlInvoice(4);
}

} // namespace storeroom

namespace storeroom {

// ---- the prints and exports

TStockPrintContext Tfr_SeeGrido::PrintContext() {
    TStockPrintContext c;
    c.Owner = this;
    c.Server = server_;
    c.Work = work_;
    c.Kind = Kind;
    c.StockId = stockId_;
    c.StockClinic = StockClinic;
    c.MultiClinic = MultiClinic;
    c.HasRow = clListDocums->Active() && !clListDocums->IsEmpty();
    c.DocumCode = RowText("DOCUM_CODE");
    c.GlobalId = RowText("gl_ID_DOCUM");
    c.RowClinic = RowText("idglobal_clinic");
    if (c.RowClinic.empty()) c.RowClinic = StockClinic;
    c.InventoryId = RowText("idinventar");
    c.InventoryPosted = RowText("st_inventar") == "1";
    c.PrintForm = PrintForm;
    c.PrintWeb = PrintWeb;
    c.Progress = ProgressBar1;
    return c;
}

void Tfr_SeeGrido::EnsurePrintWindow() {
    if (PrintForm && PrintWeb) return;
    PrintForm = new vcl::TForm(this);
    PrintForm->SetName("frmStockPrint");
    PrintForm->SetCaption("Печать документа");
    PrintForm->SetPosition(vcl::poMainFormCenter);
    PrintForm->SetClientWidth(900);
    PrintForm->SetClientHeight(600);
    PrintWeb = new common::Tfr_printWebForm(PrintForm);
    PrintWeb->SetParent(PrintForm);
    PrintWeb->SetAlign(vcl::alClient);
    PrintWeb->SetRemoteServer(server_);
}

void Tfr_SeeGrido::PrintDocument() {
    if (Kind == 1) EnsurePrintWindow();
    auto c = PrintContext();
    storeroom::PrintDocument(c);
}

void Tfr_SeeGrido::PrintHtmlDocument() {
    EnsurePrintWindow();
    auto c = PrintContext();
    storeroom::PrintHtmlDocument(c);
}

void Tfr_SeeGrido::PrintLabels() {
    auto c = PrintContext();
    storeroom::PrintLabels(c);
}

void Tfr_SeeGrido::PrintPriceTags() {
    auto c = PrintContext();
    storeroom::PrintPriceTags(c);
}

void Tfr_SeeGrido::ExportDocument() {
    auto c = PrintContext();
    storeroom::ExportDocument(c);
}

void Tfr_SeeGrido::ShowXmlFiles() {
    ShowMadeScreen("Tmk_xmlDataListFiles", "Универсальный формат", {}, false);
}

void Tfr_SeeGrido::ExportTorg12() {
    if (vcl::MessageDlg("Выгрузить в Торг-12 ?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    auto maker = common::FindFrameMaker(kStockFamily, "Tfr_SeePOstavCheck");
    if (!maker) return;
    vcl::TForm form(this);
    form.SetCaption("Выгрузка в ТОРГ-12");
    form.SetPosition(vcl::poMainFormCenter);
    common::TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.DoctorId = DoctorId;
    context.TableKey = StockClinic;
    context.Title = RowText("docum_code");
    context.CabinetId = stockId_;
    context.Host = this;
    if (auto* frame = maker(form, context)) frame->SetAlign(vcl::alClient);
    form.ShowModal();
}

void Tfr_SeeGrido::ShowTerminalPanel() {
    if (!TerminalPanel) {
        TerminalPanel = new common::TmkS_CustomFormPanel(this);
        TerminalPanel->SetName("mkPanel_TSD");
        TerminalPanel->SetParent(this);
        TerminalPanel->SetCaption("Настройки ТСД (терминал сбора данных)");
        TerminalPanel->SetPanelSize(800, 600);
        TerminalPanel->SetVisible(false);
    }
    if (TerminalPanel->Visible()) return;
    for (int i = TerminalPanel->ControlCount() - 1; i >= 0; --i)
        if (TerminalPanel->Controls(i)->Name() == "TerminalFrame") delete TerminalPanel->Controls(i);
    if (auto maker = common::FindFrameMaker(kStockFamily, "Tfr_use_TSD")) {
        common::TFrameContext context;
        context.Server = work_->RemoteServer();
        context.Login = Login;
        context.TableKey = StockClinic;
        context.RunCode = stockId_;
        context.CabinetId = stockId_;
        context.Title = stockCaption_;
        context.Host = this;
        if (auto* frame = maker(*TerminalPanel, context)) {
            frame->SetName("TerminalFrame");
            frame->SetAlign(vcl::alClient);
        }
    }
    TerminalPanel->CenterInOwner();
    TerminalPanel->SetVisible(true);
    TerminalPanel->BringToFront();
}

void Tfr_SeeGrido::N13Click(vcl::TObject*) {
    ShowXmlFiles();
}

void Tfr_SeeGrido::BtnPrintDocClick(vcl::TObject*) {
    PrintDocument();
}

void Tfr_SeeGrido::N4Click(vcl::TObject*) {
    PrintDocument();
}

void Tfr_SeeGrido::N6Click(vcl::TObject*) {
    PrintDocument();
}

void Tfr_SeeGrido::N7Click(vcl::TObject*) {
    PrintHtmlDocument();
}

void Tfr_SeeGrido::BtnStrihCodeClick(vcl::TObject*) {
    PrintLabels();
}

void Tfr_SeeGrido::RzToolButton3Click(vcl::TObject*) {
    PrintPriceTags();
}

void Tfr_SeeGrido::N1Click(vcl::TObject*) {
    auto c = PrintContext();
    CalcWholePeriodSummary(c);
}

void Tfr_SeeGrido::N3Click(vcl::TObject*) {
    auto c = PrintContext();
    CalcRangeSummary(c);
}

void Tfr_SeeGrido::rcgjhndctjcnfnrjd1Click(vcl::TObject*) {
    auto c = PrintContext();
    ExportRests(c);
}

void Tfr_SeeGrido::N9Click(vcl::TObject*) {
    auto c = PrintContext();
    ExportReceiptsFor1C(c);
}

void Tfr_SeeGrido::RzToolButton5Click(vcl::TObject*) {
    ExportDocument();
}

void Tfr_SeeGrido::RzToolButton8Click(vcl::TObject*) {
    ExportTorg12();
}

void Tfr_SeeGrido::RzToolButton7Click(vcl::TObject*) {
    ShowTerminalPanel();
}

} // namespace storeroom
