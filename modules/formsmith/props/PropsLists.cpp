/*
 * Fills the choice and edit grids that the element properties open for one field of one kind.
 * LoadData of each list sets up the columns, names its provider and writes its SQL batch, then
 * leaves the loading to the base list. A double click hands the current row to the callback the
 * opener has set; without a callback nothing happens. Editing takes two steps that share private
 * members: EditRecord fills the panel and remembers the row's key, and SaveEditData writes by that
 * key, so it relies on EditRecord having run first.
 */
#include "modules/formsmith/props/PropsLists.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Guid.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <tuple>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// Clears the grid first, so that repeated SetupGrid calls don't pile up columns. A width of 0
// leaves the column at the grid's own width.
void Columns(vcl::TDBGridEh& grid, std::initializer_list<std::tuple<const char*, const char*, int>> columns) {
    grid.ClearColumns();
    for (auto [field, title, width] : columns) {
        auto& column = grid.AddColumn(field);
        column.SetTitleCaption(title);
        if (width > 0) column.SetWidth(width);
        column.SetTitleButton(true);
    }
}

// A column missing from the result and a NULL both read as an empty string, so callers can't tell
// them apart. FindField is used because a stored procedure may return a set without the column.
std::string RowText(data::TDataSet& ds, const char* field) {
    const auto* f = ds.FindField(field);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

} // namespace

// Resizes and centres the owner only when it is a form. For another kind of owner no parent, size
// or alignment is set here, and whoever creates the list has to place it.
TFieldList::TFieldList(vcl::TWinControl* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                       const std::string& fieldName)
    : common::Tfr_listSystemModuls(owner), KindCode(kindCode), FieldName(fieldName) {
    RemoteServer = server;
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        form->SetClientWidth(640);
        form->SetClientHeight(420);
        SetAlign(vcl::alClient);
        form->SetPosition(vcl::poMainFormCenter);
    }
}

// ---- the fields of the kind

void Tmk_SeeListAllFieldsOfDocument::SetupGrid() {
    Columns(*DBGridEh1, {{"hh_discrfield", "Описание поля", 180}, {"HH_NAMEFIELD", "Имя поля", 0}});
    common::Tfr_listSystemModuls::SetupGrid();
}

// This list is only for choosing, so the edit buttons are hidden. The handler is assigned again on
// each load, which replaces the earlier one and doesn't add a second call.
void Tmk_SeeListAllFieldsOfDocument::LoadData() {
    SetShowEditButtons(false);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ChooseCurrent(); };
    LoadProviderName = "clseelistflds";
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_Code nvarchar(50);");
    // The kind code reaches the batch as a quoted Unicode literal. T-SQL cuts a longer string
    // silently when it is assigned to the variable, so the code has to fit in 50 characters.
    LoadSQL.Add("set @hh_doc_Code=" + TmySQL_Work::QuotedN(KindCode) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_seeListFieldsOfDocument @hh_doc_Code;");
    common::Tfr_listSystemModuls::LoadData();
}

// A double click can come with no open data or no row, and both cases are ignored, as is a missing
// listener.
void Tmk_SeeListAllFieldsOfDocument::ChooseCurrent() {
    if (clLoadData->Active() && !clLoadData->IsEmpty() && OnChooseField) OnChooseField(RowText(*clLoadData, "HH_NAMEFIELD"));
}

// ---- the books bound in the kind

