/*
 * Shows and edits the lists of a client card: directions, deleted documents, recommendation
 * templates, prescriptions and work plans, with a chooser of plan groups and a contract history
 * panel. A list's constructor sets provider names, editor and grid, and PrepareLoadSQL composes
 * its load batch from the card's keys. For insert and edit, the EditRecord overrides prepare
 * TableName, KeyFieldName and EditSQL, call the base EditRecord, and go on only if clEditData is
 * open. Editors refer to data sets that the lists own, so destructors unhook them. Server, clinic
 * and card keys must be set before batches are built.
 */
#include "modules/clientcards/money/CardListPanels.h"

#include "modules/clientcards/card/Tfr_inputCall.h"
#include "modules/clientcards/card/Tfr_listHist_Dogovors.h"
#include "modules/clientcards/card/Tfr_spgroups.h"
#include "modules/clientcards/documents/DocumentEditPanels.h"
#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/ListSupport.h"

#include "common/documents/TmkCompMenuTree.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "remote/Connections.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <functional>

namespace clientcards {

namespace {
using common::TmySQL_Work;
using namespace panels;

constexpr vcl::TColor kClosedDirection = static_cast<vcl::TColor>(0xB4FEB8);

// The first column of a batch's result as text ("" when the batch failed or gave nothing).
std::string Scalar(TmySQL_Work& sql, const std::string& batch, const char* name) {
    // The data set is local, so the value leaves as a copied text and nothing stays open after the
    // call.
    data::TClientDataSet ds;
    sql.OpenQuery(batch, name, ds);
    // The tests run from left to right, so Fields()[0] is reached only with an open, non-empty
    // result. An SQL NULL also gives "", which means a caller cannot tell it from a failure
    // without asking the error count.
    if (sql.ErrorCount() > 0 || !ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// Two GUID texts with or without their braces, letter case ignored.
bool SameGuid(const std::string& a, const std::string& b) {
    // Strips the braces only; the hyphens stay and must match. "{AB-1}" and "ab-1" come out equal,
    // and so do two empty texts.
    const auto bare = [](const std::string& t) {
        std::string out;
        for (char c : t)
            if (c != '{' && c != '}') out += c;
        return out;
    };
    return rtl::SameText(bare(a), bare(b));
}

// The SGS cell of a list drawn with its mark when `shown`; every other cell as the grid draws it.
void DrawMarkCell(vcl::TDBGridEh& grid, const vcl::TImageList& marks, int mark, bool shown, bool centred,
                  const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    // A missing column is left to the grid as well; this test must come first because the field
    // name is read through the pointer.
    if (!column || column->FieldName() != "SGS") {
        grid.DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    // The cell still goes through DrawMarks when the mark is off, with -1 in place of the mark's
    // index.
    DrawMarks(marks, grid.Canvas(), rect, {shown ? mark : -1}, centred);
}

// Adapts the grid's event to the lists' DrawColumnCell methods by dropping the sender. The
// function is copied into the handler, so whatever it captures, here the list itself, has to live
// as long as the grid can draw.
void BindDrawing(vcl::TDBGridEh& grid,
                 std::function<void(const vcl::TRect&, int, vcl::TColumnEh*, unsigned)> draw) {
    grid.OnDrawColumnCell = [draw](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                   vcl::TGridDrawState state) { draw(rect, dataCol, column, state); };
}

// A GUID as its quoted literal, NULL when there is none (an empty literal is no GUID).
std::string GuidLiteral(const std::string& key) {
    // "" becomes the bare word NULL, anything else a quoted text. SQL Server cannot convert '' to
    // a uniqueidentifier, so quoting an empty key would fail the whole batch.
    return key.empty() ? std::string("NULL") : TmySQL_Work::Quoted(key);
}

// The edit batch of one row by its key through the table's select procedure.
void SetEditByKey(rtl::TStringList& sql, const std::string& procedure, const std::string& key) {
    // The key travels in a declared variable, while the procedure name is pasted into the text as
    // it is, so callers must pass a fixed name. They clear EditSQL themselves before coming here.
    SetBatch(sql, {"declare @idkey uniqueidentifier;"}, {{"@idkey", key}}, "exec " + procedure + " @idkey;");
}
} // namespace

// ---- active directions

Tmkrt_ActiveNapravlenieList::Tmkrt_ActiveNapravlenieList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_ActiveNapravlenieList");
    LoadProviderName = "clActiveNapravlenie";
    SetShowEditButtons(true);
    // The buttons are hidden one by one after the edit buttons were switched on. GridDblClick
    // still works through RzToolButton2, so that button must keep its handler although it is not
    // visible.
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetEditPanelSize(500, 130);
    doctors_ = std::make_unique<data::TClientDataSet>();
    Editor = new Tfruser_ConfermNaprav(rzEditPanel);
    Editor->dsMainData()->SetDataSet(clEditData);
    Editor->dsclListDoctrs()->SetDataSet(doctors_.get());
    // The picked doctor's idDoctor is written to id_doctor_close of the edited row, while the box
    // shows NameDoc.
    Editor->lcDoctorClose->SetDataField("id_doctor_close");
    Editor->lcDoctorClose->SetKeyField("idDoctor");
    Editor->lcDoctorClose->SetListField("NameDoc");
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { GridDblClick(); };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont& font,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        GetCellParams(column, font, background);
    };
    // Runs this class's SetupGrid, which adds the columns and then calls the base one.
    SetupGrid();
}

// The editor is created with rzEditPanel as its owner and is still alive when this class's members
// are destroyed. Unhooking keeps its data sources from pointing at the deleted doctors_.
Tmkrt_ActiveNapravlenieList::~Tmkrt_ActiveNapravlenieList() {
    Editor->dsMainData()->SetDataSet(nullptr);
    Editor->dsclListDoctrs()->SetDataSet(nullptr);
}

void Tmkrt_ActiveNapravlenieList::SetupGrid() {
    // The three titles that start with "Закрыт|" share one upper heading; DBGridEh splits a
    // multi-level title at the bar.
    AddColumns(*DBGridEh1, {{"dt_naprav", "Дата и время создания направления", 80, true},
                            {"name_kind_naprav", "Тема", 200, false},
                            {"NameDoctorOpen", "Врач инициатор", 120, true},
                            {"txt_comments", "Комментарий", 180, false},
                            {"nameAvtor", "Автор", 80, true},
                            {"NameDoctorClose", "Закрыт|Врач", 80, true},
                            {"NameAvtorClose", "Закрыт|Оператор", 80, true},
                            {"dt_close", "Закрыт|Дата", 80, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_ActiveNapravlenieList::PrepareLoadSQL() {
    // Each parameter appears three times: declared, given its value, and passed to the procedure.
    // A new one has to be added in all three places.
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idkart nvarchar(50);"},
             {{"@idglobal_clinic", idGlobalClinic_}, {"@idkart", idKart_}},
             "exec dbo.prsys_LoadListActiveNapravlenieOfKarta @idglobal_Clinic, @idKart;");
}

// Counts the card's active directions on the server and remembers in hasActive_ whether there are
// any. The procedure returns the number in an output variable, so the batch ends with a select
// that turns it into a one-cell result for Scalar.
int Tmkrt_ActiveNapravlenieList::LoadCountActive() {
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string text = Scalar(
        *SQLWork,
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idKart nvarchar(50);",
                            "declare @countActiveNaprav int;",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(idGlobalClinic_) + ";",
                            "set @idKart=" + TmySQL_Work::Quoted(idKart_) + ";",
                            "exec dbo.prsys_getCountActiveNaprav @idglobal_Clinic,@idKart,@countActiveNaprav="
                            "@countActiveNaprav output;",
                            "select @countActiveNaprav;"}),
        "dscfdfvzxqak");
    // Scalar swallows a failure and returns "", so the errors are shown here.
    SQLWork->ShowErrors();
    // "3" gives 3 and sets hasActive_; "" after a failure gives 0 and clears it.
    const int count = rtl::StrToIntDef(text, 0);
    hasActive_ = count >= 1;
    return count;
}

// Marks a closed direction: the row needs both its own key and the code of the document that
// closed it. The strike-out is added to the font's present style, so bold or other settings
// survive.
void Tmkrt_ActiveNapravlenieList::GetCellParams(vcl::TColumnEh*, vcl::TFont& font, vcl::TColor& background) {
    if (FieldText(*clLoadData, "closed_gl_docum_code").empty() || FieldText(*clLoadData, "id_naprav").empty()) return;
    font.SetStyle(font.Style() | vcl::fsStrikeOut);
    background = kClosedDirection;
}

void Tmkrt_ActiveNapravlenieList::GridDblClick() {
    // Sends the double click through the button, so both run the same handler.
    RzToolButton2->Click();
}

// ---- directions of a document

Tmkrt_NapravlenieList::Tmkrt_NapravlenieList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_NapravlenieList");
    LoadProviderName = "clNapravlenieOfDocument";
    EditProviderName = "clNapravlenieEdit";
    // The document's header is reached through this source and not held directly; Header reads
    // whatever data set is attached at that moment.
    header_ = std::make_unique<data::TDataSource>();
    kinds_ = std::make_unique<data::TClientDataSet>();
    doctors_ = std::make_unique<data::TClientDataSet>();
    Editor = new Tfruser_EditNaprav(rzEditPanel);
    Editor->dsMainData()->SetDataSet(clEditData);
    Editor->dsSpKindNaprav()->SetDataSet(kinds_.get());
    Editor->dsclListDoctrs()->SetDataSet(doctors_.get());
    // The list source is the editor's own, already pointed at kinds_ above. The doctors box gets
    // just its key and list fields here.
    Editor->lcKind->SetListSource(Editor->dsSpKindNaprav());
    Editor->lcKind->SetKeyField("id_kind_naprav");
    Editor->lcKind->SetListField("name_kind_naprav");
    Editor->lcKind->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { KindKeyUp(key); };
    Editor->lcDoctorOpen->SetKeyField("idDoctor");
    Editor->lcDoctorOpen->SetListField("NameDoc");
    SetupGrid();
}

// kinds_ and doctors_ are destroyed before the base class with its edit panel, so the editor has
// to let go of them first.
Tmkrt_NapravlenieList::~Tmkrt_NapravlenieList() {
    Editor->dsMainData()->SetDataSet(nullptr);
    Editor->dsSpKindNaprav()->SetDataSet(nullptr);
    Editor->dsclListDoctrs()->SetDataSet(nullptr);
}

void Tmkrt_NapravlenieList::SetupGrid() {
    AddColumns(*DBGridEh1, {{"dt_naprav", "Дата и время создания направления", 80, true},
                            {"nameAvtor", "Автор", 120, true},
                            {"NameDoctorOpen", "Врач инициатор", 120, true},
                            {"name_kind_naprav", "Тема", 250, false},
                            {"txt_comments", "Комментарий", 80, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

// Reads one header field as text. No attached data set gives "", and so does an exception while
// reading, for instance over a field the header lacks.
std::string Tmkrt_NapravlenieList::Header(const char* field) const {
    try {
        auto* ds = header_->DataSet();
        return ds ? FieldText(*ds, field) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::string Tmkrt_NapravlenieList::GetIdGlobalClinic() const { return Header("idglobal_clinic"); }
std::string Tmkrt_NapravlenieList::GetDocumCode() const { return Header("docum_Code"); }
std::string Tmkrt_NapravlenieList::GetGlDocumCode() const { return Header("gl_docum_code"); }

void Tmkrt_NapravlenieList::PrepareLoadSQL() {
    // The clinic and document codes are read from the header each time the batch is built, so the
    // list follows the document the source is on.
    SetBatch(LoadSQL,
             {"declare @idglobal_clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
              "declare @gl_docum_code uniqueidentifier;"},
             {{"@idglobal_clinic", GetIdGlobalClinic()}, {"@docum_code", GetDocumCode()}},
             "exec dbo.prsys_LoadListNapravlenieOfDocument @idglobal_Clinic, @docum_Code;");
}

// Fills the look-up lists of the editor. The doctors are those of the clinic that
// dbo.getClinicID() returns on the server, not of the clinic in the document's header. Errors are
// shown after each query, and a failed first one does not stop the second.
void Tmkrt_NapravlenieList::LoadReferenceLists() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery("exec dbo.prsys_spr_list_spsh_napr_kinds;", "dsclSprKindNaprav", *kinds_);
    SQLWork->ShowErrors();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                           "set @idglobal_clinic=dbo.getClinicID();",
                                           "exec [dbo].[prsys_raspis_getListDoctors] @idglobal_Clinic;"}),
                       "dsclSprListDoctors", *doctors_);
    SQLWork->ShowErrors();
}

// Mode 1 inserts, 2 edits, 3 deletes. Deletion needs only the table and key names set above and is
// left to the base class.
void Tmkrt_NapravlenieList::EditRecord(int mode) {
    LoadReferenceLists();
    TableName = "repl_hh_napravlenie";
    KeyFieldName = "id_naprav";
    if (mode == 3) {
        common::Tfr_listSystemModuls::EditRecord(mode);
        return;
    }
    // An insert gets its key before anything is opened: selecting by a new GUID finds no row but
    // opens the data set with the table's fields, ready for Append. In edit mode an empty key
    // means there is no current row, and nothing is opened.
    const std::string key = mode == 1 ? SQLWork->NewGUID() : FieldText(*clLoadData, "id_naprav");
    if (key.empty()) return;
    EditSQL.Clear();
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    SetEditByKey(EditSQL, "pr_sel_bykey_repl_hh_napravlenie", key);
    common::Tfr_listSystemModuls::EditRecord(mode);
    // The base call may leave the data set closed; setting its state or fields would then raise an
    // exception.
    if (!clEditData->Active()) return;
    if (mode == 2) {
        clEditData->Edit();
        return;
    }
    clEditData->Append();
    // The same key the select was made with, so the saved row is found by it again. The clinic and
    // both document codes come from the header and tie the direction to the open document.
    clEditData->FieldByName("id_naprav").SetAsString(key);
    clEditData->FieldByName("idglobal_clinic").SetAsString(GetIdGlobalClinic());
    clEditData->FieldByName("docum_code").SetAsString(GetDocumCode());
    clEditData->FieldByName("gl_docum_Code").SetAsString(GetGlDocumCode());
    clEditData->FieldByName("dt_naprav").SetAsDateTime(rtl::Now());
    clEditData->FieldByName("id_operator_open").SetAsInteger(idDoctor_);
    clEditData->FieldByName("id_int_sost_naprav").SetAsInteger(1);
    clEditData->FieldByName("id_doctor_open").SetAsInteger(idDoctor_);
}

// Reacts to key code 114 alone. The lists are read again once the warning has been shown, so kinds
// added in the document editor meanwhile appear without reopening this one.
void Tmkrt_NapravlenieList::KindKeyUp(int key) {
    if (key != 114) return;
    Warn("Добавление типов направлений доступно только из редактора документов!");
    LoadReferenceLists();
}

// ---- deleted documents

Tmkrt_DelletedDocuments::Tmkrt_DelletedDocuments(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // A read-only list: the edit buttons are off, and it gets no editor and no edit provider.
    SetName("mkrt_DelletedDocuments");
    LoadProviderName = "clDelletedDocuments";
    SetShowEditButtons(false);
}

void Tmkrt_DelletedDocuments::PrepareLoadSQL() {
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idKart nvarchar(50);"},
             {{"@idglobal_clinic", idGlobalClinic_}, {"@idKart", idKart_}},
             "exec dbo.prsys_listDelletedDocuments @idglobal_clinic,@idKart;");
}

// ---- recommendation templates

Tmkrt_ActiveShabloneRecomendationsList::Tmkrt_ActiveShabloneRecomendationsList(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_ActiveShabloneRecomendationsList");
    LoadProviderName = "clShablonesRecom";
    EditProviderName = "clShablonesRecomEdit";
    SetShowEditButtons(true);
    SetEditPanelSize(500, 130);
    Editor = new Tfr_newrec(rzEditPanel);
    Editor->dsMainData()->SetDataSet(clEditData);
    // The images must exist before drawing is bound, because DrawColumnCell dereferences marks_.
    marks_ = MakeMoneyMarks(this);
    BindDrawing(*DBGridEh1, [this](const vcl::TRect& r, int c, vcl::TColumnEh* col, unsigned st) {
        DrawColumnCell(r, c, col, st);
    });
    SetupGrid();
}

void Tmkrt_ActiveShabloneRecomendationsList::SetupGrid() {
    // The "SGS" column has a blank title and serves only to carry the mark; DrawMarkCell
    // recognises it by this field name, so renaming it here alone would lose the mark.
    AddColumns(*DBGridEh1, {{"NShablone", "Тема шаблона", 180, true},
                            {"NameDoc", "Автор", 80, true},
                            {"namefilial", "Клиника", 120, true},
                            {"SGS", " ", 24, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_ActiveShabloneRecomendationsList::PrepareLoadSQL() {
    LoadSQL.Clear();
    // The procedure gets NULL and neither card nor clinic, so this list does not depend on the
    // open card.
    LoadSQL.Add("exec dbo.pr_cl_select_listshablones_recom NULL;");
}

// The grid moves the data set to the row it is drawing, so the current record here is that row and
// not the selected one. Closed and empty sets are ruled out before the field is read.
bool Tmkrt_ActiveShabloneRecomendationsList::MarkShown() const {
    return clLoadData->Active() && !clLoadData->IsEmpty() && clLoadData->FieldByName("SelfShablone").AsBoolean();
}

void Tmkrt_ActiveShabloneRecomendationsList::DrawColumnCell(const vcl::TRect& rect, int dataCol,
                                                            vcl::TColumnEh* column, unsigned state) {
    DrawMarkCell(*DBGridEh1, *marks_, kMarkPersonalTemplate, MarkShown(), false, rect, dataCol, column,
                 state);
}

// The three modes share the preparation: names, key and select batch are set before the base call.
// After it, only insert and edit touch the row; a deletion ends with the base class.
void Tmkrt_ActiveShabloneRecomendationsList::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    EditSQL.Clear();
    TableName = "repl_HH_SHABLONES";
    KeyFieldName = "IDShablone";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    const std::string key = mode == 1 ? SQLWork->NewGUID() : FieldText(*clLoadData, "IDShablone");
    // For edit and delete an empty key means no template is selected, and the call ends before the
    // base class is involved.
    if (mode != 1 && key.empty()) return;
    SetEditByKey(EditSQL, "pr_cl_tab_sel_repl_HH_SHABLONES", key);
    common::Tfr_listSystemModuls::EditRecord(mode);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // A new template starts as not personal, with the clinic taken from SQLWork and the author
        // from IdDoctor, since the list holds no card to take them from.
        clEditData->FieldByName("idShablone").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(SQLWork->GetClinicID());
        clEditData->FieldByName("SelfShablone").SetAsBoolean(false);
        clEditData->FieldByName("IDDoctor").SetAsInteger(IdDoctor);
        rzLabelEdPan1->SetCaption("Новый шаблон");
    } else if (mode == 2) {
        rzLabelEdPan1->SetCaption("Редактирование тематики шаблона");
        clEditData->Edit();
    }
}

// ---- prescriptions

Tmkrt_ListPrescriptions::Tmkrt_ListPrescriptions(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_ListPrescriptions");
    LoadProviderName = "clListPrescriptions";
    EditProviderName = "clEditPrescription";
    drugs_ = std::make_unique<data::TClientDataSet>();
    doctors_ = std::make_unique<data::TClientDataSet>();
    urgency_ = std::make_unique<data::TClientDataSet>();
    feeding_ = std::make_unique<data::TClientDataSet>();
    SetShowPrintButton(true);
    // The panel takes its size from the editor's own constants, so a changed editor layout needs
    // no change here.
    SetEditPanelSize(Tfr_edit_Prescription::kWidth, Tfr_edit_Prescription::kHeight);
    Editor = new Tfr_edit_Prescription(rzEditPanel);
    Editor->dsMainD()->SetDataSet(clEditData);
    // the look-ups' keys and list fields are the editor's own
    const auto list = [](vcl::TDBLookupComboBox* lookup, std::unique_ptr<data::TDataSource>& source,
                         data::TClientDataSet& set) {
        // The source is created into the member passed by reference, so the list owns it, not the
        // look-up box. That is why the destructor has to take it off the box again.
        source = std::make_unique<data::TDataSource>();
        source->SetDataSet(&set);
        lookup->SetListSource(source.get());
    };
    list(Editor->lcTradeName, drugsSource_, *drugs_);
    list(Editor->lcDoctor, doctorsSource_, *doctors_);
    list(Editor->lcUrgent, urgencySource_, *urgency_);
    list(Editor->lcRelativeFeeding, feedingSource_, *feeding_);
    PopupMenu = new vcl::TPopupMenu(this);
    auto* issue = new vcl::TMenuItem(this);
    issue->SetCaption("Выдать рецепт");
    issue->SetTag(1);
    // The handler passes the number itself and does not read the item's tag; the two have to be
    // kept equal by hand.
    issue->OnClick = [this](vcl::TObject*) { MenuClick(1); };
    PopupMenu->Items()->Add(issue);
    DBGridEh1->SetPopupMenu(PopupMenu);
    marks_ = MakeMoneyMarks(this);
    BindDrawing(*DBGridEh1, [this](const vcl::TRect& r, int c, vcl::TColumnEh* col, unsigned st) {
        DrawColumnCell(r, c, col, st);
    });
    SetupGrid();
}

// Takes the menu, the edit data and the four list sources off controls that outlive this class's
// members. Left in place, the boxes would point at sources and data sets already deleted.
Tmkrt_ListPrescriptions::~Tmkrt_ListPrescriptions() {
    DBGridEh1->SetPopupMenu(nullptr);
    Editor->dsMainD()->SetDataSet(nullptr);
    for (auto* lookup : {Editor->lcTradeName, Editor->lcDoctor, Editor->lcUrgent, Editor->lcRelativeFeeding})
        lookup->SetListSource(nullptr);
}

void Tmkrt_ListPrescriptions::SetupGrid() {
    // The mark column stands first here and is drawn centred, unlike the template list, where it
    // is last.
    AddColumns(*DBGridEh1, {{"SGS", " ", 24, false},
                            {"nomber_prescription", "Рецепт|Номер", 80, true},
                            {"dt_prescription", "Рецепт|Дата", 80, true},
                            {"name_prescription_drugs", "Лекарственный препарат", 120, true},
                            {"NameDoc", "Выдал", 120, true},
                            {"name_trade_drug", "Торговое наименование", 120, true},
                            {"registration_nomber", "Регистрационный номер", 120, true},
                            {"docum_code", "в документе", 120, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_ListPrescriptions::PrepareLoadSQL() {
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idCardPet nvarchar(50);"},
             {{"@idglobal_clinic", idGlobalClinic_}, {"@idCardPet", idKart_}},
             "exec dbo.prsys_drug_listOfCardPet @idglobal_clinic, @idCardPet;");
}

// Tells whether the row being drawn has been issued; see the template list's method for why the
// current record is the right one.
bool Tmkrt_ListPrescriptions::MarkShown() const {
    return clLoadData->Active() && !clLoadData->IsEmpty() && clLoadData->FieldByName("is_issued").AsBoolean();
}

void Tmkrt_ListPrescriptions::DrawColumnCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                             unsigned state) {
    DrawMarkCell(*DBGridEh1, *marks_, kMarkIssued, MarkShown(), true, rect, dataCol, column, state);
}

// Opens the four look-up sets, showing errors after each, so one failed list leaves the others
// usable. The doctors are taken for idGlobalClinic_, the clinic set on this list.
void Tmkrt_ListPrescriptions::LoadReferenceLists() {
    SQLWork->SetRemoteServer(RemoteServer);
    const auto open = [this](const std::string& batch, const char* name, data::TClientDataSet& ds) {
        SQLWork->OpenQuery(batch, name, ds);
        SQLWork->ShowErrors();
    };
    open("exec dbo.prsys_LoadSprOf_Drugs;", "dscvfbnh", *drugs_);
    open(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                             "set @idglobal_clinic=" + TmySQL_Work::Quoted(idGlobalClinic_) + ";",
                             "exec [dbo].[prsys_raspis_getListDoctors] @idglobal_clinic;"}),
         "dscvfbnh", *doctors_);
    open("exec dbo.prsys_spload_cfg_sp_drugs_urgent_or_immediate;", "dscklhdtn", *urgency_);
    open("exec dbo.prsys_spload_cfg_sp_drugs_relative_feeding;", "dsclrelfeeding", *feeding_);
}

// Asks the server whether the selected prescription may still be edited or deleted. With no row
// selected the key goes as NULL. A failed query makes Scalar return "", which counts as a refusal.
bool Tmkrt_ListPrescriptions::CanChangePrescription() {
    const std::string key = FieldText(*clLoadData, "id_prescription_form");
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string v =
        Scalar(*SQLWork,
               TmySQL_Work::Lines({"declare @id_prescription_form uniqueidentifier;",
                                   "set @id_prescription_form=" + GuidLiteral(key) + ";",
                                   "select dbo.fnsys_canDoOperationWith_drug_prescription_form("
                                   "@id_prescription_form) as v1;"}),
               "dsfcesuja");
    // The function's answer is compared as text, and a bit may arrive as "1" or as "True"
    // depending on the field type it is mapped to.
    return v == "1" || rtl::SameText(v, "true");
}

void Tmkrt_ListPrescriptions::EditRecord(int mode) {
    // Asked before any table name or batch is changed, so a refusal leaves the list's edit state
    // untouched. A new prescription needs no permission.
    if ((mode == 2 || mode == 3) && !CanChangePrescription()) return;
    TableName = "repl_drug_prescription_forms";
    KeyFieldName = "id_prescription_form";
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1 || mode == 2) {
        EditSQL.Clear();
        SQLWork->TableName = TableName;
        SQLWork->SetDefaultDataSet(clEditData);
        LoadReferenceLists();
    }
    const std::string key = mode == 1 ? SQLWork->NewGUID() : FieldText(*clLoadData, "id_prescription_form");
    // A deletion builds no select batch; the base class gets the table and key field names set
    // above.
    if (mode != 3) SetEditByKey(EditSQL, "pr_sel_bykey_repl_drug_prescription_forms", key);
    common::Tfr_listSystemModuls::EditRecord(mode);
    if (mode == 3 || !clEditData->Active()) return;
    if (mode == 1) {
        // Ties the new row to the card, its clinic and the document in documCode_, and writes
        // isDell as false explicitly instead of leaving it NULL.
        clEditData->Append();
        clEditData->FieldByName("id_prescription_form").SetAsString(key);
        clEditData->FieldByName("dt_prescription").SetAsDateTime(rtl::Now());
        clEditData->FieldByName("idglobal_clinic").SetAsString(idGlobalClinic_);
        clEditData->FieldByName("idCardPet").SetAsString(idKart_);
        clEditData->FieldByName("docum_code").SetAsString(documCode_);
        clEditData->FieldByName("isDell").SetAsBoolean(false);
    } else {
        clEditData->Edit();
    }
}

// Issues the selected prescription through its procedure and reloads the list, so that is_issued
// and with it the mark are read anew. MenuClick has already made sure that a row is selected.
void Tmkrt_ListPrescriptions::IssuePrescription() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(TmySQL_Work::Lines(
        {"declare @id_prescription_form  uniqueidentifier;",
         "set @id_prescription_form=" + TmySQL_Work::Quoted(FieldText(*clLoadData, "id_prescription_form")) + ";",
         "exec dbo.prsys_drug_issuing_a_prescription  @id_prescription_form;"}));
    SQLWork->ShowErrors();
    RefreshData();
}

void Tmkrt_ListPrescriptions::MenuClick(int tag) {
    // The key is tested before the question, so the user is not asked to confirm an issue with no
    // prescription selected.
    if (tag != 1 || FieldText(*clLoadData, "id_prescription_form").empty()) return;
    if (Ask("Вы дейстительно хотите выдать рецепт?")) IssuePrescription();
}

// ---- work plans

Tmkrt_PlansList::Tmkrt_PlansList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_PlansList");
    LoadProviderName = "clPlansList";
    EditProviderName = "clPlanEdit";
    SetShowEditButtons(true);
    SetShowModSettings(true);
    SetShowStatusBar(true);
    kinds_ = std::make_unique<data::TClientDataSet>();
    units_ = std::make_unique<data::TClientDataSet>();
    users_ = std::make_unique<data::TClientDataSet>();
    Editor = new Tfr_pldata(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->dsclEdPlanDataM->SetDataSet(clEditData);
    // Three look-up sets and the edited row feed the editor; LoadEditorLists fills the look-ups
    // just before a plan is opened.
    Editor->dsclDetPlana->SetDataSet(kinds_.get());
    Editor->dsclPredPlsd->SetDataSet(units_.get());
    Editor->dsclListOtvetstven->SetDataSet(users_.get());
    // The settings button opens the book of plan groups. ApplyRights decides whether it can be
    // seen.
    rzModSettings->OnClick = [this](vcl::TObject*) { ShowPlanGroupsBook(); };
    marks_ = MakeMoneyMarks(this);
    BindDrawing(*DBGridEh1, [this](const vcl::TRect& r, int c, vcl::TColumnEh* col, unsigned st) {
        DrawColumnCell(r, c, col, st);
    });
    DBGridEh1->OnCellClick = [this](vcl::TObject*, vcl::TColumnEh* column) { CellClick(column); };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont& font,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        GetCellParams(column, font, background);
    };
    SetupGrid();
}

// The editor belongs to the edit panel and goes after this class's members, so its four sources
// are cut off from the data sets first.
Tmkrt_PlansList::~Tmkrt_PlansList() {
    for (auto* source :
         {Editor->dsclEdPlanDataM, Editor->dsclDetPlana, Editor->dsclPredPlsd, Editor->dsclListOtvetstven})
        source->SetDataSet(nullptr);
}

void Tmkrt_PlansList::SetupGrid() {
    // The "isclose" column is more than a display: CellClick opens the call dialog from it, and
    // GetCellParams leaves it without the strike-out. Both know it by this field name.
    AddColumns(*DBGridEh1, {{"isclose", " ", 16, true},
                            {"SGS", " ", 20, false},
                            {"plandt", "Дата", 109, true},
                            {"ParName", "Действие", 180, true},
                            {"name_spis", "Наименование", 180, true},
                            {"txtcom", "Примечание", 180, false},
                            {"Otvetstv", "Ответственный", 120, true},
                            {"dtrec", "Запись|Дата", 80, true},
                            {"AvtorUser", "Запись|Автор", 100, true},
                            {"DataCH", "Дата начала оповещения", 100, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_PlansList::PrepareLoadSQL() {
    // The plans are read for cardClinic_, the clinic the card belongs to; clinic_ is the one being
    // worked in, and OwnCard compares the two.
    SetBatch(LoadSQL, {"declare @idglobal_clinic uniqueidentifier;", "declare @idkart nvarchar(50);"},
             {{"@idglobal_clinic", cardClinic_}, {"@idkart", idKart_}},
             "exec dbo.prsys_karta_ListPlansAndRecordsToPriem @idglobal_Clinic, @idKart;");
}

// Shows the settings button only to a group holding the right. The doctor, clinic and login go to
// SQLWork first, then the group is asked from the application server. An exception anywhere in the
// check leaves granted false and the button hidden.
void Tmkrt_PlansList::ApplyRights() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->IDDoctor = idDoctor_;
    SQLWork->ClinicId = clinic_;
    SQLWork->Login = Login;
    bool granted = false;
    try {
        // the rights of the user's group as the server keeps it (the user row's id is no group)
        rtl::Variant group;
        // The server writes its answer into the variable passed by reference.
        RemoteServer->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
        // A group 5 becomes "5"; an empty or NULL answer becomes "-1", so no earlier group stays
        // in SQLWork.
        SQLWork->UserGroupId = group.IsEmpty() || group.IsNull() ? std::string("-1") : std::to_string(group.AsInteger());
        granted = SQLWork->CheckButGroup("854F6E60-FCB1-4A59-810F-B2EFC8C7C100");
    } catch (const std::exception&) {
    }
    rzModSettings->SetVisible(granted);
}

// Plans may be changed only from the card's own clinic. Keys are compared by SameGuid because one
// may carry braces and the other not; on a mismatch the caller's refusal is shown.
bool Tmkrt_PlansList::OwnCard(const char* refusal) {
    if (SameGuid(clinic_, cardClinic_)) return true;
    Warn(refusal);
    return false;
}

// Finds the user's key within the working clinic by doctor number. No matching row or a failed
// query gives "", and EditRecord then leaves the author field unset.
std::string Tmkrt_PlansList::GetAuthorUserId() {
    SQLWork->SetRemoteServer(RemoteServer);
    return Scalar(*SQLWork,
                  TmySQL_Work::Lines({"declare @idUser int;", "declare @idglobal_clinic uniqueidentifier;",
                                      "set @idUser=" + std::to_string(idDoctor_) + ";",
                                      "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinic_) + ";",
                                      "select id_mklog_clinic from repl_mkuser ",
                                      "where idDoctor=@idUser and idglobal_Clinic=@idglobal_Clinic;"}),
                  "dscfd1wsd1f");
}

// Reads the PLAN_PREDO1 setting from the server and switches two of the editor's controls by it.
void Tmkrt_PlansList::ApplyEditorLimits() {
    SQLWork->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    SQLWork->OpenQuery(
        TmySQL_Work::Lines({"declare @idParam nvarchar(50);", "declare @idValue nvarchar(150);",
                            "set @idParam='PLAN_PREDO1'",
                            "exec dbo.prsys_getValueParams @idParam,  @ValueParametr=@idValue output",
                            "select cast(@idValue as bit);"}),
        "cledrfr", ds);
    if (SQLWork->ErrorCount() > 0) { // a value that is no switch: shown, the editors left as they were
        SQLWork->ShowErrors();
        return;
    }
    // A missing or NULL setting counts as off. Off leaves both controls enabled, on disables them.
    const bool on = ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
    Editor->edCountPredo->SetEnabled(!on);
    Editor->cbPredo->SetEnabled(!on);
}

// Uses the plan group and the clinic key held by the editor, so EditRecord must set both before
// calling this. A group not chosen yet goes to the procedure as NULL.
void Tmkrt_PlansList::LoadEditorLists() {
    SQLWork->SetRemoteServer(RemoteServer);
    const auto open = [this](const std::string& batch, const char* name, data::TClientDataSet& ds) {
        SQLWork->OpenQuery(batch, name, ds);
        SQLWork->ShowErrors();
    };
    open(TmySQL_Work::Lines({"declare @guid_spisp uniqueidentifier;",
                             "declare @idglobal_clinic uniqueidentifier;",
                             "set @guid_spisp=" + GuidLiteral(Editor->PlanGroup()) + ";",
                             "set @idglobal_clinic=" + GuidLiteral(Editor->ClinicKey) + ";",
                             "exec  dbo.prsys_card_plan_spr_groupsData @guid_spisp,@idglobal_clinic;"}),
         "dsfgfrd", *kinds_);
    open(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                             "set @idglobal_clinic=" + GuidLiteral(Editor->ClinicKey) + ";",
                             "exec dbo.prsys_card_plan_predu @idglobal_clinic;"}),
         "dsfjhgfrd", *units_);
    open("exec prsys_card_plan_listUsers;", "dsfyytufrd", *users_);
}

// Opens a plan for insert or edit, or passes deletion to DeletePlan. The order matters: the
// editor's group and clinic have to be set before its lists are loaded, and its lists before the
// base class opens the row.
void Tmkrt_PlansList::EditRecord(int mode) {
    static const char* const refusals[] = {"Создание плана для чужой карты в этой клинике запрещено!",
                                           "Редактирование плана чужой карты в этой клинике запрещено!",
                                           "Удаление плана для чужой карты в этой клинике запрещено!"};
    // The range test comes first and stops the evaluation, so the array is not indexed outside 0
    // to 2: mode 3 takes refusals[2], while mode 0 returns before reading refusals[-1].
    if (mode < 1 || mode > 3 || !OwnCard(refusals[mode - 1])) return;
    // Deletion goes through a procedure of its own and not through the base class.
    if (mode == 3) {
        DeletePlan();
        return;
    }
    SQLWork->SetRemoteServer(RemoteServer);
    const std::string key = mode == 1 ? SQLWork->NewGUID() : FieldText(*clLoadData, "guid_plan");
    if (key.empty()) return;
    EditSQL.Clear();
    TableName = "repl_AA_PL_LIST";
    KeyFieldName = "guid_plan";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    ApplyEditorLimits();
    // Kept for UpdatePlanNow, which runs after the save and needs the new plan's key even if the
    // list stands on another row.
    currentPlan_ = key;
    Editor->RemoteServer = RemoteServer;
    // An edited plan brings its group from the row. For a new one the group was already put into
    // the editor by VariantTreeClick, so it is not touched here.
    if (mode == 2) Editor->SetGuidSpisp(FieldText(*clLoadData, "guid_spisp"));
    // A new plan belongs to the card's clinic, an existing one keeps the clinic stored in its row.
    Editor->ClinicKey = mode == 1 ? cardClinic_ : FieldText(*clLoadData, "idglobal_clinic");
    LoadEditorLists();
    const std::string author = mode == 1 ? GetAuthorUserId() : std::string();
    SetEditByKey(EditSQL, "dbo.pr_sel_bykey_repl_AA_PL_LIST", key);
    common::Tfr_listSystemModuls::EditRecord(mode);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        // The first entry date, the author and the open state are written only here, so later
        // edits do not change them.
        clEditData->Append();
        clEditData->FieldByName("guid_plan").SetAsString(key);
        clEditData->FieldByName("idcard").SetAsString(idKart_);
        clEditData->FieldByName("idglobal_clinic").SetAsString(cardClinic_);
        clEditData->FieldByName("dtrec").SetAsDateTime(rtl::Now());
        clEditData->FieldByName("isclose").SetAsBoolean(false);
        clEditData->FieldByName("idpredo").SetAsString("E6660951-A0FF-42E1-8F74-2B3A80D3AAE6");
        clEditData->FieldByName("countpredo").SetAsInteger(0);
        if (!author.empty()) clEditData->FieldByName("id_avtor_user").SetAsString(author);
    } else {
        clEditData->Edit();
    }
    // Stamped in both modes: who touched the row last, when, and in which clinic. This is clinic_,
    // the working clinic, whereas idglobal_clinic holds the card's.
    clEditData->FieldByName("edit_idglobal_Clinic").SetAsString(clinic_);
    clEditData->FieldByName("edit_dt").SetAsDateTime(rtl::Now());
    clEditData->FieldByName("edit_idDoctor").SetAsInteger(idDoctor_);
}

void Tmkrt_PlansList::UpdatePlanNow() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @guid_plan uniqueidentifier;",
                                         "set @guid_plan=" + TmySQL_Work::Quoted(currentPlan_) + ";",
                                         "exec dbo.prsys_admin_exec_update_repl_aa_pl_list_now @guid_plan;"}));
}

