// The e-invoice import's pop-up panels and the stored XML files (ExchangePanels.h).

#include "modules/storeroom/exchange/ExchangePanels.h"

#include "modules/storeroom/goods/SalePrices.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// A bar in a title makes a header of two levels: "Наценка|Применять" and "Наценка|%" stand side by
// side under one "Наценка".
struct Column {
    const char* field;
    const char* title;
    int width;
    bool sortable;
};

// The grid's columns are cleared first, so the list given is the complete set, in the order shown
// on the screen.
void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<Column> columns) {
    grid.ClearColumns();
    for (const auto& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(c.sortable);
    }
}

// The result goes into SQL text, where the decimal separator must be a point whatever the system's
// settings are. An amount of 12.5 must give "12.5", since "12,5" would break the statement.
std::string PointMoney(rtl::Currency value) {
    rtl::TFormatSettings s;
    s.DecimalSeparator = '.';
    return rtl::CurrToStr(value, s);
}

} // namespace

// ---- prices

TListPriceInfo::TListPriceInfo(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("ListPriceInfo");
    LoadProviderName = "clListPriceInfo";
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetupGrid();
    // The handler already on the grid is copied and called first, because the assignment below
    // replaces it. Enter edits the price only without Shift, Ctrl or Alt.
    auto keys = DBGridEh1->OnKeyUp;
    DBGridEh1->OnKeyUp = [this, keys](vcl::TObject* s, int& key, vcl::TShiftState shift) {
        if (keys) keys(s, key, shift);
        if (key == vcl::VK_RETURN && shift == 0) EditSalePrice();
    };
}

// Only a row whose isRecalc is 1 can be edited; a missing column or a null refuses it too. The
// list is loaded again after the window closes, whatever the user did there.
void TListPriceInfo::EditSalePrice() {
    auto& r = *clLoadData;
    if (!r.Active() || r.IsEmpty()) return;
    const auto* recalc = r.FindField("isRecalc");
    if (!recalc || recalc->IsNull() || recalc->AsInteger() != 1) return;
    const auto& price = r.FieldByName("Price_Materials");
    vcl::TForm form(nullptr);
    form.SetCaption("Редактирование цены продажи");
    form.SetPosition(vcl::poScreenCenter);
    auto* editor = new Tfr_changePrice(&form);
    editor->Extra = SQLWork->IDDoctor;
    editor->id_svc_materials_comb = r.FieldByName("id_svc_materials_comb").AsInteger();
    editor->SetServer(RemoteServer);
    // the old price given, the new one left to the user
    editor->SetPrices(price.IsNull() ? 0 : price.AsFloat(), 0);
    editor->edPriceNew->SetText("");
    form.ShowModal();
    LoadData();
}

void TListPriceInfo::SetupGrid() {
    SetColumns(*DBGridEh1, {{"SGS1", " ", 24, false},
                            {"NameCategor", "Категория цены", 80, true},
                            {"Price_Materials", "Цена", 80, true},
                            {"isauto", "Наценка|Применять", 70, true},
                            {"pcadd", "Наценка|%", 80, true},
                            {"marzha", "Маржа", 80, true},
                            {"dtLastChange", "Дата и время последнего редактирования", 90, true},
                            {"dtBeg", "Период действия цены|Начало", 80, true},
                            {"dtEnd", "Период действия цены|Окончание", 80, true}});
}

// PurchasePrice, Clinic, MaterialId and UnitId must be set before the list is loaded, since their
// values are written into the batch here. Clearing first keeps a repeated load from appending a
// second batch.
void TListPriceInfo::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_svc_materials int;");
    LoadSQL.Add("declare @id_edism int;");
    LoadSQL.Add("declare @PriceBuy money;");
    LoadSQL.Add("set @PriceBuy=" + PointMoney(PurchasePrice) + ";");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @id_svc_materials=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("set @id_edism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_ListVariantOfMaterialsPrices @id_svc_materials,@id_edism, @idglobal_clinic, "
                "@PriceBuy;");
}

