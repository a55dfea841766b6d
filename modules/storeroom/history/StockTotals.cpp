// The period totals and fixed rests of a stock (StockTotals.h).

#include "modules/storeroom/history/StockTotals.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// The number is passed on unchanged, so each colour constant must already be laid out as a TColor;
// no channels are swapped, whatever the name suggests.
vcl::TColor Rgb(int c) { return static_cast<vcl::TColor>(c); }

// Year, month and day as eight digits with no separators, a form that SQL Server reads the same
// way under any language setting. The time of day is dropped, so the value reaches a datetime
// variable as midnight at the start of that day.
std::string Ymd(rtl::TDateTime d) { return rtl::FormatDateTime("yyyymmdd", d); }

// A key as its literal; NULL for none (a list opened without its key lists nothing).
std::string Key(const std::string& guid) { return guid.empty() ? std::string("NULL") : TmySQL_Work::Quoted(guid); }

// A child list in a modal form centred on the main form, on the opener's server.
template <class L, class Setup>
void ShowList(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& caption, Setup&& setup) {
    // The form lives on the stack and owns the list, so both are gone when ShowList returns. A
    // caller must not keep a pointer to the list.
    vcl::TForm form(owner);
    form.SetCaption(caption);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetClientWidth(900);
    form.SetClientHeight(520);
    // The form is passed as owner, which settles who frees the list, and set as parent, which
    // settles where it is drawn; the list needs both.
    auto* list = new L(&form);
    list->SetParent(&form);
    list->SetAlign(vcl::alClient);
    // The list and its SQLWork each hold a server of their own, so both are set, and before the
    // load below.
    list->RemoteServer = server;
    list->SQLWork->SetRemoteServer(server);
    // The setup writes the keys (clinic, stock, ids) that LoadData puts into the SQL text, so it
    // has to run after the construction and before the load. Later changes to the keys would not
    // show until the next load.
    setup(*list);
    list->LoadData();
    // ShowModal returns only when the window is closed. Until then the opener's locals stay alive,
    // so setup lambdas may capture them by reference.
    form.ShowModal();
}

// Only an explicit Yes gives true; any other way of leaving the box counts as a refusal.
bool Ask(const char* question) {
    return vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes;
}

} // namespace

// ---- the date frame

Tfr_EditPeriod::Tfr_EditPeriod(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The picker comes from the form file, so the file is read before the lookup and must hold a
    // date picker under the name "edDate".
    vcl::ReadFormFile(*this, "Tfr_EditPeriod.vfm");
    edDate = vcl::FindAs<vcl::TDateTimePicker>(*this, "edDate");
    // SaveEditData of the lists sends whatever the picker holds, so a panel saved untouched sends
    // today.
    edDate->SetDate(rtl::Date());
    // The owner may be any component, but only a window control can be a parent. With another kind
    // of owner the frame stays without a parent here.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

// ---- the shared part

TStockTotalsList::TStockTotalsList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // The derived constructors add their items through AddMenuItem, so the menu has to exist
    // before their bodies run; the order of base and derived construction ensures it.
    Menu = new vcl::TPopupMenu(this);
    DBGridEh1->SetPopupMenu(Menu);
}

