// The control marks page of a visit document.

#include "modules/clientcards/documents/Tfr_SetDocToControl.h"

#include "common/documents/ProvidedQuery.h"
#include "common/documents/TmkCompMenuTree.h"
#include "common/documents/TmkMenuTree.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>

namespace clientcards {

namespace {

using common::TmySQL_Work;

constexpr const char* kTable = "[dbo].[xum_petkontrols]";
// The columns of a mark in the order the frames read and write them.
constexpr const char* kColumns[] = {"idkontrol",  "idglobal_clinic", "idkarta",    "idavtor",
                                    "idavtor_global_clinic", "idotvet", "idotvet_global_clinic", "dtrec",
                                    "dtbeg",      "dtend",           "prichina_put", "comments",
                                    "idavotmena", "idavotmena_global_clinic", "prichina_otm", "docum_code",
                                    "id_otdel"};

} // namespace

// Turns a field into SQL text that can stand between commas. Long text and GUID fields are quoted
// here, with null as the bare word NULL; the other types use the shared conversion.
std::string ControlFieldLiteral(const data::TField& field) {
    using F = data::TFieldType;
    switch (field.DataType()) {
    case F::ftMemo:
    case F::ftFmtMemo:
    case F::ftOraClob:
    case F::ftGuid:
        // as typed: no line break added after the lines
        return field.IsNull() ? std::string("NULL") : TmySQL_Work::QuotedN(field.AsString());
    default: {
        std::string literal = common::TmkMenuTree::fn_sql_get_value_to_string(field);
        // One trailing line break is cut off, so "NULL\r\n" with 6 characters becomes "NULL" with
        // 4. The size test comes first because subtracting 2 from a shorter length would wrap
        // around.
        if (literal.size() >= 2 && literal.compare(literal.size() - 2, 2, "\r\n") == 0) literal.resize(literal.size() - 2);
        return literal;
    }
    }
}

// The user table is joined three times, for the author, the responsible person and the one who
// cancelled, each by clinic and doctor number together. Left joins keep a mark in the list when a
// person or department is not found. The caller's where and order texts have to use the alias A1
// for columns of the mark.
std::string ControlMarksQuery(const std::string& where, const std::string& order) {
    return TmySQL_Work::Lines(
        {"select A1.*, A2.NameDoc as Avtor, A3.NameDoc as Kontroler, A4.NameDoc as avotmena, A5.name_otdel",
         "from [dbo].[xum_petkontrols] A1",
         "left join repl_mkuser A2 on A2.idglobal_clinic=A1.idavtor_global_clinic and A2.IDDoctor=A1.idavtor",
         "left join repl_mkuser A3 on A3.idglobal_clinic=A1.idotvet_global_clinic and A3.IDDoctor=A1.idotvet",
         "left join repl_mkuser A4 on A4.idglobal_clinic=A1.idavotmena_global_clinic and A4.IDDoctor=A1.idavotmena",
         "left join xum_sp_otdel A5 on A5.id_otdel=A1.id_otdel", where, order});
}

// ---------------------------------------------------------------------------------------------------

Tfr_SetDocToControl::Tfr_SetDocToControl(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file has to be read first: the FindAs calls below look up by name the components it
    // creates.
    vcl::ReadFormFile(*this, "Tfr_SetDocToControl.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    // The worker gets no owner component; the unique_ptr alone frees it.
    work_ = std::make_unique<TmySQL_Work>(nullptr);
    for (auto* ds : {&list_, &edit_, &departments_, &authors_, &responsible_})
        *ds = std::make_unique<data::TClientDataSet>();
    // This source starts without a dataset. Until one is attached there is no document header,
    // which is why the code using it tests for null.
    dsDoc_ = std::make_unique<data::TDataSource>();
    auto source = [](std::unique_ptr<data::TDataSource>& s, data::TClientDataSet& ds) {
        s = std::make_unique<data::TDataSource>();
        s->SetDataSet(&ds);
    };
    source(listSource_, *list_);
    source(editSource_, *edit_);
    source(departmentsSource_, *departments_);
    source(authorsSource_, *authors_);
    source(responsibleSource_, *responsible_);

    using vcl::FindAs;
    ToolBar = FindAs<vcl::TToolBar>(*this, "ToolBar");
    btnDepartments = FindAs<vcl::TToolButton>(*this, "btnDepartments");
    btnTakeOff = FindAs<vcl::TToolButton>(*this, "btnTakeOff");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DepartmentPanel = FindAs<vcl::TPanel>(*this, "DepartmentPanel");
    EditPanel = FindAs<vcl::TPanel>(*this, "EditPanel");
    edDtBeg = FindAs<vcl::TcxDBDateEdit>(*this, "edDtBeg");
    lcOtdel = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcOtdel");
    lcAvtor = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcAvtor");
    lcOtvet = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcOtvet");
    edReason = FindAs<vcl::TcxDBTextEdit>(*this, "edReason");
    mmComments = FindAs<vcl::TcxDBMemo>(*this, "mmComments");
    btnDone = FindAs<vcl::TButton>(*this, "btnDone");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    rzLogSave = FindAs<vcl::TSaveDialog>(*this, "rzLogSave");
    btnDepartments->OnClick = [this](vcl::TObject*) { DepartmentPanel->SetVisible(true); };
    btnTakeOff->OnClick = [this](vcl::TObject*) { TakeOffClick(); };
    DBGridEh1->SetDataSource(listSource_.get());
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { GridDblClick(); };

    // the floating department list
    FindAs<vcl::TPanel>(*this, "pnDepartmentsBar")->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton,
                                                                       vcl::TShiftState, int, int) {
        // Passing the mouse press on as a system move command lets the user drag the panel by its
        // bar, as if it were a window.
        DepartmentPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    FindAs<vcl::TImage>(*this, "imDepartmentsClose")->OnClick = [this](vcl::TObject*) {
        DepartmentPanel->SetVisible(false);
    };
    Departments = new common::TmkCompMenuTree(DepartmentPanel);
    Departments->SetColor(vcl::RGB(0x41, 0x41, 0x41));
    Departments->SetItemColor(vcl::RGB(0xB6, 0xB6, 0xB6));
    Departments->SetSelectedItemColor(vcl::RGB(0xFF, 0x00, 0x00));
    // Choosing a department is what starts a new mark; double-clicking the grid opens an existing
    // one.
    Departments->OnClick = [this](vcl::TObject*) { DepartmentClick(); };

    // the edit panel
    FindAs<vcl::TPanel>(*this, "pnEditBar")->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState,
                                                                int, int) {
        EditPanel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    // The close image does the same as the cancel button, so closing the panel also drops the
    // pending change and unlocks the department list.
    FindAs<vcl::TImage>(*this, "imEditClose")->OnClick = [this](vcl::TObject*) { CancelClick(); };
    btnDone->OnClick = [this](vcl::TObject*) { DoneClick(); };
    btnCancel->OnClick = [this](vcl::TObject*) { CancelClick(); };
    // The editors work on edit_, a separate one-row dataset, and not on the grid's list. What is
    // typed shows up in the grid only after DoneClick has written it and reloaded the list.
    for (vcl::TDBControlLink* c :
         std::initializer_list<vcl::TDBControlLink*>{edDtBeg, lcOtdel, lcAvtor, lcOtvet, edReason, mmComments})
        c->SetDataSource(editSource_.get());
    lcOtdel->SetListSource(departmentsSource_.get());
    lcAvtor->SetListSource(authorsSource_.get());
    lcOtvet->SetListSource(responsibleSource_.get());
}

Tfr_SetDocToControl::~Tfr_SetDocToControl() {
    Destroying();
}

void Tfr_SetDocToControl::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Runs a query for one value. A closed dataset, no rows and a null all come back as an empty
// string, so callers cannot tell these cases apart.
std::string Tfr_SetDocToControl::Single(const std::string& name, const std::string& batch) {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, name, batch);
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// Anything but a clear true counts as false, including no answer; LoadControls then uses the plain
// query and LoadLookups skips the user lists.
bool Tfr_SetDocToControl::IsGlobalDatabase() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clchglcl", "select[dbo].[aaa_fn_isglobal]()");
    return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
}

std::string Tfr_SetDocToControl::GetClinicID() {
    return Single("cldfnewidcl", "select dbo.getClinicID()");
}

std::string Tfr_SetDocToControl::NewKey() {
    return Single("cldfnewid", "select newid()");
}

// Finds the doctor number of the current login within this clinic. The result is empty when the
// login has no match: StartEdit then leaves the author blank, and TakeOffClick stops with a
// message.
std::string Tfr_SetDocToControl::GetUserDoctorId() {
    return Single("cldfnewidclqw", "select iddoctor from repl_mkuser where idglobal_clinic=dbo.getClinicID() and mklog=" +
                                       TmySQL_Work::Quoted(Login));
}

// Fills the floating tree, with id_otdel as the item code that DepartmentClick reads back. A null
// gl_isdell counts as not deleted.
void Tfr_SetDocToControl::LoadDepartments() {
    common::OpenProvided(*work_, *departments_, "clListOtdelC",
                         "select name_otdel, id_otdel from xum_sp_otdel where ((gl_isdell=0) or (gl_isdell is null)) "
                         "order by name_otdel");
    Departments->Clear();
    for (departments_->First(); !departments_->Eof(); departments_->Next())
        Departments->AddItem(departments_->FieldByName("id_otdel").AsString(),
                             departments_->FieldByName("name_otdel").AsString());
}

void Tfr_SetDocToControl::LoadControls() {
    // This has to be settled before LoadLookups runs, because that method reads global_ instead of
    // asking the server again.
    global_ = IsGlobalDatabase();
    data::TDataSet* header = dsDoc_->DataSet();
    const std::string card = header ? header->FieldByName("IDKart_P").AsString() : std::string();
    std::string batch;
    // In the global base the marks come with the names of people and department joined in;
    // otherwise the bare table is read. Both orders put the latest dtbeg first, and marks with the
    // same dtbeg are sorted by dtrec, latest first.
    if (global_)
        batch = ControlMarksQuery("where A1.idglobal_clinic=dbo.getClinicID() and A1.idkarta=" + TmySQL_Work::Quoted(card),
                                  "order by A1.dtbeg desc, A1.dtrec desc");
    else
        // a clinic's own base: its own marks of the card
        batch = TmySQL_Work::Lines({"select * from [dbo].[xum_petkontrols]",
                                    "where idglobal_clinic=dbo.getClinicID() and idkarta=" + TmySQL_Work::Quoted(card),
                                    "order by dtbeg desc, dtrec desc"});
    common::OpenProvided(*work_, *list_, "clActivContDoc", batch);
    LoadLookups();
}

void Tfr_SetDocToControl::LoadLookups() {
    common::OpenProvided(*work_, *departments_, "clListOtdelC",
                         "select * from xum_sp_otdel where ((gl_isdell=0) or (gl_isdell is null)) order by name_otdel");
    authors_->Close();
    // Outside the global base the method ends here, with the author list closed.
    if (!global_) return;
    // Authors and responsible persons use the same query but separate datasets, so moving through
    // one list does not move the other.
    const std::string users = TmySQL_Work::Lines(
        {"select NameDoc, IDDoctor from repl_mkuser ", "where idglobal_clinic=" + TmySQL_Work::Quoted(GetClinicID()),
         "and ((isdell=0) or (isdell is null)) order by NameDoc"});
    common::OpenProvided(*work_, *authors_, "clspAvtors", users);
    common::OpenProvided(*work_, *responsible_, "clOtvetstvsee", users);
}

// The list is locked while a mark is being edited, since another click there would close edit_ and
// start over. DoneClick and CancelClick unlock it.
void Tfr_SetDocToControl::FreezeDepartments(bool freeze) {
    DepartmentPanel->SetEnabled(!freeze);
}

// An item without a code is ignored. The code is stored before StartEdit(1) runs, because that
// call copies departmentCode_ into the new mark.
void Tfr_SetDocToControl::DepartmentClick() {
    vcl::TTreeNode* node = Departments->Selected();
    auto* item = node ? static_cast<common::TmkCompItem*>(node->Data()) : nullptr;
    if (!item || item->Code().empty()) return;
    departmentCode_ = item->Code();
    EditPanel->SetVisible(true);
    try {
        FreezeDepartments(true);
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("FreezPanel->") + e.what());
    }
    try {
        StartEdit(1);
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("InsertEdit(1)->") + e.what());
    }
}

