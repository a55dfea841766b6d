// The line commands of the stock document editor (Tfrm_mkdocum.h).

#include "modules/storeroom/history/MarkingCodes.h"
#include "modules/storeroom/editor/Tfrm_mkdocum.h"

#include "modules/storeroom/goods/GoodsEntry.h"
#include "modules/storeroom/lines/LinePickers.h"
#include "modules/storeroom/lines/Tfrm_LinkToStock.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/Tfr_CennikSEE.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <vector>

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Zero-based, so this is the grid's third column; the nameColumn handler moves there only when the
// grid has at least three columns.
constexpr int kNameColumn = 2;
constexpr vcl::TColor kInRest = static_cast<vcl::TColor>(12320722);
constexpr vcl::TColor kInRestWithoutStock = static_cast<vcl::TColor>(13027071);
constexpr vcl::TColor kHasGtin = static_cast<vcl::TColor>(16773597);

// Reads the current row and gives an empty string alike for a closed data set, an absent field and
// a null, so one empty() test covers all three.
std::string FieldText(const data::TClientDataSet& ds, const char* name) {
    const data::TField* f = ds.Active() ? ds.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Resets a flag when the scope ends.
struct TFlagGuard {
    bool& flag;
    // The flag's earlier value is not kept, so two guards on one flag must not nest: the inner one
    // would clear it too early. StoreLine and the write-offs test the flag before they make a
    // guard.
    explicit TFlagGuard(bool& f) : flag(f) { flag = true; }
    ~TFlagGuard() { flag = false; }
};

} // namespace

// The marking codes of a line: the editor's one codes panel, made on the first call.
void ShowMarkingCodesOfPosition(Tfrm_mkdocum& editor, const std::string& glIdPosition) {
    if (glIdPosition.empty()) return;
    // The editor holds no pointer to the panel and looks it up by component name. The cast gives
    // null when nothing is found or the type differs, and a panel owned by the editor is then
    // made.
    auto* panel = dynamic_cast<TmkPanel_Kis*>(editor.FindComponent("mkPanel_Kis"));
    if (!panel) {
        panel = new TmkPanel_Kis(&editor);
        panel->SetParent(&editor);
    }
    // The name comes from the current row while the codes go by the id passed in, so the two agree
    // only when the grid stands on the line of that id.
    panel->ShowCodes(editor.Connection(), glIdPosition, FieldText(*editor.clMatersInDocum, "NameMaterial"));
}