// Reads a field of the current record as text. A closed dataset, an empty one, an absent field and
// a NULL all give the empty string, so callers need a single test for "nothing to act on". It also
// means that a misspelt field name looks just like a NULL.
std::string TStockTotalsList::Text(const char* field) const {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return {};
    const data::TField* f = clLoadData->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The way each changing batch of these lists goes out. Old errors are cleared first so that
// ShowErrors speaks of this batch alone, and the errors are shown before the reload. The list is
// refreshed without a look at the outcome, so the grid shows the server's state after a failed
// batch too.
void TStockTotalsList::Run(const std::string& batch) {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(batch);
    SQLWork->ShowErrors();
    RefreshData();
}

// Returns the column so that a caller can chain further settings. A sum shows only where the list
// also gives its grid a footer row. Bars in a title, as in "Приход|от поставщика|Кол-во", separate
// the levels of a stacked heading.
vcl::TColumnEh& TStockTotalsList::Column(const char* field, const char* title, int width, bool sum) {
    auto& c = DBGridEh1->AddColumn(field);
    c.SetTitleCaption(title);
    c.SetWidth(width);
    if (sum) c.SetFooterValueType(vcl::fvtSum);
    return c;
}

// The tag is stored twice: the handler captures it to call MenuClick, and the item keeps it so
// that a list can find the item again to tick it. Tags must be unique within a list; separators
// ("-") take 0, which no MenuClick acts on.
vcl::TMenuItem* TStockTotalsList::AddMenuItem(const char* caption, int tag) {
    auto* item = new vcl::TMenuItem(this);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = [this, tag](vcl::TObject*) { MenuClick(tag); };
    Menu->Items()->Add(item);
    return item;
}

// ---- the totals

TItogsOfStock::TItogsOfStock(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clItogsOfStock";
    SetShowPeriod(true);
    // the last year until a period is chosen
    DateBegin = rtl::TDateTime(rtl::Date().Value() - 366);
    // One day past today: Ymd drops the time, so today's date would stand for the start of today
    // and leave the current day beyond the bound.
    DateEnd = rtl::TDateTime(rtl::Date().Value() + 1);
    RzToolButton2->SetVisible(false);
    // The date frame sits in the edit panel for the whole life of the list; SaveEditData reads its
    // picker.
    Period = new Tfr_EditPeriod(rzEditPanel);
    SetEditPanelSize(300, 110);
    BtnFixRests = new vcl::TRzToolButton(this);
    BtnFixRests->SetName("BtnFixRests");
    BtnFixRests->SetCaption("Фикс. остатки");
    BtnFixRests->SetBounds(20, 2, 120, 24);
    BtnFixRests->SetParent(RzToolbar1);
    BtnFixRests->OnClick = [this](vcl::TObject*) { OpenFixedRests(); };
    // The buttons pass the modes that EditRecord knows: 1 inserts, 3 deletes. The button for
    // changing a record is hidden above, so no other mode is wired here.
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenMaterials(); };
    // The tag names the action in MenuClick, not the place in the menu: this first item carries 3.
    // Items may be reordered freely as long as they keep their tags.
    AddMenuItem("Показать историю движения материалов", 3);
    AddMenuItem("-", 0);
    AddMenuItem("Рассчитать текущий", 1);
    AddMenuItem("Рассчитать между двумя фиксированными", 2);
    Column("SGS1", " ", 20);
    Column("dt_itog", "Дата итога", 100);
    Column("name_itog", "Название", 200);
    Column("dt_calc", "Дата расчета", 120);
    Column("dtActual", "Дата смены актуальности", 140);
}

// In the VCL, Destroying marks a component and those it owns as going away. Called here, it does
// so while this class's own part is still whole, before the base destructors run.
TItogsOfStock::~TItogsOfStock() { Destroying(); }

// The SQL text is built anew on each call, so a changed period, clinic or stock takes effect with
// the next load. Clear comes first because Add appends, and the base LoadData comes last because
// it works with the finished text.
void TItogsOfStock::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @dtbeg datetime;");
    LoadSQL.Add("declare @dtend datetime;");
    LoadSQL.Add("declare @idglobal_clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_stock int;");
    LoadSQL.Add("set @dtbeg='" + Ymd(DateBegin) + "';");
    LoadSQL.Add("set @dtend='" + Ymd(DateEnd) + "';");
    LoadSQL.Add("set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @id_stock=" + std::to_string(StockId) + ";");
    // The arguments go by position, and here the stock stands before the clinic;
    // prsys_stock_itogs_listFixPeriods takes them the other way round.
    LoadSQL.Add("exec dbo.prsys_stock_itogs_listOfPeriods @dtbeg,@dtend,@id_stock,@idglobal_Clinic;");
    Tfr_listSystemModuls::LoadData();
}

// Mode 1 only opens the panel, and the new total is written later by SaveEditData; mode 3 deletes
// the current total at once after a question. Any other mode does nothing.
void TItogsOfStock::EditRecord(int mode) {
    if (mode == 1) {
        // only the panel: these lists have no edit query
        rzLabelEdPan1->SetCaption("Вставка");
        SetEditMode(true);
        return;
    }
    if (mode != 3) return;
    const std::string id = Text("id_itog");
    // The id is tested first, so with no current record the user is not even asked.
    if (id.empty() || !Ask("Удалить итог?")) return;
    Run(TmySQL_Work::Lines({"declare @id_itog uniqueidentifier;", "declare @idglobal_Clinic  uniqueidentifier;",
                            "set @id_itog=" + TmySQL_Work::Quoted(id) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                            "exec dbo.prsys_stock_itogs_Dell_Itog @id_itog, @idglobal_Clinic;"}));
}

