/*
 * Shows and edits the properties of one control from a page being designed, together with what the
 * database holds about its field. InspectControl keeps the control and its field name, and
 * RefreshFieldData reads the field's descriptor and remembers its key; LoadFieldBinding then
 * applies the saved book columns and norm settings. The buttons change the descriptor directly or
 * open a list whose callback binds the choice to the control. Changes to the control take effect
 * at once, while the norm settings are written only by Apply. Kind code, table number and server
 * must be set before a control is inspected.
 */
#include "modules/formsmith/props/TForm2.h"

#include "modules/formsmith/fields/KindNames.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"
#include "modules/formsmith/props/PropsLists.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/PropertyGrid.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <array>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// These numbers are the positions in the class table of ElementDataClass plus one, and they also
// index the headers in ElementDataHeader. All three have to change together.
constexpr int kLabel = 1, kTextEdit = 2, kLookup = 3, kCheckBox = 4, kMemo = 5, kAutoMemo = 6, kDate = 7, kTime = 8;

// Gives null for a null control or one of another class, so callers can pass control_ unchecked
// and just test the result.
vcl::TDBLookupComboBox* AsLookup(vcl::TControl* c) {
    return c && ElementDataClass(*c) == kLookup ? dynamic_cast<vcl::TDBLookupComboBox*>(c) : nullptr;
}

void Presence(vcl::TLabel* label, bool present) {
    label->SetCaption(present ? "ИМЕЕТСЯ" : "ОТСУТСВУЕТ");
    label->Font().SetColor(present ? vcl::clGreen : vcl::clRed);
}

} // namespace

// Compares the exact class name, so a descendant of a listed class isn't recognised. "TcxDBMemo"
// at position 4 gives 5, which is kMemo; 0 means the class has no data tab.
int ElementDataClass(const vcl::TControl& control) {
    static const std::array<const char*, 8> classes = {"TRzLabel",    "TcxDBTextEdit", "TcxDBLookupComboBox",
                                                       "TcxDBCheckBox", "TcxDBMemo",   "TRzDBMemo",
                                                       "TcxDBDateEdit", "TcxDBTimeEdit"};
    const std::string name = control.ClassName();
    for (size_t i = 0; i < classes.size(); ++i)
        if (name == classes[i]) return static_cast<int>(i) + 1;
    return 0;
}

// The empty text in slot 0 lets the class number serve as the index without a shift. Numbers
// outside 0 to 8 also give an empty text.
std::string ElementDataHeader(int dataClass) {
    static const std::array<const char*, 9> headers = {
        "", "Текстовая метка", "Редактор значения", "Ссылка на Справочник", "Логическое поле",
        "Редактор многострочного текста", "Редактор многострочного текста с автозаполнением", "Редактор даты",
        "Редактор времени"};
    return dataClass >= 0 && dataClass <= 8 ? headers[static_cast<size_t>(dataClass)] : "";
}

