// The vaccinations page of a visit document.

#include "modules/clientcards/documents/Tfr_VactinNewSee.h"

#include "common/documents/ProvidedQuery.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Runs the vaccination page: lists the rows of HH_VACTIN_NEW for the document bound to header_ and
// adds, edits or deletes one at a time. AddClick or EditClick opens the row in edit_ and shows the
// panel, and SaveClick checks it, applies it and reloads the list. While the panel is open,
// changes in edit_ come back through EditRowChanged, which fetches recent serial numbers for a new
// vaccine or computes DTEND for a new interval. DTBEG of the header is the base of that
// computation, so the header has to be bound, saved and dated before a row is added.
bool Editing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

// A source with no dataset, a closed dataset and an unknown field name all give null here, so
// callers test one pointer instead of three conditions. The header belongs to the host and may be
// in any of these states.
data::TField* FieldOf(data::TDataSet* ds, const char* name) {
    return ds && ds->Active() ? ds->FindField(name) : nullptr;
}

// A field that does not exist counts as empty, the same as a null or blank one, so the result of
// FieldOf or FindField can be passed in without a test.
bool Empty(const data::TField* f) {
    return !f || f->IsNull() || f->AsString().empty();
}

} // namespace

// Each data source takes the raw pointer of its dataset here, so the datasets have to stay
// declared before the sources in the class. That order also destroys the sources first. header_
// starts without a dataset, which the host binds through dsDocInfo.
Tfr_VactinNewSee::Tfr_VactinNewSee(vcl::TComponent* owner)
    : vcl::TFrame(owner), header_(std::make_unique<data::TDataSource>()),
      list_(std::make_unique<data::TClientDataSet>()), edit_(std::make_unique<data::TClientDataSet>()),
      vaccines_(std::make_unique<data::TClientDataSet>()), intervals_(std::make_unique<data::TClientDataSet>()),
      listSource_(std::make_unique<data::TDataSource>(list_.get())),
      editSource_(std::make_unique<data::TDataSource>(edit_.get())),
      vaccinesSource_(std::make_unique<data::TDataSource>(vaccines_.get())),
      intervalsSource_(std::make_unique<data::TDataSource>(intervals_.get())) {
    SetName("fr_VactinNewSee");
    SetBounds(0, 0, 900, 600);
    work_ = new TmySQL_Work(this);
    auto label = [](vcl::TWinControl* parent, const char* text, int left, int top, int width = 200) {
        auto* l = new vcl::TLabel(parent);
        l->SetParent(parent);
        l->SetBounds(left, top, width, 15);
        l->SetCaption(text);
        return l;
    };
    // the header strip
    pnlHeader = new vcl::TPanel(this);
    pnlHeader->SetParent(this);
    pnlHeader->SetAlign(vcl::alTop);
    pnlHeader->SetHeight(34);
    label(pnlHeader, "Дата вакцинации", 8, 9, 110);
    edDTBEG = new vcl::TDBDateTimeEdit(pnlHeader);
    edDTBEG->SetParent(pnlHeader);
    edDTBEG->SetBounds(120, 6, 110, 21);
    edDTBEG->SetDataSource(header_.get());
    edDTBEG->SetDataField("DTBEG");
    // Kept because AddClick paints the editor red when the date is missing and needs the normal
    // colour to put back.
    dateColor_ = edDTBEG->Color();
    chIsLeft = new vcl::TDBCheckBox(pnlHeader);
    chIsLeft->SetParent(pnlHeader);
    chIsLeft->SetBounds(240, 8, 280, 17);
    chIsLeft->SetCaption("Вакцинировали в стороннем учреждении");
    chIsLeft->SetDataSource(header_.get());
    chIsLeft->SetDataField("isleft");
    edWhoMakeLeft = new vcl::TDBEdit(pnlHeader);
    edWhoMakeLeft->SetParent(pnlHeader);
    edWhoMakeLeft->SetBounds(530, 6, 300, 21);
    edWhoMakeLeft->SetHint("Наименование стороннего учреждения");
    edWhoMakeLeft->SetShowHint(true);
    edWhoMakeLeft->SetDataSource(header_.get());
    edWhoMakeLeft->SetDataField("whomakeleft");
    // The toolbar follows the state of the header: it is disabled as soon as the document goes
    // into edit or insert and enabled again after post or cancel.
    header_->OnStateChange = [this](data::TDataSource&) { HeaderStateChanged(); };

    ToolBar = new vcl::TToolBar(this);
    ToolBar->SetParent(this);
    ToolBar->SetAlign(vcl::alTop);
    auto button = [this](const char* hint) {
        auto* b = new vcl::TToolButton(ToolBar);
        b->SetParent(ToolBar);
        b->SetHint(hint);
        b->SetShowHint(true);
        return b;
    };
    btnAdd = button("Добавить");
    btnAdd->OnClick = [this](vcl::TObject*) { AddClick(); };
    btnEdit = button("Редактировать");
    btnEdit->OnClick = [this](vcl::TObject*) { EditClick(); };
    btnDelete = button("Удалить");
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteClick(); };

    // the edit panel
    pnlEdit = new vcl::TPanel(this);
    pnlEdit->SetParent(this);
    pnlEdit->SetAlign(vcl::alBottom);
    pnlEdit->SetHeight(250);
    pnlEdit->SetVisible(false);
    lbMode = label(pnlEdit, "Вставка", 4, 8, 20);
    // The orientation is in tenths of a degree, so 900 turns the caption by 90 degrees and it runs
    // vertically along the narrow left edge of the panel.
    lbMode->Font().SetOrientation(900);
    int top = 8;
    // Places a caption and returns the top for its editor, then moves top down by 27. The six rows
    // land at 8, 35, 62, 89, 116 and 143, which leaves top at 170 for the check boxes and buttons
    // below. A new row therefore shifts everything after it, and the panel height of 250 has to
    // leave room.
    auto row = [&](const char* caption) {
        label(pnlEdit, caption, 40, top + 3, 240);
        const int at = top;
        top += 27;
        return at;
    };
    int at = row("Наименование вакцины");
    lcVactin = new vcl::TDBLookupComboBox(pnlEdit);
    lcVactin->SetParent(pnlEdit);
    lcVactin->SetBounds(290, at, 300, 21);
    lcVactin->SetDataSource(editSource_.get());
    lcVactin->SetDataField("ID_VACTIN");
    lcVactin->SetListSource(vaccinesSource_.get());
    lcVactin->SetKeyField("ID_VACTIN");
    lcVactin->SetListField("VACTINNAME");
    lcVactin->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_F3) EditVaccineReferenceBook();
    };
    at = row("Серийный номер");
    cbSN = new vcl::TDBComboBox(pnlEdit);
    cbSN->SetParent(pnlEdit);
    cbSN->SetBounds(290, at, 200, 21);
    cbSN->SetDataSource(editSource_.get());
    cbSN->SetDataField("SN");
    // Works by position, not by text: the item index must match the index in serialDates_, so the
    // combo must stay unsorted.
    cbSN->OnSelect = [this](vcl::TObject*) { SerialChosen(cbSN->ItemIndex()); };
    auto date = [&](const char* caption, const char* field) {
        const int y = row(caption);
        auto* e = new vcl::TDBDateTimeEdit(pnlEdit);
        e->SetParent(pnlEdit);
        e->SetBounds(290, y, 110, 21);
        e->SetDataSource(editSource_.get());
        e->SetDataField(field);
        return e;
    };
    edDTSROK = date("Дата окончания срока годности вакцины", "DTSROK");
    edDTMade = date("Дата изготовления вакцины", "DTMade");
    at = row("Повторить через");
    lcInterval = new vcl::TDBLookupComboBox(pnlEdit);
    lcInterval->SetParent(pnlEdit);
    lcInterval->SetBounds(290, at, 200, 21);
    lcInterval->SetDataSource(editSource_.get());
    lcInterval->SetDataField("idsprv");
    lcInterval->SetListSource(intervalsSource_.get());
    lcInterval->SetKeyField("idsprv");
    lcInterval->SetListField("nsprv");
    edDTEND = date("Дата следующей ревакцинации", "DTEND");
    auto check = [&](const char* caption, const char* field, int left, int y, int width) {
        auto* c = new vcl::TDBCheckBox(pnlEdit);
        c->SetParent(pnlEdit);
        c->SetBounds(left, y, width, 17);
        c->SetCaption(caption);
        c->SetDataSource(editSource_.get());
        c->SetDataField(field);
        return c;
    };
    chSms = check("Посылать SMS уведомления", "issms", 40, top, 190);
    label(pnlEdit, "за", 235, top, 20);
    chDo1 = check("1 сутки", "do1", 260, top, 80);
    chDo3 = check("3-е суток", "do3", 345, top, 90);
    chDo7 = check("7 суток", "do7", 440, top, 80);
    btnSave = new vcl::TButton(pnlEdit);
    btnSave->SetParent(pnlEdit);
    btnSave->SetBounds(600, top - 4, 100, 27);
    btnSave->SetCaption("Сохранить");
    btnSave->OnClick = [this](vcl::TObject*) { SaveClick(); };
    btnCancel = new vcl::TButton(pnlEdit);
    btnCancel->SetParent(pnlEdit);
    btnCancel->SetBounds(710, top - 4, 100, 27);
    btnCancel->SetCaption("Отмена");
    btnCancel->OnClick = [this](vcl::TObject*) { CancelClick(); };
    // The field is null when the whole record changes, as on opening or scrolling, and such events
    // are ignored. Opening a stored row therefore does not recompute its DTEND; only a change of a
    // single field does.
    editSource_->OnDataChange = [this](data::TDataSource&, data::TField* field) {
        if (field) EditRowChanged(field->FieldName());
    };

    DBGridEh1 = new vcl::TDBGridEh(this);
    DBGridEh1->SetName("DBGridEh1");
    DBGridEh1->SetParent(this);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetReadOnly(true);
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (const Col& c : {Col{"SGS", "", 16}, Col{"VACTINNAME", "Вакцина", 200}, Col{"SN", "сер.номер", 100},
                         Col{"DTSROK", "Вакцина годна до", 100},
                         Col{"DTEND", "Дата следующей вакцинации (предполагаемая дата окончания иммунитета)", 200}}) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
    }
    DBGridEh1->SetDataSource(listSource_.get());
}

