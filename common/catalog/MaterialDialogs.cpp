/*
 * Builds three dialog frames in code and takes each through loading, editing and closing. An
 * opener sets the server and the public key fields first and then loads, because the queries are
 * put together from those fields. What the user picks lands in a client dataset through a data
 * source, and the confirming button posts that dataset before anything else reads it. The card
 * then writes its record, the group dialog runs one update, and the marking dialog leaves its
 * choice for the opener to fetch. Closing means setting the modal result of the hosting form,
 * while the datasets live as long as the frame.
 */
#include "common/catalog/MaterialDialogs.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// True while a row is being added or changed, the two states in which there is something to post
// or cancel.
bool Pending(const data::TClientDataSet& ds) {
    return ds.State() == data::TDataSetState::dsInsert || ds.State() == data::TDataSetState::dsEdit;
}

// A caption above an editor, both at the left margin; returns the next top.
template <class Editor>
Editor* Labelled(vcl::TFrame* frame, const char* caption, int& top, int width = 360, int height = 22) {
    // The caller's top is moved on in place: from 8 the label sits at 8, a 22 high editor at 25,
    // and the next pair starts at 8 + 17 + 22 + 6 = 53.
    auto* label = new vcl::TLabel(frame);
    label->SetParent(frame);
    label->SetBounds(10, top, width, 16);
    label->SetCaption(caption);
    auto* editor = new Editor(frame);
    editor->SetParent(frame);
    editor->SetBounds(10, top + 17, width, height);
    top += 17 + height + 6;
    return editor;
}

vcl::TRzButton* Button(vcl::TFrame* frame, const char* caption, int left, int top) {
    auto* b = new vcl::TRzButton(frame);
    b->SetParent(frame);
    b->SetBounds(left, top, 90, 26);
    b->SetCaption(caption);
    return b;
}

// Only an owner that is a form becomes the parent here; with another owner the frame still needs a
// parent from its opener. A null caption leaves the window's title alone, as the card does because
// its title depends on the mode.
void OwnForm(vcl::TFrame& frame, vcl::TComponent* owner, const char* caption) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        frame.SetParent(form);
        // The size is taken from the frame before it is aligned, since alClient makes the frame
        // follow the form: 380 by 110 gives a window of 400 by 140.
        frame.SizeOwnerForm(20, 30, true);
        form->SetBorderStyle(vcl::bsToolWindow);
        if (caption) form->SetCaption(caption);
    }
    frame.SetAlign(vcl::alClient);
}

// A nonzero modal result ends the form's modal loop. A frame that sits in no form has nothing to
// close, and the call does nothing.
void CloseWith(vcl::TFrame& frame, int result) {
    if (auto* form = frame.ParentForm()) form->SetModalResult(result);
}

} // namespace

// ---- the material card