// The batch is complete before the panel is hidden, so the date is taken while the panel is still
// open. The panel closes before the batch runs and therefore stays closed if the server reports
// errors; the user then starts again with the insert button.
void TItogsOfStock::SaveEditData() {
    const std::string batch = TmySQL_Work::Lines(
        {"declare @dt datetime;", "declare @idglobal_Clinic uniqueidentifier;", "declare @id_stock int;",
         "set @dt='" + Ymd(Period->edDate->Date()) + "';", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
         "set @id_stock=" + std::to_string(StockId) + ";",
         "exec dbo.prsys_stock_ItogsSaveNewPeriod @dt, @idglobal_Clinic,@id_stock;"});
    HideEditPanel();
    Run(batch);
}

// Opening the materials checks the current record by itself, while both calculations need the id
// read here. Recalculating one total runs at once; calculating between two fixed ones asks first.
void TItogsOfStock::MenuClick(int tag) {
    const std::string id = Text("id_itog");
    if (tag == 3) {
        OpenMaterials();
    } else if (tag == 1) {
        if (id.empty()) return;
        Run(TmySQL_Work::Lines({"declare @id_itog uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                "declare @idStock int;", "set @id_itog=" + TmySQL_Work::Quoted(id) + ";",
                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                "set @idStock=" + std::to_string(StockId) + ";",
                                "exec dbo.pr_stock_recalcStockItogs @id_itog,@idglobal_Clinic,@idStock;"}));
    } else if (tag == 2) {
        if (id.empty() || !Ask("Рассчитать остатки между двумя фиксированными?")) return;
        // The argument order differs from the recalculation above: there the total's id goes
        // first, here it goes last, after the clinic and the stock.
        Run(TmySQL_Work::Lines({"declare @idItog uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                "declare @idStock int;", "set @idItog=" + TmySQL_Work::Quoted(id) + ";",
                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                "set @idStock=" + std::to_string(StockId) + ";",
                                "exec dbo.prsys_stock_itogs_CalcItogsBetweenFixItogs @idglobal_clinic,@idStock,@idItog;"}));
    }
}

// Opens the materials of the current total, from the double click and from menu item 3 alike.
// Without a current record it does nothing.
void TItogsOfStock::OpenMaterials() {
    const std::string id = Text("id_itog");
    if (id.empty()) return;
    ShowList<TListMaterialsOfStockInPeriod>(this, RemoteServer, "История движения материалов за " + Text("name_itog"),
                                            [&](TListMaterialsOfStockInPeriod& l) {
                                                l.Clinic = Clinic;
                                                // The materials list does not send the stock in its
                                                // own query. Its menu does: the history, the
                                                // documents and the recount of one material all need
                                                // it.
                                                l.StockId = StockId;
                                                l.ItogId = id;
                                            });
}

// Works on the stock as a whole, so unlike OpenMaterials it needs no current record and opens from
// an empty list too.
void TItogsOfStock::OpenFixedRests() {
    ShowList<TListFixRestsOfStock>(this, RemoteServer, "Фиксированные остатки", [&](TListFixRestsOfStock& l) {
        l.Clinic = Clinic;
        l.StockId = StockId;
    });
}

// The base runs first so that the colour chosen here wins. A row with a filled idFix gets 9829786
// when the cell is both selected and focused and 12320722 otherwise; a row without one keeps the
// base's colour.
void TItogsOfStock::GridGetCellParams(vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg, unsigned st) {
    Tfr_listSystemModuls::GridGetCellParams(s, c, f, bg, st);
    if (!Text("idFix").empty())
        bg = Rgb((st & vcl::gdSelected) && (st & vcl::gdFocused) ? 9829786 : 12320722);
}

// ---- the materials of a total