// The handlers are cleared first so that the unlinking below cannot call back into a frame that is
// being destroyed. The controls are then detached by hand because the data sources are members and
// are gone before the vcl::TFrame base is destroyed.
Tfr_VactinNewSee::~Tfr_VactinNewSee() {
    header_->OnStateChange = nullptr;
    editSource_->OnDataChange = nullptr;
    for (vcl::TDBControlLink* c : std::initializer_list<vcl::TDBControlLink*>{
             edDTBEG, chIsLeft, edWhoMakeLeft, lcVactin, cbSN, edDTSROK, edDTMade, lcInterval, edDTEND, chSms, chDo1,
             chDo3, chDo7})
        c->SetDataSource(nullptr);
    lcVactin->SetListSource(nullptr);
    lcInterval->SetListSource(nullptr);
    DBGridEh1->SetDataSource(nullptr);
    Destroying();
}

void Tfr_VactinNewSee::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_VactinNewSee::Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch) {
    common::OpenProvided(*work_, ds, name, batch);
}

// Gives the first column of the first row as text, or an empty string for no row and for null
// alike.
std::string Tfr_VactinNewSee::ScalarText(const std::string& name, const std::string& batch) {
    data::TClientDataSet ds;
    Open(ds, name, batch);
    return ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
}

bool Tfr_VactinNewSee::HeaderEditing() const {
    data::TDataSet* ds = header_->DataSet();
    return ds && Editing(*ds);
}