// The plan is first brought up to date on the server and only then is the refresh sent, so whoever
// reacts to it reads the updated data. An edited plan sends just the refresh.
void Tmkrt_PlansList::AfterInsertSaved() {
    UpdatePlanNow();
    Editor->SendRefresh();
}

void Tmkrt_PlansList::AfterEditSaved() {
    Editor->SendRefresh();
}

void Tmkrt_PlansList::ShowPlanGroupsBook() {
    // The qualifier is needed: inside the class the method's own name hides the free function.
    clientcards::ShowPlanGroupsBook(RemoteServer);
}

// Takes the key, asks for confirmation and deletes through a procedure. With no selected plan,
// nothing is asked.
void Tmkrt_PlansList::DeletePlan() {
    const std::string plan = FieldText(*clLoadData, "guid_plan");
    if (plan.empty() || !Ask("Вы действительно хотите удалить запись плана?")) return;
    // Closes the edit data set so that it no longer holds a row of the plan being deleted.
    clEditData->Close();
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @guid_plan uniqueidentifier;",
                                           "set @guid_plan=" + TmySQL_Work::Quoted(plan) + ";",
                                           "exec dbo.prsys_karta_delete_plan @guid_plan;"}),
                       "dsEdfvg", ds);
    SQLWork->ShowErrors();
    RefreshData();
}

