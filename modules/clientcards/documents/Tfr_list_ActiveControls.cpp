// The card's list of control marks and the take-off window.

#include "modules/clientcards/documents/DocumentFrameKit.h"
#include "modules/clientcards/documents/Tfr_SetDocToControl.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

using docs::Make;

} // namespace

// Runs the take-off window modally for the mark whose idkontrol is key. The result is mrOk after a
// successful save and mrCancel from the cancel button. The frame is made with new but owned by the
// window on the stack, so it is freed with it on return.
int ShowTakeOffWindow(remote::TCustomRemoteServer* server, int doctorId, bool global, const std::string& clinic,
                      const std::string& key) {
    vcl::TForm window(nullptr);
    auto* frame = new Tfr_tackOffControl(&window);
    // The window is sized from the frame plus a margin, 440 by 160 for a frame of 420 by 130, so
    // the frame is measured before alClient ties its size to the window.
    window.SetWidth(frame->Width() + 20);
    window.SetHeight(frame->Height() + 30);
    frame->SetParent(&window);
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(server);
    frame->IdDoctor = doctorId;
    frame->Global = global;
    frame->IdGlobalClinic = clinic;
    frame->Key = key;
    // LoadMark uses the server, IdDoctor, Global, IdGlobalClinic and Key, so it has to come after
    // all of them are set.
    frame->LoadMark();
    window.SetPosition(vcl::poMainFormCenter);
    window.SetCaption("Снятие с контроля");
    return window.ShowModal();
}

// ---------------------------------------------------------------------------------------------------

Tfr_list_ActiveControls::Tfr_list_ActiveControls(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetBounds(0, 0, 900, 500);
    // A windowed owner also becomes the parent; with another kind of owner the caller has to set
    // the parent itself.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    // Made without an owner because the unique_ptr deletes it; an owning component would delete it
    // a second time.
    work_ = std::make_unique<TmySQL_Work>(nullptr);
    list_ = std::make_unique<data::TClientDataSet>();
    source_ = std::make_unique<data::TDataSource>();
    source_->SetDataSet(list_.get());
    ToolBar = Make<vcl::TToolBar>(this, this, 0, 0, 900, 29);
    ToolBar->SetAlign(vcl::alTop);
    btnAdd = docs::ToolButton(this, ToolBar, "Добавить на контроль", [this] { AddClick(); });
    btnTakeOff = docs::ToolButton(this, ToolBar, "Снять с контроля", [this] { TakeOffClick(); });
    DBGridEh1 = Make<vcl::TDBGridEh>(this, this, 0, 29, 900, 471);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetDataSource(source_.get());
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowLines(2);
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"dtbeg", "Дата постановки"},   {"name_otdel", "Отделение"},
                   {"Avtor", "Автор"},              {"prichina_put", "Причина"},
                   {"comments", "Кратко"},          {"docum_code", "Документ"},
                   {"Kontroler", "Кто контролирует"}, {"dtend", "дата снятия с контроля"},
                   {"prichina_otm", "Причина снятия с контроля"}, {"avotmena", "Кто снял с контроля"}};
    for (const auto& c : columns) DBGridEh1->AddColumn(c.field).SetTitleCaption(c.title);
}

// Destroying runs while the dataset and its source still exist: the unique_ptr members are
// released after this body, before the base frame's destructor.
Tfr_list_ActiveControls::~Tfr_list_ActiveControls() {
    Destroying();
}