void Tfr_VactinNewSee::HeaderStateChanged() {
    ToolBar->SetEnabled(!HeaderEditing());
}

// The left join keeps a vaccination whose ID_VACTIN has no match in SP_VACTIN; it is listed with
// an empty VACTINNAME.
void Tfr_VactinNewSee::LoadVaccinations() {
    data::TField* code = FieldOf(header_->DataSet(), "DOCUM_CODE");
    Open(*list_, "clListVCNewSee",
         TmySQL_Work::Lines({"SELECT A2.VACTINNAME, A1.* FROM HH_VACTIN_NEW A1 ",
                             "LEFT JOIN SP_VACTIN A2 ON A2.ID_VACTIN=A1.ID_VACTIN ",
                             "WHERE A1.DOCUM_CODE=" + TmySQL_Work::Quoted(code ? code->AsString() : "")}));
}

void Tfr_VactinNewSee::LoadVaccineList() {
    // Vaccines with isdell set are left out, while a null isdell counts as not set. A stored row
    // may thus refer to a vaccine that this look-up does not offer.
    Open(*vaccines_, "clspVCNT", "select * from sp_Vactin where ((isdell=0) or (isdell is NULL)) order by VACTINNAME ");
}

void Tfr_VactinNewSee::LoadIntervals() {
    Open(*intervals_, "clspVariantooo", "select * from sprv_sprv order by cnt");
}