// Only the "isclose" cell reacts, and only on a row with a key; a click on another column does
// nothing here.
void Tmkrt_PlansList::CellClick(vcl::TColumnEh* column) {
    if (!column || column->FieldName() != "isclose" || FieldText(*clLoadData, "guid_plan").empty()) return;
    RegisterCall();
}

// Lets the user enter a phone call and links it to the plan on the server. The plan's key is read
// before the dialog opens, so the link goes to the row that was clicked.
void Tmkrt_PlansList::RegisterCall() {
    const std::string plan = FieldText(*clLoadData, "guid_plan");
    // The form owns the call frame, and the unique_ptr keeps both alive until the end of the
    // method; the call's key is still read after the dialog has closed.
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* call = new Tfr_inputCall(form.get());
    call->SetRemoteServer(RemoteServer);
    call->DoctorId = idDoctor_;
    call->CardCode = FieldText(*clLoadData, "idKart");
    call->ClinicKey = FieldText(*clLoadData, "idglobal_clinic");
    call->LoadPhoneNumbers();
    call->CheckRequiredFields();
    form->SetPosition(vcl::poMainFormCenter);
    // Any other way of closing the dialog leaves the plan unlinked and the list as it was.
    if (form->ShowModal() != vcl::mrOk) return;
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idcall uniqueidentifier;", "declare @guid_plan uniqueidentifier;",
                                           "set @idcall=" + TmySQL_Work::Quoted(call->CallKey) + ";",
                                           "set @guid_plan=" + TmySQL_Work::Quoted(plan) + ";",
                                           "exec dbo.prsys_call_setcall_on_repl_AA_PL_LIST  @idcall,@guid_plan;"}),
                       "dfsdedsa", ds);
    // Two kinds of failure are told apart: the batch itself failed, or it ran and the procedure
    // returned a row with errcode "500" and its own message. The list is reloaded in both cases.
    if (SQLWork->ErrorCount() > 0)
        SQLWork->ShowErrors();
    else if (FieldText(ds, "errcode") == "500")
        vcl::MessageDlg("Ошибка : " + FieldText(ds, "errmessage"), vcl::mtError, vcl::mbOK);
    RefreshData();
}

