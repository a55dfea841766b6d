// The reference book of diagnoses with its filters and the kind panel, and the refinement of one row.

#include "common/documents/Tfr_Listdiagnos.h"

#include "common/documents/ProvidedQuery.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace common {

namespace {

// The reference book over its integer keys, with the group name of every entry.
constexpr const char* kFilteredList = " SELECT A1.DiagnosName, A2.DiagnosName as GROUPNAME, A1.* FROM mk_Diagnos A1 "
                                      " LEFT JOIN mk_Diagnos A2 ON A2.iddc=A1.iddc_p "
                                      " WHERE ((A1.IsDirectory IS NULL) OR (A1.IsDirectory=0)) ";
// A NULL flag counts as open. Only SearchChanged adds this condition, so a list narrowed by group
// alone also shows closed entries.
constexpr const char* kOpenEntry = " and ((A1.isClose=0) or (A1.isClose is NULL)) and (A1.DTEND is NULL) ";

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// Gives an empty text for every way the value can be lacking: no source, no dataset, a closed
// dataset, an unknown field or NULL. Callers therefore need no checks of their own.
std::string FieldText(data::TDataSource* source, const char* name) {
    data::TDataSet* ds = source ? source->DataSet() : nullptr;
    data::TField* f = ds && ds->Active() ? ds->FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// The order here is the order of the buttons in the kind panel. The first number is the code sent
// to the server and is not the position: the first entry has code 3, the third has code 0.
const std::vector<DiagnosisKind>& DiagnosisKinds() {
    static const std::vector<DiagnosisKind> kinds = {
        {3, "Предварительный (П)", "d0", "sd0", "Диагноз|(П) Предв.", "П", 0xD3FBFE},
        {1, "Основной", "d1", "sd1", "Диагноз|(О) Основн.", "О", 0xDBFED8},
        {0, "Дифференциальный", "d2", "sd2", "Диагноз|(Д) Диф.", "Д", 0xFEEED3},
        {2, "Сопутствующий", "d3", "sd3", "Диагноз|(С) Сопут.", "С", 0xE0EAFE},
    };
    return kinds;
}

// ---------------------------------------------------------------------------------------------------
// Tfr_Listdiagnos

Tfr_Listdiagnos::Tfr_Listdiagnos(vcl::TComponent* owner)
    : vcl::TForm(owner), ds_diag_main(new data::TDataSource()), list_(std::make_unique<data::TClientDataSet>()),
      listSource_(std::make_unique<data::TDataSource>(list_.get())) {
    SetName("fr_Listdiagnos");
    SetCaption("Список диагнозов");
    SetBorderStyle(vcl::bsToolWindow);
    SetPosition(vcl::poOwnerFormCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 640, 480);
    // Created with the form as owner, which frees it, so the destructor does not mention it.
    work_ = new TmySQL_Work(this);
    pnlSearch = new vcl::TPanel(this);
    pnlSearch->SetParent(this);
    pnlSearch->SetAlign(vcl::alTop);
    pnlSearch->SetHeight(60);
    cbGroups = new vcl::TComboBox(pnlSearch);
    cbGroups->SetName("cbGroups");
    cbGroups->SetParent(pnlSearch);
    cbGroups->SetBounds(8, 6, 400, 21);
    cbGroups->OnChange = [this](vcl::TObject*) { GroupChanged(); };
    cbGroups->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_DELETE) GroupDeleteKey();
    };
    edSearch = new vcl::TEdit(pnlSearch);
    edSearch->SetName("edSearch");
    edSearch->SetParent(pnlSearch);
    edSearch->SetBounds(8, 32, 400, 21);
    edSearch->OnChange = [this](vcl::TObject*) { SearchChanged(); };
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // Together with the grid's key handler this allows work without a mouse: Enter in the
        // search goes to the grid, and Enter there opens the kind panel.
        if (key == vcl::VK_RETURN) DBGridEh1->SetFocus();
    };
    auto* refBook = new vcl::TButton(pnlSearch);
    refBook->SetParent(pnlSearch);
    refBook->SetBounds(416, 6, 210, 25);
    refBook->SetCaption("Редактировать справочник диагнозов");
    refBook->OnClick = [this](vcl::TObject*) { EditReferenceBook(); };
    DBGridEh1 = new vcl::TDBGridEh(this);
    DBGridEh1->SetName("DBGridEh1");
    DBGridEh1->SetParent(this);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetSortLocal(true);
    DBGridEh1->SetRowLines(2);
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghIncSearch);
    for (auto [field, title] : {std::pair{"DiagnosName", "Наименованение диагноза"}, std::pair{"GROUPNAME", "Отношение к группе"}}) {
        auto& column = DBGridEh1->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetTitleButton(true);
        column.SetWidth(280);
    }
    // The grid is bound once to listSource_; later queries reopen the same list_ behind it, so the
    // binding never has to be renewed.
    DBGridEh1->SetDataSource(listSource_.get());
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ShowKindPanel();
    };
    pnlKind = new vcl::TPanel(this);
    pnlKind->SetName("pnlKind");
    pnlKind->SetParent(this);
    pnlKind->SetBounds(170, 120, 300, 200);
    pnlKind->SetVisible(false);
    auto* bar = new vcl::TPanel(pnlKind);
    bar->SetParent(pnlKind);
    bar->SetAlign(vcl::alTop);
    bar->SetHeight(22);
    bar->SetCaption("Укажите какой это диагноз");
    bar->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        pnlKind->Perform(vcl::WM_SYSCOMMAND, 0xF012, 0);
    };
    // Four kinds at steps of 33 take the tops 28, 61, 94 and 127, and the cancel button lands at
    // 160 and ends at 187 in a panel 200 high. A fifth kind would push it past the lower edge, so
    // the panel would have to grow.
    int top = 28;
    for (const DiagnosisKind& kind : DiagnosisKinds()) {
        auto* button = new vcl::TButton(pnlKind);
        button->SetParent(pnlKind);
        button->SetBounds(10, top, 280, 27);
        button->SetCaption(kind.Button);
        // Copied, so that the handler holds the number itself and not a reference to the loop
        // variable.
        const int code = kind.Code;
        button->OnClick = [this, code](vcl::TObject*) { AddDiagnosis(code); };
        // Kept in the order of DiagnosisKinds(), because ShowKindPanel uses an index from that
        // list here.
        KindButtons.push_back(button);
        top += 33;
    }
    btnKindCancel = new vcl::TButton(pnlKind);
    btnKindCancel->SetParent(pnlKind);
    btnKindCancel->SetBounds(10, top, 280, 27);
    btnKindCancel->SetCaption("Отмена");
    btnKindCancel->OnClick = [this](vcl::TObject*) { HideKindPanel(); };
    // The form sees the key before the focused control because KeyPreview is on. Escape closes the
    // window only while the kind panel is hidden, so it cannot end the whole choice in the middle
    // of picking a kind.
    OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE && !pnlKind->Visible()) SetModalResult(vcl::mrOk);
    };
    DoCreate();
}