// Connects the line events to the commands below. It needs the grid, the data set and the editor
// panel, so the constructor calls it after finding them.
void Tfrm_mkdocum::BindLines() {
    // editMater_ owns the buffer for the line being added; clEditMater is a plain pointer to it
    // that the goods picker also receives.
    editMater_ = std::make_unique<data::TClientDataSet>();
    clEditMater = editMater_.get();
    clEditMater->SetName("clEditMater");
    const auto nameColumn = [this](data::TDataSet&) {
        if (DBGridEh1->ColumnsCollection().Count() > kNameColumn) DBGridEh1->SetSelectedIndex(kNameColumn);
    };
    clMatersInDocum->BeforeInsert = nameColumn;
    clEditMater->BeforeInsert = nameColumn;
    // After the post the data set is back in browse state, so whether the row is new must be noted
    // here; AfterPost passes it to StoreLine to choose between INSERT and UPDATE.
    clMatersInDocum->BeforePost = [this](data::TDataSet& ds) {
        lineInserting_ = ds.State() == data::TDataSetState::dsInsert;
    };
    clMatersInDocum->AfterPost = [this](data::TDataSet&) { StoreLine(lineInserting_); };
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_INSERT) return;
        key = 0;
        // LoadForView disables btnAddLine, so testing the button keeps the Insert key from adding
        // lines in view mode too; the cell button below makes the same test.
        if (btnAddLine->Enabled()) AddLines();
    };
    DBGridEh1->OnEditButtonClick = [this](vcl::TObject*, vcl::TColumnEh* column, bool& handled) {
        if (!column || column->FieldName() != "NameMaterial") return;
        handled = true;
        if (btnAddLine->Enabled()) AddLines();
    };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!column || !clMatersInDocum->Active() || clMatersInDocum->IsEmpty()) return;
        if (column->FieldName() == "SGS1") {
            const data::TField* inRest = clMatersInDocum->FindField("checkInRest");
            if (inRest && !inRest->IsNull() && inRest->AsBoolean())
                background = FieldText(*clMatersInDocum, "ID_PSTOCK").empty() ? kInRestWithoutStock : kInRest;
        } else if (column->FieldName() == "gtin" && !FieldText(*clMatersInDocum, "gtin").empty()) {
            background = kHasGtin;
        }
    };
    // the editor panel's corner resizes it
    RzEditorPanel->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
        // Only a left press in the bottom right 10 by 10 pixels starts a drag: on a 400 by 300
        // panel, x from 390 and y from 290.
        if (button != vcl::mbLeft || x < RzEditorPanel->Width() - 10 || y < RzEditorPanel->Height() - 10) return;
        resizing_ = true;
        resizeX_ = x;
        resizeY_ = y;
        resizeW_ = RzEditorPanel->Width();
        resizeH_ = RzEditorPanel->Height();
    };
    RzEditorPanel->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int x, int y) {
        const bool corner = x >= RzEditorPanel->Width() - 10 && y >= RzEditorPanel->Height() - 10;
        RzEditorPanel->SetCursor(corner || resizing_ ? vcl::crSizeNWSE : vcl::crDefault);
        // The new size is the size at the press plus the pointer's travel: 400 wide, pressed at x
        // 395 and moved to 445, gives 400 + 445 - 395 = 450. Left and top stay put, so x and y
        // keep their origin; the size stops at 100 by 60.
        if (resizing_) RzEditorPanel->SetBounds(RzEditorPanel->Left(), RzEditorPanel->Top(),
                                                std::max(100, resizeW_ + x - resizeX_), std::max(60, resizeH_ + y - resizeY_));
    };
    RzEditorPanel->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { resizing_ = false; };
}

// ---- storing

void Tfrm_mkdocum::StoreLine(bool inserted) {
    // RefreshMaterials below reloads the same data set; the flag stops a post raised during that
    // work from starting a second store.
    if (storing_) return;
    TFlagGuard guard(storing_);
    // SaveMainDocumentData points the same work_ at another table and data set, so both are set
    // again before the statement is built.
    work_->TableName = "repl_AA_D_MATERDOCUMS";
    work_->SetDefaultDataSet(clMatersInDocum);
    work_->Errors().Clear();
    try {
        work_->ExecSQL(inserted ? work_->GetInsertSQLUniversal() : work_->GetUpdateSQLUniversal());
    } catch (const rtl::Exception& e) {
        AddLog("StoreLine -> " + e.Message());
    }
    work_->ShowErrors();
    // Runs also after a refused or failed statement: the row was already posted locally, and the
    // reload replaces it with what the server returns.
    RefreshMaterials();
}

void Tfrm_mkdocum::RefreshMaterials() {
    int at = 0;
    try {
        at = clMatersInDocum->Active() ? clMatersInDocum->RecNo() : 0;
    } catch (const std::exception&) {
        at = 0;
    }
    LoadMaterialsInDocument();
    try {
        // The row number is restored, not the line itself, so another line may be current after a
        // change above it. Row 5 of a list that now has 4 rows becomes row 4. A failed move is
        // ignored, as the lines are loaded by then.
        if (at > 0 && clMatersInDocum->Active() && !clMatersInDocum->IsEmpty())
            clMatersInDocum->SetRecNo(std::min(at, clMatersInDocum->RecordCount()));
    } catch (const std::exception&) {
    }
}

// ---- adding lines

void Tfrm_mkdocum::AddLines() {
    try {
        // SaveMainDocumentData returns at once, without clearing the list, when the header is not
        // being edited. Without this line an old error would still be counted below and block the
        // new line.
        work_->Errors().Clear();
        SaveMainDocumentData();
    } catch (const std::exception& e) {
        AddLog(std::string("SaveMainDocumentData() -> ") + e.what());
        return;
    }
    // a header that could not be stored gets no lines
    if (work_->ErrorCount() > 0) return;
    try {
        InsertNewValueOfMaterials();
    } catch (const std::exception& e) {
        AddLog(std::string("InsertNewValueOfMaterials() -> ") + e.what());
    }
}