// Mode 1 starts a new mark, mode 2 edits the one selected in the grid. The same number stays in
// editMode_ and tells DoneClick whether to insert or update.
void Tfr_SetDocToControl::StartEdit(int mode) {
    edit_->Close();
    std::string key;
    if (mode == 1) {
        // A fresh key matches no stored mark, so the select below returns an empty dataset that
        // still has all the columns. The mark itself gets another new key after Append.
        key = NewKey();
    } else {
        // Leaving here keeps edit_ closed, and DoneClick does nothing on a closed dataset.
        if (!list_->Active() || list_->IsEmpty() || list_->FieldByName("idkontrol").IsNull()) return;
        key = list_->FieldByName("idkontrol").AsString();
    }
    std::string columns;
    // Selecting exactly the columns of kColumns guarantees that BuildInsert and BuildUpdate find
    // each field they ask for.
    for (const char* c : kColumns) columns += std::string(columns.empty() ? "" : ", ") + "[" + c + "]";
    common::OpenProvided(*work_, *edit_, "clEdContWsdQs",
                         "select top 1 " + columns + " from xum_petkontrols where idkontrol=" + TmySQL_Work::Quoted(key));
    editMode_ = mode;
    if (mode == 1) {
        const std::string clinic = GetClinicID();
        data::TDataSet* header = dsDoc_->DataSet();
        edit_->Append();
        edit_->FieldByName("idkontrol").SetAsString(NewKey());
        edit_->FieldByName("id_otdel").SetAsString(departmentCode_);
        const std::string doctor = GetUserDoctorId();
        // With no doctor found, the author stays unset for the user to pick, instead of receiving
        // an empty text.
        if (!doctor.empty()) edit_->FieldByName("idavtor").SetAsString(doctor);
        // The responsible person's clinic can be filled in before anyone is chosen, because the
        // list offered for that field holds users of this same clinic.
        for (const char* f : {"idavtor_global_clinic", "idglobal_clinic", "idotvet_global_clinic"})
            edit_->FieldByName(f).SetAsString(clinic);
        if (header) {
            edit_->FieldByName("docum_code").SetAsString(header->FieldByName("DOCUM_CODE").AsString());
            edit_->FieldByName("idkarta").SetAsString(header->FieldByName("IDKart_P").AsString());
        }
        // dtrec takes the date and time of the edit, while dtbeg takes the date alone. Editing an
        // existing mark renews dtrec too, which can move it among marks with an equal dtbeg.
        edit_->FieldByName("dtrec").SetAsDateTime(rtl::Now());
        edit_->FieldByName("dtbeg").SetAsDateTime(rtl::Date());
    } else {
        // The mark may have disappeared since the list was loaded; the mode is then reset and the
        // panel is not opened.
        if (edit_->IsEmpty()) {
            editMode_ = 0;
            return;
        }
        edit_->Edit();
        edit_->FieldByName("dtrec").SetAsDateTime(rtl::Now());
        FreezeDepartments(true);
        EditPanel->SetVisible(true);
    }
}

