/*
 * Builds a modal search window in code and lets a caller pick materials from its grid. The search
 * text and the states of the three check boxes go to one stored procedure, whose rows land in
 * clList and reach the grid through source_. The same check boxes decide which optional columns
 * exist, so columns and query have to stay in step. SetRemoteServer must be called before anything
 * that searches. In counted picking, Enter in the grid opens the count panel and its button runs
 * the caller's callback while the window stays open.
 */
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"

#include "modules/clientcards/services/Tfr_uslugInDocum.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

using common::TmySQL_Work;

namespace {

// The literal carries its own semicolon, so a checked box completes a statement such as "set
// @isSeeRestMaterial=1;".
const char* Bit(bool v) {
    return v ? "1;" : "0;";
}

} // namespace

Tfrb_sprav_materialov::Tfrb_sprav_materialov(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("frb_sprav_materialov");
    SetClientWidth(820);
    SetClientHeight(520);
    // Key preview gives the form each key before the focused control gets it, which is what lets
    // Escape close the picker from inside the search box.
    SetKeyPreview(true);
    auto* top = new vcl::TPanel(this);
    top->SetParent(this);
    top->SetAlign(vcl::alTop);
    top->SetHeight(64);
    top->SetCaption("");
    lbFind = new vcl::TLabel(this);
    lbFind->SetParent(top);
    lbFind->SetBounds(8, 6, 400, 16);
    lbFind->SetCaption("Введите наименование или штрих-код материала");
    edSearch = new vcl::TEdit(this);
    edSearch->SetParent(top);
    edSearch->SetBounds(8, 26, 400, 24);
    btnSearch = new vcl::TButton(this);
    btnSearch->SetParent(top);
    btnSearch->SetBounds(414, 26, 70, 24);
    btnSearch->SetCaption("Найти");
    // Takes the member pointer by reference and fills it. The click handler is attached after
    // SetChecked, so setting the initial state cannot start a search while the grid, clList and
    // worker_ do not exist yet.
    const auto box = [&](vcl::TCheckBox*& b, const char* caption, int top_, bool checked) {
        b = new vcl::TCheckBox(this);
        b->SetParent(top);
        b->SetBounds(500, top_, 300, 18);
        b->SetCaption(caption);
        b->SetChecked(checked);
        b->OnClick = [this](vcl::TObject*) {
            SetupColumns();
            Search();
        };
    };
    box(cbRest, "Показывать остатки", 2, false);
    box(cbPriceBayer, "Показывать цену закупки", 22, false);
    box(cbCategor, "Категория цены по умолчанию", 42, true);
    // Neither the dataset nor its source is given an owner, so the destructor has to delete both.
    clList = new data::TClientDataSet();
    source_ = new data::TDataSource(clList);
    DBGridEh1 = new vcl::TDBGridEh(this);
    DBGridEh1->SetParent(this);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetDataSource(source_);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetSortLocal(true);
    DBGridEh1->SetAutoFitColWidths(true);
    pnlCount = new vcl::TPanel(this);
    pnlCount->SetParent(this);
    pnlCount->SetBounds(300, 200, 220, 70);
    pnlCount->SetCaption("Количество");
    pnlCount->SetVisible(false);
    edCount = new vcl::TEdit(this);
    edCount->SetParent(pnlCount);
    edCount->SetBounds(8, 30, 120, 24);
    btnOk = new vcl::TButton(this);
    btnOk->SetParent(pnlCount);
    btnOk->SetBounds(136, 30, 70, 24);
    btnOk->SetCaption("ОК");
    worker_ = new TmySQL_Work(this);

    OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) SetModalResult(vcl::mrCancel);
    };
    // Enter searches and moves to the grid only when something was found, which leaves the cursor
    // in place for another try. Down goes to the grid without a new search.
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) {
            Search();
            if (clList->Active() && !clList->IsEmpty()) DBGridEh1->SetFocus();
        } else if (key == vcl::VK_DOWN) {
            DBGridEh1->SetFocus();
        }
    };
    btnSearch->OnClick = [this](vcl::TObject*) {
        Search();
        if (clList->Active() && !clList->IsEmpty()) DBGridEh1->SetFocus();
    };
    // This handler holds only until a caller assigns its own; PickWithCounts replaces it.
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) {
            edSearch->SetFocus();
            edSearch->SelectAll();
        }
    };
    // Goes through the button's Click, so Enter runs whatever handler the caller has put on btnOk.
    edCount->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) btnOk->Click();
    };
}

// The grid belongs to the form and outlives this body, so it is detached before its source goes.
// The source is deleted before the dataset it points to.
Tfrb_sprav_materialov::~Tfrb_sprav_materialov() {
    DBGridEh1->SetDataSource(nullptr);
    delete source_;
    delete clList;
}