TListMaterialsOfStockInPeriod::TListMaterialsOfStockInPeriod(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clMaterialsOfItog";
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetShowExportButton(true);
    // The sums and the "Итоги:" label below are drawn in this footer row; without it they would be
    // set but never seen.
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SetFooterColor(Rgb(13893372));
    Column("NameGroupMaterial", "Материал|Наименование группы", 140);
    Column("NameMaterial", "Материал|Наименование", 200).SetFooterValue("Итоги:");
    // A fixed text appears in a footer only when its value type is static text, so the label set
    // above needs this second step.
    DBGridEh1->FindColumn("NameMaterial")->SetFooterValueType(vcl::fvtStaticText);
    Column("N_E", "Материал|Ед.измерения", 84);
    Column("SGS_isCloseLink", "Материал| ", 20);
    Column("RestBegin", "Остаток на начало");
    Column("SumBegin", "Сумма склада(вх) на начало", 90, true);
    // The field names matter beyond the data: GridGetCellParams picks the background by the
    // prefixes "in_" and "out_", so a column added or renamed here takes its colour from its name.
    Column("in_count_01", "Приход|от поставщика|Кол-во");
    Column("in_prin_01", "Приход|от поставщика|Стоимость вх.", 80, true);
    Column("in_prout_01", "Приход|от поставщика|Стоимость вых.");
    Column("in_count_02", "Приход|с внутр.перемещения|Кол-во");
    Column("in_prin_02", "Приход|с внутр.перемещения|Стоимость вх.", 80, true);
    Column("in_prout_02", "Приход|с внутр.перемещения|Стоимость вых.");
    Column("out_count_05", "Расход|на клиента|Кол-во");
    Column("out_prin_05", "Расход|на клиента|Стоимость вх.", 80, true);
    Column("out_prout_05", "Расход|на клиента|Стоимость вых.", 80, true);
    Column("out_mrg_05", "Расход|на клиента|Маржа", 80, true);
    Column("out_count_06", "Расход|на вн.перемещения|Кол-во");
    Column("out_prin_06", "Расход|на вн.перемещения|Стоимость вх.", 80, true);
    Column("out_prout_06", "Расход|на вн.перемещения|Стоимость вых.");
    Column("out_count_07", "Расход|списание по причине|Кол-во");
    Column("out_prin_07", "Расход|списание по причине|Стоимость вх.", 80, true);
    Column("out_prout_07", "Расход|списание по причине|Стоимость вых.");
    Column("RestEnd", "Остаток на конец периода");
    // Hidden at first; MenuClick shows or hides it together with the flag that asks the server for
    // current rests.
    Column("CurrentCount", "Остаток текущий", 80, true).SetVisible(false);
    Column("SumEnd", "Сумма склада(вх) на конец", 90, true);
    AddMenuItem("Показать остатки текущие", 1);
    AddMenuItem("Показать историю движения товара", 2);
    AddMenuItem("Показать все накладные, где проходил данный товар в связке", 3);
    AddMenuItem("Перерасчет текущего остатка данного материала", 4);
    AddMenuItem("-", 0);
    // The tick is set by hand and has to agree with the starting value of ShowClosedLinks;
    // afterwards MenuClick copies the flag to the tick.
    AddMenuItem("Показывать закрытые связки", 6)->SetChecked(true);
}

TListMaterialsOfStockInPeriod::~TListMaterialsOfStockInPeriod() { Destroying(); }