Tfr_EditNameOfMateriala::Tfr_EditNameOfMateriala(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      groups_(std::make_unique<data::TClientDataSet>()), markGroups_(std::make_unique<data::TClientDataSet>()),
      record_(std::make_unique<data::TClientDataSet>()), dsGroups_(std::make_unique<data::TDataSource>()),
      dsMarkGroups_(std::make_unique<data::TDataSource>()), dsRecord_(std::make_unique<data::TDataSource>()) {
    SetName("fr_EditNameOfMateriala");
    SetWidth(380);
    SetHeight(470);
    // The editors are tied to the data sources, not to the datasets, so LoadData can reopen a
    // dataset without touching the editors.
    dsGroups_->SetDataSet(groups_.get());
    dsMarkGroups_->SetDataSet(markGroups_.get());
    dsRecord_->SetDataSet(record_.get());
    int top = 8;
    auto bind = [this](vcl::TDBControlLink* editor, const char* field) {
        editor->SetDataSource(dsRecord_.get());
        editor->SetDataField(field);
    };
    edName = Labelled<vcl::TcxDBTextEdit>(this, "Наименование материала:", top);
    bind(edName, "NameMaterial");
    lcbGroup = Labelled<vcl::TcxDBLookupComboBox>(this, "Отношение к группе:", top);
    bind(lcbGroup, "ID_SVC_MATERIALS_P");
    // A lookup box joins two datasets: the record's ID_SVC_MATERIALS_P is searched for in the
    // list's ID_SVC_MATERIALS, and NameMaterial of the row found is shown. A record holding 12
    // shows the name of group 12, and picking another group writes that group's key into the
    // record.
    lcbGroup->SetListSource(dsGroups_.get());
    lcbGroup->SetKeyField("ID_SVC_MATERIALS");
    lcbGroup->SetListField("NameMaterial");
    edCode = Labelled<vcl::TcxDBTextEdit>(this, "Код материала", top);
    bind(edCode, "CodeMaterial");
    edArticle = Labelled<vcl::TcxDBTextEdit>(this, "Артикул", top);
    bind(edArticle, "CodeMaterialFull");
    edFullName = Labelled<vcl::TcxDBTextEdit>(this, "Полное наименование материала (для интернет-магазина)", top);
    bind(edFullName, "NameMaterialFull");
    mmDescription = Labelled<vcl::TcxDBMemo>(this, "Описание материала (для интернет-магазина)", top, 360, 60);
    bind(mmDescription, "DecrMaterialFull");
    // Capturing by reference is fine here because the lambda runs only inside the constructor;
    // each call moves top down by 24 for the next control.
    auto check = [&](const char* caption, const char* field) {
        auto* c = new vcl::TcxDBCheckBox(this);
        c->SetParent(this);
        c->SetBounds(10, top, 360, 20);
        c->SetCaption(caption);
        bind(c, field);
        top += 24;
        return c;
    };
    cbClosed = check("Закрыть наименование материала", "isClose");
    cbMarking = check("Маркированный товар", "isMarking");
    cbRecept = check("Рецептурный препарат", "isRecept");
    lcbMarkGroup = Labelled<vcl::TcxDBLookupComboBox>(this, "Группа маркированных товаров:", top);
    bind(lcbMarkGroup, "id_mark_group");
    lcbMarkGroup->SetListSource(dsMarkGroups_.get());
    lcbMarkGroup->SetKeyField("id_mark_group");
    lcbMarkGroup->SetListField("name_mark_group");
    btnOk = Button(this, "ОК", 180, top);
    btnCancel = Button(this, "Отмена", 280, top);
    btnOk->OnClick = [this](vcl::TObject*) { Ok(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    // Enter: code and article to the name, name and full name to the group, the group boxes press "ОК"
    auto enterTo = [](vcl::TWinControl* from, std::function<void()> step) {
        // The step is moved into the handler because the handler outlives the constructor and the
        // local lambda it came from.
        from->OnKeyDown = [step = std::move(step)](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == vcl::VK_RETURN) step();
        };
    };
    // SetFocus raises in the VCL when a control cannot take the focus, and a failed jump between
    // editors should not disturb the typing.
    enterTo(edCode, [this] { Quietly([&] { edName->SetFocus(); }); });
    enterTo(edArticle, [this] { Quietly([&] { edName->SetFocus(); }); });
    enterTo(edName, [this] { Quietly([&] { lcbGroup->SetFocus(); }); });
    enterTo(edFullName, [this] { Quietly([&] { lcbGroup->SetFocus(); }); });
    enterTo(lcbGroup, [this] { Ok(); });
    enterTo(lcbMarkGroup, [this] { Ok(); });
    OwnForm(*this, owner, nullptr);
}

Tfr_EditNameOfMateriala::~Tfr_EditNameOfMateriala() {
    // The editors belong to the frame and are freed by its base class, after the data sources held
    // by the members of this class are gone. Unbinding them first keeps them from reaching a
    // destroyed source; an editor added to the card has to be added to this list too.
    for (vcl::TDBControlLink* e : std::initializer_list<vcl::TDBControlLink*>{
             edName, lcbGroup, edCode, edArticle, edFullName, mmDescription, cbClosed, cbMarking, cbRecept, lcbMarkGroup})
        e->SetDataSource(nullptr);
    lcbGroup->SetListSource(nullptr);
    lcbMarkGroup->SetListSource(nullptr);
    Destroying();
}

void Tfr_EditNameOfMateriala::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Chooses the mode from the sign of the id and overwrites EditMode. The server and idglobal_Clinic
// must be set before the call, as both the key lookup and LoadData use them.
void Tfr_EditNameOfMateriala::OpenByMaterialId(int materialId, const std::string& presetName) {
    presetName_ = presetName;
    if (materialId < 0) {
        EditMode = 1;
    } else {
        EditMode = 2;
        data::TClientDataSet ds;
        // The card works by the global key, so the integer key is translated first, within the
        // given clinic. When no row matches, the global key becomes empty and LoadData goes on
        // with that.
        work_->OpenQuery("select gl_id_svc_materials from dbo.SVC_MATERIALS where ID_SVC_MATERIALS=" +
                             std::to_string(materialId) + " and idglobal_clinic=" + TmySQL_Work::Quoted(idglobal_Clinic),
                         "clEdMatByIdTn", ds);
        work_->ShowErrors();
        Quietly([&] { gl_id_svc_materials = ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString(); });
    }
    LoadData();
}

// Fills both lookup lists and then opens the record, leaving it in insert or edit state for Ok to
// find. The preset name goes in last.
void Tfr_EditNameOfMateriala::LoadData() {
    work_->OpenQuery("declare @idglobal_Clinic uniqueidentifier;\r\nset @idglobal_Clinic=" +
                         TmySQL_Work::Quoted(idglobal_Clinic) + ";\r\nexec dbo.prsys_materials_seeListGroups @idglobal_Clinic;",
                     "clListMatGrQWS", *groups_);
    work_->ShowErrors();
    work_->OpenQuery("exec dbo.prsys_mark_cfg_mark_groups;", "dsclSprMarksGroups", *markGroups_);
    work_->ShowErrors();
    // A new card queries too, with a fresh key that no stored material should have: the result
    // supplies the columns that Append needs. The same key is later written into the new row.
    const std::string key = EditMode == 1 ? work_->NewGUID() : gl_id_svc_materials;
    work_->OpenQuery("declare @gl_id_svc_materials uniqueidentifier;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\n"
                     "set @gl_id_svc_materials=" + TmySQL_Work::Quoted(key) + ";\r\nset @idglobal_Clinic=" +
                         TmySQL_Work::Quoted(idglobal_Clinic) +
                         ";\r\nexec dbo.prsys_cl_repl_svc_materialsSee @gl_id_svc_materials,@idglobal_Clinic;",
                     "clEdMatVarTn", *record_);
    work_->ShowErrors();
    // The generic insert and update in Ok take no arguments, so the dataset and the table name
    // have to be set on work_ beforehand.
    work_->SetDefaultDataSet(record_.get());
    work_->TableName = "repl_svc_materials";
    // Without an open record there are no fields to fill. Ok then finds neither insert nor edit
    // state, and the window is left to Cancel.
    if (!record_->Active()) return;
    vcl::TCustomForm* form = ParentForm();
    if (EditMode == 1) {
        record_->Append();
        record_->FieldByName("Kind").SetAsBoolean(true);
        record_->FieldByName("idglobal_clinic").SetAsString(idglobal_Clinic);
        record_->FieldByName("isMarking").SetAsBoolean(false);
        record_->FieldByName("isRecept").SetAsBoolean(false);
        // Text that is no number turns into -1 and counts as no group, just like an empty or
        // negative one; "57" puts the material into group 57.
        const int group = rtl::StrToIntDef(id_svc_materials_p, -1);
        if (!id_svc_materials_p.empty() && group >= 0) record_->FieldByName("id_svc_materials_p").SetAsInteger(group);
        record_->FieldByName("gl_id_svc_materials").SetAsString(key);
        if (form) form->SetCaption("Добавление нового материала");
    } else {
        // With no row to edit, the caption and the preset name are skipped as well, and Ok will
        // leave the window open.
        if (record_->IsEmpty()) return;
        record_->Edit();
        if (form) form->SetCaption("Редактирование наименование и кода материала");
    }
    // Comes after Append or Edit because a field can be set only in those states. In edit mode it
    // replaces the name just loaded.
    if (!presetName_.empty()) record_->FieldByName("NameMaterial").SetAsString(presetName_);
}

// The state decides between insert and update and must be read before Post, which returns the
// dataset to browsing. Post completes the row in the local dataset; the call on work_ after it
// sends the row to the database.
void Tfr_EditNameOfMateriala::Ok() {
    data::TClientDataSet& ds = *record_;
    if (ds.State() == data::TDataSetState::dsInsert) {
        ds.Post();
        work_->InsertRecordUniversal();
    } else if (ds.State() == data::TDataSetState::dsEdit) {
        ds.Post();
        work_->UpdateRecordUniversal();
    } else {
        return; // neither new nor edited: the window stays
    }
    work_->ShowErrors();
    CloseWith(*this, vcl::mrOk);
}

void Tfr_EditNameOfMateriala::Cancel() {
    // Dropping the row is best effort, so trouble with the dataset does not keep the window from
    // closing.
    Quietly([&] {
        if (Pending(*record_)) record_->Cancel();
    });
    CloseWith(*this, vcl::mrCancel);
}

// Reads the record's current value, so after Ok it gives the group the user settled on, which may
// differ from the id_svc_materials_p the opener passed in.
std::string Tfr_EditNameOfMateriala::GroupKey() const {
    std::string key;
    Quietly([&] {
        if (record_->Active() && !record_->IsEmpty()) key = record_->FieldByName("id_svc_materials_p").AsString();
    });
    return key;
}

// ---- the group of the selected materials

Tfr_new_group_of_materials::Tfr_new_group_of_materials(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      groups_(std::make_unique<data::TClientDataSet>()), choice_(std::make_unique<data::TClientDataSet>()),
      dsGroups_(std::make_unique<data::TDataSource>()), dsChoice_(std::make_unique<data::TDataSource>()) {
    SetName("fr_new_group_of_materials");
    SetWidth(380);
    SetHeight(110);
    dsGroups_->SetDataSet(groups_.get());
    dsChoice_->SetDataSet(choice_.get());
    // the choice: one integer field in memory
    choice_->FieldDefs().Add("id_svc_materials", data::TFieldType::ftInteger);
    // The fields must be defined before this call. The dataset is then open but has no row, which
    // Save takes as no group chosen.
    choice_->CreateDataSet();
    int top = 8;
    lcbGroup = Labelled<vcl::TcxDBLookupComboBox>(this, "Укажите группу ", top);
    lcbGroup->SetDataSource(dsChoice_.get());
    lcbGroup->SetDataField("id_svc_materials");
    lcbGroup->SetListSource(dsGroups_.get());
    lcbGroup->SetKeyField("ID_SVC_MATERIALS");
    lcbGroup->SetListField("NameMaterial");
    btnSave = Button(this, "Сохранить", 180, top);
    btnCancel = Button(this, "Отмена", 280, top);
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    OwnForm(*this, owner, nullptr);
}

Tfr_new_group_of_materials::~Tfr_new_group_of_materials() {
    // Same order as in the card: the box outlives the data sources, so it is unbound first.
    lcbGroup->SetDataSource(nullptr);
    lcbGroup->SetListSource(nullptr);
    Destroying();
}

void Tfr_new_group_of_materials::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_new_group_of_materials::LoadGroups() {
    // errors reach the caller
    work_->MakeProvider("clsplistgrMatclinc");
    groups_->Close();
    groups_->SetRemoteServer(server_);
    groups_->SetProviderName("dsclsplistgrMatclinc");
    // Rows with Kind=0 are the groups; the card stores its new materials with Kind set to true, so
    // they do not show up in this list.
    groups_->SetCommandText(" SELECT NameMaterial, ID_SVC_MATERIALS FROM SVC_MATERIALS  \r\n WHERE idglobal_Clinic=" +
                            TmySQL_Work::Quoted(idglobal_Clinic) + " and Kind=0  \r\norder by  NameMaterial \r\n");
    groups_->Open();
}

// MaterialKeys goes into the list as it stands: group 7 with the lines "3" and ",5" gives
// "id_svc_materials_p=7 ... in (3,5)". An empty list would make "in ()", which SQL Server rejects,
// so Save checks for that first. The clinic condition keeps the move within one clinic.
std::string Tfr_new_group_of_materials::BuildMoveSQL(int groupKey) const {
    return "update dbo.SVC_MATERIALS \r\nset id_svc_materials_p=" + std::to_string(groupKey) +
           "\r\nwhere idglobal_clinic=" + TmySQL_Work::Quoted(idglobal_Clinic) + "\r\n and id_svc_materials in (\r\n" +
           MaterialKeys + ")\r\n";
}

void Tfr_new_group_of_materials::Save() {
    data::TClientDataSet& ds = *choice_;
    // A choice still being edited is posted first, so that the test and the update below see the
    // value in the box.
    if (Pending(ds)) ds.Post();
    if (ds.IsEmpty() || ds.FieldByName("id_svc_materials").IsNull()) {
        // no group chosen: nothing is moved, and the user is told so
        vcl::MessageDlg("Группа не выбрана: материалы остались в своих группах", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // With no materials given there is nothing to run, and the dialog still closes with OK.
    if (!MaterialKeys.empty()) {
        work_->MakeProvider("clupsergrnow");
        data::TClientDataSet exec;
        exec.SetRemoteServer(server_);
        exec.SetProviderName("dsclupsergrnow");
        exec.SetCommandText(BuildMoveSQL(ds.FieldByName("id_svc_materials").AsInteger()));
        exec.Execute(); // a failing move reaches the caller and the window stays
    }
    CloseWith(*this, vcl::mrOk);
}

void Tfr_new_group_of_materials::Cancel() {
    Quietly([&] {
        if (Pending(*choice_)) choice_->Cancel();
    });
    CloseWith(*this, vcl::mrCancel);
}

// ---- the marking group

Tfr_edit_sprmat_groupmarks::Tfr_edit_sprmat_groupmarks(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      groups_(std::make_unique<data::TClientDataSet>()), choice_(std::make_unique<data::TClientDataSet>()),
      dsGroups_(std::make_unique<data::TDataSource>()), dsChoice_(std::make_unique<data::TDataSource>()) {
    SetName("fr_edit_sprmat_groupmarks");
    SetWidth(380);
    SetHeight(110);
    // Only the list is bound to real data here; the choice dataset stays closed until LoadData
    // opens it, which is why MarkGroup checks that it is active.
    dsGroups_->SetDataSet(groups_.get());
    dsChoice_->SetDataSet(choice_.get());
    int top = 8;
    lcbMarkGroup = Labelled<vcl::TcxDBLookupComboBox>(this, "Укажите товарную группу при маркировке", top);
    lcbMarkGroup->SetDataSource(dsChoice_.get());
    lcbMarkGroup->SetDataField("id_mark_group");
    lcbMarkGroup->SetListSource(dsGroups_.get());
    lcbMarkGroup->SetKeyField("id_mark_group");
    lcbMarkGroup->SetListField("name_mark_group");
    btnSave = Button(this, "Сохранить", 180, top);
    btnCancel = Button(this, "Отмена", 280, top);
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    OwnForm(*this, owner, "Смена отношения к группе маркированного товара");
}

Tfr_edit_sprmat_groupmarks::~Tfr_edit_sprmat_groupmarks() {
    lcbMarkGroup->SetDataSource(nullptr);
    lcbMarkGroup->SetListSource(nullptr);
    Destroying();
}

void Tfr_edit_sprmat_groupmarks::SetServer(remote::TCustomRemoteServer* server) { work_->SetRemoteServer(server); }

void Tfr_edit_sprmat_groupmarks::LoadData() {
    work_->OpenQuery("exec dbo.prsys_mark_cfg_mark_groups; ", "dsclspMarkGroups", *groups_);
    work_->ShowErrors();
    // Nothing is inserted into @tab, so the query yields one uniqueidentifier column and no rows:
    // an empty holder for the choice with the right field type. Loading again discards an earlier
    // choice.
    work_->OpenQuery("declare @tab table (id_mark_group uniqueidentifier);\r\nselect * from @tab;\r\n", "dsclDataTag",
                     *choice_);
    work_->ShowErrors();
}

// Writes nothing to the database and closes with OK even when no group was picked. The opener has
// to read MarkGroup afterwards and handle an empty key.
void Tfr_edit_sprmat_groupmarks::Save() {
    Quietly([&] {
        // Post leaves the dataset browsing, so at most one of these two lines posts.
        if (choice_->State() == data::TDataSetState::dsEdit) choice_->Post();
        if (choice_->State() == data::TDataSetState::dsInsert) choice_->Post();
    });
    CloseWith(*this, vcl::mrOk);
}

void Tfr_edit_sprmat_groupmarks::Cancel() {
    Quietly([&] {
        if (Pending(*choice_)) choice_->Cancel();
    });
    CloseWith(*this, vcl::mrCancel);
}

// The key comes from the dataset, not from the box, so a choice counts once it has reached a row.
// A closed or empty dataset gives an empty string.
std::string Tfr_edit_sprmat_groupmarks::MarkGroup() const {
    std::string key;
    Quietly([&] {
        if (choice_->Active() && !choice_->IsEmpty()) key = choice_->FieldByName("id_mark_group").AsString();
    });
    return key;
}

} // namespace common
