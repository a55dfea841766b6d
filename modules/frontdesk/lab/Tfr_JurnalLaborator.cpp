// The laboratory journal and its service template (Tfr_JurnalLaborator.h).

#include "modules/frontdesk/lab/Tfr_JurnalLaborator.h"

#include "common/entry/ClientCards.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

namespace {

using Q = common::TmySQL_Work;

// The state keys are written in the form KeyText produces, upper case and in braces. A key in
// another form would not match any row.
constexpr const char* kInWorkKey = "{7A98E19E-E09B-4491-8880-ED90EBE5E597}";
constexpr const char* kDoneKey = "{5DCEF569-0B79-4DBE-9101-0F8D1FBCE0A5}";

// Brings a key to one form for comparing: "5dcef569-0b79-4dbe-9101-0f8d1fbce0a5" with spaces
// around it becomes kDoneKey. A key that already starts with a brace gets none added, and an empty
// text stays empty, so a row without a state equals neither key.
std::string KeyText(std::string text) {
    text = rtl::UpperCase(rtl::Trim(text));
    if (!text.empty() && text.front() != '{') text = "{" + text + "}";
    return text;
}

// The key of the current row, empty when it is null or cannot be read.
std::string RowKey(data::TDataSet& ds, const char* name) {
    // A closed or empty set, a missing column, a null and a read error all give the same empty
    // text. Callers need one test for "nothing to work on", and the grid's colouring can call this
    // while no row is there.
    try {
        if (!ds.Active() || ds.IsEmpty()) return {};
        data::TField* f = ds.FindField(name);
        return f && !f->IsNull() ? f->AsString() : std::string();
    } catch (const rtl::Exception&) {
        return {};
    }
}

} // namespace

// ---- the journal

const vcl::TMethodTable<Tfr_JurnalLaborator>& Tfr_JurnalLaborator::Methods() {
    // The names tie the handlers named in the form file to the methods, so a renamed method has to
    // keep its text here or be renamed in both places.
    static const vcl::TMethodTable<Tfr_JurnalLaborator> table{
        {"RzToolButton1Click", &Tfr_JurnalLaborator::RzToolButton1Click},
        {"RzToolButton2Click", &Tfr_JurnalLaborator::RzToolButton2Click},
        {"RzToolButton4Click", &Tfr_JurnalLaborator::RzToolButton4Click},
        {"RzToolButton5Click", &Tfr_JurnalLaborator::RzToolButton5Click},
        {"N1Click", &Tfr_JurnalLaborator::N1Click},
        {"N2Click", &Tfr_JurnalLaborator::N2Click},
        {"N3Click", &Tfr_JurnalLaborator::N3Click},
        {"N4Click", &Tfr_JurnalLaborator::N4Click},
        {"N7Click", &Tfr_JurnalLaborator::N7Click},
        {"DBGridEh1DblClick", &Tfr_JurnalLaborator::DBGridEh1DblClick},
        {"PeriodOkClick", &Tfr_JurnalLaborator::PeriodOkClick},
        {"PeriodCancelClick", &Tfr_JurnalLaborator::PeriodCancelClick}};
    return table;
}

// The form file is read first because it creates the components that FindAs then looks up by name.
// The journal is not loaded here: the worker starts without a connection, so LoadJournal has to
// wait until one is set.
Tfr_JurnalLaborator::Tfr_JurnalLaborator(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_JurnalLaborator.vfm", Methods());
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton4 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N2 = FindAs<vcl::TMenuItem>(*this, "N2");
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    N4 = FindAs<vcl::TMenuItem>(*this, "N4");
    N7 = FindAs<vcl::TMenuItem>(*this, "N7");
    rzPeriodPanel = FindAs<vcl::TRzPanel>(*this, "rzPeriodPanel");
    deBegin = FindAs<vcl::TcxDateEdit>(*this, "deBegin");
    deEnd = FindAs<vcl::TcxDateEdit>(*this, "deEnd");
    btnPeriodOk = FindAs<vcl::TRzButton>(*this, "btnPeriodOk");
    btnPeriodCancel = FindAs<vcl::TRzButton>(*this, "btnPeriodCancel");
    FindAs<vcl::TImage>(*this, "imgClosePeriod")->OnClick = [this](vcl::TObject*) { PeriodCancel(); };
    // An owner that is a window control becomes the parent as well; with another owner the caller
    // has to set the parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    TemplateKey = kLabTemplate;
    DateBegin = rtl::Date();
    DateEnd = common::PeriodEnd(rtl::Date());
    // The boxes get their dates before the OnChange handlers are attached, so filling them does
    // not run the handlers.
    deBegin->SetDate(DateBegin);
    deEnd->SetDate(DateEnd);
    // a picked or typed date changes the period at once; the end is the end of its day
    deBegin->OnChange = [this](vcl::TObject*) { DateBegin = rtl::DateOf(deBegin->Date()); };
    deEnd->OnChange = [this](vcl::TObject*) { DateEnd = common::PeriodEnd(deEnd->Date()); };
    // The grid asks for each cell, and the answer comes from the journal's current row. clNone
    // keeps the grid's own background, and the strike-out is added to the font's style so that its
    // other styles stay.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont& font, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        const unsigned colour = RowColor();
        if (colour != static_cast<unsigned>(vcl::clNone)) background = static_cast<vcl::TColor>(colour);
        if (RowStruckOut()) font.SetStyle(font.Style() | vcl::fsStrikeOut);
    };
}