void TListMaterialsOfStockInPeriod::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_Itog uniqueidentifier;");
    LoadSQL.Add("declare @isSeeCurrentRest bit;");
    LoadSQL.Add("declare @isSeeCloseLinks bit;");
    // Both view switches travel to the server as bits, and nothing is filtered on this side. A
    // switch therefore has an effect only after a reload, which MenuClick asks for.
    LoadSQL.Add(ShowClosedLinks ? "set @isSeeCloseLinks=1;" : "set @isSeeCloseLinks=0;");
    LoadSQL.Add(ShowCurrentRests ? "set @isSeeCurrentRest=1;" : "set @isSeeCurrentRest=0;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @id_Itog=" + Key(ItogId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_itogs_ListMaterials @idglobal_Clinic,@id_Itog, @isSeeCurrentRest, @isSeeCloseLinks;");
    Tfr_listSystemModuls::LoadData();
}

// Items 1 and 6 are switches of the view and work on an empty list. Items 2 to 4 act on the
// current material and need a record with both a material and a unit.
void TListMaterialsOfStockInPeriod::MenuClick(int tag) {
    // Finds an item by its tag, so the menu's order and its separator do not matter. It gives
    // nullptr for an unknown tag, and the callers below use the result unchecked: tags 1 and 6
    // must remain in the constructor.
    auto item = [this](int t) -> vcl::TMenuItem* {
        for (int i = 0; i < Menu->Items()->Count(); ++i)
            if (Menu->Items()->Items(i)->Tag() == t) return Menu->Items()->Items(i);
        return nullptr;
    };
    if (tag == 1) {
        ShowCurrentRests = !ShowCurrentRests;
        item(1)->SetChecked(ShowCurrentRests);
        DBGridEh1->FindColumn("CurrentCount")->SetVisible(ShowCurrentRests);
        RefreshData();
        return;
    }
    if (tag == 6) {
        ShowClosedLinks = !ShowClosedLinks;
        item(6)->SetChecked(ShowClosedLinks);
        RefreshData();
        return;
    }
    const std::string material = Text("id_svc_material"), unit = Text("id_edism");
    // Besides stopping on an empty list, this guards the conversions below, since std::stoi throws
    // on an empty string.
    if (material.empty() || unit.empty()) return;
    if (tag == 2) {
        // Material and unit go together as the key: the same material kept in another unit is a
        // separate line with its own history.
        ShowList<TList_HistoryOfRealOstMaterial>(this, RemoteServer, "История движения товара - " + Text("NameMaterial"),
                                                 [&](TList_HistoryOfRealOstMaterial& l) {
                                                     l.Clinic = Clinic;
                                                     l.StockId = StockId;
                                                     l.MaterialId = std::stoi(material);
                                                     l.UnitId = std::stoi(unit);
                                                 });
    } else if (tag == 3) {
        ShowList<TListStockDocumentsOfMaterial>(this, RemoteServer, "Список материал в документах!",
                                                [&](TListStockDocumentsOfMaterial& l) {
                                                    l.Clinic = Clinic;
                                                    l.StockId = StockId;
                                                    l.MaterialId = std::stoi(material);
                                                    l.UnitId = std::stoi(unit);
                                                });
    } else if (tag == 4) {
        if (!Ask("Перерасчитать остатки по данной позиции?")) return;
        // Material and unit stand in the batch without quotes, so each passes through a number
        // first: "12" stays 12, and "12abc" would also come out as 12. Text that does not start
        // with a number throws before anything is sent.
        Run(TmySQL_Work::Lines({"declare @id_pstock int;", "declare @idglobal_Clinic uniqueidentifier;",
                                "declare @id_svc_materials int;", "declare @id_e_p int;",
                                "set @id_pstock=" + std::to_string(StockId) + ";",
                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                "set @id_svc_materials=" + std::to_string(std::stoi(material)) + ";",
                                "set @id_e_p=" + std::to_string(std::stoi(unit)) + ";",
                                "exec dbo.prsys_stock_restMaterialsInStock @id_PStock,@idglobal_Clinic,@id_svc_materials,@id_e_p;"}));
    }
}

// Colours by column and row. First a striped colour is chosen from the field's prefix, then a
// closed link overrides it in the three columns that identify the material. The dataset stands on
// the record being drawn, so RecNo and the fields belong to that row.
void TListMaterialsOfStockInPeriod::GridGetCellParams(vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                                      unsigned st) {
    Tfr_listSystemModuls::GridGetCellParams(s, c, f, bg, st);
    // The colour depends on the column's field name, so a call without a column stops here; the
    // other lists colour whole rows and do not look at the column.
    if (!c || !clLoadData->Active() || clLoadData->IsEmpty()) return;
    const std::string& field = c->FieldName();
    const bool even = clLoadData->RecNo() % 2 == 0;
    // rfind with position 0 can match only at the start, so this is a "begins with" test. For
    // example, "in_prin_01" gets 9829786 in record 2 and 12320722 in record 3. "out_mrg_05" begins
    // with "out_" but is excluded below, so it takes the plain stripes.
    if (field.rfind("in_", 0) == 0)
        bg = Rgb(even ? 9829786 : 12320722);
    else if (field.rfind("out_", 0) == 0 && field.rfind("out_mrg", 0) != 0)
        bg = Rgb(even ? 9078780 : 13027071);
    else
        bg = even ? Rgb(15396075) : vcl::clWhite;
    // Looked up last so that the mark for a closed link replaces the stripe. A result without the
    // field, or with a NULL in it, counts as not closed.
    const data::TField* closed = clLoadData->FindField("isCloseLink");
    if ((field == "SGS_isCloseLink" || field == "NameMaterial" || field == "N_E") && closed && !closed->IsNull() &&
        closed->AsBoolean())
        bg = Rgb(9672185);
}

// ---- the receipt positions of a material

TList_HistoryOfRealOstMaterial::TList_HistoryOfRealOstMaterial(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clHistoryOfRealOst";
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetShowExportButton(true);
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SetFooterColor(Rgb(13893372));
    // Gives each column of this list the same width and a title that works as a button. Its third
    // argument is the sum flag, not the width as in Column.
    auto column = [this](const char* field, const char* title, bool sum = false) {
        Column(field, title, 80, sum).SetTitleButton(true);
    };
    column("SELF_ID_POSITION", "Позиция|ID");
    DBGridEh1->FindColumn("SELF_ID_POSITION")->SetFooterValueType(vcl::fvtStaticText);
    DBGridEh1->FindColumn("SELF_ID_POSITION")->SetFooterValue("Итого:");
    column("SELF_ID_POSITION_P", "Позиция|ID родителя");
    // The only summed column here, so the "Итого:" label in the first column refers to this
    // figure.
    column("COUNT_M", "Количество поступило", true);
    column("OST_MIN", "Количество");
    column("IDP", "Род.позиция");
    column("PRICE_INPUT", "Входные данные|Цена (без налога)");
    column("SUMM_PTAX", "Входные данные|Сумма с налогом");
    column("price_output", "Выходные данные|Цена с налогом");
    column("tax_output", "Выходные данные|в т.ч. НДС");
    column("docum_code", "id Складского документа");
    column("DT", "Дата и время накладной");
    column("RCODE", "RCODE");
}

TList_HistoryOfRealOstMaterial::~TList_HistoryOfRealOstMaterial() { Destroying(); }

// Sends clinic, stock, material and unit, but no total and no dates, so the request does not
// depend on the period from which the list was opened.
void TList_HistoryOfRealOstMaterial::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @idStock int;");
    LoadSQL.Add("declare @idEdism int;");
    LoadSQL.Add("declare @id_svc_material int;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @idStock=" + std::to_string(StockId) + ";");
    LoadSQL.Add("set @idEdism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("set @id_svc_material=" + std::to_string(MaterialId) + ";");
    // The material goes before the unit, although the unit is declared and set first above. Both
    // are int, so swapping them would raise no type error and would simply ask for another pair.
    LoadSQL.Add("exec dbo.repl_pr_tab_history_materials_in_stock @idglobal_Clinic, @idStock, @id_svc_material, @idEdism;");
    Tfr_listSystemModuls::LoadData();
}

// Colours the whole row by two facts: whether RCODE is filled and whether the position has a
// parent. With both it is 13027071, with the code alone 14089944, with the parent alone 208367,
// with neither 5076298.
void TList_HistoryOfRealOstMaterial::GridGetCellParams(vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                                       unsigned st) {
    Tfr_listSystemModuls::GridGetCellParams(s, c, f, bg, st);
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    const bool coded = !Text("RCODE").empty(), parent = !Text("SELF_ID_POSITION_P").empty();
    bg = Rgb(coded ? (parent ? 13027071 : 14089944) : (parent ? 208367 : 5076298));
}

// ---- the documents of a material

TListStockDocumentsOfMaterial::TListStockDocumentsOfMaterial(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clDocumentsOfMaterial";
    SetShowExportButton(true);
    AddMenuItem("Контроль и правка глобального кода", 1);
    Column("type_doc", "Приход/Расход", 96);
    Column("DT", "Дата документа", 110);
    Column("docum_code", "Код документа", 120);
    Column("Counts", "Кол-во");
    Column("COUNT_M", "Реал COUNT_M");
    Column("OST_MAX", "Реал OST_MAX");
    Column("SELF_ID_POSITION", "SELF_ID_POSITION", 116);
    Column("SELF_ID_POSITION_P", "SELF_ID_POSITION", 116);
    Column("isCorrectLink", "isCorrectLink", 90);
    Column("idglobal_clinic_2", "idglobal_clinic_2", 120);
    Column("gl_ID_DOCUM", "Код документа", 120);
    Column("DOCUM_CODE", "Код документа", 120);
    Column("isInRest", "В учете");
    Column("IdStockInDocument", "Код склада в документе", 130);
    Column("IdStockInRest", "Код склада в учете", 120);
}

TListStockDocumentsOfMaterial::~TListStockDocumentsOfMaterial() { Destroying(); }

// Like the history list, this asks by clinic, stock, material and unit and carries no total id, so
// the period of the opener's total is not part of the request.
void TListStockDocumentsOfMaterial::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @idStock int;");
    LoadSQL.Add("declare @id_svc_material int;");
    LoadSQL.Add("declare @id_edism int;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @idStock=" + std::to_string(StockId) + ";");
    LoadSQL.Add("set @id_svc_material=" + std::to_string(MaterialId) + ";");
    LoadSQL.Add("set @id_edism=" + std::to_string(UnitId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_itogs_ListMaterialsInAllDocuments @idglobal_Clinic,@idStock,@id_svc_material,@id_edism;");
    Tfr_listSystemModuls::LoadData();
}

void TListStockDocumentsOfMaterial::MenuClick(int tag) {
    if (tag != 1) return;
    // The batch names the clinic alone. Neither the current record nor the stock and material of
    // this list narrow it, so it can be started from an empty list.
    Run(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                            "exec dbo.prsys_stock_itog_Relink_gl_ID_DOCUM_ofMaterials @idglobal_Clinic;"}));
}

