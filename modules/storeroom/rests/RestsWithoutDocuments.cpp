// The positions without a stock document (RestsWithoutDocuments.h).

#include "modules/storeroom/rests/RestsWithoutDocuments.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

using common::TmySQL_Work;

namespace {

// A tool button with its caption, right of the refresh button and of the buttons added before it.
vcl::TRzToolButton* AddButton(vcl::TRzToolbar* bar, vcl::TComponent* owner, vcl::TControl* after, const char* name,
                              const char* caption) {
    // After a button with Left 2 and Width 24 the right edge is 26, so the new one starts at 28,
    // and the next, after its 180 pixels, at 210. Without a control before it the button starts at
    // 2.
    const int right = after ? after->Left() + after->Width() : 0;
    auto* button = new vcl::TRzToolButton(owner);
    button->SetName(name);
    button->SetCaption(caption);
    button->SetHint(caption);
    button->SetBounds(right + 2, 2, 180, 24);
    button->SetParent(bar);
    return button;
}

} // namespace

// Sets up the inherited list for this query: a provider name of its own, the inherited edit
// buttons hidden, five columns, and four commands that act on the current row or on the whole
// stock.
TListMaterialsWOUT_Documents::TListMaterialsWOUT_Documents(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    LoadProviderName = "clMatersWithoutDocum";
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    auto column = [this](const char* field, const char* title, int width) {
        auto& c = DBGridEh1->AddColumn(field);
        c.SetTitleCaption(title);
        c.SetWidth(width);
    };
    column("NameMaterial", "Наименование материала", 160);
    column("N_E", "Единица измерения", 80);
    column("COUNT_M", "Количество", 80);
    column("PRICE_INPUT", "Цена входная", 80);
    column("DOCUM_CODE", "Документ складской", 120);
    // Each button is placed from the right edge of the one before it, so the order of these four
    // calls is their order on the bar.
    BtnRestore = AddButton(RzToolbar1, this, rzRefreshBtn, "BtnWRestore", "Восстановить накладную");
    BtnRestoreAll = AddButton(RzToolbar1, this, BtnRestore, "BtnWRestoreAll", "Восстановить все");
    BtnRemove = AddButton(RzToolbar1, this, BtnRestoreAll, "BtnWRemove", "Убрать позицию");
    BtnRemoveNew = AddButton(RzToolbar1, this, BtnRemove, "BtnWRemoveNew", "Убрать позицию New");
    BtnRestore->OnClick = [this](vcl::TObject*) { RestoreDocument(); };
    BtnRestoreAll->OnClick = [this](vcl::TObject*) { RestoreAll(); };
    BtnRemove->OnClick = [this](vcl::TObject*) { RemovePosition(); };
    BtnRemoveNew->OnClick = [this](vcl::TObject*) { RemovePositionByKey(); };
}

// Destroying() marks the frame and the components it owns as going away while this class is still
// whole, before the base destructors run.
TListMaterialsWOUT_Documents::~TListMaterialsWOUT_Documents() { Destroying(); }

// Gives an empty text for a closed or empty list, an unknown field and a NULL alike, so the
// commands below need only one check for "nothing to act on".
std::string TListMaterialsWOUT_Documents::Text(const char* field) const {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return {};
    const data::TField* f = clLoadData->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Builds the batch anew on each load, so a changed Clinic or StockId takes effect at the next one.
// The inherited LoadData then runs what LoadSQL holds, so the text must be complete before that
// call.
void TListMaterialsWOUT_Documents::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("declare @id_pstock int; ");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic));
    LoadSQL.Add("set @id_pstock=" + std::to_string(StockId) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_seeMatersWithoutStockDocum @idglobal_Clinic,@id_pstock;");
    Tfr_listSystemModuls::LoadData();
}

// Works on the document code of the current row, so a row without one is ignored. Those rows are
// the ones RemovePosition takes.
void TListMaterialsWOUT_Documents::RestoreDocument() {
    const std::string code = Text("docum_code");
    if (code.empty()) return;
    SQLWork->Errors().Clear();
    // The code is quoted with QuotedN because it is an nvarchar, where a plain literal could lose
    // Cyrillic letters. The clinic is a uniqueidentifier and needs no such prefix.
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @docum_code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                                "declare @id_pstock int;", "set @docum_code=" + TmySQL_Work::QuotedN(code) + ";",
                                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                                "set @id_pstock=" + std::to_string(StockId) + ";",
                                                "exec dbo.prsys_stock_reanimatedStockDocum @docum_code,@idglobal_Clinic,@id_pstock;"}));
    SQLWork->ShowErrors();
    // The list is read again whether or not the batch was refused, so it shows what the database
    // now holds.
    RefreshData();
}

// Works on the whole stock and not on the current row, which is why it checks no field and asks
// first. Any answer but "yes" leaves without sending anything.
void TListMaterialsWOUT_Documents::RestoreAll() {
    if (vcl::MessageDlg("Восставовить все документы?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_pstock int;",
                                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                                "set @id_pstock=" + std::to_string(StockId) + ";",
                                                "exec [dbo].[prsys_stock_RestoreAllStockDocums] @idglobal_Clinic,@id_pstock;"}));
}

// Takes only a row without a document code, the opposite of RestoreDocument. A row with a code, or
// without a position number, is left alone silently.
void TListMaterialsWOUT_Documents::RemovePosition() {
    if (!clLoadData->Active() || clLoadData->IsEmpty() || !Text("docum_code").empty()) return;
    const std::string id = Text("self_id_position");
    if (id.empty()) return;
    SQLWork->Errors().Clear();
    // The number goes through stoll and back, so the batch receives digits and not the field's raw
    // text: " 0042" is sent as 42. A text that does not start with a number throws here, before
    // anything is sent.
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @self_id_position bigint;", "declare @idglobal_Clinic uniqueidentifier;",
                                                "set @self_id_position=" + std::to_string(std::stoll(id)) + ";",
                                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                                "exec dbo.prsys_stock_delFreePOsitionOfMaterial @self_id_position,@idglobal_Clinic;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

// Finds the position by its uniqueidentifier instead of the bigint that RemovePosition uses, so
// the key is sent as a quoted text. It needs only that key and does not look at the document code.
void TListMaterialsWOUT_Documents::RemovePositionByKey() {
    const std::string key = Text("gl_self_id_position");
    if (key.empty()) return;
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @gl_self_id_position uniqueidentifier;",
                                                "declare @idglobal_Clinic uniqueidentifier;",
                                                "set @gl_self_id_position=" + TmySQL_Work::Quoted(key) + ";",
                                                "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                                "exec dbo.prsys_stock_delFreePOsitionOfMaterial_New @gl_self_id_position,@idglobal_Clinic;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

} // namespace storeroom