// ---- the plan chooser and the plans panel

TActiveVariantPlansPanel::TActiveVariantPlansPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    sql_ = std::make_unique<TmySQL_Work>(this);
    tree_ = new common::TmkCompMenuTree(Form());
    tree_->SetColor(static_cast<vcl::TColor>(0x414141));
    tree_->SetItemColor(static_cast<vcl::TColor>(0xB6B6B6));
    tree_->SetSelectedItemColor(vcl::clRed);
}

// Defined in this source file, where TmySQL_Work is a complete type, as deleting it through the
// unique_ptr requires.
TActiveVariantPlansPanel::~TActiveVariantPlansPanel() = default;

// Refills the tree with the plan groups of the clinic. The tree is emptied before the errors are
// checked, so a failed query leaves no groups of an earlier load to choose from.
void TActiveVariantPlansPanel::LoadPlanGroups() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic_) + ";",
                                        "exec dbo.prsys_card_list_groupsOfPlans @idglobal_Clinic;"}),
                    "dsfcfgvb", ds);
    tree_->Clear();
    if (sql_->ErrorCount() > 0) {
        sql_->ShowErrors();
        return;
    }
    // The group's key becomes the item's code, which VariantTreeClick later hands to the editor.
    for (ds.First(); !ds.Eof(); ds.Next())
        tree_->AddItem(ds.FieldByName("guid_spis").AsString(), ds.FieldByName("name_spis").AsString());
}