// The panel and the rest of the page exclude each other. Locking the header also keeps DTBEG from
// changing while a DTEND computed from it is being edited, and locking the grid and toolbar keeps
// a second row from being started.
void Tfr_VactinNewSee::ShowEditPanel(bool show) {
    pnlEdit->SetVisible(show);
    ToolBar->SetEnabled(!show);
    DBGridEh1->SetEnabled(!show);
    pnlHeader->SetEnabled(!show);
}

void Tfr_VactinNewSee::AddClick() {
    // The toolbar is already disabled while the header is edited, but the method is public and can
    // be called without the button, so the state is tested again.
    if (HeaderEditing()) {
        vcl::MessageDlg("Необходимо вначале сохранить документ, а потом делать привязку вакцин!", vcl::mtWarning,
                        vcl::mbOK);
        return;
    }
    // Without a vaccination date there is nothing to count the next one from; the red editor is
    // the only sign given, and the panel stays closed.
    if (Empty(FieldOf(header_->DataSet(), "DTBEG"))) {
        edDTBEG->SetColor(vcl::clRed);
        return;
    }
    edDTBEG->SetColor(dateColor_);
    ShowEditPanel(true);
    // A look-up that fails to load does not stop the new row; the panel opens with whatever the
    // combos could get.
    try {
        LoadVaccineList();
        LoadIntervals();
    } catch (const rtl::Exception&) {
    }
    // CancelClick only hides the panel and leaves edit_ open, so a row abandoned earlier is
    // dropped here before the next one starts.
    edit_->Close();
    try {
        work_->MakeProvider("clVACNEW");
    } catch (const rtl::Exception&) {
    }
    lbMode->SetCaption("Вставка");
    const std::string key = ScalarText("clwzalhl", "select newid()");
    // The single fetched row only supplies the field structure for Insert and is not changed
    // itself.
    Open(*edit_, "clVACNEW", "SELECT TOP 1 * FROM HH_VACTIN_NEW");
    edit_->Insert();
    edit_->FieldByName("idvac").SetAsString(key);
    edit_->FieldByName("DOCUM_CODE").SetAsString(FieldOf(header_->DataSet(), "DOCUM_CODE")->AsString());
    // the card's immunity state finds a vaccination by its card
    for (const char* card : {"IDKART", "IDKart_P"}) {
        if (data::TField* kart = FieldOf(header_->DataSet(), card); !Empty(kart)) {
            edit_->FieldByName("IDKART").SetAsString(kart->AsString());
            break;
        }
    }
    edit_->FieldByName("issms").SetAsBoolean(true);
    edit_->FieldByName("do1").SetAsBoolean(false);
    edit_->FieldByName("do3").SetAsBoolean(false);
    edit_->FieldByName("do7").SetAsBoolean(true);
    // Assigning idsprv fires EditRowChanged, so IntervalChanged runs at once and opens DTEND for
    // typing. The assignment below replaces this default with the interval of the first listed
    // vaccination, if it has one, and that runs the computation again with the new key.
    edit_->FieldByName("idsprv").SetAsString(kManualInterval);
    if (list_->Active() && !list_->IsEmpty()) {
        list_->First();
        if (data::TField* first = list_->FindField("idsprv"); first && !first->IsNull())
            edit_->FieldByName("idsprv").SetAsString(first->AsString());
    }
}