TForm2::TForm2(vcl::TComponent* owner) : vcl::TForm(owner) {
    // The form file comes first: the lookups below search for the controls by name.
    vcl::ReadFormFile(*this, "TForm2.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    PageControl1 = FindAs<vcl::TPageControl>(*this, "PageControl1");
    Inspector = FindAs<vcl::TPropertyInspector>(*this, "Inspector");
    lbHeader = FindAs<vcl::TLabel>(*this, "lbHeader");
    gbLabel = FindAs<vcl::TGroupBox>(*this, "gbLabel");
    gbField = FindAs<vcl::TGroupBox>(*this, "gbField");
    gbSprav = FindAs<vcl::TGroupBox>(*this, "gbSprav");
    edLabelText = FindAs<vcl::TEdit>(*this, "edLabelText");
    edFieldName = FindAs<vcl::TEdit>(*this, "edFieldName");
    edCompName = FindAs<vcl::TEdit>(*this, "edCompName");
    // Each pair holds the address of a member pointer and a control name, so the loop fills the
    // label members through those addresses.
    for (auto [slot, name] : {std::pair{&lbDescr, "lbDescr"}, {&lbInDescr, "lbInDescr"}, {&lbInBase, "lbInBase"},
                              {&lbControl, "lbControl"}, {&lbCompName, "lbCompName"}, {&lbSprCode, "lbSprCode"},
                              {&lbSprName, "lbSprName"}, {&lbSprIn, "lbSprIn"}, {&lbKey, "lbKey"}, {&lbList, "lbList"}})
        *slot = FindAs<vcl::TLabel>(*this, name);
    cbNorms = FindAs<vcl::TCheckBox>(*this, "cbNorms");
    cbTypeNorms = FindAs<vcl::TComboBox>(*this, "cbTypeNorms");

    edLabelText->OnChange = [this](vcl::TObject*) {
        // Setting the text from code also fires this event, and filling_ keeps InspectControl from
        // writing the caption back to the control.
        if (!filling_) SetLabelText(edLabelText->Text());
    };
    lbCompName->OnDblClick = [this](vcl::TObject*) {
        if (!control_) return;
        // The text is set while the box is still hidden; the change handler below ignores a hidden
        // box, so opening it doesn't rename anything.
        edCompName->SetText(control_->Name());
        edCompName->Show();
    };
    edCompName->OnChange = [this](vcl::TObject*) {
        if (!filling_ && edCompName->Visible()) RenameComponent(edCompName->Text());
    };
    edCompName->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        edCompName->Hide();
        // The caption takes the control's actual name, which differs from the typed text when
        // RenameComponent couldn't apply it.
        if (control_) lbCompName->SetCaption(control_->Name());
    };
    // The name can also be changed in the inspector, so the caption is brought up to date after
    // its edits.
    Inspector->OnChange = [this](vcl::TObject*) {
        if (control_) lbCompName->SetCaption(control_->Name());
    };
    auto click = [this](const char* name, auto fn) { vcl::FindAs<vcl::TButton>(*this, name)->OnClick = fn; };
    click("btChooseField", [this](vcl::TObject*) { OpenFieldList(); });
    click("btEditDescr", [this](vcl::TObject*) {
        std::string text = lbDescr->Caption();
        const std::string before = text;
        // Confirming an unchanged text sends no update.
        if (vcl::InputQuery("Редактирование описания поля", "Значение", text) && text != before)
            EditDescription(text);
    });
    click("btToggleControl", [this](vcl::TObject*) { ToggleMandatory(); });
    click("btCreateField", [this](vcl::TObject*) { OpenNewField(); });
    click("btNorms", [this](vcl::TObject*) { OpenNorms(); });
    click("btSprDoc", [this](vcl::TObject*) { OpenKindBooks(); });
    click("btSprAll", [this](vcl::TObject*) { OpenSystemBooks(); });
    click("btSprCreate", [this](vcl::TObject*) {
        // The control's name is only a suggestion for the table name; an empty answer creates
        // nothing.
        std::string table = control_ ? control_->Name() : std::string();
        if (vcl::InputQuery("Новый справочник", "Наименование таблицы", table) && !table.empty())
            CreateReferenceBook(table);
    });
    click("btApply", [this](vcl::TObject*) { Apply(); });
}

TForm2::~TForm2() = default;

// The server is kept twice: work_ runs this form's own queries, and server_ is passed to the lists
// and frames it opens.
void TForm2::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Returns the first column of the first row as text. No row and a NULL both give an empty string,
// so a caller that must tell "none" from a value needs SQL that returns one. A failing query
// throws to the caller.
std::string TForm2::Lookup(const std::string& sql) {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "cllookfind", sql);
    if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// The control is only referenced and must outlive this form's use of it. With null or an unlisted
