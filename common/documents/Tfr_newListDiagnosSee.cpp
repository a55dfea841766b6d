// The diagnoses page of a visit document.

#include "common/documents/Tfr_newListDiagnosSee.h"

#include "common/documents/ProvidedQuery.h"
#include "common/documents/Tfr_Listdiagnos.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

namespace common {

namespace {

// Shows the diagnoses of a visit document in an upper grid and those determined earlier in a lower
// one, and lets the user add, remove and refine them. The host gives the page its server and binds
// the header source to the document's dataset before it loads the two lists. DOCUM_CODE from that
// header keys both queries, so adding waits until the document has a code. Adding and refining run
// in modal windows, deletion is a direct statement, and after each of them the upper list is read
// again. A row is identified by its integer IDDD, and 0 stands for no row.
int FlagValue(const data::TDataSet& ds, const char* name) {
    const data::TField* f = ds.Active() ? ds.FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// The kind mark: a small dark triangle in the cell's top-left corner.
void AddKindMark(vcl::TImageList& list) {
    // The bitmap is 10 by 10 to match the size set on the image list. White is passed as the mask
    // colour, so only the navy triangle is painted and the column's own colour stays visible
    // around it.
    vcl::TBitmap mark(10, 10);
    vcl::TCanvas& c = mark.Canvas();
    c.Brush().SetColor(vcl::clWhite);
    c.FillRect({0, 0, 10, 10});
    c.Brush().SetColor(vcl::clNavy);
    c.Pen().SetColor(vcl::clNavy);
    c.Polygon({{0, 0}, {9, 0}, {0, 9}});
    list.AddMasked(mark, vcl::clWhite);
}

} // namespace

Tfr_newListDiagnosSee::Tfr_newListDiagnosSee(vcl::TComponent* owner)
    : vcl::TFrame(owner), header_(std::make_unique<data::TDataSource>()),
      list_(std::make_unique<data::TClientDataSet>()), old_(std::make_unique<data::TClientDataSet>()),
      listSource_(std::make_unique<data::TDataSource>(list_.get())),
      oldSource_(std::make_unique<data::TDataSource>(old_.get())) {
    SetName("fr_newListDiagnosSee");
    SetBounds(0, 0, 800, 560);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    sgg1 = new vcl::TImageList(this);
    sgg1->SetWidth(10);
    sgg1->SetHeight(10);
    AddKindMark(*sgg1);

    auto* upper = new vcl::TPanel(this);
    upper->SetName("pnlUpper");
    upper->SetParent(this);
    upper->SetAlign(vcl::alTop);
    // Integer arithmetic: with the height of 560 set above, 560 * 62 / 100 gives 347, and the
    // lower grid gets what is left.
    upper->SetHeight(Height() * 62 / 100);
    auto* splitter = new vcl::TSplitter(this);
    splitter->SetParent(this);
    splitter->SetAlign(vcl::alTop);
    // Top-aligned controls stack in the order of their Top, so this value puts the splitter
    // directly under the upper panel. The caption panel below takes a larger Top for the same
    // reason.
    splitter->SetTop(upper->Height());
    auto* toolbar = new vcl::TToolBar(upper);
    toolbar->SetParent(upper);
    toolbar->SetAlign(vcl::alTop);
    toolbar->SetShowCaptions(true);
    auto button = [&](const char* caption, const char* hint) {
        auto* b = new vcl::TToolButton(toolbar);
        b->SetParent(toolbar);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        return b;
    };
    btnAdd = button("Указать диагноз", "Добавить");
    btnAdd->OnClick = [this](vcl::TObject*) { AddButtonClick(); };
    btnRemove = button("Убрать диагноз", "Удалить");
    btnRemove->OnClick = [this](vcl::TObject*) { RemoveButtonClick(); };
    // Serves as a hook rather than a visible button: AddButtonClick calls its OnClick directly,
    // and only if a handler has been assigned.
    rztbSave = button("Save", "");
    rztbSave->SetName("rztbSave");
    rztbSave->SetVisible(false);

    DBGridEh1 = new vcl::TDBGridEh(upper);
    DBGridEh1->SetName("DBGridEh1");
    DBGridEh1->SetParent(upper);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetReadOnly(true);
    for (const DiagnosisKind& kind : DiagnosisKinds()) {
        auto& column = DBGridEh1->AddColumn(kind.Column);
        column.SetTitleCaption(kind.Title);
        column.SetTitleOrientation(vcl::tohVertical);
        column.SetWidth(24);
        column.SetColor(static_cast<vcl::TColor>(kind.Color));
    }
    DBGridEh1->AddColumn("DiagnosName").SetTitleCaption("Наименование");
    DBGridEh1->AddColumn("utochnenie").SetTitleCaption("Уточнение");
    // Indexes 4 and 5 rely on DiagnosisKinds() filling columns 0 to 3. A fifth kind would shift
    // the name and refinement columns and these widths with them.
    DBGridEh1->Columns(4).SetWidth(300);
    DBGridEh1->Columns(5).SetWidth(250);
    DBGridEh1->SetDataSource(listSource_.get());
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        // The default drawing comes first because it paints the whole cell and would cover a mark
        // drawn earlier.
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column) return;
        // The mark goes only into the column whose kind has its flag equal to 1. The flag is read
        // from list_ itself, which the grid positions on the row being painted; a null or absent
        // flag counts as 0.
        for (const DiagnosisKind& kind : DiagnosisKinds())
            if (column->FieldName() == kind.Column && FlagValue(*list_, kind.Flag) == 1)
                sgg1->Draw(DBGridEh1->Canvas(), rect.Left, rect.Top, 0);
    };
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // Insert goes straight to AddDiagnoses, without the save and the reload of the lower list
        // that AddButtonClick puts around it.
        if (key == vcl::VK_INSERT) AddDiagnoses();
        else if (key == vcl::VK_DELETE) RemoveDiagnosis();
    };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) {
        // An empty list yields 0 here, so a double click on it opens nothing.
        const int key = FlagValue(*list_, "IDDD");
        if (key != 0) RefineDiagnosis(key);
    };

    auto* caption = new vcl::TPanel(this);
    caption->SetParent(this);
    caption->SetAlign(vcl::alTop);
    caption->SetTop(upper->Height() + 10);
    caption->SetHeight(20);
    caption->SetCaption("Список определенных ранее  диагнозов");
    DBGridEh2 = new vcl::TDBGridEh(this);
    DBGridEh2->SetName("DBGridEh2");
    DBGridEh2->SetParent(this);
    DBGridEh2->SetAlign(vcl::alClient);
    DBGridEh2->SetReadOnly(true);
    DBGridEh2->SetSortLocal(true);
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (const Col& c : {Col{"IDTYPE", "Вид", 30}, Col{"DiagnosName", "Диагноз", 300}, Col{"DATDOC", "Дата", 90},
                         Col{"DOCUM_CODE", "Документ", 90}}) {
        auto& column = DBGridEh2->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
    DBGridEh2->Columns(0).SetTitleHint("О - Основной; П - Предварительный; С - сопутсвующий; Д - дифференциальный");
    DBGridEh2->SetDataSource(oldSource_.get());
}