void TListStockDocumentsOfMaterial::GridGetCellParams(vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                                      unsigned st) {
    Tfr_listSystemModuls::GridGetCellParams(s, c, f, bg, st);
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    // A missing gl_ID_DOCUM outranks the type, so such a row stands out for both kinds of
    // document. The type is compared as text, "1" and "2"; any other value keeps the base's
    // colour.
    if (Text("gl_ID_DOCUM").empty())
        bg = Rgb(3749114);
    else if (Text("type_doc") == "1")
        bg = Rgb(12320722);
    else if (Text("type_doc") == "2")
        bg = Rgb(13027071);
}

// ---- the fixed rests

TListFixRestsOfStock::TListFixRestsOfStock(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clFixRestsOfStock";
    RzToolButton2->SetVisible(false);
    Period = new Tfr_EditPeriod(rzEditPanel);
    SetEditPanelSize(300, 110);
    // The same wiring as in the list of totals: insert, delete and a double click that opens the
    // materials, but all keyed by idFix.
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenMaterials(); };
    Column("dtFix", "Дата фиксированного остатка (1-ое число месяца. Начало суток.)", 300);
    Column("dtCalc", "Дата расчета", 130);
    AddMenuItem("Рассчитать количество на основе текущих остатков", 1);
    AddMenuItem("Заполнить спиcок фиксированных остатков по складу на самый ранний период", 2);
}