void Tfrm_mkdocum::btnAddLineClick(vcl::TObject*) {
    AddLines();
}

void Tfrm_mkdocum::InsertNewValueOfMaterials() {
    AddLog("1");
    clEditMater->Close();
    AddLog("1_1");
    AddLog("1_2");
    AddLog("1_3");
    std::string guid;
    try {
        guid = work_->NewGUID();
    } catch (const rtl::Exception& e) {
        AddLog("self._mySQL_Work.fn_NewID() -> " + e.Message());
    }
    // The query gives clEditMater its fields, which Append and FieldByName need; the id is new, so
    // the row itself is made locally below.
    work_->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_position uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId),
                                         "set @gl_id_position=" + TmySQL_Work::Quoted(guid),
                                         "exec dbo.prsys_stock_newgl_select_MaterialInDocument @gl_id_position,@idglobal_Clinic"}),
                     "clEditMater", *clEditMater);
    work_->ShowErrors();
    if (!clEditMater->Active()) return;
    auto& l = *clEditMater;
    l.Append();
    l.FieldByName("gl_id_position").SetAsString(guid);
    l.FieldByName("docum_Code").SetAsString(FieldText(*clDocumHist, "DOCUM_CODE"));
    l.FieldByName("idglobal_Clinic").SetAsString(ClinicId);
    l.FieldByName("gl_id_docum").SetAsString(DocumId);
    l.FieldByName("id_pstock").SetAsInteger(StockId);
    // Kind 1 chooses from the goods list, 5 links to stock, 6 and 7 write off from the rests;
    // another kind, such as 2, opens no window.
    switch (SubTypeDoc) {
    case 1:
        OpenGoodsPicker();
        break;
    case 5:
        OpenLinkToStock();
        break;
    case 6:
    case 7:
        OpenRestsPicker();
        break;
    default:
        break;
    }
}

void Tfrm_mkdocum::OpenGoodsPicker() {
    if (!goods_) {
        goods_ = new Tnew_Sp_Materials(RzEditorClient);
        goods_->RefreshLines = [this] { btnRefresh->Click(); };
        // Copied because the next line overwrites the handler. Escape and Enter are used up here;
        // other keys still reach the frame's own handler.
        auto previous = goods_->edFind->OnKeyUp;
        goods_->edFind->OnKeyUp = [this, previous](vcl::TObject* sender, int& key, vcl::TShiftState shift) {
            if (key == vcl::VK_ESCAPE) {
                HideEditorPanel();
                if (DBGridEh1->CanFocus()) DBGridEh1->SetFocus();
                return;
            }
            if (key == vcl::VK_RETURN) {
                goods_->FindMaterials();
                if (goods_->Grid->CanFocus()) goods_->Grid->SetFocus();
                return;
            }
            if (previous) previous(sender, key, shift);
        };
    }
    goods_->Login = Login;
    goods_->ClinicId = ClinicId;
    goods_->SetConnection(connection_);
    // A pointer to the editor's own buffer: the picker is given the row that
    // InsertNewValueOfMaterials has just appended.
    goods_->Line = clEditMater;
    goods_->LinesClinicId = LinesClinicId;
    goods_->DocumCode = DocumCode;
    goods_->PositionId = FieldText(*clEditMater, "gl_id_position");
    goods_->DocumId = DocumId;
    goods_->StockId = StockId;
    goods_->LoadMaterials();
    PlaceEditorPanel();
    if (goods_->edFind->CanFocus()) goods_->edFind->SetFocus();
    try {
        LoadMaterialsInDocument();
    } catch (const std::exception& e) {
        AddLog(std::string("LoadMaterialsInDocument() -> ") + e.what());
    }
}

