/*
 * Ties the controls of a form file to one visit document and handles its saving, cancelling and
 * closing. The constructor reads the form, places the document's pages and its services and bills
 * frames on their tabs, and hooks the close question of an owning form. ShowDocument then binds
 * the header editors and applies the kind's flags, so the document has to be created or opened
 * before it is called. Saving, cancelling and the close question share one notion of unsaved work:
 * the header or the document dataset being in insert or edit state.
 */
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/DocumentCatalogue.h"

#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfr_listShablones.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/documents/LayoutClasses.h"
#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/FormPanel.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace clientcards {

namespace {

// A pane without a field leaves the clipboard as it was. Errors from reading the field or from the
// clipboard are swallowed, so a failed copy does not disturb the work on the document.
void CopyFieldOf(vcl::TcxDBLabel* pane) {
    try {
        if (pane->Field()) vcl::Clipboard().SetAsText(pane->Field()->AsString());
    } catch (const std::exception&) {
    }
}

} // namespace

// The keys are the handler names by which the form file refers to these methods; a renamed handler
// needs the same change here and in the form file. The table holds member pointers, not an
// instance, so one static copy serves every frame.
const vcl::TMethodTable<Tfrm_NewMordaDocumentaEdit>& Tfrm_NewMordaDocumentaEdit::Methods() {
    using F = Tfrm_NewMordaDocumentaEdit;
    static const vcl::TMethodTable<F> table{{"rzSaveBtnClick", &F::rzSaveBtnClick},
                                            {"rzCancelBtnClick", &F::rzCancelBtnClick},
                                            {"RzButton1Click", &F::RzButton1Click},
                                            {"N1Click", &F::N1Click},
                                            {"MenuItem1Click", &F::MenuItem1Click},
                                            {"rzDbStatusDocumDateDblClick", &F::rzDbStatusDocumDateDblClick}};
    return table;
}