// class the inspector and name are updated, but the data tab, the field name and the descriptor
// key keep their values.
void TForm2::InspectControl(vcl::TControl* control) {
    control_ = control;
    Inspector->Inspect(control);
    lbCompName->SetCaption(control ? control->Name() : std::string());
    if (!control) return;
    const int dataClass = ElementDataClass(*control);
    if (dataClass == 0) return; // the data tab stays as it was
    filling_ = true;
    lbHeader->SetCaption(ElementDataHeader(dataClass));
    // A check box has both a caption and a field, so it shows both groups; a label shows only the
    // caption group.
    gbLabel->SetVisible(dataClass == kLabel || dataClass == kCheckBox);
    gbField->SetVisible(dataClass != kLabel);
    gbSprav->SetVisible(dataClass == kLookup);
    if (dataClass == kLabel || dataClass == kCheckBox) edLabelText->SetText(control->Caption());
    // Controls without a data link, such as labels, have no field, and the name is emptied so that
    // one left from the previous control isn't used.
    if (auto* link = dynamic_cast<vcl::TDBControlLink*>(control)) fieldName_ = link->DataField();
    else fieldName_.clear();
    edFieldName->SetText(fieldName_);
    filling_ = false;
    if (dataClass != kLabel) RefreshFieldData();
}

// Reads the state of fieldName_ in the current kind afresh from the database. The methods that
// change the descriptor call it afterwards, so the captions show what was stored and not what was
// typed.
void TForm2::RefreshFieldData() {
    const std::string where = " where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode) +
                              " and HH_NAMEFIELD=" + TmySQL_Work::QuotedN(fieldName_);
    descriptorKey_ = Lookup("select IDDDDD from dbo.cfg_MKUSER_GLOBAL" + where);
    // Drops the surrounding braces of a GUID text, so "{9C}" becomes "9C"; Apply later compares
    // the key in this form.
    if (descriptorKey_.size() > 2 && descriptorKey_.front() == '{') descriptorKey_ = descriptorKey_.substr(1, descriptorKey_.size() - 2);
    Presence(lbInDescr, !descriptorKey_.empty());
    std::string description;
    // A failure here only leaves the description blank and the rest is still read. The other
    // lookups aren't guarded, and their exceptions reach the caller.
    try {
        description = Lookup("select HH_DISCRFIELD from dbo.cfg_MKUSER_GLOBAL" + where);
    } catch (const std::exception&) {
    }
    lbDescr->SetCaption(description);
    const std::string table = KindTable(TNN);
    const std::string column = Lookup("select count(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=" +
                                      TmySQL_Work::QuotedN(table) +
                                      " and COLUMN_NAME=" + TmySQL_Work::QuotedN(fieldName_));
    // The count comes back as text: "0" means the kind's table has no such column, and an empty
    // string means the query gave no value.
    Presence(lbInBase, !column.empty() && column != "0");
    // The cast makes the flag read as "1" or "0", whatever text form a bit would get. A field
    // without a descriptor yields an empty string and counts as not mandatory.
    const bool mandatory = Lookup("select cast(isnull(iscontrol,0) as int) from dbo.cfg_MKUSER_GLOBAL" + where) == "1";
    lbControl->SetCaption(mandatory ? "ВКЛЮЧЕНО" : "ВЫКЛЮЧЕНО");
    lbControl->Font().SetColor(mandatory ? vcl::clRed : vcl::clBlack);
    // A lookup can be bound to one of two sorts of book: a filled IDSPR names a user's book and
    // takes precedence, otherwise HH_SPR holds the code of a system book.
    if (control_ && ElementDataClass(*control_) == kLookup) {
        data::TClientDataSet row;
        common::OpenProvided(*work_, row, "cllookfind",
                             "select cast(IDSPR as nvarchar(40)) as IDSPR, cast(HH_SPR as nvarchar(20)) as HH_SPR "
                             "from dbo.cfg_MKUSER_GLOBAL" + where);
        // Only the branch for a user's book sets this caption, so it is cleared before the choice.
        lbSprIn->SetCaption("");
        if (row.IsEmpty()) {
            lbSprCode->SetCaption("");
            lbSprName->SetCaption("");
        } else if (row.FieldByName("IDSPR").IsNull()) {
            const std::string code = row.FieldByName("HH_SPR").AsString();
            lbSprCode->SetCaption(code);
            // Without isnull a book lacking a description would make the whole concatenation NULL,
            // and its name would vanish too.
            lbSprName->SetCaption(code.empty() ? std::string()
                                               : Lookup("select SS_NAME+N' || '+isnull(SS_DISCR,N'') from "
                                                        "dbo.cfg_AA_SS_TABLES where SPR_CODE=" +
                                                        TmySQL_Work::QuotedN(code)));
        } else {
            const std::string id = row.FieldByName("IDSPR").AsString();
            lbSprCode->SetCaption(id);
            lbSprName->SetCaption(Lookup("select NSPR from dbo.cfg_MKUSER_SPR where cast(IDSPR as nvarchar(40))=" +
                                         TmySQL_Work::QuotedN(id)));
            lbSprIn->SetCaption("ИМЕЕТСЯ ПОЛЬЗОВАТЕЛЬСКИЙ СПРАВОЧНИК");
        }
    }
}