// Puts the hidden chooser over the plan list and leads the add button to it.
TActivePlansPanel::TActivePlansPanel(vcl::TWinControl* owner) : TListPanel<Tmkrt_PlansList>(owner) {
    variants_ = new TActiveVariantPlansPanel(this);
    variants_->SetParent(this);
    variants_->SetPanelSize(320, 380);
    variants_->SetCaption("Добавить план");
    variants_->CenterInOwner();
    variants_->SetVisible(false);
    // Replaces the list's own handler, so adding a plan starts with a choice of group and not
    // directly with EditRecord(1).
    List().RzToolButton1->OnClick = [this](vcl::TObject*) { AddPlanClick(); };
    variants_->Tree().OnClick = [this](vcl::TObject*) { VariantTreeClick(); };
}

// Kept here and passed on at once, because the list writes the doctor into plans and queries from
// its own copy.
void TActivePlansPanel::SetIdDoctor(int v) {
    idDoctor_ = v;
    List().SetIdDoctor(v);
}

void TActivePlansPanel::AddPlanClick() {
    variants_->SetVisible(true);
    // The server is taken from the list at each click, so the chooser uses the connection the list
    // has now. It must be set before the groups are loaded.
    variants_->SqlWork().SetRemoteServer(List().RemoteServer);
    variants_->LoadPlanGroups();
}