// The set is closed while its component still exists, since Journal() finds it by name among the
// frame's components.
Tfr_JurnalLaborator::~Tfr_JurnalLaborator() {
    Journal().Close();
    Destroying();
}

// The set belongs to a component from the form file, so the reference is good as long as the frame
// lives. The same name is passed to OpenQuery.
data::TClientDataSet& Tfr_JurnalLaborator::Journal() {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, "cleddswsd")->DataSet();
}

// The list and the printed page start with this same text, so both cover the same template, period
// and clinic. The caller adds its exec to it, as the declared variables last for one batch. Dates
// go as yyyymmdd, which SQL Server reads alike under each language setting: 5 March 2024 at
// midnight becomes '20240305 00:00:00.000'.
std::string Tfr_JurnalLaborator::JournalBatch() const {
    return Q::Lines({"declare @id_temalab uniqueidentifier;", "declare @dtBeg datetime;", "declare @dtEnd datetime;",
                     "declare @idglobal_Clinic uniqueidentifier;", "set @id_temalab=" + Q::Quoted(TemplateKey) + ";",
                     "set @dtBeg=" + Q::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", DateBegin)) + ";",
                     "set @dtEnd=" + Q::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", DateEnd)) + ";",
                     "set @idglobal_Clinic=dbo.getClinicID();"});
}

// Old rows are closed first, so a failed query does not leave the previous period on screen as if
// it were the new one. The set can be closed afterwards, which is why the other methods test
// Active before reading.
void Tfr_JurnalLaborator::LoadJournal() {
    Journal().Close();
    worker_->Errors().Clear();
    worker_->OpenQuery(JournalBatch() + "\r\nexec dbo.prsyslab_listServicesByData @id_temalab, @dtBeg, @dtEnd, "
                                        "@idglobal_clinic",
                       "cleddswsd", Journal());
    worker_->Errors().Clear(); // the list shows what the database holds; its errors are not shown
}

// Loads again and returns to the same row number, not to the same key. If the last of 5 rows was
// deleted, min(5, 4) puts the cursor on row 4. Numbers start at 1, so 0 means there was no place
// to keep, and a failure to move the cursor is ignored because the rows are already loaded.
void Tfr_JurnalLaborator::ReloadJournal() {
    int recNo = 0;
    try {
        recNo = Journal().Active() ? Journal().RecNo() : 0;
    } catch (const rtl::Exception&) {
    }
    LoadJournal();
    try {
        if (recNo > 0 && Journal().Active() && !Journal().IsEmpty())
            Journal().SetRecNo(std::min(recNo, Journal().RecordCount()));
    } catch (const rtl::Exception&) {
    }
}

// Runs a procedure that takes just the row's key. The procedure name is joined in as it stands, so
// callers pass fixed names, while the key goes through Quoted. Old errors are cleared first so
// that ErrorCount speaks of this call, and the reload follows a refusal too, so the list shows the
// real state.
void Tfr_JurnalLaborator::ChangeState(const char* procedure) {
    const std::string key = RowKey(Journal(), "id_rec");
    if (key.empty()) return;
    worker_->Errors().Clear();
    worker_->ExecSQL(Q::Lines({"declare @id_rec uniqueidentifier;", "set @id_rec=" + Q::Quoted(key) + ";",
                               std::string("exec dbo.") + procedure + " @id_rec;"}));
    // a change the database refuses is offered, not dropped
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    ReloadJournal();
}