void Tmk_listSpravochniks::SetupGrid() {
    Columns(*DBGridEh1, {{"IDSPR", "Номер справочника", 80},
                         {"HH_SPR", "Название справочника", 80},
                         {"HH_DISCRFIELD", "Поле описание", 120},
                         {"HH_NAMEFIELD", "Поле наименование", 80},
                         {"HH_NAMEFIELD", "Опис.справочника", 120}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_listSpravochniks::LoadData() {
    SetShowEditButtons(false);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ChooseCurrent(); };
    LoadProviderName = "cllistsprdoc";
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_Code nvarchar(50);");
    LoadSQL.Add("set @hh_doc_Code=" + TmySQL_Work::QuotedN(KindCode) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_ListSpravsOfDocument @hh_doc_Code;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmk_listSpravochniks::ChooseCurrent() {
    if (!clLoadData->Active() || clLoadData->IsEmpty() || !OnChooseBook) return;
    // The key and list columns aren't shown in the grid but are read from the same row; if one is
    // absent or NULL, the listener gets an empty string for it.
    OnChooseBook(RowText(*clLoadData, "HH_NAMEFIELD"), RowText(*clLoadData, "HH_SPR_KEY"), RowText(*clLoadData, "HH_SPR_LIST"));
}

// ---- all system books

Tfr_SetFieldsOfSprav::Tfr_SetFieldsOfSprav(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The layout has to be read before the lookups below, which search the frame for controls by
    // their names.
    vcl::ReadFormFile(*this, "Tfr_SetFieldsOfSprav.vfm");
    cbKey = vcl::FindAs<vcl::TComboBox>(*this, "cbKey");
    cbList = vcl::FindAs<vcl::TComboBox>(*this, "cbList");
}

Tmk_ListAllSpravochniks::Tmk_ListAllSpravochniks(vcl::TWinControl* owner, remote::TCustomRemoteServer* server,
                                                 const std::string& kindCode, const std::string& fieldName)
    : TFieldList(owner, server, kindCode, fieldName) {
    Editor = new Tfr_SetFieldsOfSprav(this);
    // The panel takes the frame's designed size while the frame still has it; aligning to the
    // client area afterwards makes the frame follow the panel.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    RzToolButton1->SetEnabled(false); // new and delete do nothing here
    RzToolButton3->SetEnabled(false);
}

void Tmk_ListAllSpravochniks::SetupGrid() {
    Columns(*DBGridEh1, {{"spr_code", "Номер справочника", 80}, {"ss_name", "Название справочника", 80},
                         {"ss_discr", "Описание", 120}});
    common::Tfr_listSystemModuls::SetupGrid();
}

// Unlike the lists above, this one doesn't depend on the kind code and leaves the edit buttons on,
// because a row can be edited here.
void Tmk_ListAllSpravochniks::LoadData() {
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ChooseCurrent(); };
    LoadProviderName = "cllistallspr";
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_editor_ListAllSystemSpravs;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmk_ListAllSpravochniks::ChooseCurrent() {
    if (!clLoadData->Active() || clLoadData->IsEmpty() || !OnChooseBook) return;
    OnChooseBook(clLoadData->FieldByName("spr_code").AsInteger());
}

// Prepares the binding of the current book to the field. The panel opens only if the field already
// has a descriptor row, since SaveEditData updates that row and inserts nothing.
void Tmk_ListAllSpravochniks::EditRecord(int mode) {
    if (mode != 2 || !clLoadData->Active() || clLoadData->IsEmpty()) return;
    // The code is taken now, so the save uses the book the edit began with, wherever the grid's
    // cursor stands by then.
    bookCode_ = RowText(*clLoadData, "spr_code");
    Editor->cbKey->Items().Clear();
    Editor->cbList->Items().Clear();
    try {
        data::TClientDataSet columns;
        common::OpenProvided(*SQLWork, columns, "cldfgrf",
                             "exec dbo.prsys_editor_seeListFieldsOfTable " + TmySQL_Work::QuotedN(RowText(*clLoadData, "ss_name")) + ";");
        for (columns.First(); !columns.Eof(); columns.Next()) {
            Editor->cbKey->Items().Add(columns.Fields()[0].AsString());
            Editor->cbList->Items().Add(columns.Fields()[0].AsString());
        }
    } catch (const std::exception&) {
        // the lists stay empty
    }
    // This query is outside the try block above: if it fails, the exception leaves the method and
    // the panel isn't opened.
    const std::string statement = "exec dbo.prsys_editor_EditFieldSpravOfDocument " + TmySQL_Work::QuotedN(KindCode) +
                                  "," + TmySQL_Work::QuotedN(FieldName) + ";";
    data::TClientDataSet row;
    common::OpenProvided(*SQLWork, row, "cledswdfraz", statement);
    if (row.IsEmpty()) {
        vcl::MessageDlg("Необходимо вначале создать поле, а потом прикреплять справочник!", vcl::mtError, vcl::mbOK);
        vcl::ShowMessage(statement);
        return;
    }
    descriptorKey_ = RowText(row, "IDDDDD");
    // Strips the braces from a GUID text: "{1A2B}" has 6 characters, and substr(1, 4) leaves
    // "1A2B". The size test keeps at least one character in the result.
    if (descriptorKey_.size() > 2 && descriptorKey_.front() == '{') descriptorKey_ = descriptorKey_.substr(1, descriptorKey_.size() - 2);
    // A saved column that isn't among the offered ones gives index -1, so the box shows no
    // selection.
    Editor->cbKey->SetItemIndex(Editor->cbKey->Items().IndexOf(RowText(row, "HH_SPR_KEY")));
    Editor->cbList->SetItemIndex(Editor->cbList->Items().IndexOf(RowText(row, "HH_SPR_LIST")));
    CenterEditPanel();
    SetEditMode(true);
}

// An empty descriptor key means no edit is in progress. The key is cleared at the end, also after
// an error, so a second save without a new EditRecord writes nothing.
void Tmk_ListAllSpravochniks::SaveEditData() {
    if (descriptorKey_.empty()) return;
    // The error list is emptied first, so that the count checked below belongs to this update
    // alone.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL("update dbo.cfg_MKUSER_GLOBAL set HH_SPR=" + TmySQL_Work::QuotedN(bookCode_) +
                     ", hh_kind=N'S', HH_SPR_KEY=" + TmySQL_Work::QuotedN(Editor->cbKey->Text()) +
                     ", HH_SPR_LIST=" + TmySQL_Work::QuotedN(Editor->cbList->Text()) +
                     " where IDDDDD=" + TmySQL_Work::Quoted(descriptorKey_));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    HideEditPanel();
    descriptorKey_.clear();
}

// ---- the norms of the field

Tfr_EditLabRefNorms::Tfr_EditLabRefNorms(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditLabRefNorms.vfm");
    using vcl::FindAs;
    cbVid = FindAs<vcl::TComboBox>(*this, "cbVid");
    cbAge = FindAs<vcl::TComboBox>(*this, "cbAge");
    cbBerem = FindAs<vcl::TCheckBox>(*this, "cbBerem");
    edMin = FindAs<vcl::TEdit>(*this, "edMin");
    edMax = FindAs<vcl::TEdit>(*this, "edMax");
}

Tmk_ListNormsTypeA::Tmk_ListNormsTypeA(vcl::TWinControl* owner, remote::TCustomRemoteServer* server,
                                       const std::string& kindCode, const std::string& fieldName, bool withAges)
    : TFieldList(owner, server, kindCode, fieldName), WithAges(withAges) {
    Editor = new Tfr_EditLabRefNorms(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    // Table and key are named only in this variant, the one in which EditRecord passes a delete on
    // to the base list.
    if (WithAges) {
        TableName = "cfg_lab_normpokas";
        KeyFieldName = "idnormpok";
        Editor->cbAge->SetEnabled(true);
        SetShowExportButton(true);
    } else {
        RzToolButton3->SetEnabled(false); // norms are not deleted here
    }
}

// The bar in a title is the EhLib notation for a shared upper heading, so both limits stand under
// one "Результат".
void Tmk_ListNormsTypeA::SetupGrid() {
    if (WithAges)
        Columns(*DBGridEh1, {{"Vid_name", "Вид животного", 80},
                             {"NameAge", "Возрастная категория", 80},
                             {"isBerem", "Беременность", 80},
                             {"minValue", "Результат|Минимальное значение", 80},
                             {"maxValue", "Результат|Максимальное значение", 80}});
    else
        Columns(*DBGridEh1, {{"Vid_name", "Вид животного", 80},
                             {"minValue", "Результат|Минимальное значение", 80},
                             {"maxValue", "Результат|Максимальное значение", 80}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_ListNormsTypeA::LoadData() {
    SetupGrid();
    LoadProviderName = "cllistnorms";
    LoadSQL.Clear();
    // The variable holds 10 characters and a longer kind code would be cut silently on assignment,
    // so codes used here have to fit.
    LoadSQL.Add("declare @hh_doc_code nvarchar(10);");
    LoadSQL.Add("declare @hh_namefield nvarchar(100);");
    LoadSQL.Add("set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";");
    LoadSQL.Add("set @hh_namefield=" + TmySQL_Work::QuotedN(FieldName) + ";");
    LoadSQL.Add("exec dbo.prsys_lab_seeListRefsDataNorms @hh_doc_code,@hh_namefield;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmk_ListNormsTypeA::EditRecord(int mode) {
    if (mode == 3) {
        if (WithAges) common::Tfr_listSystemModuls::EditRecord(3);
        return;
    }
    // A new norm can be entered into an empty or closed list, while an edit needs a current row.
    // Other modes end here.
    if (mode != 1 && (mode != 2 || !clLoadData->Active() || clLoadData->IsEmpty())) return;
    data::TClientDataSet vids;
    common::OpenProvided(*SQLWork, vids, "clpvids",
                         "select id_vid, Vid_name from dbo.xum_sp_pets_vid where isnull(gl_isdell,0)=0 order by Vid_name");
    // Entry i of species_ is the id of item i in cbVid, and ages_ pairs with cbAge the same way.
    // SaveEditData turns the selected index back into an id through them, so each vector and its
    // box must be cleared and filled together.
    species_.clear();
    Editor->cbVid->Items().Clear();
    for (vids.First(); !vids.Eof(); vids.Next()) {
        species_.push_back(vids.FieldByName("id_vid").AsString());
        Editor->cbVid->Items().Add(vids.FieldByName("Vid_name").AsString());
    }
    ages_.clear();
    Editor->cbAge->Items().Clear();
    if (WithAges) {
        data::TClientDataSet ages;
        common::OpenProvided(*SQLWork, ages, "clpvidAgess", "exec dbo.prsys_petsageSpr;");
        for (ages.First(); !ages.Eof(); ages.Next()) {
            ages_.push_back(ages.FieldByName("idAge").AsString());
            Editor->cbAge->Items().Add(ages.FieldByName("NameAge").AsString());
        }
    }
    inserting_ = mode == 1;
    if (inserting_) {
        Editor->cbAge->SetItemIndex(-1);
        // The key is made on the client, so the insert and the update that follows it in
        // SaveEditData address the same row.
        key_ = rtl::GUIDToStringNoBraces(rtl::CreateGUID());
        Editor->cbVid->SetItemIndex(-1);
        Editor->cbBerem->SetChecked(false);
        Editor->edMin->SetText("");
        Editor->edMax->SetText("");
    } else {
        key_ = RowText(*clLoadData, "idnormpok");
        const std::string vid = RowText(*clLoadData, "gl_id_vid");
        int index = -1;
        // Ids are compared as text. With species_ holding "3" and "7", a row with "7" selects item
        // 1; an id no longer offered leaves -1, no selection.
        for (size_t i = 0; i < species_.size(); ++i)
            if (species_[i] == vid) index = static_cast<int>(i);
        Editor->cbVid->SetItemIndex(index);
        const std::string age = RowText(*clLoadData, "idAge");
        int ageIndex = -1;
        for (size_t i = 0; i < ages_.size(); ++i)
            if (ages_[i] == age) ageIndex = static_cast<int>(i);
        Editor->cbAge->SetItemIndex(ageIndex);
        // The flag can arrive as "1" or as "True", and both tick the box; NULL leaves it unticked.
        Editor->cbBerem->SetChecked(RowText(*clLoadData, "isBerem") == "1" || RowText(*clLoadData, "isBerem") == "True");
        Editor->edMin->SetText(RowText(*clLoadData, "minValue"));
        Editor->edMax->SetText(RowText(*clLoadData, "maxValue"));
    }
    rzLabelEdPan1->SetCaption(inserting_ ? "Вставка" : "Редактирование");
    CenterEditPanel();
    SetEditMode(true);
}

void Tmk_ListNormsTypeA::SaveEditData() {
    // Accepts the text only if stod used all of it: "0.5" gives 0.5, while "12 mg" stops after 2
    // of 5 characters and gives NULL, as does an empty box, where stod throws. Seventeen digits
    // are enough to restore the same double.
    auto number = [](const std::string& text) {
        try {
            size_t used = 0;
            const double v = std::stod(text, &used);
            if (used == text.size()) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.17g", v);
                return std::string(buffer);
            }
        } catch (const std::exception&) {
        }
        return std::string("NULL");
    };
    const int index = Editor->cbVid->ItemIndex();
    const std::string vid =
        index >= 0 && index < static_cast<int>(species_.size()) ? species_[static_cast<size_t>(index)] : "NULL";
    const std::string key = TmySQL_Work::Quoted(key_);
    // NULL has to go in as a bare keyword, so only a real id is quoted.
    const std::string values = "gl_id_vid=" + (vid == "NULL" ? vid : TmySQL_Work::Quoted(vid)) +
                               ", isBerem=" + (Editor->cbBerem->Checked() ? "1" : "0") +
                               ", minValue=" + number(Editor->edMin->Text()) + ", maxValue=" + number(Editor->edMax->Text());
    const int age = Editor->cbAge->ItemIndex();
    // The age id passes through stoi and goes in as a plain integer; one that isn't numeric throws
    // here, before a statement is sent. Without ages the assignment is left out, so a stored age
    // stays untouched.
    const std::string ageValue = WithAges ? ", idAge=" + (age >= 0 && age < static_cast<int>(ages_.size())
                                                              ? std::to_string(std::stoi(ages_[static_cast<size_t>(age)]))
                                                              : std::string("NULL"))
                                          : std::string();
    SQLWork->Errors().Clear();
    // A new row gets only its key and its field. The update below then fills in the values, so new
    // and edited norms share one statement, and errors from both are shown together.
    if (inserting_)
        SQLWork->ExecSQL("insert into dbo.cfg_lab_normpokas (idnormpok, hh_doc_Code, hh_namefield) values (" + key + ", " +
                         TmySQL_Work::QuotedN(KindCode) + ", " + TmySQL_Work::QuotedN(FieldName) + ")");
    SQLWork->ExecSQL("update dbo.cfg_lab_normpokas set " + values + ageValue + " where idnormpok=" + key);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    HideEditPanel();
    LoadData();
}

} // namespace formsmith