// Reads what is saved for fieldName_ and puts it on the control, so it has to run after control
// and field name are known. Without a saved row the control is left alone, but the norm types are
// still listed.
void TForm2::LoadFieldBinding() {
    work_->Errors().Clear();
    try {
        data::TClientDataSet row;
        common::OpenProvided(*work_, row, "cledswdfraz",
                             TmySQL_Work::Lines({"declare @hh_doc_Code nvarchar(50);", "declare @myFieldName nvarchar(150);",
                                                 "set @hh_doc_Code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                                                 "set @myFieldName=" + TmySQL_Work::QuotedN(fieldName_) + ";",
                                                 "exec dbo.prsys_editor_EditFieldSpravOfDocument @hh_doc_Code,@myFieldName;"}));
        if (!row.IsEmpty()) {
            const std::string key = row.FieldByName("HH_SPR_KEY").AsString();
            const std::string list = row.FieldByName("HH_SPR_LIST").AsString();
            lbKey->SetCaption(key);
            lbList->SetCaption(list);
            // The saved key and list columns replace those the control had in the page.
            if (auto* lookup = AsLookup(control_)) {
                lookup->SetDataField(fieldName_);
                lookup->SetKeyField(key);
                lookup->SetListField(list);
            }
            filling_ = true;
            // If the result has no such column the box keeps its state; a NULL unticks it.
            if (const auto* f = row.FindField("isHaveNorms")) cbNorms->SetChecked(!f->IsNull() && f->AsBoolean());
            filling_ = false;
        }
        data::TClientDataSet types;
        common::OpenProvided(*work_, types, "clsptypenorms", "exec dbo.prsys_editor_SeeListTypeNorms;");
        cbTypeNorms->Items().Clear();
        normTypeKeys_.clear();
        // An absent row or column gives an empty key, which then matches no type with a real key,
        // so nothing gets selected.
        const std::string current = row.IsEmpty() || !row.FindField("idTypeNorms") ? std::string()
                                                                                     : row.FieldByName("idTypeNorms").AsString();
        for (types.First(); !types.Eof(); types.Next()) {
            normTypeKeys_.push_back(types.FieldByName("idTypeNorms").AsString());
            cbTypeNorms->Items().Add(types.FieldByName("NameTypeNorms").AsString());
            // normTypeKeys_ runs parallel to the box's items. When the third key matches, the
            // vector holds 3 entries and item 2 is selected.
            if (normTypeKeys_.back() == current) cbTypeNorms->SetItemIndex(static_cast<int>(normTypeKeys_.size()) - 1);
        }
        Inspector->Refresh();
    } catch (const std::exception&) {
        // The errors are shown here and the exception goes on, so callers needn't report it again
        // but must decide whether to continue.
        work_->ShowErrors();
        throw;
    }
}

void TForm2::ChooseField(const std::string& name) {
    // The name must be stored before RefreshFieldData at the end, which builds its queries from
    // it.
    fieldName_ = name;
    edFieldName->SetText(name);
    // Covers classes 2 to 8 and so leaves out labels as well as controls of an unlisted class,
    // whose number is 0.
    if (control_ && ElementDataClass(*control_) > kLabel)
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(control_)) link->SetDataField(name);
    Inspector->Refresh();
    RefreshFieldData();
}