// The server is kept as well as given to work_, because TakeOffClick hands it on to the take-off
// window.
void Tfr_list_ActiveControls::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// With CardFilter the marks of one card in one clinic are read through ControlMarksQuery, newest
// dtbeg first. Without it the clinic's rows come straight from the table, in no stated order.
void Tfr_list_ActiveControls::LoadActiveControls() {
    const std::string batch =
        CardFilter ? ControlMarksQuery("where A1.idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) +
                                           "\r\n and  A1.idkarta=" + TmySQL_Work::Quoted(IdKart),
                                       " order by A1.dtbeg desc ")
                   : TmySQL_Work::Lines({"select * from [dbo].[xum_petkontrols]",
                                         "where idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic)});
    common::OpenProvided(*work_, *list_, "clActivCont", batch);
}

// Adds no mark: the user is told that this is done from documents, and the list is reread.
void Tfr_list_ActiveControls::AddClick() {
    vcl::MessageDlg("Добавление карты на контроль осуществляется через документы!", vcl::mtInformation, vcl::mbOK);
    LoadActiveControls();
}

void Tfr_list_ActiveControls::TakeOffClick() {
    // The field is read last, once the list is known to be open and to have a row. A row without
    // idkontrol gives the take-off window no key to load.
    if (!list_->Active() || list_->IsEmpty() || list_->FieldByName("idkontrol").IsNull()) return;
    ShowTakeOffWindow(server_, IdDoctor, CardFilter, IdGlobalClinic, list_->FieldByName("idkontrol").AsString());
    LoadActiveControls();
}

// ---------------------------------------------------------------------------------------------------

Tfr_tackOffControl::Tfr_tackOffControl(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetBounds(0, 0, 420, 130);
    work_ = std::make_unique<TmySQL_Work>(nullptr);
    mark_ = std::make_unique<data::TClientDataSet>();
    users_ = std::make_unique<data::TClientDataSet>();
    markSource_ = std::make_unique<data::TDataSource>();
    markSource_->SetDataSet(mark_.get());
    usersSource_ = std::make_unique<data::TDataSource>();
    usersSource_->SetDataSet(users_.get());
    auto* l1 = Make<vcl::TLabel>(this, this, 10, 12, 140, 16);
    l1->SetCaption("Автор");
    lcAvtor = Make<vcl::TcxDBLookupComboBox>(this, this, 160, 10, 240, 21);
    lcAvtor->SetDataSource(markSource_.get());
    lcAvtor->SetDataField("idavotmena");
    lcAvtor->SetListSource(usersSource_.get());
    lcAvtor->SetKeyField("iddoctor");
    lcAvtor->SetListField("NameDoc");
    // The name follows idavotmena, which LoadMark fills from IdDoctor, so the user sees the author
    // but can't pick another.
    lcAvtor->SetEnabled(false);
    auto* l2 = Make<vcl::TLabel>(this, this, 10, 42, 140, 16);
    l2->SetCaption("Причина снятия с контроля");
    edReason = Make<vcl::TcxDBTextEdit>(this, this, 160, 40, 240, 21);
    edReason->SetDataSource(markSource_.get());
    edReason->SetDataField("prichina_otm");
    btnSave = Make<vcl::TButton>(this, this, 220, 90, 85, 25);
    btnSave->SetCaption("Сохранить");
    btnSave->OnClick = [this](vcl::TObject*) { SaveClick(); };
    btnCancel = Make<vcl::TButton>(this, this, 315, 90, 85, 25);
    btnCancel->SetCaption("Отмена");
    btnCancel->OnClick = [this](vcl::TObject*) { CancelClick(); };
}

Tfr_tackOffControl::~Tfr_tackOffControl() {
    Destroying();
}

void Tfr_tackOffControl::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_tackOffControl::LoadMark() {
    // Users are opened before the mark so that the lookup can already turn idavotmena into a name.
    // Global decides whether they are limited to the clinic.
    common::OpenProvided(*work_, *users_, "clSpAvtor",
                         Global ? "select iddoctor, NameDoc from repl_mkuser where idglobal_clinic=" +
                                      TmySQL_Work::Quoted(IdGlobalClinic)
                                : std::string("select iddoctor, NameDoc from mkuser"));
    common::OpenProvided(*work_, *mark_, "clDataEdLs",
                         "select * from [dbo].[xum_petkontrols] where idkontrol=" + TmySQL_Work::Quoted(Key));
    // With no row for Key there is nothing to fill in, and SaveClick stops on the same condition.
    if (mark_->IsEmpty()) return;
    mark_->Edit();
    mark_->FieldByName("idavotmena").SetAsInteger(IdDoctor);
    mark_->FieldByName("idavotmena_global_clinic").SetAsString(IdGlobalClinic);
    // This changes the local copy; the table is updated by SaveClick, so cancelling leaves the
    // stored mark as it was.
    mark_->Post();
}

void Tfr_tackOffControl::SaveClick() {
    if (!mark_->Active() || mark_->IsEmpty()) return;
    // A reason still being typed into the bound edit is posted first, so it is part of the row
    // before dtend is stamped.
    if (mark_->State() == data::TDataSetState::dsEdit || mark_->State() == data::TDataSetState::dsInsert) mark_->Post();
    // the mark is taken off when it is saved
    mark_->Edit();
    mark_->FieldByName("dtend").SetAsDateTime(rtl::Now());
    mark_->Post();
    // Builds the SET list from the whole row except the key and rowguid, so columns the user
    // didn't touch are written back with their loaded values. Fields idkontrol, dtend and
    // prichina_otm would give "dtend=...,prichina_otm=...", the comma being added once sets is no
    // longer empty.
    std::string sets;
    for (int i = 0; i < mark_->FieldCount(); ++i) {
        const data::TField& f = mark_->Fields()[i];
        if (rtl::SameText(f.FieldName(), "idkontrol") || rtl::SameText(f.FieldName(), "rowguid")) continue;
        sets += std::string(sets.empty() ? "" : ",") + f.FieldName() + "=" + ControlFieldLiteral(f);
    }
    // On failure the message is shown and the window stays open with the reason kept; another
    // click stamps a new dtend and tries again.
    try {
        common::ExecProvided(*work_, "clwedrftgzas",
                             "update [dbo].[xum_petkontrols] set " + sets + " where idkontrol=" + TmySQL_Work::Quoted(Key));
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return;
    }
    // The window closes through the frame's owner, so the frame must be created with its form as
    // owner, as ShowTakeOffWindow does.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_tackOffControl::CancelClick() {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

} // namespace clientcards
