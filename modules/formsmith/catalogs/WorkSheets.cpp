/*
 * Shows the laboratory worksheets as a menu page and, in a panel over it, the parameters of one
 * worksheet. Both lists build on the same base list: they put their SQL into LoadSQL or EditSQL
 * and then call the base method. A double click on a worksheet passes its key and document code to
 * the parameter list, which needs them before it loads or adds fields. Rows are edited through
 * clEditData, attached to the edit frame's data source each time an edit starts.
 */
#include "modules/formsmith/catalogs/WorkSheets.h"
#include "modules/formsmith/catalogs/ListColumns.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

using catalogs::Columns;
using catalogs::RowValue;

// No dataset is attached here; the list does that in EditRecord.
Tfrlab_EditWorkSheet::Tfrlab_EditWorkSheet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrlab_EditWorkSheet.vfm");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
}

Tfrlab_EditWorkSheet::~Tfrlab_EditWorkSheet() {
    // The dataset attached here belongs to the list and not to this frame, so the source lets go
    // of it before the frame is destroyed.
    dsMainData->SetDataSet(nullptr);
}

Tfrlab_EditElement::Tfrlab_EditElement(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrlab_EditElement.vfm");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
}

Tfrlab_EditElement::~Tfrlab_EditElement() {
    dsMainData->SetDataSet(nullptr);
}

// ---- the parameters

Tmk_WorkSheetParams::Tmk_WorkSheetParams(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_WorkSheetParams");
    LoadProviderName = "cllabwsparams";
    EditProviderName = "cllabwsparamedit";
    TableName = "mklab_workSheetParams";
    KeyFieldName = "idWorkParam";
    Editor = new Tfrlab_EditElement(this);
    // The panel takes the editor's designed size, which must be read before alClient makes the
    // editor follow the panel.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    // A virtual call made inside the base constructor would not reach this class's override, so
    // the columns are set up from here.
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { EditRecord(2); };
}