void TForm2::EditDescription(const std::string& text) {
    common::ExecProvided(*work_, "cllopimupdate",
                         "update dbo.cfg_MKUSER_GLOBAL set HH_DISCRFIELD=" + TmySQL_Work::QuotedN(text) +
                             " where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode) +
                             " and HH_NAMEFIELD=" + TmySQL_Work::QuotedN(fieldName_));
    RefreshFieldData();
}

void TForm2::ToggleMandatory() {
    if (fieldName_.empty()) return;
    // The flip happens inside one statement, so the current value needn't be read first. NULL
    // counts as 0 and becomes 1.
    common::ExecProvided(*work_, "cllookfind",
                         "update dbo.cfg_MKUSER_GLOBAL set iscontrol=case when isnull(iscontrol,0)=0 then 1 else 0 end"
                         " where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode) +
                             " and HH_NAMEFIELD=" + TmySQL_Work::QuotedN(fieldName_));
    RefreshFieldData();
}

void TForm2::CreateReferenceBook(const std::string& table) {
    const std::string batch = TmySQL_Work::Lines(
        {"exec dbo.pr_CreateSpravochnik " + TmySQL_Work::QuotedN(KindCode) + "," + TmySQL_Work::QuotedN(fieldName_) + "," +
         TmySQL_Work::QuotedN(table) + ";"});
    // The control is bound only after the batch has succeeded. On failure the message includes the
    // batch text, and the control keeps its columns.
    try {
        common::ExecProvided(*work_, "clexrutmse", batch);
    } catch (const std::exception& e) {
        vcl::MessageDlg(std::string(e.what()) + "\n" + batch, vcl::mtError, vcl::mbOK);
        return;
    }
    if (auto* lookup = AsLookup(control_)) {
        // The column names are derived from the table name: for a table "COLOR" the key is
        // "ID_COLOR" and the list column "N_COLOR".
        lookup->SetKeyField("ID_" + table);
        lookup->SetListField("N_" + table);
        Inspector->Refresh();
    }
}

void TForm2::SetLabelText(const std::string& text) {
    if (!control_) return;
    const int dataClass = ElementDataClass(*control_);
    // In the other classes the caption isn't used as text, so they are left unchanged.
    if (dataClass != kLabel && dataClass != kCheckBox) return;
    control_->SetCaption(text);
    Inspector->Refresh();
}

// Runs on each change while the name is being typed, so every acceptable intermediate name is
// applied too, and the control ends with the last one accepted.
void TForm2::RenameComponent(const std::string& name) {
    if (!control_) return;
    try {
        control_->SetName(name);
        Inspector->Refresh();
    } catch (const std::exception&) {
        // an invalid or taken name is ignored
    }
}

// Takes over a book that the kind already uses, together with that row's field. Only this form and
// the control change; nothing is written to the database.
void TForm2::BindKindBook(const std::string& field, const std::string& key, const std::string& list) {
    fieldName_ = field;
    edFieldName->SetText(field);
    lbKey->SetCaption(key);
    lbList->SetCaption(list);
    if (auto* lookup = AsLookup(control_)) {
        lookup->SetDataField(field);
        lookup->SetKeyField(key);
        lookup->SetListField(list);
    }
    Inspector->Refresh();
}