TListFixRestsOfStock::~TListFixRestsOfStock() { Destroying(); }

// Asks by clinic and stock only; unlike the totals, the fixed rests have no period to choose from.
void TListFixRestsOfStock::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @idStock int;");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";");
    LoadSQL.Add("set @idStock=" + std::to_string(StockId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_itogs_listFixPeriods @idglobal_Clinic,@idStock;");
    Tfr_listSystemModuls::LoadData();
}

// Mirrors EditRecord of the totals: mode 1 opens the date panel and leaves the writing to
// SaveEditData, mode 3 deletes the current record after a question.
void TListFixRestsOfStock::EditRecord(int mode) {
    if (mode == 1) {
        rzLabelEdPan1->SetCaption("Вставка");
        SetEditMode(true);
        return;
    }
    if (mode != 3) return;
    const std::string id = Text("idFix");
    if (id.empty() || !Ask("Удалить фиксированный остаток?")) return;
    Run(TmySQL_Work::Lines({"declare @idFix uniqueidentifier;", "declare @idglobal_Clinic  uniqueidentifier;",
                            "set @idFix=" + TmySQL_Work::Quoted(id) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                            "exec dbo.prsys_stock_itogs_Dell_FixRests @idFix,@idglobal_Clinic;"}));
}

// Follows the same order as the totals, with the batch built, the panel hidden and then the run;
// only the procedure differs. A change to the panel's handling belongs in both places.
void TListFixRestsOfStock::SaveEditData() {
    const std::string batch = TmySQL_Work::Lines(
        {"declare @dt datetime;", "declare @idglobal_Clinic uniqueidentifier;", "declare @id_stock int;",
         "set @dt='" + Ymd(Period->edDate->Date()) + "';", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
         "set @id_stock=" + std::to_string(StockId) + ";",
         "exec dbo.prsys_stock_ItogsSaveNewFixPeriod @dt, @idglobal_Clinic,@id_stock;"});
    HideEditPanel();
    Run(batch);
}

void TListFixRestsOfStock::MenuClick(int tag) {
    if (tag == 1) {
        const std::string id = Text("idFix");
        if (id.empty()) return;
        // The clinic is taken from the current record and not from the list's Clinic, so the
        // loaded result has to carry the field idglobal_clinic.
        Run(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idFix  uniqueidentifier;",
                                "set @idFix=" + TmySQL_Work::Quoted(id) + ";",
                                "set @idglobal_clinic=" + TmySQL_Work::Quoted(Text("idglobal_clinic")) + ";",
                                "exec [dbo].[prsys_stock_itogs_CalcFixPeriodMaterials] @idFix,@idglobal_clinic;"}));
    } else if (tag == 2) {
        // Works on the whole stock, so no current record is needed and the question is the only
        // gate.
        if (!Ask("Заполнить спиcок фиксированных остатков по складу на самый ранний период?")) return;
        Run(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idStock int;",
                                "set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                "set @idStock=" + std::to_string(StockId) + ";",
                                "exec [dbo].[prsys_stock_itogs_CalcFixPeriodMaterialsOnFirstDate] @idglobal_clinic, @idStock;"}));
    }
}