// Starts a new plan in the chosen group. A click with no selected node, or on a node without an
// item, is ignored and leaves the chooser open.
void TActivePlansPanel::VariantTreeClick() {
    auto* node = variants_->Tree().Selected();
    auto* item = node ? static_cast<common::TmkCompItem*>(node->Data()) : nullptr;
    if (!item) return;
    // Must precede EditRecord(1), which loads the editor's lists by this group.
    List().Editor->SetGuidSpisp(item->Code());
    List().EditRecord(1);
    // Runs after EditRecord whatever came of it, so the chooser also closes when a foreign card
    // was refused.
    variants_->SetVisible(false);
}

bool Tmkrt_PlansList::MarkShown() const {
    // The list mixes two kinds of rows; those with idTypeData "2" get the reception mark.
    return FieldText(*clLoadData, "idTypeData") == "2";
}

void Tmkrt_PlansList::DrawColumnCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                     unsigned state) {
    DrawMarkCell(*DBGridEh1, *marks_, kMarkReceptionRecord, MarkShown(), false, rect, dataCol, column, state);
}

void Tmkrt_PlansList::GetCellParams(vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background) {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    // Stripes the rows by parity. Record 1 is odd: 0xE1FFD2 for the working clinic, white for
    // another; record 2 gets 0xB4FEB8 or 0xE9EBEB.
    const bool odd = clLoadData->RecNo() % 2 == 1;
    if (SameGuid(FieldText(*clLoadData, "idglobal_clinic"), clinic_))
        background = static_cast<vcl::TColor>(odd ? 0xE1FFD2 : 0xB4FEB8);
    else
        background = odd ? vcl::clWhite : static_cast<vcl::TColor>(0xE9EBEB);
    const std::string start = FieldText(*clLoadData, "StartCH");
    // "2" is blue, "3" is red, and any other value, an empty one included, is black.
    font.SetColor(start == "2" ? vcl::clBlue : start == "3" ? vcl::clRed : vcl::clBlack);
    // A closed plan is struck out and turned red, overriding the colour above. With StartCH "2"
    // the "isclose" cell stays blue and plain, while the other named columns become red and struck
    // out.
    if (column && column->FieldName() != "isclose" && !column->FieldName().empty() &&
        clLoadData->FieldByName("isclose").AsBoolean()) {
        font.SetStyle(font.Style() | vcl::fsStrikeOut);
        font.SetColor(vcl::clRed);
    }
}

// ---- the history of the client's legal documents

TPanel_DogovorsHistory::TPanel_DogovorsHistory(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    frame_ = new Tfr_listHist_Dogovors(Form()); // docks into the panel's form
}

// Like the setters below, keeps the value and hands it to the frame at once; no load is started
// here.
void TPanel_DogovorsHistory::SetIdDogovor(const std::string& v) {
    idDogovor_ = v;
    frame_->SetIdDogovora(v);
}

void TPanel_DogovorsHistory::SetIdDopSoglash(const std::string& v) {
    idDopSoglash_ = v;
    frame_->SetIdDopSoglash(v);
}

void TPanel_DogovorsHistory::SetIdClient(const std::string& v) {
    idClient_ = v;
    frame_->IdClienta = v;
}

void TPanel_DogovorsHistory::SetIdDoctor(int v) {
    idDoctor_ = v;
    frame_->IdDoctor = v;
}

} // namespace clientcards