Tfrm_NewMordaDocumentaEdit::Tfrm_NewMordaDocumentaEdit(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Registration comes before the form file is read, because the reader can only create controls
    // of classes it already knows.
    common::RegisterLayoutClasses();
    vcl::ReadFormFile(*this, "Tfrm_NewMordaDocumentaEdit.vfm", Methods());
    using vcl::FindAs;
    // Each name repeats a component name of the form file, and the type has to fit the control
    // stored there. The pointers are borrowed; this class deletes none of them.
    dcsp_doctor = FindAs<vcl::TcxDBLookupComboBox>(*this, "dcsp_doctor");
    dcsp_assistent = FindAs<vcl::TcxDBLookupComboBox>(*this, "dcsp_assistent");
    dcsp_lechdoctor = FindAs<vcl::TcxDBLookupComboBox>(*this, "dcsp_lechdoctor");
    dcsp_sostslu = FindAs<vcl::TcxDBLookupComboBox>(*this, "dcsp_sostslu");
    dcsp_prognos = FindAs<vcl::TcxDBLookupComboBox>(*this, "dcsp_prognos");
    cxDBCheckBox1 = FindAs<vcl::TcxDBCheckBox>(*this, "cxDBCheckBox1");
    cxDBCheckBox2 = FindAs<vcl::TcxDBCheckBox>(*this, "cxDBCheckBox2");
    cxDBTimeEdit1 = FindAs<common::TcxDBTimeEdit>(*this, "cxDBTimeEdit1");
    cxDBLookupComboBox1 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cxDBLookupComboBox1");
    lbStart = FindAs<vcl::TLabel>(*this, "lbStart");
    lbSpecial = FindAs<vcl::TLabel>(*this, "lbSpecial");
    rzDbStatusKarta = FindAs<vcl::TcxDBLabel>(*this, "rzDbStatusKarta");
    rzDbStatusDocumCode = FindAs<vcl::TcxDBLabel>(*this, "rzDbStatusDocumCode");
    rzDbStatusDocumDate = FindAs<vcl::TcxDBLabel>(*this, "rzDbStatusDocumDate");
    rzDbStatusOperator = FindAs<vcl::TcxDBLabel>(*this, "rzDbStatusOperator");
    rzDbStatusLastEdit = FindAs<vcl::TcxDBLabel>(*this, "rzDbStatusLastEdit");
    cxDateDocument1 = FindAs<vcl::TcxDBDateEdit>(*this, "cxDateDocument1");
    cxTimeDocument1 = FindAs<common::TcxDBTimeEdit>(*this, "cxTimeDocument1");
    rzSaveBtn = FindAs<vcl::TRzButton>(*this, "rzSaveBtn");
    rzCancelBtn = FindAs<vcl::TRzButton>(*this, "rzCancelBtn");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    imAutoSave = FindAs<vcl::TImage>(*this, "imAutoSave");
    rztxAutoSave = FindAs<vcl::TRzLabel>(*this, "rztxAutoSave");
    RzPageControl1 = FindAs<vcl::TPageControl>(*this, "RzPageControl1");
    tabSheetDocument = FindAs<vcl::TTabSheet>(*this, "tabSheetDocument");
    tabSheetServices = FindAs<vcl::TTabSheet>(*this, "tabSheetServices");
    tabSheetInvoices = FindAs<vcl::TTabSheet>(*this, "tabSheetInvoices");

    // 1. a form owner takes the frame's size and a margin; 2. the frame fills its owner
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The form is sized while the frame still has its own size from the form file: a frame of
        // 800 by 500 gives a form of 820 by 530. After the alignment below, the frame would follow
        // the form instead.
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        SetParent(form);
        // The handler captures this frame by raw pointer, which is why the destructor has to clear
        // it.
        form->OnCloseQuery = [this](vcl::TObject*, bool& canClose) { canClose = CloseQuery(); };
    } else if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) {
        SetParent(parent);
    }
    SetAlign(vcl::alClient);
    // 3. the document and its pages on "Документ"
    Document = new Tmkrt_Document(this);
    // The page host stays owned by the document; only its visual parent becomes the tab.
    Document->PageHost()->SetParent(tabSheetDocument);
    Document->PageHost()->SetAlign(vcl::alClient);
    // 4. the catalogue page set of second-version kinds, hidden until the document shows it
    CatalogPages = new common::Tmkrt_CatalogEditDocumenta(tabSheetDocument);
    CatalogPages->SetVisible(false);
    // The frame owns the catalogue object and the document merely borrows it, so the document's
    // pointer is cleared in the destructor.
    catalogue_ = std::make_unique<DocumentCatalogue>(*CatalogPages);
    Document->Catalogue = catalogue_.get();
    // 5. the services and bills tabs, each with the other's refresh button
    IDocumentServices* services = Document->ServicesFrame();
    // Either frame can be null, for instance when no tabs factory was registered before the
    // document was constructed, so each use of them is guarded.
    IDocumentBills* bills = Document->BillsFrame();
    if (services && services->Control()) {
        services->Control()->SetParent(tabSheetServices);
        services->Control()->SetAlign(vcl::alClient);
    }
    if (bills && bills->Control()) {
        bills->Control()->SetParent(tabSheetInvoices);
        bills->Control()->SetAlign(vcl::alClient);
    }
    // The link needs both frames; with only one of them present, no refresh button is passed on.
    if (services && bills) {
        services->SetBillsRefreshButton(bills->RefreshButton());
        bills->SetServicesRefreshButton(services->RefreshButton());
    }
    // 6. the saving indicator stays hidden (the form file hides it) until a save runs
}

Tfrm_NewMordaDocumentaEdit::~Tfrm_NewMordaDocumentaEdit() {
    // The owning form can outlive the frame, and its close handler would then call into a
    // destroyed object.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->OnCloseQuery = nullptr;
    // the document goes after the catalogue's view of the page set
    if (Document) Document->Catalogue = nullptr;
    // Called from the body, this runs while catalogue_ still exists, since members are released
    // only after the body ends.
    Destroying();
}

// Keeps the login here and passes it to the frames that exist. Document->Login is a separate field
// that this call leaves alone, and the template window reads that one.
void Tfrm_NewMordaDocumentaEdit::SetLogin(const std::string& login) {
    Login = login;
    if (IDocumentServices* s = Document->ServicesFrame()) s->SetLogin(login);
    if (IDocumentBills* b = Document->BillsFrame()) b->SetLogin(login);
}

void Tfrm_NewMordaDocumentaEdit::SetIdGlobalClinic(const std::string& clinic) {
    IdGlobalClinic = clinic;
    if (IDocumentServices* s = Document->ServicesFrame()) s->SetIdGlobalClinic(clinic);
}

// The button belongs to the caller; the frame and the services merely keep a pointer to it.
void Tfrm_NewMordaDocumentaEdit::SetBalanceButton(vcl::TToolButton* button) {
    BalanceButton = button;
    if (IDocumentServices* s = Document->ServicesFrame()) s->SetBalanceButton(button);
}