// The four state items differ just in the procedure they name; ChangeState does the rest, and the
// reload brings the new colour.
void Tfr_JurnalLaborator::N1Click(vcl::TObject*) {
    ChangeState("prsyslab_ServSetToWork");
}
void Tfr_JurnalLaborator::N2Click(vcl::TObject*) {
    ChangeState("prsyslab_ServUnSetToWork");
}
void Tfr_JurnalLaborator::N3Click(vcl::TObject*) {
    ChangeState("prsyslab_ServSetToReady");
}
void Tfr_JurnalLaborator::N4Click(vcl::TObject*) {
    ChangeState("prsyslab_ServUnSetToReady");
}

void Tfr_JurnalLaborator::DeleteRecord() {
    // The key is tested before the question so that nothing is asked on an empty journal;
    // ChangeState reads it again after the answer.
    if (RowKey(Journal(), "id_rec").empty()) return;
    if (vcl::MessageDlg("Удалить запись?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    ChangeState("prsyslab_DeleteRecord");
}

// The toolbar and the grid are disabled while the panel is open, so the journal cannot be changed
// or reloaded from them meanwhile. PeriodCancel undoes this, and each way of closing the panel has
// to go through it.
void Tfr_JurnalLaborator::ShowPeriodPanel() {
    rzPeriodPanel->SetVisible(true);
    rzPeriodPanel->BringToFront();
    RzToolbar1->SetEnabled(false);
    DBGridEh1->SetEnabled(false);
    // SetFocus raises an exception when the window cannot take the focus, for example while it is
    // not shown; the panel stays usable without it.
    try {
        deBegin->SetFocus();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_JurnalLaborator::PeriodCancel() {
    rzPeriodPanel->SetVisible(false);
    RzToolbar1->SetEnabled(true);
    DBGridEh1->SetEnabled(true);
}

// The panel is closed first, so the toolbar and grid work again whatever the query does. Both
// dates are read anew from the boxes: with the same day in both, the period runs from its midnight
// to its end.
void Tfr_JurnalLaborator::PeriodOk() {
    PeriodCancel();
    DateBegin = rtl::DateOf(deBegin->Date());
    DateEnd = common::PeriodEnd(deEnd->Date());
    LoadJournal();
}

// Shows the window with a waiting text, then fetches the page for the current period. Without a
// PrintView no query is run. The procedure gives the whole page as the first field of the first
// row, and ShowHtml comes last so that it draws the final text.
void Tfr_JurnalLaborator::Print() {
    if (PrintForm) PrintForm->Show();
    if (!PrintView) return;
    PrintView->HtmlLines().SetText("Выполняется запрос...");
    // The page goes into a set of its own, so the journal keeps its rows and its current place.
    data::TClientDataSet page;
    worker_->Errors().Clear();
    worker_->OpenQuery(JournalBatch() + "\r\nexec [dbo].[prsyslab_HTML_ResultSee] @id_temalab,@dtBeg,@dtEnd,@idglobal_clinic;",
                       "clwdxsdfrtgsq", page);
    worker_->Errors().Clear();
    try {
        if (page.Active() && !page.IsEmpty()) {
            const std::string text = page.Fields()[0].AsString();
            if (!text.empty()) PrintView->HtmlLines().SetText(text);
        }
    } catch (const rtl::Exception&) {
    }
    PrintView->ShowHtml();
}

// Opens the client card of the current row and does nothing without a row. The two reads fail
// differently: a card key that cannot be read ends the call, while a failed clinic lookup is shown
// and the card is still opened with an empty clinic.
void Tfr_JurnalLaborator::OpenCard() {
    std::string card;
    try {
        if (!Journal().Active() || Journal().IsEmpty()) return;
        card = Journal().FieldByName("IDKartNew").AsString();
    } catch (const rtl::Exception&) {
        return;
    }
    std::string clinic;
    try {
        clinic = worker_->GetClinicID();
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
    // The shared card opener takes its error texts from here, so they name the function and
    // library this journal uses.
    common::TCardOpenMessages messages;
    messages.missingLibrary = common::MissingLibraryText(common::kClientCardsLibrary);
    messages.missingFunction = common::MissingFunctionText("KartaSee_Global", common::kClientCardsLibrary);
    messages.failed = [](const std::string& m) { return "Ошибка в выполнении функции KartaSee_Global " + m; };
    common::SeeClientCardGlobalWith(messages, worker_->Login, worker_->Password, card, common::CardOpenCode(2), clinic,
                                    "", worker_->RemoteServer());
}

// The form lives on the stack and owns the settings frame, so both are gone when the dialog
// closes. The frame has a worker of its own, which needs the journal's connection before
// LoadTemplate. A ShowDialog hook, when set, takes the place of ShowModal.
void Tfr_JurnalLaborator::ShowTemplate() {
    vcl::TForm form(nullptr);
    form.SetCaption("Настройка");
    form.SetPosition(vcl::poMainFormCenter);
    // Index 18 needs at least 19 images, hence the test for more than 18.
    if (Images && Images->Count() > 18) Images->GetBitmap(18, form.Icon().Bitmap());
    auto* settings = new Tfr_SettLabJurnal(&form);
    settings->Worker().SetRemoteServer(worker_->RemoteServer());
    settings->LoadTemplate();
    if (ShowDialog)
        ShowDialog(form);
    else
        form.ShowModal();
}

// Runs while the grid paints, so it reads just the current row and makes no query. Null and other
// states give clNone, which the caller takes as "leave the background".
unsigned Tfr_JurnalLaborator::RowColor() {
    const std::string state = KeyText(RowKey(Journal(), "id_teksost"));
    if (state == kInWorkKey) return kInWork;
    if (state == kDoneKey) return kDone;
    return static_cast<unsigned>(vcl::clNone);
}

// Rows in the done state are marked twice, by colour and by the line through their text.
bool Tfr_JurnalLaborator::RowStruckOut() {
    return KeyText(RowKey(Journal(), "id_teksost")) == kDoneKey;
}

// ---- the template

const vcl::TMethodTable<Tfr_SettLabJurnal>& Tfr_SettLabJurnal::Methods() {
    static const vcl::TMethodTable<Tfr_SettLabJurnal> table{
        {"RzToolButton1Click", &Tfr_SettLabJurnal::RzToolButton1Click},
        {"RzToolButton2Click", &Tfr_SettLabJurnal::RzToolButton2Click},
        {"RzButton1Click", &Tfr_SettLabJurnal::RzButton1Click},
        {"N1Click", &Tfr_SettLabJurnal::N1Click},
        {"N2Click", &Tfr_SettLabJurnal::N2Click},
        {"ClosePickClick", &Tfr_SettLabJurnal::ClosePickClick}};
    return table;
}

// As in the journal, the form file comes before FindAs, and loading is left to the caller, who
// first has to give the worker a connection.
Tfr_SettLabJurnal::Tfr_SettLabJurnal(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_SettLabJurnal.vfm", Methods());
    using vcl::FindAs;
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    rzPickPanel = FindAs<vcl::TRzPanel>(*this, "rzPickPanel");
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The form is sized from the frame's width in the form file, so this must come before
        // alClient, after which the frame follows the form instead.
        form->SetWidth(Width() + 30);
        form->SetHeight(Height());
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    TemplateKey = kLabTemplate;
    // The Delete key goes through the button's handler, so it asks the same question and returns
    // the focus the same way.
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_DELETE) RzToolButton2Click(nullptr);
    };
    edSearch->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) Search();
        if (key == vcl::VK_ESCAPE) HidePickPanel();
    };
    // Enter adds the current found service and leaves the panel open, so several can be added one
    // after another; Escape closes it.
    DBGridEh2->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) {
            AddService();
            ReloadTemplate();
        }
        if (key == vcl::VK_ESCAPE) HidePickPanel();
    };
}