Tfr_Listdiagnos::~Tfr_Listdiagnos() {
    // The members, listSource_ among them, are destroyed before the base class frees the grid, so
    // the grid must let go of the source while it still exists.
    DBGridEh1->SetDataSource(nullptr);
    delete ds_diag_main;
}

void Tfr_Listdiagnos::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    // The executor makes the providers over this connection, so the server must be set before
    // LoadLists or any filter runs.
    work_->SetRemoteServer(server);
}

void Tfr_Listdiagnos::OpenList(const std::string& batch) {
    OpenProvided(*work_, *list_, "clListDiagosoff", batch);
}

// Fills the group choice and the first, unfiltered list. Each part catches its own error, so a
// failed group query still leaves the diagnoses to choose from.
void Tfr_Listdiagnos::LoadLists() {
    cbGroups->Items().Clear();
    groupKeys_.clear();
    try {
        data::TClientDataSet groups;
        OpenProvided(*work_, groups, "clLisGrDiagS",
                     TmySQL_Work::Lines(
                         {"SELECT * FROM mk_Diagnos",
                          "WHERE (IsDirectory=1) and ((isClose=0) or (isClose is NULL)) and (not (iddc_p is NULL))",
                          "ORDER BY DiagnosName"}));
        for (groups.First(); !groups.Eof(); groups.Next()) {
            cbGroups->Items().Add(groups.FieldByName("DiagnosName").AsString());
            // One key is added per line of the combo box, so an index in the box is also the index
            // of its key; SelectedGroupKey depends on this.
            groupKeys_.push_back(groups.FieldByName("iddc").AsString());
        }
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    }
    try {
        // The first list joins xum_sp_Diagnos over gl_iddc, while the filtered ones join
        // mk_Diagnos over iddc. Both must supply DiagnosName and GROUPNAME for the grid and
        // IDDiagnos for AddDiagnosis.
        OpenList(TmySQL_Work::Lines({" SELECT A1.DiagnosName, A2.DiagnosName as GROUPNAME, ",
                                     " A1.* FROM [dbo].[xum_sp_Diagnos] A1    ",
                                     " LEFT JOIN xum_sp_Diagnos A2 ON A2.gl_iddc=A1.gl_iddc_p  ",
                                     " WHERE ((A1.IsDirectory IS NULL) OR (A1.IsDirectory=0))  ",
                                     " ORDER BY A2.DiagnosName, A1.DiagnosName    "}));
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    }
}