// The inherited colouring runs first so that the tint of a negative margin replaces it. A margin
// of -0.5 is tinted, while 0 or an absent one is not.
void TListPriceInfo::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                       vcl::TColor& Background, unsigned State) {
    common::Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    try {
        const auto* f = clLoadData->FindField("marzha");
        if (f && !f->IsNull() && f->AsFloat() < 0) Background = vcl::RGB(255, 234, 234);
    } catch (...) {
        // colours only
    }
}

// The constructor only builds the list and loads nothing; the material, unit, clinic and purchase
// price have to be given to List before its first load.
TmkPanel_PriceInfo::TmkPanel_PriceInfo(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("mkPanel_PriceInfo");
    SetPanelSize(800, 400);
    SetCaption("Стоимость материалов в прайсе");
    List = new TListPriceInfo(Form());
    List->SetAlign(vcl::alClient);
}

// ---- the log

TmkPanel_Logs::TmkPanel_Logs(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("mkPanel_Logs");
    SetPanelSize(800, 400);
    SetCaption("Лог");
    Memo = new vcl::TMemo(Form());
    Memo->SetParent(Form());
    Memo->SetAlign(vcl::alClient);
    Memo->SetReadOnly(true);
}

// ---- stored XML files

Tmk_xmlDataListFiles::Tmk_xmlDataListFiles(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_xmlDataListFiles");
    LoadProviderName = "clxmlDataListFiles";
    RzToolButton2->SetVisible(false);
    RzToolButton1->OnClick = [this](vcl::TObject* s) { AddFileClick(s); };
    OpenDialog = new vcl::TOpenDialog(this);
    SetupGrid();
}

void Tmk_xmlDataListFiles::SetupGrid() {
    SetColumns(*DBGridEh1, {{"dtxml", "Дата и время", 80, true}, {"dataxml", "Данные", 250, false}});
}

void Tmk_xmlDataListFiles::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_see_tmp_stock_xmldata");
}

// Returns true only when the row was stored. A cancelled dialog and a missing, unreadable or empty
// file end quietly, while an oversized file and a server error are shown to the user.
bool Tmk_xmlDataListFiles::StoreXMLFile() {
    if (!OpenDialog->Execute()) return false;
    const std::string name = OpenDialog->FileName();
    if (!os::FileExists(name)) return false;
    const auto file = os::MapPath(name);
    // With an error code the size query does not throw. The code is tested before the size, which
    // has no meaning after a failure.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return false;
    // A file of exactly the limit is accepted. The shift by 20 turns bytes into megabytes for the
    // message: 10485760 would read as 10.
    if (static_cast<std::int64_t>(size) > MaxFileSize) {
        vcl::MessageDlg("Файл больше " + std::to_string(MaxFileSize >> 20) + " МБ", vcl::mtWarning, vcl::mbOK);
        return false;
    }
    // Binary mode keeps the line ends as they are, so the stored bytes equal the file's. The whole
    // file is held in memory, which is why its size is checked before.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    SQLWork->SetRemoteServer(RemoteServer);
    // Errors are cleared after the id is made, so the count tested below belongs to the insert
    // alone.
    const std::string id = SQLWork->NewGUID();
    // the bytes go as a binary literal: nothing of the file is read as SQL
    SQLWork->Errors().Clear();
    // The date is written as year, month and day without separators, a form SQL Server reads the
    // same under any language setting; "nn" stands for the minutes. Example: 20240305 14:07:09.
    SQLWork->ExecSQL(TmySQL_Work::Lines(
        {"insert into [dbo].[tmp_stock_xmldata] (idxml, dtxml, dataxml) values (" + TmySQL_Work::Quoted(id) + ", '" +
         rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + "', " + TmySQL_Work::BinaryLiteral(s.str()) + ");"}));
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        return false;
    }
    return true;
}

// The list is refreshed whether or not a file was stored.
void Tmk_xmlDataListFiles::AddFileClick(vcl::TObject*) {
    StoreXMLFile();
    RefreshData();
}

} // namespace storeroom
