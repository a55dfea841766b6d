// The waiting list.

#include "modules/frontdesk/lists/Tmk_new_WaitSheet.h"

#include "modules/frontdesk/lists/Tfr_ChangeStatusRecord.h"

#include "common/entry/ClientCards.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/StockPictures.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

// Reads a yes/no column into `value` and returns whether the column exists. Null counts as false.
// When the column is missing, `value` is left untouched, so callers set it to false beforehand.
// The two results let a caller tell "the column says no" from "there is no such column".
bool Flag(const data::TDataSet& ds, const char* name, bool& value) {
    const data::TField* f = ds.FindField(name);
    if (!f) return false;
    value = !f->IsNull() && f->AsBoolean();
    return true;
}

// A column the procedure does not return gives an empty text instead of an error, so callers
// cannot tell a missing column from an empty one.
std::string FieldText(const data::TDataSet& ds, const char* name) {
    const data::TField* f = ds.FindField(name);
    return f ? f->AsString() : std::string();
}

} // namespace

// SetupGrid is called here because a virtual call from the base constructor would not reach this
// class's override. The handlers come after it and hold `this`, so they are valid only while the
// frame lives.
Tmk_new_WaitSheet::Tmk_new_WaitSheet(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mk_new_WaitSheet");
    SetParent(owner);
    SetAlign(vcl::alClient);
    LoadProviderName = "clWaitSheet";
    IMadd1 = new vcl::TImageList(this);
    IMadd1->SetName("IMadd1");
    SetShowEditButtons(false);
    SetShowExportButton(true);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenRow(); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        DrawCell(r, dataCol, column, static_cast<unsigned>(state));
    };
}

Tmk_new_WaitSheet::~Tmk_new_WaitSheet() = default;

void Tmk_new_WaitSheet::SetupGrid() {
    struct Spec {
        const char* field;
        const char* caption;
        int width;
        bool sort;
    };
    // The bar in a caption splits it into heading levels, so neighbouring columns with the same
    // first part stand under one heading. The three 24-wide columns hold a sign or a colour and
    // have no title button; the other seven have one.
    static const Spec columns[] = {
        {"sgs2", " ", 24, false},           {"isRec", "По записи| ", 24, false},
        {"TimeRec", "По записи| ", 64, true}, {"sgs1", "Питомец| ", 24, false},
        {"ShortName", "Питомец|Кличка", 152, true}, {"OwnerName", "Владелец", 152, true},
        {"Prichina", "Причина визита", 152, true},  {"Spetial", "Специалист", 152, true},
        {"TimeWait", "Время ожидания", 152, true},  {"NameStatus", "Статус", 152, true}};
    // The columns are added only to an empty grid, so another SetupGrid call does not double them.
    // The base setup below runs each time, with the columns already there.
    if (DBGridEh1->ColumnCount() == 0) {
        for (const Spec& s : columns) {
            auto& c = DBGridEh1->AddColumn(s.field);
            c.SetTitleCaption(s.caption);
            c.SetWidth(s.width);
            c.SetTitleButton(s.sort);
            c.SetAutoFitColWidth(false);
        }
        // the column of a record shows by its colour only
        DBGridEh1->FindColumn("isRec")->OnGetCellParams = [](vcl::TObject*, bool, vcl::TColCellParamsEh& p) {
            p.Text.clear();
        };
    }
    Tfr_listSystemModuls::SetupGrid();
}

void Tmk_new_WaitSheet::PrepareLoadSQL() {
    // The batch is rebuilt from nothing for each load; without the clearing, the statement would
    // be added once more every time. The base call comes last, when the text is complete.
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.pr_tbl_seeWaitSheet");
    Tfr_listSystemModuls::PrepareLoadSQL();
}

// Colours are laid over each other, so the last matching rule wins: the base's colour, then by
// record, then the record column, then the call record. With isRec=1 and isCallRecord=0 the row
// gets kByRecord, but its isRec cell gets kCardInRecordColumn. With both at 1, every cell gets
// kCallRecord.
void Tmk_new_WaitSheet::GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                          vcl::TColor& background, unsigned state) {
    Tfr_listSystemModuls::GridGetCellParams(sender, column, font, background, state);
    data::TDataSet* ds = CurrentDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    bool isRec = false, isCall = false;
    if (Flag(*ds, "isRec", isRec) && isRec) background = kByRecord;
    // A null isCallRecord reads as false and so gets this colour; if the column is missing
    // altogether, the rule is skipped.
    if (column && rtl::SameText(column->FieldName(), "isRec") && Flag(*ds, "isCallRecord", isCall) && !isCall)
        background = kCardInRecordColumn;
    if (Flag(*ds, "isCallRecord", isCall) && isCall) background = kCallRecord;
}