void Tfrb_sprav_materialov::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

void Tfrb_sprav_materialov::LoadAll() {
    SetupColumns();
    Search();
}

// Clears the columns first, so it can run again after each change of a check box without doubling
// them.
void Tfrb_sprav_materialov::SetupColumns() {
    DBGridEh1->ClearColumns();
    const auto add = [this](const char* field, const char* title, int width) -> vcl::TColumnEh& {
        auto& c = DBGridEh1->AddColumn(field);
        c.SetTitleCaption(title);
        c.SetWidth(width);
        c.SetTitleButton(true);
        c.SetColor(vcl::clWhite);
        // Fitting is off for each column by default and switched on only for the material's name,
        // which therefore takes up the spare width when the window is resized.
        c.SetAutoFitColWidth(false);
        return c;
    };
    add("CodeMaterials", "Код", 100);
    auto& marking = add("SGS_isMarking", "Материал| ", 24);
    marking.SetAlignment(vcl::taCenter);
    add("NameMaterials", "Материал|Наименование", 200).SetAutoFitColWidth(true);
    add("N_E", "Материал|Ед.изм.", 120);
    add("NameCategor", "Категория цены", 80);
    add("PRICE_MATERIALS", "Цена продажи", 100);
    // The two optional columns follow the same check boxes that Search passes to the procedure. A
    // new option needs a change in both places.
    if (cbRest->Checked()) add("RestMaterial", "Всего на складах, кол-во", 80);
    if (cbPriceBayer->Checked()) add("Price_bayer", "Цена закупки", 100).SetColor(vcl::RGB(214, 214, 214));
}

// Reloads clList from the current text and check boxes. An empty box is sent as an empty search
// string, which is how LoadAll makes its first load. The text passes through QuotedN because it
// becomes part of the SQL batch.
void Tfrb_sprav_materialov::Search() {
    worker_->OpenQuery(
        TmySQL_Work::Lines(
            {"declare @isCode bit;", "declare @strWhatFind nvarchar(150);", "declare @idglobal_Clinic uniqueidentifier;",
             "declare @isSeeRestMaterial bit;", "declare @isSeePriceBayer bit;", "declare @isDefaultCategor bit;",
             "declare @idCategor uniqueidentifier;", "set @idCategor=[dbo].[fnsys_kvoservice_getDefaultIdCategor]();",
             std::string("set @isSeeRestMaterial=") + Bit(cbRest->Checked()),
             std::string("set @isSeePriceBayer=") + Bit(cbPriceBayer->Checked()),
             std::string("set @isDefaultCategor=") + Bit(cbCategor->Checked()), "set @isCode=1;",
             "set @idglobal_Clinic=dbo.GetClinicID();",
             "set @strWhatFind=" + TmySQL_Work::QuotedN(edSearch->Text()) + ";",
             "exec dbo.prsys_findListMaterialsByCodeOrName @isCode,@strWhatFind,@idglobal_Clinic,@isSeeRestMaterial,"
             "@isSeePriceBayer,@isDefaultCategor,@idCategor;"}),
        "cllobimmatdo", *clList);
    worker_->ShowErrors();
}

// Needs SetRemoteServer beforehand, since it loads the list before showing the window. It returns
// only when the picker is closed, and onPicked may have run any number of times by then, including
// none.
void Tfrb_sprav_materialov::PickWithCounts(std::function<void()> onPicked) {
    SetCaption("Справочник Материал-Ед.изм");
    LoadAll();
    // Replaces the constructor's key-up handler, so Escape in the grid no longer leads back to the
    // search box in this mode.
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ShowCountPanel();
    };
    // The button does not close the window. The callback is expected to read the current row and
    // the count and may then call BackToSearch for the next material.
    btnOk->OnClick = [onPicked = std::move(onPicked)](vcl::TObject*) { onPicked(); };
    SetPosition(vcl::poMainFormCenter);
    ShowModal();
}

// Uses the services tab's own number conversion, so counts follow the same input rules. The
// exception is handled here, and a caller building SQL gets a usable literal in either case.
std::string Tfrb_sprav_materialov::CountLiteral() {
    try {
        return Tfr_uslugInDocum::PercentLiteral(edCount->Text());
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return "1";
    }
}

// The panel is made visible first because a control inside a hidden parent cannot take the focus.
void Tfrb_sprav_materialov::ShowCountPanel() {
    pnlCount->SetVisible(true);
    edCount->SetText("1");
    edCount->SetFocus();
    edCount->SelectAll();
}

// The focus leaves the count box before its panel is hidden, so it is never left in an invisible
// control.
void Tfrb_sprav_materialov::BackToSearch() {
    edSearch->SetFocus();
    edSearch->SelectAll();
    pnlCount->SetVisible(false);
}

} // namespace clientcards
