// The list of a kind's personal templates and the edit window of one template.

#include "modules/clientcards/documents/Tfr_listShablones.h"

#include "modules/clientcards/documents/DocumentHooks.h"

#include "modules/clientcards/documents/TFr_Universal.h"

#include "modules/clientcards/documents/Tfr_SelfExpDocument.h"

#include "common/foundation/Quietly.h"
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
#include "vcl/ImgList.h"

#include <cctype>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Lists a doctor's templates for one document kind, edits one in a modal window and copies a
// template's values into an open document row. Tfr_listShablones creates a Tfr_SShab for each add,
// edit or delete and passes it the server, login, kind, clinic and template id before calling
// OpenTemplate, which relies on them. Ownership is decided by comparing idavtor with the doctor id
// looked up from Login; an unknown login gives 0. Ids links the HH_SHA row with the document page
// and the services page, so all three must see the same value.
int DoctorIdOf(TmySQL_Work& work, const std::string& login) {
    data::TClientDataSet ds;
    work.OpenQuery("select idDoctor from mkuser where mklog=" + TmySQL_Work::Quoted(login), "clDoctorOfLogin", ds);
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

// A modal window for a frame: the frame's size + 10 × + 20, centred on the main form, the caption.
std::unique_ptr<vcl::TForm> FrameWindow(vcl::TComponent* owner, const std::string& caption) {
    // Only the caption is set here. The size follows when a frame is constructed with this form as
    // owner, because the frame's constructor calls DockIntoForm.
    auto form = std::make_unique<vcl::TForm>(owner);
    form->SetCaption(caption);
    return form;
}

void DockIntoForm(vcl::TFrame& frame, vcl::TComponent* owner, const std::string& caption) {
    auto* form = dynamic_cast<vcl::TForm*>(owner);
    // Only a form whose class is exactly TForm is taken over, such as one from FrameWindow. A form
    // of a derived class, or an owner that is no form, keeps its own layout and has to place the
    // frame itself.
    if (!form || std::string(form->ClassName()) != "TForm") return;
    frame.SetParent(form);
    // The form is sized from the frame before the frame is aligned to it; with alClient set first,
    // the frame would take the form's size and its own would be lost.
    frame.SizeOwnerForm(10, 20);
    form->SetCaption(caption);
    frame.SetAlign(vcl::alClient);
}

// A template table must be a table of this database: an identifier that the catalog lists.
bool IsTemplateTable(TmySQL_Work& work, const std::string& name) {
    // The name is later joined into a statement as an identifier, where quoting as a text value
    // does not apply. Letters, digits and underscores are accepted, so HH_SHA passes this step,
    // while a name with a dot, space or bracket is refused before the catalog is asked.
    if (name.empty()) return false;
    // The character is unsigned because std::isalnum is undefined for negative values, which a
    // plain char may hold for non-Latin letters.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_')) return false;
    data::TClientDataSet ds;
    work.OpenQuery("select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME=" + TmySQL_Work::QuotedN(name),
                   "clTemplateTable", ds);
    return ds.Active() && !ds.IsEmpty() && ds.Fields()[0].AsInteger() > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tfr_SShab

Tfr_SShab::Tfr_SShab(vcl::TComponent* owner)
    : vcl::TFrame(owner), current_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(current_.get())) {
    SetName("fr_SShab");
    SetBounds(0, 0, 900, 640);
    sqlWork_ = new TmySQL_Work(this);
    current_->SetName("clCURShab");
    auto* top = new vcl::TRzPanel(this);
    top->SetParent(this);
    top->SetHeight(40);
    top->SetAlign(vcl::alTop);
    RzLabel1 = new vcl::TRzLabel(top);
    RzLabel1->SetParent(top);
    RzLabel1->SetBounds(8, 12, 140, 15);
    RzLabel1->SetCaption("Наименование шаблона:");
    edName = new vcl::TRzDBEdit(top);
    edName->SetParent(top);
    edName->SetBounds(150, 8, 400, 21);
    edName->SetDataSource(source_.get());
    edName->SetDataField("nams");
    cbSelf = new vcl::TDBCheckBox(top);
    cbSelf->SetParent(top);
    cbSelf->SetBounds(570, 10, 140, 17);
    cbSelf->SetCaption("Личный шаблон");
    cbSelf->SetDataSource(source_.get());
    cbSelf->SetDataField("isself");
    auto* bottom = new vcl::TRzPanel(this);
    bottom->SetParent(this);
    bottom->SetHeight(40);
    bottom->SetAlign(vcl::alBottom);
    RzButton1 = new vcl::TRzButton(bottom);
    RzButton1->SetParent(bottom);
    RzButton1->SetBounds(700, 8, 90, 25);
    RzButton1->SetCaption("Сохранить");
    RzButton1->OnClick = [this](vcl::TObject*) { RzButton1Click(); };
    RzButton2 = new vcl::TRzButton(bottom);
    RzButton2->SetParent(bottom);
    RzButton2->SetBounds(800, 8, 90, 25);
    RzButton2->SetCaption("Отмена");
    Pages = new vcl::TRzPageControl(this);
    Pages->SetParent(this);
    Pages->SetAlign(vcl::alClient);
    tsDocument = new vcl::TRzTabSheet(Pages);
    tsDocument->SetPageControl(Pages);
    tsDocument->SetCaption("Шаблон документа");
    tsServices = new vcl::TRzTabSheet(Pages);
    tsServices->SetPageControl(Pages);
    tsServices->SetCaption("Услуги и материалы");
    Universal = new TFr_Universal(tsDocument);
    Universal->SetParent(tsDocument);
    Universal->SetAlign(vcl::alClient);
    Document = new Tfr_SelfExpDocument(tsDocument);
    Document->SetParent(tsDocument);
    Document->SetAlign(vcl::alClient);
    // Universal and Document fill the same tab, so the order of the two decides which is seen;
    // this puts Document in front.
    Universal->SendToBack();
    // The services page exists only if a factory is registered. services_ may therefore stay null,
    // and LoadTemplate tests it before use.
    if (auto* tabs = DocumentTabsFactory()) services_ = tabs->CreateTemplateServices(tsServices);
    if (services_) {
        auto* page = services_->Control();
        page->SetParent(tsServices);
        page->SetAlign(vcl::alClient);
    }
    // Completes a new row just before it is stored. Only the insert state is handled, so a later
    // post of the same row, then in edit state, keeps its id, date and author.
    current_->BeforePost = [this](data::TDataSet& ds) {
        if (ds.State() != data::TDataSetState::dsInsert) return;
        // Replaces the id that OpenTemplate put into the row. Ids and the field are set together,
        // so the pages loaded afterwards work with the id that the row really has.
        Ids = sqlWork_->NewGUID();
        ds.FieldByName("dt").SetAsDateTime(rtl::Date());
        ds.FieldByName("idavtor").SetAsInteger(DoctorId());
        ds.FieldByName("ids").SetAsString(Ids);
        ds.FieldByName("HH_DOCCODE").SetAsString(DocKind);
    };
    DockIntoForm(*this, owner, "Ввод/Редактирование личного шаблона");
}

Tfr_SShab::~Tfr_SShab() {
    Destroying();
}

void Tfr_SShab::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

int Tfr_SShab::DoctorId() {
    return DoctorIdOf(*sqlWork_, Login);
}

// Mode 1 starts a new template, 2 opens the one in Ids and 3 deletes it; any other value does
// nothing. Only modes 1 and 2 go on to load the pages.
void Tfr_SShab::OpenTemplate(int mode) {
    auto& ds = *current_;
    sqlWork_->MakeProvider("clCURShab");
    ds.Close();
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dsclCURShab");
    if (mode == 1) {
        Ids = sqlWork_->NewGUID();
        // The condition asks for rows without an id, so the dataset gets the fields of HH_SHA
        // without loading an existing template.
        ds.SetCommandText("SELECT * FROM HH_SHA WHERE ids is NULL");
        ds.Open();
        ds.Insert();
        ds.FieldByName("ids").SetAsString(Ids);
        // The post fires BeforePost, which fills in author, date and kind. The row is still only
        // in the client dataset; it reaches the table through ApplyUpdates in RzButton1Click.
        ds.Post();
    } else if (mode == 2) {
        ds.SetCommandText("SELECT * FROM HH_SHA WHERE ids=" + TmySQL_Work::Quoted(Ids));
        ds.Open();
        // A template that no longer exists is treated like one of another author. The row becomes
        // read-only, but the method goes on to LoadTemplate, so the content can still be viewed.
        if (ds.IsEmpty() || ds.FieldByName("idavtor").AsInteger() != DoctorId()) {
            vcl::MessageDlg("Вы не меете права редактировать чужой шаблон!", vcl::mtWarning, vcl::mbOK);
            ds.SetReadOnly(true);
        } else {
            ds.Edit();
        }
    } else if (mode == 3) {
        // Asks only for confirmation; the comparison of the author is made by EditTemplate before
        // it calls with mode 3.
        if (vcl::MessageDlg("Вы действительно хотите удалить шаблон?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        ds.SetCommandText("DELETE FROM HH_SHA WHERE ids=" + TmySQL_Work::Quoted(Ids));
        ds.Execute();
        return;
    } else {
        return;
    }
    try {
        LoadTemplate();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("!!! -> " + e.Message());
    }
}

// The two halves have separate handlers, so a failure in the document page is shown and the
// services page is still loaded. In each half the server, the ids and the clinic are set before
// the load call that uses them.
void Tfr_SShab::LoadTemplate() {
    try {
        Document->SetRemoteServer(remoteServer_);
        Document->DocKind = DocKind;
        Document->IdGlobalClinic = IdGlobalClinic;
        Document->Ids = Ids;
        Document->Load_Left_Menu_of_Document();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Err in -> Load_Left_Menu_of_Document");
    }
    if (!services_) return;
    try {
        services_->SetRemoteServer(remoteServer_);
        services_->SetTemplate(Ids);
        services_->SetIdGlobalClinic(IdGlobalClinic);
        services_->LoadData();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Err in -> LoadData;");
    }
}

void Tfr_SShab::RzButton1Click() {
    auto& ds = *current_;
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) {
        // The HH_SHA row goes first and the document's own fields follow through SaveTemplate. An
        // error count above zero from ApplyUpdates takes the last change back out of the dataset.
        ds.Post();
        if (ds.ApplyUpdates(0) > 0) ds.UndoLastChange(true);
    }
    Document->SaveTemplate();
}

// ---------------------------------------------------------------------------------------------------
// Tfr_listShablones

Tfr_listShablones::Tfr_listShablones(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      listSource_(std::make_unique<data::TDataSource>(list_.get())), uprav_(std::make_unique<data::TDataSource>()) {
    SetName("fr_listShablones");
    SetBounds(0, 0, 780, 420);
    sqlWork_ = new TmySQL_Work(this);
    Images = new vcl::TImageList(this);
    auto* toolbar = new vcl::TRzToolbar(this);
    toolbar->SetParent(this);
    toolbar->SetAlign(vcl::alTop);
    btnAdd = new vcl::TRzToolButton(toolbar);
    btnAdd->SetParent(toolbar);
    btnAdd->SetHint("Добавить шаблон");
    btnAdd->OnClick = [this](vcl::TObject*) { EditTemplate(1); };
    btnEdit = new vcl::TRzToolButton(toolbar);
    btnEdit->SetParent(toolbar);
    btnEdit->OnClick = [this](vcl::TObject*) { EditTemplate(2); };
    btnDelete = new vcl::TRzToolButton(toolbar);
    btnDelete->SetParent(toolbar);
    btnDelete->OnClick = [this](vcl::TObject*) { EditTemplate(3); };
    Grid = new vcl::TDBGridEh(this);
    Grid->SetParent(this);
    Grid->SetAlign(vcl::alClient);
    Grid->SetDataSource(listSource_.get());
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (const Col& c : {Col{"SGS1", "", 19}, Col{"nams", "Наименование шаблона", 212},
                         Col{"HH_DOC_NAME", "К какому документу относится", 183}, Col{"NameDoc", "Автор", 142},
                         Col{"dt", "Дата и время создания", 148}, Col{"cnt_Services", "наличие|Услуг", 46},
                         Col{"cnt_materials", "наличие|мат.", 41}}) {
        auto& column = Grid->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
    }
    Grid->OnDblClick = [this](vcl::TObject*) { ApplyTemplate(); };
    // Key 13 is Enter, which applies the selected template just as a double click does.
    Grid->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 13) ApplyTemplate();
    };
    DockIntoForm(*this, owner, "Список личных шаблонов");
}

Tfr_listShablones::~Tfr_listShablones() {
    // The grid's handlers capture this frame, so they are cleared before the destruction starts.
    Grid->OnDblClick = nullptr;
    Grid->OnKeyUp = nullptr;
    Destroying();
}

void Tfr_listShablones::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

int Tfr_listShablones::DoctorId() {
    return DoctorIdOf(*sqlWork_, Login);
}

void Tfr_listShablones::LoadList() {
    const int doctor = DoctorId();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetCaption("Список Личных шаблонов: " + Login);
    list_->Close();
    // The batch declares its parameters first and takes the clinic from the database itself.
    // @DocumType holds five characters, and the server cuts a longer DocKind without an error:
    // ABCDEF would be passed on as ABCDE.
    sqlWork_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idAvtor int;",
                                            "declare @DocumType nvarchar(5);",
                                            "set @idglobal_Clinic=dbo.getClinicID();",
                                            "set @idAvtor=" + std::to_string(doctor),
                                            "set @DocumType=" + TmySQL_Work::QuotedN(DocKind),
                                            "exec dbo.prsys_kartadocum_listUserShablones "
                                            "@idglobal_Clinic,@idAvtor,@DocumType;"}),
                        "clLSTofSha", *list_);
    sqlWork_->ShowErrors();
}