void Tfr_VactinNewSee::EditClick() {
    data::TField* key = FieldOf(list_.get(), "IDVAC");
    if (Empty(key) || list_->IsEmpty()) return;
    if (HeaderEditing()) {
        vcl::MessageDlg("Необходимо вначале сохранить документ, а потом делать привязку вакцин!", vcl::mtWarning,
                        vcl::mbOK);
        return;
    }
    const std::string id = key->AsString();
    ShowEditPanel(true);
    lbMode->SetCaption("Редактирование");
    try {
        LoadVaccineList();
        LoadIntervals();
    } catch (const rtl::Exception&) {
    }
    // The row is opened but not put into edit state, so looking at it and pressing save without a
    // change leaves nothing to apply.
    Open(*edit_, "clVACNEW", "SELECT * FROM HH_VACTIN_NEW WHERE IDVAC=" + TmySQL_Work::Quoted(id));
}

// Only these two fields cause work. The handlers write DTSROK and DTEND, which are not among them,
// so their own writes do not start another round.
void Tfr_VactinNewSee::EditRowChanged(const std::string& field) {
    if (rtl::SameText(field, "ID_VACTIN")) {
        if (!Empty(edit_->FindField("ID_VACTIN"))) LoadRecentSeries();
    } else if (rtl::SameText(field, "idsprv")) {
        IntervalChanged();
    }
}

void Tfr_VactinNewSee::LoadRecentSeries() {
    // The items and serialDates_ are emptied and filled together, because SerialChosen uses the
    // item's index to find its date.
    cbSN->Items().Clear();
    serialDates_.clear();
    data::TField* vaccine = edit_->FindField("ID_VACTIN");
    if (Empty(vaccine)) return;
    try {
        data::TClientDataSet ds;
        Open(ds, "clLoadlast5sn",
             "SELECT TOP 5 * FROM dbo.fn_tab_listTop5LastSNOfVActin(" + std::to_string(vaccine->AsInteger()) +
                 ") ORDER BY DTBEG DESC");
        for (ds.First(); !ds.Eof(); ds.Next()) {
            cbSN->Items().Add(ds.FieldByName("SN").AsString());
            const data::TField& expiry = ds.FieldByName("DTSROK");
            // A series without an expiry date gets today's date, which keeps one entry per item.
            // Skipping it would shift the dates of all later serial numbers.
            serialDates_.push_back(rtl::DateTimeToStr(expiry.IsNull() ? rtl::Date() : expiry.AsDateTime()));
        }
    } catch (const rtl::Exception&) {
    }
}

void Tfr_VactinNewSee::SerialChosen(int index) {
    // The index is -1 when nothing is selected, and it may exceed the list when loading broke off
    // early; both are ignored.
    if (index < 0 || index >= static_cast<int>(serialDates_.size())) return;
    try {
        const rtl::TDateTime expiry = rtl::StrToDateTime(serialDates_[static_cast<std::size_t>(index)]);
        if (!Editing(*edit_)) edit_->Edit();
        edit_->FieldByName("DTSROK").SetAsDateTime(expiry);
    } catch (const rtl::Exception&) {
    }
}