Tfr_newListDiagnosSee::~Tfr_newListDiagnosSee() {
    // The datasets and sources are members and die before the base class frees the grids, so the
    // grids must let go of them here.
    DBGridEh1->SetDataSource(nullptr);
    DBGridEh2->SetDataSource(nullptr);
    Destroying();
}

// Must precede the first load, because work_ runs the queries. The pointer is also kept to be
// handed on to the dialogs.
void Tfr_newListDiagnosSee::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Returns an empty string when no dataset is bound, it is closed, or the field is absent or null;
// callers take that as a document without a code.
std::string Tfr_newListDiagnosSee::HeaderCode() const {
    data::TDataSet* ds = header_->DataSet();
    data::TField* f = ds && ds->Active() ? ds->FindField("DOCUM_CODE") : nullptr;
    return f && !f->IsNull() ? f->AsString() : std::string();
}

bool Tfr_newListDiagnosSee::HeaderInserting() const {
    data::TDataSet* ds = header_->DataSet();
    return ds && ds->State() == data::TDataSetState::dsInsert;
}

void Tfr_newListDiagnosSee::LoadAll_new_Diagnos() {
    try {
        const std::string code = HeaderCode();
        // The query is sent even with an empty code, unlike the one for the earlier diagnoses.
        OpenProvided(*work_, *list_, "clListDNewSe",
                     "select * from dbo.fn_tab_list_diagnosov_of_document(" + TmySQL_Work::Quoted(code) + ")");
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("LoadAll_new_Diagnos() :" + e.Message());
    }
}