void Tfrm_mkdocum::OpenRestsPicker() {
    if (!rests_) {
        rests_ = new TListSpMaterialsOnStock(RzEditorClient);
        rests_->OnWriteOffOne = [this] { WriteOffOne(); };
        rests_->OnWriteOffAll = [this] { WriteOffAll(); };
    }
    rests_->SetConnection(connection_);
    rests_->ClinicId = LinesClinicId;
    rests_->StockId = StockId;
    rests_->LoadRests();
    PlaceEditorPanel();
}

void Tfrm_mkdocum::OpenLinkToStock() {
    // This window gets clMatersInDocum as its line set, so the row just appended to clEditMater is
    // dropped.
    if (clEditMater->State() == data::TDataSetState::dsInsert) clEditMater->Cancel();
    Tfrm_LinkToStock window(nullptr);
    window.SetConnection(connection_);
    window.StockId = StockId;
    window.LinkMode = IsCardMode;
    window.ParentCode = TagDocument;
    window.HeaderSet = clDocumHist;
    window.LineSet = clMatersInDocum;
    window.SaveHeader = [this] { SaveMainDocumentData(); };
    window.LoadLists();
    // A handler set here takes the place of the modal run. The window is a local object and is
    // destroyed on return, so the handler must be done with it before it returns.
    if (OnLinkToStock) {
        OnLinkToStock(window);
        return;
    }
    window.ShowModal();
}

// ---- write-offs from the rests

std::string Tfrm_mkdocum::WriteOffBatch(const std::string& material, const std::string& unit, double count) const {
    // The material and unit go into the text unquoted, as int values: an empty one would give "set
    // @id_svc_materials=;", which is not valid SQL, so both callers skip a row that lacks either.
    return TmySQL_Work::Lines(
        {"declare @id_svc_materials int;", "declare @id_e_p int;", "declare @docum_idglobal_Clinic uniqueidentifier;",
         "declare @id_stock_source int;", "declare @count_material float;", "declare @stock_docum_code nvarchar(150);",
         "declare @gl_id_docum  uniqueidentifier;", "set @id_svc_materials=" + material + ";", "set @id_e_p=" + unit + ";",
         "set @docum_idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId), "set @id_stock_source=" + std::to_string(StockId),
         "set @count_material=" + SqlNumber(count) + ";",
         "set @stock_docum_code=" + TmySQL_Work::QuotedN(FieldText(*clDocumHist, "DOCUM_CODE")) + ";",
         "set @gl_id_docum=" + TmySQL_Work::Quoted(FieldText(*clDocumHist, "gl_id_docum")),
         "exec dbo.prsys_stock_Spisanie_material_from_stock @id_svc_materials,@id_e_p,@docum_idglobal_Clinic,"
         "@id_stock_source,@count_material,@stock_docum_Code,@gl_id_docum;"});
}

void Tfrm_mkdocum::WriteOffOne() {
    // WriteOffAll lets messages through while it runs, so a click can arrive here in the middle of
    // it; the flag turns it away.
    if (writingOff_ || !rests_) return;
    TFlagGuard guard(writingOff_);
    auto& r = rests_->Rests();
    if (!r.Active() || r.IsEmpty()) return;
    const double count = rests_->CountEditor->Value();
    rests_->pnEditor->SetVisible(false);
    rests_->btnWriteOffAll->SetEnabled(false);
    const std::string material = FieldText(r, "id_svc_materials"), unit = FieldText(r, "id_e_p");
    if (!material.empty() && !unit.empty()) {
        work_->Errors().Clear();
        work_->ExecSQL(WriteOffBatch(material, unit, count));
        work_->ShowErrors();
    }
    RefreshMaterials();
    rests_->ReloadRests();
    rests_->btnWriteOffAll->SetEnabled(true);
    rests_->gridRests->SetEnabled(true);
    if (rests_->gridRests->CanFocus()) rests_->gridRests->SetFocus();
}