void TListFixRestsOfStock::OpenMaterials() {
    const std::string id = Text("idFix");
    if (id.empty()) return;
    // Read only after the id has proved that there is a current record. FieldByName, unlike the
    // FindField behind Text, raises an error when the field is absent.
    const std::string date = rtl::FormatDateTime("dd.mm.yyyy", clLoadData->FieldByName("dtFix").AsDateTime());
    // The id of the fixed rest is the only key the materials query uses. Clinic and stock are not
    // handed over, so a feature there that needs them must first have them set here.
    ShowList<TListFixRestsOfStockMaterials>(this, RemoteServer, "Фиксированные остатки по складу на начало дня " + date,
                                            [&](TListFixRestsOfStockMaterials& l) { l.FixId = id; });
}

// ---- the materials of a fixed rest

TListFixRestsOfStockMaterials::TListFixRestsOfStockMaterials(vcl::TWinControl* owner) : TStockTotalsList(owner) {
    LoadProviderName = "clFixRestsMaterials";
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetShowExportButton(true);
    Column("CodeMaterial", "Код Материала", 100);
    Column("NameMaterial", "Наименование Материала", 260);
    Column("N_E", "Ед. измерения", 90);
    Column("Counts", "Количество", 90);
    Column("SumRest", "Сумма в вх.ценах", 110);
}

TListFixRestsOfStockMaterials::~TListFixRestsOfStockMaterials() { Destroying(); }

// With an empty FixId the text reads "set @idFix=NULL;", which is still valid SQL, where an empty
// quoted string would fail to convert to uniqueidentifier.
void TListFixRestsOfStockMaterials::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idFix uniqueidentifier;");
    LoadSQL.Add("set @idFix=" + Key(FixId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_itogs_ListFixRestsOfMaterials @idFix;");
    Tfr_listSystemModuls::LoadData();
}

// Stripes only: record 1 is white, record 2 gets 15396075, the same pair as the plain columns of a
// total's materials.
void TListFixRestsOfStockMaterials::GridGetCellParams(vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                                      unsigned st) {
    Tfr_listSystemModuls::GridGetCellParams(s, c, f, bg, st);
    if (clLoadData->Active() && !clLoadData->IsEmpty())
        bg = clLoadData->RecNo() % 2 == 0 ? Rgb(15396075) : vcl::clWhite;
}

// The way in to all these lists. From the totals the user goes on to the materials of a total and
// from there to the history or documents of one material, or else to the fixed rests and their
// materials. Each window is modal over the one before and uses the server given here. The call
// returns when the totals window is closed.
void ShowStockTotals(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& clinic, int stockId,
                     const std::string& stockCaption) {
    ShowList<TItogsOfStock>(owner, server, "Расчетные итоги :" + stockCaption, [&](TItogsOfStock& l) {
        l.Clinic = clinic;
        l.StockId = stockId;
    });
}

} // namespace storeroom