void Tfr_newListDiagnosSee::LoadOldDiagnoses() {
    const std::string code = HeaderCode();
    // Without a code the lower grid keeps whatever it showed before.
    if (code.empty()) return;
    work_->OpenQuery(TmySQL_Work::Lines({"declare @docum_code nvarchar(50);",
                                         "set @docum_code=" + TmySQL_Work::Quoted(code) + ";",
                                         "exec dbo.prsys_card_docum_list_old_diagnos @docum_code;"}),
                     // the provider "dsclVLDInPriem" (a query named so could not be made beside it)
                     "clVLDInPriem", *old_);
    work_->ShowErrors();
}

void Tfr_newListDiagnosSee::AddButtonClick() {
    // Saving first is what gives a new document its code. If no handler is bound or the code is
    // still empty afterwards, AddDiagnoses warns and opens no dialog.
    if (HeaderInserting() && rztbSave->OnClick) rztbSave->OnClick(rztbSave);
    AddDiagnoses();
    LoadOldDiagnoses();
}

void Tfr_newListDiagnosSee::AddDiagnoses() {
    if (HeaderCode().empty()) {
        vcl::MessageDlg("Вначале сохраните новый документ, затем вводите диагнозы!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    {
        // The inner block destroys the dialog before the list is reloaded. Server and header must
        // be set before LoadLists, and the dialog works on the same header dataset as this page,
        // not on a copy.
        Tfr_Listdiagnos dialog(nullptr);
        dialog.SetRemoteServer(server_);
        dialog.ds_diag_main->SetDataSet(header_->DataSet());
        dialog.LoadLists();
        dialog.ShowModal();
    }
    // Runs however the dialog was closed, since its result does not tell whether diagnoses were
    // added.
    LoadAll_new_Diagnos();
}

void Tfr_newListDiagnosSee::RemoveButtonClick() {
    if (HeaderInserting()) {
        vcl::MessageDlg("Вначале сохраните документ!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    RemoveDiagnosis();
}

void Tfr_newListDiagnosSee::RemoveDiagnosis() {
    const int key = FlagValue(*list_, "IDDD");
    if (key == 0) return;
    if (vcl::MessageDlg("Внимание! Удаление диагноза! Вы уверены?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    // The key is an integer, so it is put into the statement without quoting.
    ExecProvided(*work_, "cldeldiagfocn",
                 TmySQL_Work::Lines({"delete from dbo.HH_DIAGNOS_DOCUMS", "where IDDD=" + std::to_string(key)}));
    LoadAll_new_Diagnos();
}

void Tfr_newListDiagnosSee::RefineDiagnosis(int iddd) {
    {
        vcl::TForm window(nullptr);
        window.SetName("frmUtochDiagnos");
        window.SetCaption("Уточнение диагноза");
        window.SetBorderStyle(vcl::bsToolWindow);
        window.SetPosition(vcl::poMainFormCenter);
        // The window owns the frame, so leaving the block frees both. IDDD and the server have to
        // be set before LoadDiagnosis, which looks up that row.
        auto* frame = new Tfr_UtochDiagnos(&window);
        frame->SetParent(&window);
        window.SetClientWidth(frame->Width() + 20);
        window.SetClientHeight(frame->Height() + 30);
        frame->SetRemoteServer(server_);
        frame->IDDD = iddd;
        frame->LoadDiagnosis();
        window.ShowModal();
    }
    try {
        // A refresh is tried first; if it raises, the list is opened anew with the full query.
        // Both happen after cancelling too.
        list_->Refresh();
    } catch (const rtl::Exception&) {
        LoadAll_new_Diagnos();
    }
}

} // namespace common