// Both sets are closed while their components can still be found by name.
Tfr_SettLabJurnal::~Tfr_SettLabJurnal() {
    Template().Close();
    Found().Close();
    Destroying();
}

data::TClientDataSet& Tfr_SettLabJurnal::Template() {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clShabloneTemaData")->DataSet();
}

data::TClientDataSet& Tfr_SettLabJurnal::Found() {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clfbgdqsd")->DataSet();
}

void Tfr_SettLabJurnal::LoadTemplate() {
    Template().Close();
    worker_->OpenQuery(Q::Lines({"declare @idtema uniqueidentifier;", "set @idtema=" + Q::Quoted(TemplateKey),
                                 "exec dbo.prsyslab_listServInShablone @idtema;"}),
                       "clShabloneTemaData", Template());
    worker_->Errors().Clear();
}

// Keeps the place by row number, as the journal does: with row 3 of 3 deleted, min(3, 2) selects
// row 2.
void Tfr_SettLabJurnal::ReloadTemplate() {
    int recNo = 0;
    try {
        recNo = Template().Active() ? Template().RecNo() : 0;
    } catch (const rtl::Exception&) {
    }
    LoadTemplate();
    try {
        if (recNo > 0 && Template().Active() && !Template().IsEmpty())
            Template().SetRecNo(std::min(recNo, Template().RecordCount()));
    } catch (const rtl::Exception&) {
    }
}