void Tfr_SetDocToControl::GridDblClick() {
    StartEdit(2);
}

// Names and values come from one pass over kColumns and so keep the same order. The result begins
// "insert into [dbo].[xum_petkontrols] (idkontrol,idglobal_clinic," when called with kTable.
std::string Tfr_SetDocToControl::BuildInsert(const std::string& table) {
    std::string names, values;
    for (const char* c : kColumns) {
        names += std::string(names.empty() ? "" : ",") + c;
        values += std::string(values.empty() ? "" : ",") + FieldLiteral(edit_->FieldByName(c));
    }
    return "insert into " + table + " (" + names + ") values (" + values + ")";
}

// All columns are set, the key columns to the values they already have in edit_. The condition is
// appended as given, so it must carry its own "where"; an empty one would change the whole table.
std::string Tfr_SetDocToControl::BuildUpdate(const std::string& table, const std::string& condition) {
    std::string sets;
    for (const char* c : kColumns)
        sets += std::string(sets.empty() ? "" : ",") + c + "=" + FieldLiteral(edit_->FieldByName(c));
    return "update " + table + " \r\nset " + sets + "\r\n" + condition;
}

// Returns whether the batch ran. After a failure the result is false whether or not the user saves
// the text, so DoneClick keeps the panel open in both cases.
bool Tfr_SetDocToControl::ExecScript(const std::string& batch) {
    try {
        common::ExecProvided(*work_, "clexdoprs", batch);
        return true;
    } catch (const std::exception&) {
        if (vcl::MessageDlg("Ошибка выполнения скрипта. Сохранить запрос в файл?", vcl::mtError, vcl::mbYesNo) ==
            vcl::mrYes) {
            rzLogSave->SetFileName("error_.sql");
            if (rzLogSave->Execute() && !rzLogSave->FileName().empty()) {
                std::ofstream out(os::MapPath(rzLogSave->FileName()), std::ios::binary);
                out << batch;
            }
        }
        return false;
    }
}