void Tfrm_mkdocum::WriteOffAll() {
    if (writingOff_ || !rests_) return;
    if (vcl::MessageDlg("Внимание! Вы хотите списать все позиции?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    TFlagGuard guard(writingOff_);
    rests_->btnWriteOffAll->SetEnabled(false);
    rests_->pnEditor->SetVisible(false);
    rests_->ShowProgress(true);
    rests_->SetProgress(0);
    struct Rest {
        std::string material, unit;
        double count;
    };
    // The rows are copied out first because ProcessMessages in the loop below could move or reload
    // the rests; the loop then works from this copy alone.
    std::vector<Rest> rows;
    auto& r = rests_->Rests();
    if (r.Active())
        for (r.First(); !r.Eof(); r.Next())
            rows.push_back({FieldText(r, "id_svc_materials"), FieldText(r, "id_e_p"),
                            r.FieldByName("CMAX").IsNull() ? 0.0 : r.FieldByName("CMAX").AsFloat()});
    std::string errors;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Integer percent of the rows handled: three rows give 33, 66 and 100. With no rows the
        // loop does not run, so there is no division by zero.
        rests_->SetProgress(static_cast<int>((i + 1) * 100 / rows.size()));
        if (rows[i].count > 0 && !rows[i].material.empty() && !rows[i].unit.empty()) {
            // Cleared for each row, so the count below speaks for this row alone; the text is
            // saved in errors before the next pass clears it.
            work_->Errors().Clear();
            work_->ExecSQL(WriteOffBatch(rows[i].material, rows[i].unit, rows[i].count));
            if (work_->ErrorCount() > 0) errors = work_->GetErrorText();
        }
        // Lets the progress bar repaint, but also lets clicks through, which is why both write-off
        // commands test writingOff_.
        vcl::Application->ProcessMessages();
    }
    rests_->ShowProgress(false);
    if (!errors.empty()) { // the last refusal, also when rows after it were written off
        work_->Errors().Clear();
        work_->Errors().Add(errors);
        work_->ShowErrors();
    }
    RefreshMaterials();
    rests_->ReloadRests();
    rests_->btnWriteOffAll->SetEnabled(true);
}

// ---- delete, price correction, price tags, marking codes

void Tfrm_mkdocum::DeleteMaterialPosition() {
    const std::string position = FieldText(*clMatersInDocum, "gl_id_position");
    if (position.empty()) return;
    if (vcl::MessageDlg("Удалить позицию материала?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    work_->Errors().Clear();
    // The clinic id is that of the line itself, not the editor's ClinicId, since the lines are
    // listed by LinesClinicId, which may differ.
    work_->ExecSQL(TmySQL_Work::Lines({"declare @gl_id_position uniqueidentifier;", "declare @idglobal_Clinic  uniqueidentifier;",
                                       "set @gl_id_position=" + TmySQL_Work::Quoted(position) + ";",
                                       "set @idglobal_Clinic=" +
                                           TmySQL_Work::Quoted(FieldText(*clMatersInDocum, "idglobal_Clinic")) + ";",
                                       "exec dbo.prsys_stock_delMaterialInDocument @gl_id_position,@idglobal_Clinic;"}));
    work_->ShowErrors();
    LoadMaterialsInDocument();
}

void Tfrm_mkdocum::btnDeleteLineClick(vcl::TObject*) {
    DeleteMaterialPosition();
}

void Tfrm_mkdocum::btnRefreshClick(vcl::TObject*) {
    RefreshMaterials();
}

void Tfrm_mkdocum::OpenPriceCorrection() {
    const std::string position = FieldText(*clMatersInDocum, "gl_id_position");
    if (position.empty()) return;
    if (!priceFrame_) {
        priceFrame_ = new Tfr_EditPriceOfMaterial(RzPriceClient);
        priceFrame_->OnOk = [this] { SavePriceCorrection(); };
        priceFrame_->OnCancel = [this] { CancelPriceCorrection(); };
    }
    // The record carries the ids of the line it was opened for; SavePriceCorrection takes them
    // back from the frame, so moving in the grid meanwhile does not redirect the change.
    TPriceCorrection record;
    record.idglobal_clinic = FieldText(*clMatersInDocum, "idglobal_Clinic");
    record.gl_id_position = position;
    const data::TField* price = clMatersInDocum->FindField("price_with_Tax");
    const data::TField* tax = clMatersInDocum->FindField("value_tax");
    record.price_withTax = price && !price->IsNull() ? price->AsFloat() : 0;
    record.value_tax = tax && !tax->IsNull() ? tax->AsFloat() : 0;
    priceFrame_->Load(record);
    RzPricePanel->SetVisible(true);
    RzPricePanel->BringToFront();
}

void Tfrm_mkdocum::SavePriceCorrection() {
    if (!priceFrame_) return;
    const TPriceCorrection r = priceFrame_->Record();
    if (r.Edited) {
        work_->Errors().Clear();
        work_->ExecSQL(TmySQL_Work::Lines(
            {"declare @gl_idposition uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
             "declare @price_withTax money;", "declare @valueTax numeric (18,2);",
             "set @gl_idposition=" + TmySQL_Work::Quoted(r.gl_id_position) + ";",
             "set @idglobal_Clinic=" + TmySQL_Work::Quoted(r.idglobal_clinic) + ";",
             "set @price_withTax=" + SqlMoney(r.price_withTax) + ";", "set  @valueTax=" + SqlMoney(r.value_tax) + ";",
             "exec dbo.prsys_stock_docum_edit_PriceAndTaxOfMaterial @gl_idposition,@idglobal_Clinic,@price_withTax,"
             "@valueTax;"}));
        work_->ShowErrors();
        RefreshMaterials();
    }
    RzPricePanel->SetVisible(false);
}

void Tfrm_mkdocum::CancelPriceCorrection() {
    RzPricePanel->SetVisible(false);
}

void Tfrm_mkdocum::miPriceCorrectionClick(vcl::TObject*) {
    OpenPriceCorrection();
}

void Tfrm_mkdocum::ShowMarkingCodes() {
    ShowMarkingCodesOfPosition(*this, FieldText(*clMatersInDocum, "gl_id_position"));
}

void Tfrm_mkdocum::miMarkingCodesClick(vcl::TObject*) {
    ShowMarkingCodes();
}

void Tfrm_mkdocum::PrintPriceTags() {
    vcl::TForm form(nullptr);
    form.SetName("frmPriceTags");
    auto* tags = new common::Tfr_CennikSEE(&form);
    tags->SetRemoteServer(connection_);
    tags->DocumentCode = CallerDocumCode.empty() ? DocumCode : CallerDocumCode;
    tags->Clinic = ClinicId;
    tags->LoadPriceCategories();
    tags->LoadLabelLayout();
    // Only this load is guarded: without the organisation name a message appears and the tags
    // still open, while an exception from the other loads leaves the method.
    try {
        tags->LoadOrgNameForPrices();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    tags->LoadMaterials();
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

void Tfrm_mkdocum::btnPriceTagsClick(vcl::TObject*) {
    PrintPriceTags();
}

// ---- the editor panel

void Tfrm_mkdocum::PlaceEditorPanel() {
    // In a form of 1000 by 700 the panel is 900 wide and 520 high, leaving 75 pixels free on the
    // right and 30 below. It is set at each opening, so a size the user dragged is not kept.
    RzEditorPanel->SetBounds(25, 150, Width() - 100, Height() - 150 - 30);
    RzEditorPanel->SetVisible(true);
    RzEditorPanel->BringToFront();
}

void Tfrm_mkdocum::HideEditorPanel() {
    RzEditorPanel->SetVisible(false);
}

void Tfrm_mkdocum::RzEditorCaptionMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    // The press has captured the mouse; releasing it first lets Windows take the mouse over for
    // the system command sent to the panel.
    vcl::ReleaseCapture();
    RzEditorPanel->Perform(vcl::WM_SYSCOMMAND, 61458, 0);
}

void Tfrm_mkdocum::imgCloseEditorClick(vcl::TObject*) {
    HideEditorPanel();
}

void Tfrm_mkdocum::RzEditorCornerClick(vcl::TObject*) {
    RzEditorPanel->SetBorderStyle(RzEditorPanel->BorderStyle() == vcl::bsSizeable ? vcl::bsNone : vcl::bsSizeable);
    RzEditorPanel->Realign();
    RzEditorPanel->Invalidate();
}

} // namespace storeroom