// The default drawing goes first because it would otherwise cover the picture. An index that stays
// at -1 means the cell has no picture.
void Tmk_new_WaitSheet::DrawCell(const vcl::TRect& r, int dataCol, vcl::TColumnEh* column, unsigned state) {
    DBGridEh1->DefaultDrawColumnCell(r, dataCol, column, state);
    data::TDataSet* ds = CurrentDataSet();
    if (!column || !ds || !ds->Active() || ds->IsEmpty()) return;
    int index = -1;
    bool flag = false;
    if (rtl::SameText(column->FieldName(), "sgs1") && Flag(*ds, "isRealKart", flag) && flag) index = 26;
    if (rtl::SameText(column->FieldName(), "sgs2")) {
        const data::TField* kind = ds->FindField("kindPut");
        if (kind && !kind->IsNull() && kind->AsInteger() == 1) index = 27;
    }
    if (index < 0) return;
    // Puts the left edge 9 pixels before the middle of the cell: for Left 100 and Right 124, x is
    // 112 - 9 = 103.
    const int x = (r.Left + r.Right) / 2 - 9, y = r.Top + 1;
    // The constructor leaves IMadd1 without pictures of its own. An index beyond its count, such
    // as 26 in an empty list, is looked up among the stock pictures, and if there is none the cell
    // stays as drawn.
    if (index < IMadd1->Count())
        IMadd1->Draw(DBGridEh1->Canvas(), x, y, index);
    else if (const vcl::TBitmap* stock = vcl::StockPictureOf(*IMadd1, index))
        vcl::DrawStockPicture(DBGridEh1->Canvas(), x, y, *stock, true);
}

void Tmk_new_WaitSheet::OpenCard(const std::string& card, const std::string& clinic) {
    common::TCardOpenMessages m;
    m.missingLibrary = common::MissingLibraryText(common::kClientCardsLibrary);
    m.missingFunction = common::MissingFunctionText("KartaSee_Global", common::kClientCardsLibrary);
    // The text passed in is ignored; the user sees this fixed message whatever the reason.
    m.failed = [](const std::string&) { return std::string("Ошибка в выполнении функции KartaSee_Global."); };
    common::SeeClientCardGlobalWith(m, UserInfo->Login, UserInfo->Password, card, "R003", clinic, "", RemoteServer);
}

// Works on the current row in two ways: a call record goes through the status dialog, any other
// row through the removal question. A missing or null isCallRecord leaves the flag false and takes
// the second way.
void Tmk_new_WaitSheet::OpenRow() {
    data::TDataSet* ds = CurrentDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    bool isCall = false;
    Flag(*ds, "isCallRecord", isCall);
    if (isCall) {
        const data::TField* id = ds->FindField("idrrr_CallRecord");
        if (!id || id->IsNull()) return;
        bool real = false;
        Flag(*ds, "isRealKart", real);
        vcl::TForm form(nullptr);
        form.SetName("frmChangeStatusRecord");
        form.SetBorderStyle(vcl::bsToolWindow);
        form.SetCaption("Смена статуса записи");
        form.SetPosition(vcl::poMainFormCenter);
        // The form on the stack owns the dialog, so the dialog must not be deleted here and is
        // valid only until this block ends.
        auto* dialog = new Tfr_ChangeStatusRecord(&form);
        dialog->SetIdRecord(id->AsString());
        dialog->SetShortName(FieldText(*ds, "ShortName"));
        dialog->SetRemoteServer(SQLWork->RemoteServer());
        dialog->SetRealKart(real);
        dialog->dsMainData = &dsclLoadData->Source();
        dialog->RefreshButton = rzRefreshBtn;
        dialog->RunModalForm = RunModalForm;
        // The phone is looked up only when the record has no real card. A failed query is shown,
        // and the dialog still opens, just without a phone set.
        if (!real) {
            data::TClientDataSet phone;
            SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idRecord uniqueidentifier;",
                                                   "set @idRecord=" + TmySQL_Work::Quoted(id->AsString()) + ";",
                                                   "select [client_phone] from [dbo].[repl_mkrtu_record_to_priem]",
                                                   "where [idrrr]=@idRecord;"}),
                               "dsfcvfgh", phone);
            if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
            if (phone.Active() && !phone.IsEmpty()) dialog->SetPhone(phone.Fields()[0].AsString());
        }
        if (RunModalForm)
            RunModalForm(form);
        else
            form.ShowModal();
        // The dialog is asked again instead of using `real`, since its answer can differ after the
        // user's work. The card opens before RefreshData, while the dataset still holds the row
        // its keys are read from.
        if (dialog->RealKart()) OpenCard(FieldText(*ds, "idKart"), FieldText(*ds, "idglobal_Clinic"));
        RefreshData();
        return;
    }
    // Both keys are copied before the removal, so opening the card below does not depend on the
    // row any more.
    const std::string card = FieldText(*ds, "idkart"), clinic = FieldText(*ds, "idglobal_clinic");
    if (vcl::MessageDlg("Убрать карту из листа ожидания?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
        // Old errors are cleared so that the count checked after the batch speaks of this removal
        // only.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
             "declare @UserLog nvarchar(50);", "set @docum_code=" + TmySQL_Work::Quoted(FieldText(*ds, "docum_Code")) + ";",
             "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
             "set @UserLog=" + TmySQL_Work::Quoted(UserInfo->Login) + ";",
             "exec dbo.pr_MoveDocumentFromWaitSheet @docum_code, @idglobal_Clinic, @UserLog;"}));
        // a removal that failed is offered, the card opens all the same
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    }
    OpenCard(card, clinic);
    RefreshData();
}

} // namespace frontdesk