void Tfr_SetDocToControl::DoneClick() {
    if (!edit_->Active()) return;
    // Post comes before the statement is built, so that it contains the final values. After a
    // refused write the row is already posted, so the next click skips this step and builds the
    // statement again from the same row.
    if (edit_->State() == data::TDataSetState::dsInsert || edit_->State() == data::TDataSetState::dsEdit) edit_->Post();
    bool written = true;
    if (editMode_ == 1) {
        written = ExecScript(BuildInsert(kTable));
        if (written) {
            // A new mark needs the full reload, which also fetches its joined names and the lookup
            // lists.
            list_->Close();
            LoadControls();
        }
    } else if (editMode_ == 2) {
        // The row is located by the mark's key together with its clinic, both read from edit_ and
        // not from the grid, whose selection may have moved.
        written = ExecScript(BuildUpdate(
            kTable, "where idkontrol=" + TmySQL_Work::Quoted(edit_->FieldByName("idkontrol").AsString()) +
                        " and idglobal_clinic=" + TmySQL_Work::Quoted(edit_->FieldByName("idglobal_clinic").AsString())));
        if (written) {
            try {
                // The mark is already stored at this point, so a failing refresh is ignored and
                // the panel still closes.
                list_->Refresh();
            } catch (const std::exception&) {
            }
        }
    }
    // a refused statement keeps the panel and the mark, so "Готово" writes again
    if (!written) return;
    editMode_ = 0;
    EditPanel->SetVisible(false);
    FreezeDepartments(false);
}