void Tfr_listShablones::EditTemplate(int mode) {
    // The window lives only in this method and the frame is created with it as owner, so the early
    // returns below need no cleanup of their own.
    auto window = FrameWindow(this, "Ввод/Редактирование личного шаблона");
    auto* edit = new Tfr_SShab(window.get());
    edit->SetRemoteServer(remoteServer_);
    edit->DocKind = DocKind;
    edit->Login = Login;
    {
        data::TClientDataSet clinic;
        sqlWork_->OpenQuery("select dbo.getClinicID()", "clClinicOfBase", clinic);
        // If the query returns no row, IdGlobalClinic simply stays empty and the work goes on.
        if (clinic.Active() && !clinic.IsEmpty()) edit->IdGlobalClinic = clinic.Fields()[0].AsString();
    }
    if (mode == 2 || mode == 3) {
        // Editing and deleting need a selected row, while adding works on an empty or closed list
        // too.
        if (!list_->Active() || list_->IsEmpty()) return;
        edit->Ids = list_->FieldByName("ids").AsString();
        // The author is compared before the window's frame is asked to delete anything. For
        // editing no such test is made here, since OpenTemplate does it and falls back to a
        // read-only row.
        if (mode == 3 && list_->FieldByName("idavtor").AsInteger() != DoctorId()) {
            vcl::MessageDlg("Вы не имеете права удалять чужой шаблон!", vcl::mtWarning, vcl::mbOK);
            return;
        }
    }
    edit->OpenTemplate(mode);
    // Deleting is finished inside OpenTemplate with a message box, so no window is shown for mode
    // 3.
    if (mode == 1 || mode == 2) window->ShowModal();
    // The window and its frame are released before the list is read again. The reload also follows
    // a cancelled window or a declined deletion, because OpenTemplate does not report whether
    // anything changed.
    window.reset();
    list_->Close();
    common::Quietly([&] { LoadList(); });
}