// Sets DTEND from the chosen interval. The manual interval only unlocks the editor and keeps the
// present date. Any other one locks it and adds cnt days to the base date: with DTBEG 1 March and
// cnt 21, DTEND becomes 22 March.
void Tfr_VactinNewSee::IntervalChanged() {
    data::TField* interval = edit_->FindField("idsprv");
    data::TField* start = FieldOf(header_->DataSet(), "DTBEG");
    if (Empty(interval) || Empty(start)) return;
    const std::string key = interval->AsString();
    if (rtl::SameText(key, kManualInterval)) {
        edDTEND->SetEnabled(true);
        return;
    }
    edDTEND->SetEnabled(false);
    try {
        data::TClientDataSet ds;
        try {
            // A failed query leaves ds closed, which the test after the block treats like an
            // unknown interval: DTEND keeps its value.
            Open(ds, "clgluppp", "select * from sprv_sprv where idsprv=" + TmySQL_Work::Quoted(key));
        } catch (const rtl::Exception&) {
        }
        if (!ds.Active() || ds.IsEmpty()) return;
        const data::TField& fromBirth = ds.FieldByName("CalcFromDTR");
        const bool calcFromDtr = !fromBirth.IsNull() && fromBirth.AsBoolean();
        const int days = ds.FieldByName("cnt").AsInteger();
        rtl::TDateTime from = start->AsDateTime();
        // With CalcFromDTR set the days count from the date that the database function returns for
        // this document, not from DTBEG. If the function gives none, DTEND is left alone instead
        // of being counted from the wrong base.
        if (calcFromDtr) {
            data::TField* code = FieldOf(header_->DataSet(), "DOCUM_CODE");
            data::TClientDataSet dtr;
            Open(dtr, "clLOpFsed",
                 "select dbo.fn_get_DTR_byDOCUM_CODE(" + TmySQL_Work::Quoted(code ? code->AsString() : "") + ") ");
            if (dtr.IsEmpty() || dtr.Fields()[0].IsNull()) return;
            from = dtr.Fields()[0].AsDateTime();
        }
        edit_->FieldByName("DTEND").SetAsDateTime(rtl::IncDay(from, days));
    } catch (const rtl::Exception&) {
    }
}

bool Tfr_VactinNewSee::CheckRow() {
    bool failed = false;
    // Every field is tested without stopping at the first gap, so one press marks all the empty
    // editors red and turns the filled ones white again.
    auto required = [&](const char* field, vcl::TControl* editor) {
        const bool empty = Empty(edit_->FindField(field));
        editor->SetColor(empty ? vcl::clRed : vcl::clWhite);
        failed = failed || empty;
    };
    required("ID_VACTIN", lcVactin);
    required("SN", cbSN);
    required("DTSROK", edDTSROK);
    required("DTEND", edDTEND);
    bool dateFailed = false;
    data::TField* start = FieldOf(header_->DataSet(), "DTBEG");
    data::TField* next = edit_->FindField("DTEND");
    // The comparison is strict and needs both dates: with DTBEG 10 May, a DTEND of 9 May is
    // refused and 10 May passes. A missing DTEND is already caught as an empty field.
    if (!Empty(start) && !Empty(next) && next->AsDateTime().Value() < start->AsDateTime().Value()) dateFailed = true;
    if (!failed && !dateFailed) return true;
    // Only one message is shown, and the wrong date order takes precedence over empty fields; the
    // red editors still point to those.
    vcl::MessageDlg(dateFailed ? "Дата ревакцинации меньше даты вакцинации!!!" : "Имеются не заполненные поля !!!",
                    vcl::mtWarning, vcl::mbOK);
    return false;
}

void Tfr_VactinNewSee::SaveClick() {
    if (!edit_->Active()) return;
    if (Editing(*edit_)) edit_->Post();
    // the pending row is checked at every press, posted now or before
    if (edit_->ChangeCount() > 0 && !CheckRow()) return;
    if (edit_->ApplyUpdates(-1) > 0) edit_->UndoLastChange(true);
    edit_->Close();
    ShowEditPanel(false);
    // The list is read anew because VACTINNAME comes from the join and is not part of the row just
    // written.
    LoadVaccinations();
}

void Tfr_VactinNewSee::CancelClick() {
    ShowEditPanel(false);
}

void Tfr_VactinNewSee::DeleteClick() {
    data::TField* key = FieldOf(list_.get(), "IDVAC");
    if (Empty(key) || list_->IsEmpty()) return;
    if (vcl::MessageDlg("Вы хотите удалить запись ?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    common::ExecProvided(*work_, "cldelvacnew", "DELETE FROM HH_VACTIN_NEW WHERE  IDVAC=" + TmySQL_Work::Quoted(key->AsString()));
    list_->Refresh();
}

void Tfr_VactinNewSee::EditVaccineReferenceBook() {
    // The reference book may have added or renamed vaccines, so the look-up behind the combo is
    // refreshed afterwards. If that fails, the error is dropped and editing goes on.
    common::CallRefBook(common::RefBookEntry::LoadSpravN_User, "SP_VACTIN", server_, 0, "! Exception error: ");
    try {
        vaccines_->Refresh();
    } catch (const rtl::Exception&) {
    }
}

} // namespace clientcards