void Tfr_SettLabJurnal::ShowPickPanel() {
    rzPickPanel->SetVisible(true);
    rzPickPanel->BringToFront();
    try {
        edSearch->SetFocus();
    } catch (const rtl::Exception&) {
    }
}

// The focus goes back to the template's grid, so that its Delete key works at once; a grid that
// cannot take it is left as it is.
void Tfr_SettLabJurnal::HidePickPanel() {
    rzPickPanel->SetVisible(false);
    try {
        DBGridEh1->SetFocus();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_SettLabJurnal::ClosePickClick(vcl::TObject*) {
    HidePickPanel();
}

// The text is searched for anywhere in the name: "кровь" is sent as '%кровь%', and an empty box as
// '%%'. SQL Server cuts the value to the 150 characters of @str, and the two percent signs count
// among them.
void Tfr_SettLabJurnal::Search() {
    Found().Close();
    worker_->OpenQuery(Q::Lines({"declare @str nvarchar(150);", "set @str=" + Q::Quoted("%" + edSearch->Text() + "%"),
                                 "exec  dbo.prsys_listServicesFind @str;"}),
                       "clfbgdqsd", Found());
    worker_->Errors().Clear();
}

// Adds the service in the current row of the search result and does not move the cursor, which
// AddAllFound relies on. Reloading is left to the callers, so that adding many services reloads
// the template once.
void Tfr_SettLabJurnal::AddService() {
    data::TDataSet& ds = Found();
    if (!ds.Active() || ds.IsEmpty() || ds.FieldByName("id_svc_services").IsNull()) return;
    // A missing clinic has to go as the bare word NULL: an empty quoted text does not convert to a
    // uniqueidentifier.
    const std::string clinic = ds.FieldByName("idglobal_clinic").IsNull() ? std::string()
                                                                           : ds.FieldByName("idglobal_clinic").AsString();
    worker_->ExecSQL(Q::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @ID_SVC_SERVICES int;",
                               "declare @id_temalab uniqueidentifier;",
                               "set @idglobal_clinic=" + (clinic.empty() ? std::string("NULL") : Q::Quoted(clinic)) + ";",
                               "set @ID_SVC_SERVICES=" + std::to_string(ds.FieldByName("id_svc_services").AsInteger()) + ";",
                               "set @id_temalab=" + Q::Quoted(TemplateKey) + ";",
                               "exec dbo.prsyslab_AddServiceToShablone @idglobal_clinic,@ID_SVC_SERVICES,@id_temalab;"}));
    worker_->Errors().Clear();
}

// The question comes after the test for rows, so an empty search asks nothing. The walk leaves the
// found rows' cursor at the end.
void Tfr_SettLabJurnal::AddAllFound() {
    if (!Found().Active() || Found().IsEmpty()) return;
    if (vcl::MessageDlg("Добавить все найденные?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    for (Found().First(); !Found().Eof(); Found().Next()) AddService();
    ReloadTemplate();
}

void Tfr_SettLabJurnal::RzToolButton2Click(vcl::TObject*) {
    DeleteService();
    // The question took the focus away, so it is given back to the grid for the next key press.
    try {
        DBGridEh1->SetFocus();
    } catch (const rtl::Exception&) {
    }
}

// Passes 0 and the row's key, where DeleteAll passes 1 and the template's key to the same
// procedure. With no key nothing is asked. The reload runs after No as well and keeps the place in
// the list.
void Tfr_SettLabJurnal::DeleteService() {
    const std::string key = RowKey(Template(), "id_labrec");
    if (key.empty()) return;
    if (vcl::MessageDlg("Удалить запись из шаблона?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes) {
        worker_->Errors().Clear();
        worker_->ExecSQL(Q::Lines({"declare @id_labrec uniqueidentifier; ", "set @id_labrec=" + Q::Quoted(key),
                                   "exec dbo.prsyslab_DellServiceFromShablone 0, @id_labrec, null;"}));
        // The errors are counted and shown before they are cleared, so the order of these two
        // lines matters.
        if (worker_->ErrorCount() > 0) worker_->ShowErrors(); // a refused delete is offered
        worker_->Errors().Clear();
    }
    ReloadTemplate();
}

// No row is needed, so the question comes at once and names no record. The row key goes as null,
// and the template's key limits the call to this template.
void Tfr_SettLabJurnal::DeleteAll() {
    if (vcl::MessageDlg("Удалить все услуги?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    worker_->Errors().Clear();
    worker_->ExecSQL("exec dbo.prsyslab_DellServiceFromShablone 1, null," + Q::Quoted(TemplateKey) + ";");
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    worker_->Errors().Clear();
    ReloadTemplate();
}

} // namespace frontdesk