void Tfr_listShablones::ApplyTemplate() {
    auto* row = dynamic_cast<data::TClientDataSet*>(uprav_->DataSet());
    // Without a selected template or a document row that can be modified there is nothing to do,
    // and the method ends before asking the user.
    if (!row || !row->Active() || !list_->Active() || list_->IsEmpty() || row->ReadOnly() || !row->CanModify())
        return;
    if (vcl::MessageDlg("Вставить значения полей из шаблона?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    const std::string table = list_->FieldByName("TNN").AsString();
    const std::string query = "SELECT * FROM " + table + "\r\nWHERE ids=" +
                              TmySQL_Work::Quoted(list_->FieldByName("ids").AsString());
    data::TClientDataSet values;
    try {
        // The table name comes from the list's data and has to be known to the catalog before the
        // query runs. The exception thrown for an unknown one ends in the handler below, so the
        // user sees the same kind of message as for a failing query.
        if (!IsTemplateTable(*sqlWork_, table)) throw rtl::EDatabaseError("Invalid object name '" + table + "'.");
        sqlWork_->MakeProvider("clromba");
        values.SetRemoteServer(remoteServer_);
        values.SetProviderName("dsclromba");
        values.SetCommandText(query);
        values.Open();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message() + "\r" + query, vcl::mtError, vcl::mbOK);
        return;
    }
    // A row already being edited or inserted keeps that state and its unsaved values; only a row
    // at rest is switched to edit.
    if (row->State() == data::TDataSetState::dsBrowse) row->Edit();
    if (!values.IsEmpty()) {
        // The loop runs over the document's fields and matches the template by name. Fields the
        // template lacks keep their value, while those it has are overwritten with no test for
        // null.
        for (const auto& field : row->Fields()) {
            // DOCUM_CODE identifies the document itself; copying it would give this row the code
            // stored with the template.
            if (rtl::SameText(field->FieldName(), "DOCUM_CODE")) continue;
            data::TField* source = values.FindField(field->FieldName());
            if (!source) continue;
            // Each field is copied in its own call, so a value that one field does not accept need
            // not hold up the others.
            common::Quietly([&] { field->SetAsVariant(source->AsVariant()); });
        }
    }
    // Saves the document at once through the host's button, even if the template had no row of
    // values. Without a button the row stays in edit state and saving is left to the host.
    if (SaveButton) SaveButton->Click();
}

} // namespace clientcards