// Binding works before any data is loaded, because the document creates its data sources in its
// constructor and later only reopens the datasets behind them.
void Tfrm_NewMordaDocumentaEdit::BindHeaderEditors() {
    data::TDataSource* header = Document->GetHeaderSource();
    // In each lookup, key names the list column stored in the header field, and shown the column
    // displayed. Choosing a doctor in dcsp_doctor, for example, puts the list's iddoctor into
    // IDDoctor while the editor displays nameDoc. The three doctor editors share one list.
    const struct {
        vcl::TcxDBLookupComboBox* control;
        const char* field;
        data::TDataSource* list;
        const char* key;
        const char* shown;
    } lookups[] = {
        {dcsp_doctor, "IDDoctor", Document->GetDoctorsSource(), "iddoctor", "nameDoc"},
        {dcsp_assistent, "IDAssistent", Document->GetDoctorsSource(), "iddoctor", "nameDoc"},
        {dcsp_lechdoctor, "IDLECHDOCTOR", Document->GetDoctorsSource(), "iddoctor", "nameDoc"},
        {dcsp_sostslu, "IDSLU", Document->GetCaseStateSource(), "IDSLU", "NameSlu"},
        {dcsp_prognos, "IDPROGNOS", Document->GetPrognosSource(), "id_prognos", "nameprognos"},
        {cxDBLookupComboBox1, "rsp_id_spetial", Document->GetSpecialSource(), "iddoctorspecial", "namespecial"},
    };
    for (const auto& l : lookups) {
        l.control->SetDataSource(header);
        l.control->SetDataField(l.field);
        l.control->SetListSource(l.list);
        l.control->SetKeyField(l.key);
        l.control->SetListField(l.shown);
    }
    // DatDoc appears three times on purpose: the status pane, the date editor and the time editor
    // all work on one date-time value of the header.
    const struct {
        vcl::TDBControlLink* control;
        const char* field;
    } fields[] = {{cxDBCheckBox1, "rsp_isSet"},          {cxDBCheckBox2, "rsp_isByRecord"},
                  {cxDBTimeEdit1, "rsp_timeRecord"},     {rzDbStatusKarta, "IDKart_P"},
                  {rzDbStatusDocumCode, "docum_code"},   {rzDbStatusDocumDate, "DatDoc"},
                  {rzDbStatusOperator, "NameOperator"},  {rzDbStatusLastEdit, "dtLastEdit"},
                  {cxDateDocument1, "DatDoc"},           {cxTimeDocument1, "DatDoc"}};
    for (const auto& f : fields) {
        f.control->SetDataSource(header);
        f.control->SetDataField(f.field);
    }
}

void Tfrm_NewMordaDocumentaEdit::ShowDocument() {
    BindHeaderEditors();
    Document->LoadHeaderLookups();
    // SheetWait and the two tab flags come from the parameters of the document's kind. They are
    // read once here, so a later change of kind needs another ShowDocument.
    const bool wait = Document->SheetWait;
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{lbSpecial, cxDBLookupComboBox1, cxDBCheckBox1,
                                                                   cxDBCheckBox2, cxDBTimeEdit1})
        c->SetVisible(wait);
    lbStart->SetVisible(true);
    // A tab the kind does not use stays visible but disabled, and its caption says so. Both
    // captions are set each time, so the frame can show another document afterwards.
    tabSheetServices->SetEnabled(Document->H_USLUG);
    tabSheetServices->SetCaption(Document->H_USLUG ? "Услуги и материалы" : "Услуги и материалы (недоступно)");
    tabSheetInvoices->SetEnabled(Document->H_BILLS);
    tabSheetInvoices->SetCaption(Document->H_BILLS ? "Счета и накладные" : "Счета и накладные (недоступно)");
}

void Tfrm_NewMordaDocumentaEdit::rzSaveBtnClick(vcl::TObject*) {
    // The button is off for the whole save, because ProcessMessages below could otherwise deliver
    // a second click and start a save inside this one.
    rzSaveBtn->SetEnabled(false);
    try {
        imAutoSave->SetVisible(true);
        rztxAutoSave->SetVisible(true);
        // Lets the indicator be painted before Save occupies the thread.
        vcl::Application->ProcessMessages();
        Document->Save();
        // The date and time editors are revealed by a double click on the date pane; a completed
        // save puts them away again.
        cxDateDocument1->SetVisible(false);
        cxTimeDocument1->SetVisible(false);
        imAutoSave->SetVisible(false);
        rztxAutoSave->SetVisible(false);
    } catch (const std::exception&) {
    }
    // Stands after the catch block, so the button also comes back when the save has raised.
    rzSaveBtn->SetEnabled(true);
}