void Tmk_WorkSheetParams::SetupGrid() {
    // The two titles with a bar share their first part, which a DBGridEh with multi-line titles
    // draws as one heading over the row and column numbers.
    Columns(*DBGridEh1, {{"hh_doc_code", "Документ", 50, false, true},
                         {"nameField", "Поле", 150, true, true},
                         {"nRow", "Расположение|Ряд", 80, true, true},
                         {"nCol", "Расположение|Колонка", 80, true, true},
                         {"CaptionParam", "Наименование", 120, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
    // Placed after the base setup so that this setting has the last word: the columns keep their
    // own widths, 480 in total, and are not stretched to the grid.
    DBGridEh1->SetAutoFitColWidths(false);
}

void Tmk_WorkSheetParams::LoadData() {
    // LoadSQL keeps its lines between calls, so it is emptied first; otherwise a second load would
    // declare the variable twice. WorkSheetId must already be set.
    LoadSQL.Clear();
    LoadSQL.Add("declare @idWorkSheet uniqueidentifier;");
    LoadSQL.Add("set @idWorkSheet=" + TmySQL_Work::Quoted(WorkSheetId) + ";");
    LoadSQL.Add("exec  dbo.prsyslab_seeListWorkSheetParams @idWorkSheet;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmk_WorkSheetParams::AddDocumentFields() {
    if (vcl::MessageDlg("Добавить поля документа в рабочий лист?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    SQLWork->SetRemoteServer(RemoteServer);
    // Old errors are removed so that the count checked below belongs to this call alone.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idWorkSheet uniqueidentifier;", "declare @hh_doc_Code nvarchar(50);",
                                         "set @idWorkSheet=" + TmySQL_Work::Quoted(WorkSheetId) + ";",
                                         "set @hh_doc_Code=" + TmySQL_Work::QuotedN(docCode_) + ";",
                                         "exec dbo.prsys_lab_AddDocumentFieldsIn_workSheetParams @idWorkSheet, @hh_doc_Code;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // The list is read again after an error too, so it shows whatever the procedure really stored.
    RefreshData();
}

// Mode 1 adds the document's fields, 2 edits the current row and 3 deletes it after a question.
// Adding comes before the key check because it needs no current row and must work in an empty
// list.
void Tmk_WorkSheetParams::EditRecord(int mode) {
    if (mode == 1) {
        AddDocumentFields();
        return;
    }
    const std::string key = RowValue(*clLoadData, "idWorkParam");
    if (key.empty()) return;
    if (mode == 3) {
        if (vcl::MessageDlg("Удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idWorkParam uniqueidentifier;",
                                             "set @idWorkParam=" + TmySQL_Work::Quoted(key) + ";",
                                             "exec dbo.prsyslab_del_WorkSheetParam @idWorkParam;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        RefreshData();
        return;
    }
    if (mode != 2) return;
    EditSQL.Clear();
    EditSQL.Add("select * from [dbo].[mklab_workSheetParams] ");
    EditSQL.Add("where idWorkParam=" + TmySQL_Work::Quoted(key));
    Editor->dsMainData->SetDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(2);
    SQLWork->TableName = "mklab_workSheetParams";
    SQLWork->SetDefaultDataSet(clEditData);
    // Edit mode is entered only if the query found the row; it may have been deleted since the
    // list was loaded.
    if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
}

Tform_SetWorkSheet::Tform_SetWorkSheet(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    List = new Tmk_WorkSheetParams(Form());
    List->SetAlign(vcl::alClient);
}

void Tform_SetWorkSheet::SetWorkSheetId(const std::string& id) {
    // Only stores the key. The caller starts the load once the document code and the server are
    // set as well.
    workSheetId_ = id;
    List->WorkSheetId = id;
}

// ---- the worksheets

Tmk_WorkSheets::Tmk_WorkSheets(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_WorkSheets");
    LoadProviderName = "cllabworksheets";
    EditProviderName = "cllabworksheetedit";
    TableName = "mklab_workSheets";
    KeyFieldName = "idWorkSheet";
    Editor = new Tfrlab_EditWorkSheet(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenParams(); };
    // One hidden panel is made with the page and reused for each worksheet, so OpenParams has to
    // replace all its values every time.
    Params = new Tform_SetWorkSheet(this);
    Params->SetVisible(false);
}

void Tmk_WorkSheets::SetupGrid() {
    Columns(*DBGridEh1, {{"isActive", "", 24, false, true},
                         {"NameWorkSheet", "Название", 250, true, true},
                         {"hh_doc_code", "Документ системы - код", 80, true, true},
                         {"dtCreate", "Дата создания", 80, true, true},
                         {"DiscrWorkSheet", "Описание", 0, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_WorkSheets::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("exec  dbo.prsyslab_seeListWorkSheets;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmk_WorkSheets::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // delete does nothing
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        // The key is fixed before the query is built. No row has it yet, so the select returns the
        // columns and no rows, ready for Append.
        key = SQLWork->NewGUID();
    } else {
        key = RowValue(*clLoadData, "idWorkSheet");
        if (key.empty()) return;
    }
    EditSQL.Clear();
    EditSQL.Add("select * from [dbo].[mklab_workSheets] ");
    EditSQL.Add("where idWorkSheet=" + TmySQL_Work::Quoted(key));
    Editor->dsMainData->SetDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = "mklab_workSheets";
    SQLWork->SetDefaultDataSet(clEditData);
    // Without an open dataset there is nothing to append to or edit.
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        clEditData->FieldByName("idWorkSheet").SetAsString(key);
        clEditData->FieldByName("dtCreate").SetAsDateTime(rtl::Now());
        // A new worksheet starts inactive, with the key used in the query and the current time as
        // its creation date.
        clEditData->FieldByName("isActive").SetAsBoolean(false);
    } else {
        clEditData->Edit();
    }
}

void Tmk_WorkSheets::OpenParams() {
    const std::string key = RowValue(*clLoadData, "idWorkSheet");
    if (key.empty()) return;
    Params->SetCaption("Данные по рабочему листу");
    Params->SetPanelSize(800, 600);
    // Centring depends on the panel's size, so it follows SetPanelSize.
    Params->CenterInOwner();
    Params->SetWorkSheetId(key);
    // The code is taken from the row now current and is later sent by AddDocumentFields; a code
    // left from another worksheet would add the wrong document's fields.
    Params->List->SetDocCode(RowValue(*clLoadData, "hh_doc_code"));
    Params->SetVisible(true);
    // The parameter list has its own server reference and its own SQLWork, and both must be set
    // before LoadData.
    Params->List->RemoteServer = RemoteServer;
    Params->List->SQLWork->SetRemoteServer(RemoteServer);
    Params->List->LoadData();
}

void RegisterWorkSheetPages() {
    // The server is handed over before the first load, as for the parameter panel, and the page is
    // owned by the parent it fills.
    common::RegisterFrameMaker(kEditorMenuFamily, "121004", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* list = new Tmk_WorkSheets(&parent);
        list->SetParent(&parent);
        list->SetAlign(vcl::alClient);
        list->RemoteServer = c.Server;
        list->SQLWork->SetRemoteServer(c.Server);
        list->LoadData();
        return list;
    });
}

} // namespace formsmith