// Stores the binding on the server only. The control gets its key and list columns when
// OpenSystemBooks calls LoadFieldBinding after the list closes.
void TForm2::BindSystemBook(int bookCode) {
    work_->Errors().Clear();
    work_->ExecSQL(TmySQL_Work::Lines({"exec dbo.prsys_editor_setFieldToSpr " + std::to_string(bookCode) + "," +
                                       TmySQL_Work::QuotedN(KindCode) + "," + TmySQL_Work::QuotedN(fieldName_) + ";"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    Inspector->Refresh();
}

// Writes the norm flag and type to the descriptor found by RefreshFieldData; without a descriptor
// there is no row to update, so nothing is sent.
void TForm2::Apply() {
    if (descriptorKey_.empty()) return;
    const int index = cbTypeNorms->ItemIndex();
    // No selected type becomes a bare NULL, which clears a type stored earlier.
    const std::string type = index >= 0 && index < static_cast<int>(normTypeKeys_.size())
                                 ? TmySQL_Work::QuotedN(normTypeKeys_[static_cast<size_t>(index)])
                                 : std::string("NULL");
    work_->Errors().Clear();
    work_->ExecSQL("update dbo.cfg_MKUSER_GLOBAL set isHaveNorms=" + std::string(cbNorms->Checked() ? "1" : "0") +
                   ", idTypeNorms=" + type + " where IDDDDD=" + TmySQL_Work::Quoted(descriptorKey_));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void TForm2::OpenFieldList() {
    vcl::TForm form(this);
    // The list belongs to the form and is freed with it, hence no delete. The callback may hold a
    // reference to the form because ShowModal returns before the form leaves scope.
    auto* list = new Tmk_SeeListAllFieldsOfDocument(&form, server_, KindCode, fieldName_);
    form.SetCaption("Список полей документа " + KindCode);
    list->OnChooseField = [this, &form](const std::string& name) {
        ChooseField(name);
        form.SetModalResult(vcl::mrOk);
    };
    list->LoadData();
    form.ShowModal();
}

void TForm2::OpenKindBooks() {
    vcl::TForm form(this);
    auto* list = new Tmk_listSpravochniks(&form, server_, KindCode, fieldName_);
    form.SetCaption("Настройка справочников документа <" + KindCode + ">");
    list->OnChooseBook = [this, &form](const std::string& field, const std::string& key, const std::string& listField) {
        // The choice is bound while the list is still open, and the modal result then closes it,
        // so one double click does both.
        BindKindBook(field, key, listField);
        form.SetModalResult(vcl::mrOk);
    };
    list->LoadData();
    form.ShowModal();
}

void TForm2::OpenSystemBooks() {
    vcl::TForm form(this);
    auto* list = new Tmk_ListAllSpravochniks(&form, server_, KindCode, fieldName_);
    form.SetCaption("Список системных справочников");
    // Choosing doesn't close this window, so the user can go on to edit the book's key and list
    // columns in it.
    list->OnChooseBook = [this](int code) { BindSystemBook(code); };
    list->LoadData();
    form.ShowModal();
    // Runs after each closing, also when nothing was chosen, because the binding may have been
    // changed by the list's own edit panel. An error passes on to the caller.
    LoadFieldBinding();
}

void TForm2::OpenNorms() {
    vcl::TForm form(this);
    // The last argument is left at its default, which gives the list without ages and without
    // deleting.
    auto* list = new Tmk_ListNormsTypeA(&form, server_, KindCode, fieldName_);
    form.SetCaption("Настройка референтных значений норм показателя");
    list->LoadData();
    form.ShowModal();
}

void TForm2::OpenNewField() {
    vcl::TForm form(this);
    form.SetCaption("Ввод нового поля");
    auto* frame = new Tfr_inputfield(&form);
    frame->SetRemoteServer(server_);
    frame->KindCode = KindCode;
    frame->Prepare();
    frame->SetNameEditable(true);
    // The control's name is offered as both caption and field name; without a control both boxes
    // start empty.
    const std::string name = control_ ? control_->Name() : std::string();
    frame->edCaption->SetText(name);
    frame->edName->SetText(name);
    form.ShowModal();
}

void ShowElementProperties(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                           const std::string& tnn, vcl::TControl& control) {
    TForm2 form(owner);
    // Kind, table number and server come before InspectControl, which already queries the database
    // for a control with a field.
    form.KindCode = kindCode;
    form.TNN = tnn;
    form.SetRemoteServer(server);
    form.InspectControl(&control);
    form.SetCaption("Свойства объекта");
    // LoadFieldBinding has shown its errors by now, so the exception is dropped and the window
    // still opens with whatever could be read.
    try {
        form.LoadFieldBinding();
    } catch (const std::exception&) {
    }
    form.ShowModal();
}

} // namespace formsmith