// Empty means that no group is chosen. The index is checked against the keys, and the text against
// the line it points to, because the box can be typed into.
std::string Tfr_Listdiagnos::SelectedGroupKey() const {
    const int i = cbGroups->ItemIndex();
    if (i < 0 || i >= static_cast<int>(groupKeys_.size())) return {};
    // a typed text that is not the chosen group's name is no group
    if (cbGroups->Text() != cbGroups->Items()[i]) return {};
    return groupKeys_[static_cast<std::size_t>(i)];
}

// The condition is appended to an existing WHERE, so it must be empty or begin with " and".
// Opening closes the old list first, so after an error the grid has no rows until another query
// succeeds.
void Tfr_Listdiagnos::ReopenFiltered(const std::string& condition) {
    try {
        OpenList(std::string(kFilteredList) + condition + " ORDER BY A2.DiagnosName, A1.DiagnosName ");
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    }
}

void Tfr_Listdiagnos::GroupChanged() {
    const std::string group = SelectedGroupKey();
    if (!group.empty()) {
        ReopenFiltered(" and A1.iddc_p=" + TmySQL_Work::Quoted(group));
        return;
    }
    // Three cases: a chosen group filters, an emptied box brings back the whole list, and a text
    // that is still being typed and names no chosen group leaves the list as it is.
    if (!cbGroups->Text().empty()) return;
    ReopenFiltered({});
}

void Tfr_Listdiagnos::GroupDeleteKey() {
    cbGroups->SetItemIndex(-1);
    cbGroups->SetText("");
    // Reopened directly, so the result does not depend on the change event of the box.
    ReopenFiltered({});
}

// Runs at each change of the search text and combines it with the group. For group 12 and the text
// "abc" the list is limited to open entries whose iddc_p is 12 and whose name contains "abc".
void Tfr_Listdiagnos::SearchChanged() {
    const std::string group = SelectedGroupKey();
    // A group text that is only partly typed stops the search, as it would be unclear which group
    // is meant.
    if (group.empty() && !cbGroups->Text().empty()) return;
    std::string condition = kOpenEntry;
    if (!group.empty()) condition += " and A1.iddc_p=" + TmySQL_Work::Quoted(group);
    const std::string text = edSearch->Text();
    if (!text.empty()) condition += " and A1.DiagnosName like " + TmySQL_Work::Quoted("%" + text + "%");
    ReopenFiltered(condition);
}

void Tfr_Listdiagnos::ShowKindPanel() {
    pnlSearch->SetEnabled(false);
    DBGridEh1->SetEnabled(false);
    pnlKind->SetVisible(true);
    // The panel has to be visible before a button in it can take the focus below.
    pnlKind->BringToFront();
    // Starts from the button of the kind used last, so a run of diagnoses of one kind needs only
    // Enter. When no code matches, the first button is taken.
    std::size_t focus = 0;
    for (std::size_t i = 0; i < DiagnosisKinds().size(); ++i)
        if (DiagnosisKinds()[i].Code == lastKind_) focus = i;
    KindButtons[focus]->SetFocus();
}

void Tfr_Listdiagnos::HideKindPanel() {
    // Enabled again before SetFocus, because a control on a disabled panel cannot take the focus.
    pnlSearch->SetEnabled(true);
    DBGridEh1->SetEnabled(true);
    pnlKind->SetVisible(false);
    edSearch->SetFocus();
}

// Sends the current row to the server under the given kind. With an empty list or a NULL IDDiagnos
// nothing is sent, but the panel still closes and the kind is remembered.
void Tfr_Listdiagnos::AddDiagnosis(int kindCode) {
    std::string diagnosis;
    if (list_->Active() && !list_->IsEmpty())
        if (data::TField* f = list_->FindField("IDDiagnos"); f && !f->IsNull()) diagnosis = std::to_string(f->AsInteger());
    if (!diagnosis.empty()) {
        // The document and the clinic come from the current row of ds_diag_main, whose dataset the
        // opener must attach and keep open. Diagnosis 57 chosen as "Основной" ends the call with
        // 1,57.
        ExecBatch("exec  dbo.pr_cl_tab_ins_repl_HH_DIAGNOS_DOCUM  " +
                  TmySQL_Work::Quoted(FieldText(ds_diag_main, "docum_code")) + "," +
                  TmySQL_Work::Quoted(FieldText(ds_diag_main, "idglobal_clinic")) + "," + std::to_string(kindCode) +
                  "," + diagnosis);
    }
    HideKindPanel();
    lastKind_ = kindCode;
}

// Errors are shown with the batch and go no further, so AddDiagnosis still hides the panel after a
// failed call.
void Tfr_Listdiagnos::ExecBatch(const std::string& batch) {
    try {
        ExecProvided(*work_, "cldiagaddme", batch);
    } catch (const rtl::Exception& e) {
        ErrorBox("Err in query :" + e.Message() + "\r" + batch);
    }
}