void Tfr_SetDocToControl::CancelClick() {
    // Cancelling is local: the pending row is dropped and no statement is sent. Outside insert and
    // edit state there is nothing to drop, and the panel just closes.
    if (edit_->State() == data::TDataSetState::dsInsert || edit_->State() == data::TDataSetState::dsEdit) edit_->Cancel();
    editMode_ = 0;
    EditPanel->SetVisible(false);
    FreezeDepartments(false);
}

void Tfr_SetDocToControl::TakeOffClick() {
    if (!list_->Active() || list_->IsEmpty() || list_->FieldByName("idkontrol").IsNull()) return;
    // The key is copied before the window opens, so it does not depend on where the list stands
    // afterwards.
    const std::string key = list_->FieldByName("idkontrol").AsString();
    int doctor = 0;
    const std::string id = GetUserDoctorId();
    const auto r = std::from_chars(id.data(), id.data() + id.size(), doctor);
    // The window needs the doctor as an integer: "17" becomes 17, while an empty id, or one too
    // large for int, ends here with the message.
    if (id.empty() || r.ec != std::errc()) {
        vcl::MessageDlg("'" + id + "' is not a valid integer value", vcl::mtError, vcl::mbOK);
        return;
    }
    ShowTakeOffWindow(server_, doctor, IsGlobalDatabase(), GetClinicID(), key);
    try {
        // The list is read again after the window returns so the grid can show a change made
        // there; a failure to refresh is ignored.
        list_->Refresh();
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