// Judges by dataset state alone: a record put into edit state counts even if no value was changed,
// and a closed dataset counts as having no edits.
bool Tfrm_NewMordaDocumentaEdit::HasPendingEdits() const {
    for (data::TClientDataSet* ds : {&Document->HeaderData(), &Document->DocumentData()})
        if (ds->State() == data::TDataSetState::dsInsert || ds->State() == data::TDataSetState::dsEdit) return true;
    return false;
}

// Cancel is limited to datasets in insert or edit state; a cancelled insert removes the new record
// altogether.
void Tfrm_NewMordaDocumentaEdit::DropPendingEdits() {
    for (data::TClientDataSet* ds : {&Document->HeaderData(), &Document->DocumentData()})
        if (ds->State() == data::TDataSetState::dsInsert || ds->State() == data::TDataSetState::dsEdit) ds->Cancel();
}

void Tfrm_NewMordaDocumentaEdit::CloseWindow() {
    // Climbs from the nearest parent upwards, so the innermost form panel is closed and the owning
    // form is left alone. Only without such a panel is the owner considered.
    for (vcl::TControl* c = Parent(); c; c = c->Parent())
        if (auto* panel = dynamic_cast<common::TmkS_CustomFormPanel*>(c)) {
            panel->ClosePanel();
            return;
        }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) {
        // A modal form is ended through its modal result, which returns control to the ShowModal
        // call; other forms are closed directly.
        if (form->Modal())
            form->SetModalResult(vcl::mrCancel);
        else
            form->Close();
    }
}

void Tfrm_NewMordaDocumentaEdit::rzCancelBtnClick(vcl::TObject*) {
    // The edits go first, so that CloseQuery, if the closing form asks it, finds nothing pending
    // and raises no question.
    DropPendingEdits();
    CloseWindow();
}

bool Tfrm_NewMordaDocumentaEdit::CloseQuery() {
    if (!HasPendingEdits()) return true;
    if (vcl::MessageDlg("Сохранить изменения в документе?", vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes) {
        Document->Save();
        // Success is read from the datasets: if Save leaves one of them in insert or edit state,
        // the answer is false and the window stays open with the edits.
        return !HasPendingEdits();
    }
    DropPendingEdits();
    return true;
}

void Tfrm_NewMordaDocumentaEdit::RzButton1Click(vcl::TObject*) {
    if (Document->DocKind == "QV") {
        vcl::MessageDlg("Установка шаблонов на визит запрещена!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // The window is destroyed when this method returns, and the list it owns goes with it, so
    // nothing may keep a pointer to the list.
    std::unique_ptr<vcl::TForm> window(new vcl::TForm(this));
    window->SetName("frmListShablones");
    window->SetPosition(vcl::poMainFormCenter);
    auto* list = new Tfr_listShablones(window.get());
    list->SetParent(window.get());
    list->SetAlign(vcl::alClient);
    window->SetWidth(list->Width() + 20);
    window->SetHeight(list->Height() + 30);
    list->SetRemoteServer(Document->RemoteServer());
    list->Login = Document->Login;
    list->DocKind = Document->DocKind;
    list->SaveButton = rzSaveBtn;
    // The list is pointed at the document's own dataset, not at a copy, so what it writes there
    // lands in the open document.
    list->dsUprav().SetDataSet(&Document->DocumentData());
    // Loading comes after the connection, the login and the kind have been handed over.
    list->LoadList();
    window->ShowModal();
}

void Tfrm_NewMordaDocumentaEdit::N1Click(vcl::TObject*) {
    CopyFieldOf(rzDbStatusDocumCode);
}

void Tfrm_NewMordaDocumentaEdit::MenuItem1Click(vcl::TObject*) {
    CopyFieldOf(rzDbStatusKarta);
}

void Tfrm_NewMordaDocumentaEdit::rzDbStatusDocumDateDblClick(vcl::TObject*) {
    cxDateDocument1->SetVisible(true);
    cxTimeDocument1->SetVisible(true);
    // Focusing can raise when the control cannot take the focus at that moment; the editors stay
    // visible in that case.
    try {
        cxDateDocument1->SetFocus();
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