void Tfr_Listdiagnos::EditReferenceBook() {
    CallRefBook(RefBookEntry::LoadSprav, "mk_Diagnos", server_, 0, "! Exception error: ");
    try {
        // The command text is taken over unchanged, so the list comes back with the filter that
        // was in force, now with the edited entries.
        const std::string command = list_->CommandText();
        list_->Close();
        list_->SetCommandText(command);
        list_->Open();
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    }
}

// ---------------------------------------------------------------------------------------------------
// Tfr_UtochDiagnos

Tfr_UtochDiagnos::Tfr_UtochDiagnos(vcl::TComponent* owner)
    : vcl::TFrame(owner), name_(std::make_unique<data::TClientDataSet>()),
      edit_(std::make_unique<data::TClientDataSet>()), nameSource_(std::make_unique<data::TDataSource>(name_.get())),
      editSource_(std::make_unique<data::TDataSource>(edit_.get())) {
    SetName("fr_UtochDiagnos");
    SetBounds(0, 0, 460, 230);
    work_ = new TmySQL_Work(this);
    auto label = [this](const char* text, int top) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(this);
        l->SetBounds(8, top, 200, 15);
        l->SetCaption(text);
    };
    label("Диагноз", 8);
    lbDiagnos = new vcl::TDBText(this);
    lbDiagnos->SetParent(this);
    lbDiagnos->SetBounds(8, 26, 440, 30);
    lbDiagnos->SetDataSource(nameSource_.get());
    lbDiagnos->SetDataField("DiagnosName");
    label("Уточнение:", 60);
    edUtochnenie = new vcl::TDBMemo(this);
    edUtochnenie->SetParent(this);
    edUtochnenie->SetBounds(8, 78, 440, 100);
    // The memo writes to edit_, while the name above it comes from name_ and is only displayed;
    // the two datasets are kept apart for that reason.
    edUtochnenie->SetDataSource(editSource_.get());
    edUtochnenie->SetDataField("utochnenie");
    btnSave = new vcl::TButton(this);
    btnSave->SetParent(this);
    btnSave->SetBounds(260, 190, 90, 27);
    btnSave->SetCaption("Сохранить");
    btnSave->OnClick = [this](vcl::TObject*) { SaveClick(); };
    btnCancel = new vcl::TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetBounds(358, 190, 90, 27);
    btnCancel->SetCaption("Отмена");
    btnCancel->OnClick = [this](vcl::TObject*) { CancelClick(); };
}

Tfr_UtochDiagnos::~Tfr_UtochDiagnos() {
    // Both controls outlive the source members, which go before the base class frees its children,
    // so they are unlinked here.
    lbDiagnos->SetDataSource(nullptr);
    edUtochnenie->SetDataSource(nullptr);
}

void Tfr_UtochDiagnos::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_UtochDiagnos::Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch) {
    OpenProvided(*work_, ds, name, batch);
}

// Needs the server and IDDD set beforehand. The name is read from a view, the row to be edited
// from the table HH_DIAGNOS_DOCUMS itself, so that the changes can be applied to it.
void Tfr_UtochDiagnos::LoadDiagnosis() {
    const std::string key = std::to_string(IDDD);
    Open(*name_, "clDiagPartVerh", "select * from  V_VV_HH_LISTDIAGNOS where IDDD=" + key);
    Open(*edit_, "cleditUtooo", TmySQL_Work::Lines({" SELECT * FROM dbo.HH_DIAGNOS_DOCUMS ", " WHERE IDDD=" + key}));
}

// The frame has no result of its own: it climbs through its parents to the nearest form and ends
// that one. Outside a form nothing happens.
void Tfr_UtochDiagnos::Close(vcl::TModalResult result) {
    for (vcl::TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(p)) {
            form->SetModalResult(result);
            return;
        }
}

void Tfr_UtochDiagnos::SaveClick() {
    // Posts the text still being edited, so that it is among the changes sent next. The -1 sets no
    // limit on errors, so the server does not stop at the first row it refuses.
    if (edit_->State() == data::TDataSetState::dsEdit || edit_->State() == data::TDataSetState::dsInsert) edit_->Post();
    if (edit_->ApplyUpdates(-1) > 0) edit_->UndoLastChange(true);
    Close(vcl::mrOk);
}

void Tfr_UtochDiagnos::CancelClick() {
    // Only the unposted edit is dropped; as ApplyUpdates is not called here, nothing reaches the
    // server.
    if (edit_->State() == data::TDataSetState::dsEdit || edit_->State() == data::TDataSetState::dsInsert)
        edit_->Cancel();
    Close(vcl::mrCancel);
}

} // namespace common
