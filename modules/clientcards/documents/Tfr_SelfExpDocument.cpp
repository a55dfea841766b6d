// The renderer of a personal template of a document kind.

#include "modules/clientcards/documents/Tfr_SelfExpDocument.h"

#include "common/documents/TmkMenuTree.h"
#include "common/foundation/LeftMenu.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"

#include <fstream>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Writes a statement to the file the save dialog gives (a cancelled dialog writes nothing).
void OfferToSave(vcl::TComponent* owner, const std::string& defaultName, const std::string& text) {
    vcl::TSaveDialog dialog(owner);
    dialog.SetFileName(defaultName);
    if (!dialog.Execute()) return;
    // The file is opened in binary mode so the "\r\n" breaks inside a statement reach it
    // unchanged, and trunc replaces the content of a file that already exists.
    std::ofstream out(os::MapPath(dialog.FileName()), std::ios::binary | std::ios::trunc);
    out << text;
}

// The comparison is exact and case-sensitive, so a class name has to be listed letter for letter.
bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

} // namespace

// templateRow_ is declared before templateSource_ in the class, so the row already exists when its
// pointer is handed to the source, and the source is destroyed first. Swapping the two
// declarations would pass a pointer that has not been set yet.
Tfr_SelfExpDocument::Tfr_SelfExpDocument(vcl::TComponent* owner)
    : vcl::TFrame(owner), templateRow_(std::make_unique<data::TClientDataSet>()),
      templateSource_(std::make_unique<data::TDataSource>(templateRow_.get())) {
    SetName("fr_SelfExpDocument");
    SetBounds(0, 0, 900, 600);
    sqlWork_ = new TmySQL_Work(this);
    IML1 = new vcl::TImageList(this);
    common::AddLeftMenuGlyphs(*IML1);
    LeftPanel = new vcl::TRzPanel(this);
    LeftPanel->SetName("LeftMP");
    LeftPanel->SetParent(this);
    LeftPanel->SetWidth(220);
    LeftPanel->SetAlign(vcl::alLeft);
    Tree = new common::TmkMenuTree(LeftPanel);
    // Group items fall through here without effect; a click does something only on an item that
    // reports itself as a page.
    Tree->OnClick = [this](vcl::TObject*) {
        common::TmkItem* item = Tree->GetSelectedItem();
        if (item && item->IsPage()) OpenPage(item);
    };
    Pages = new common::TDocumentPG(this);
    Pages->SetParent(this);
    Pages->SetAlign(vcl::alClient);
    // inside a form the frame sizes the form to itself + 20 wide and + 30 high and docks into it
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The sizes are read before alClient is set, because docking makes the frame follow the
        // form. With the 900 by 600 bounds set above, the form gets a client area of 920 by 630.
        SetParent(form);
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        SetAlign(vcl::alClient);
    }
}

Tfr_SelfExpDocument::~Tfr_SelfExpDocument() {
    // The handler captures this, so it is detached before teardown begins and a late click cannot
    // reach a frame that is half gone.
    Tree->OnClick = nullptr;
    Destroying();
}

// The connection is kept twice: here for the datasets this class opens itself, and in the worker
// that creates their providers. Both have to point to the same server, otherwise a dataset would
// look for its provider in the wrong place.
void Tfr_SelfExpDocument::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    sqlWork_->SetRemoteServer(server);
}

// The provider is made first, then a dataset is opened on it under the same name with "ds" in
// front, so "clSave" is read through "dsclSave". The caller owns the open dataset, and an
// exception from any step passes through to the caller.
std::unique_ptr<data::TClientDataSet> Tfr_SelfExpDocument::OpenTemp(const std::string& provider,
                                                                    const std::string& text) {
    sqlWork_->MakeProvider(provider);
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetRemoteServer(remoteServer_);
    ds->SetProviderName("ds" + provider);
    ds->SetCommandText(text);
    ds->Open();
    return ds;
}

// The old menu and reference books are dropped, then three steps run: the menu, the template row
// and the books. Each has its own try block, so a failure in one does not keep the next from
// running. The lookup of the kind's key comes before those blocks, and an exception there leaves
// the method at once.
void Tfr_SelfExpDocument::Load_Left_Menu_of_Document() {
    Tree->Items().Clear();
    Tree->MenuItems().Clear();
    Tree->Spravochniks().Clear();
    Tree->SetImages(IML1);
    // The text NULL stays in place when the kind has no row or its IDGUID is null; the groups
    // query still runs with that text as the parent key.
    std::string kindGuid = "NULL";
    {
        auto ds = OpenTemp("clloppgcode",
                           " SELECT IDGUID FROM cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + TmySQL_Work::Quoted(DocKind));
        if (!ds->IsEmpty() && !ds->Fields()[0].IsNull()) kindGuid = ds->Fields()[0].AsString();
    }
    std::vector<std::string> errors;
    try {
        data::TClientDataSet groups;
        sqlWork_->OpenQuery("select * from cfg_mkn_newmodel where idf_p=" + TmySQL_Work::Quoted(kindGuid) +
                                " order by id",
                            "cldfgs", groups);
        sqlWork_->ShowErrors();
        // Testing Active() ends the loop immediately if the query left the dataset closed, instead
        // of reading fields that are not there.
        for (groups.First(); groups.Active() && !groups.Eof(); groups.Next()) {
            const std::string idf = groups.FieldByName("idf").AsString();
            common::TmkItem* group = Tree->AddItem(idf, groups.FieldByName("namef").AsString());
            // Groups and pages live in the same table and differ by parent: a group's idf_p is the
            // kind's key, a page's idf_p is the idf of its group. The pages are therefore read
            // with one query per group.
            auto pages = OpenTemp("cldetfgwsas", "select * from cfg_mkn_newmodel where idf_p=" +
                                                     TmySQL_Work::Quoted(idf) + " order by id");
            for (pages->First(); !pages->Eof(); pages->Next())
                Tree->AddChild(pages->FieldByName("idf").AsString(), pages->FieldByName("namef").AsString(), group);
        }
    } catch (const rtl::Exception& e) {
        errors.push_back(e.Message());
    }
    try {
        Prepear_Data_Table();
    } catch (const rtl::Exception& e) {
        errors.push_back("Prepear_Data_Table -> " + e.Message());
    }
    try {
        CreateDataSetsAndSource();
    } catch (const rtl::Exception& e) {
        errors.push_back("CreateDataSetsAndSource -> " + e.Message());
    }
    if (errors.empty()) return;
    std::string text;
    // Walking backwards puts the latest failure on top. If the menu and the books both fail, the
    // line starting "CreateDataSetsAndSource -> " comes first and the menu's message stands under
    // it.
    for (auto it = errors.rbegin(); it != errors.rend(); ++it) {
        if (!text.empty()) text += "\r\n";
        text += *it;
    }
    vcl::ShowMessage(text);
}

// Leaves templateRow_ open in insert or edit state, and SaveTemplate later picks its statement
// from that state. A failure of the procedure call is reported, and the method goes on with
// whatever table the base has.
void Tfr_SelfExpDocument::Prepear_Data_Table() {
    try {
        sqlWork_->MakeProvider("clloppgcodeEx");
        data::TClientDataSet ds;
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclloppgcodeEx");
        ds.SetCommandText("exec dbo.repl_pr_Create_Shablone_table " + TmySQL_Work::Quoted(DocKind));
        ds.Execute();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Err Create_Shablone_table_in_Base()");
    }
    // The name is reset on each call so that the table of an earlier DocKind cannot remain. A TNN
    // of 12 gives "repl_sh_12".
    tableName_ = "NULL";
    {
        auto ds = OpenTemp("clloppgcode",
                           " SELECT TNN FROM cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + TmySQL_Work::Quoted(DocKind));
        if (!ds->IsEmpty() && !ds->Fields()[0].IsNull()) tableName_ = "repl_sh_" + ds->Fields()[0].AsString();
    }
    // The text is kept in a variable because the error message and the file offered for saving
    // both need it.
    const std::string command = "select * from " + tableName_ + " where ids=" + TmySQL_Work::Quoted(Ids) +
                                " and idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic);
    auto& row = *templateRow_;
    // Closing first matters for the failure path too: if the open below throws, the row is in
    // neither insert nor edit state, so SaveTemplate writes nothing.
    row.Close();
    try {
        sqlWork_->MakeProvider("clShabloneDAta");
        row.SetRemoteServer(remoteServer_);
        row.SetProviderName("dsclShabloneDAta");
        row.SetCommandText(command);
        row.Open();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Err pCLData.Open:\r" + command + "\r" + e.Message(), vcl::mtError, vcl::mbOK);
        if (vcl::MessageDlg("Сохранить запрос?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) == vcl::mrYes)
            OfferToSave(this, "Error_sq.sql", command);
        return;
    }
    if (!row.IsEmpty()) {
        row.Edit();
    } else {
        // No stored row yet, so a new one is started with its two key fields filled in. They are
        // the same keys that the select above and the update built later search by.
        row.Insert();
        row.FieldByName("ids").SetAsString(Ids);
        row.FieldByName("idglobal_Clinic").SetAsString(IdGlobalClinic);
    }
}

// Makes one book for each field setting of the kind that names a reference book. BindLookup later
// finds the books by type and key, so this has to run before a page is opened.
void Tfr_SelfExpDocument::CreateDataSetsAndSource() {
    data::TClientDataSet list;
    sqlWork_->OpenQuery(TmySQL_Work::Lines({" SELECT HH_DOC_CODE, HH_SPR, IDSPR FROM cfg_MKUSER_GLOBAL ",
                                            " WHERE ((NOT (HH_SPR IS NULL))                         ",
                                            " OR (NOT (IDSPR IS NULL)) ) AND ",
                                            " HH_DOC_CODE = " + TmySQL_Work::Quoted(DocKind)}),
                        "clselfListSPRRRRRR", list);
    sqlWork_->ShowErrors();
    int n = 0;
    for (list.First(); list.Active() && !list.Eof(); list.Next()) {
        ++n;
        common::TmkSpravochnik* book = Tree->Spravochniks().Add(std::to_string(n));
        book->Source().SetDataSet(&book->Data());
        // HH_SPR wins when both columns are filled. BindLookup makes the same choice and builds
        // its key in the same way; if the two drift apart, Find no longer matches the book.
        if (!list.FieldByName("HH_SPR").IsNull()) {
            const std::string code = std::to_string(list.FieldByName("HH_SPR").AsInteger());
            book->SetSprType(0);
            book->SetKey(code);
            // the book's table by its own number
            std::string table;
            try {
                auto names = OpenTemp("clSave", "SELECT SS_NAME FROM cfg_AA_SS_TABLES WHERE SPR_CODE=" + code);
                if (!names->IsEmpty()) table = names->Fields()[0].AsString();
            } catch (const rtl::Exception& e) {
                vcl::ShowMessage(e.Message() + " > не могу открыть таблицу cfg_AA_SS_TABLES");
            }
            book->SetTableName(table);
            book->SetSqlText("select * from " + table);
            // The running number gives every book its own provider name, "clqqq1", "clqqq2" and so
            // on, as the books' datasets stay in use side by side.
            sqlWork_->OpenQuery(book->SqlText(), "clqqq" + std::to_string(n), book->Data());
            sqlWork_->ShowErrors();
        } else {
            const std::string key = list.FieldByName("IDSPR").AsString();
            book->SetSprType(1);
            book->SetKey(key);
            book->SetTableName("cfg_MKUSER_SPRVAL");
            // Books of this type share one table, so the rows are narrowed to the book's own key.
            book->SetSqlText("SELECT * FROM dbo.cfg_MKUSER_SPRVAL WHERE IDSPR=" + TmySQL_Work::Quoted(key));
            sqlWork_->OpenQuery(book->SqlText(), "clqqq" + std::to_string(n), book->Data());
            sqlWork_->ShowErrors();
        }
    }
}

void Tfr_SelfExpDocument::OpenPage(common::TmkItem* item) {
    // The tree reads the page layout itself, and SetRemoteServer of this frame does not pass the
    // connection on to it.
    Tree->SetRemoteServer(remoteServer_);
    // Pages are recognised by the item's address, not by code or caption, so a second click on the
    // same item returns to its tab with the controls already bound.
    for (const OpenedPage& page : opened_)
        if (page.Item == item) {
            Pages->SetActivePage(page.Sheet);
            return;
        }
    auto* sheet = new vcl::TTabSheet(Pages);
    // The sheet joins the page control before PageIndex() is read below, since the index depends
    // on its place there.
    sheet->SetPageControl(Pages);
    sheet->SetCaption(item->Caption());
    opened_.push_back({sheet, item});
    auto* panel = new vcl::TRzPanel(sheet);
    panel->SetParent(sheet);
    panel->SetAlign(vcl::alClient);
    Tree->LoadDataFrom_DBBlob(item->Code(), std::to_string(sheet->PageIndex()), panel);
    BindPanel(panel);
    Pages->SetActivePage(sheet);
}

void Tfr_SelfExpDocument::BindPanel(vcl::TWinControl* panel) {
    // The panel stays hidden while its controls are bound, so they do not repaint one by one.
    // Lookups may query the server during this, hence the hourglass.
    panel->SetVisible(false);
    {
        vcl::TScreenCursorScope busy(vcl::crHourGlass);
        for (int i = 0; i < panel->ComponentCount(); ++i) BindComponent(panel->Components(i));
    }
    panel->SetVisible(true);
}

// Two filters apply: the component has to be a data link, and its class name has to be listed.
// Anything else on the page keeps its own data source.
void Tfr_SelfExpDocument::BindComponent(vcl::TComponent* component) {
    const std::string cls = component->ClassName();
    auto* link = dynamic_cast<vcl::TDBControlLink*>(component);
    if (!link) return;
    if (IsOneOf(cls, {"TcxDBTextEdit", "TRzDBEdit", "TcxDBCheckBox", "TcxDBMemo", "TRzDBMemo", "TcxDBImage",
                      "TcxDBDateEdit", "TcxDBTimeEdit"})) {
        link->SetDataSource(templateSource_.get());
    } else if (cls == "TcxDBLookupComboBox") {
        // The data source is set before the lookup is tried, so the control shows and edits its
        // field even when no book is found.
        link->SetDataSource(templateSource_.get());
        common::Quietly([&] { BindLookup(component, link->DataField()); });
    }
}

void Tfr_SelfExpDocument::BindLookup(vcl::TComponent* component, const std::string& field) {
    auto setting = OpenTemp("clrontwer", TmySQL_Work::Lines({" SELECT * FROM cfg_MKUSER_GLOBAL  ",
                                                             " WHERE HH_NAMEFIELD=" + TmySQL_Work::Quoted(field) +
                                                                 " AND HH_DOC_CODE=" + TmySQL_Work::Quoted(DocKind)}));
    if (setting->IsEmpty()) return;
    // a system book by its number, else the user-value book by its key
    const bool system = !setting->FieldByName("HH_SPR").IsNull();
    const std::string key = system ? std::to_string(setting->FieldByName("HH_SPR").AsInteger())
                                   : setting->FieldByName("IDSPR").AsString();
    // Type 0 with the number as text, or type 1 with the IDSPR key: a HH_SPR of 12 looks for (0,
    // "12"). Without a match the control is left with no list from here.
    common::TmkSpravochnik* book = Tree->Spravochniks().Find(system ? 0 : 1, key);
    if (!book) return;
    // The cast is unchecked and relies on BindComponent calling this for "TcxDBLookupComboBox"
    // alone.
    auto* lookup = static_cast<vcl::TcxDBLookupComboBox*>(component);
    lookup->SetListSource(&book->Source());
    try {
        if (!book->Data().Active()) book->Data().Open();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    book->Source().SetDataSet(&book->Data());
}

// The column names come from a server procedure, first result column, and not from the open row.
// Both statement builders use this list, so it decides what gets written.
std::vector<std::string> Tfr_SelfExpDocument::ListedFields() {
    data::TClientDataSet fields;
    fields.SetRemoteServer(remoteServer_);
    sqlWork_->MakeProvider("clFldLstfrd");
    fields.SetProviderName("dsclFldLstfrd");
    fields.SetCommandText("exec dbo.pr_cl_shablone_list_fields_for_query " + TmySQL_Work::Quoted(DocKind));
    fields.Open();
    std::vector<std::string> names;
    for (fields.First(); !fields.Eof(); fields.Next()) names.push_back(fields.Fields()[0].AsString());
    return names;
}

// Columns and values grow in the same pass, which keeps them aligned by position. Names "ids" and
// "F1" give the columns "[ids],\r\n[F1]". A listed name that the template row lacks is written as
// NULL, so the two lists stay equally long.
std::string Tfr_SelfExpDocument::BuildInsert() {
    const std::vector<std::string> names = ListedFields();
    std::string columns, values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) columns += ",\r\n", values += ",";
        columns += "[" + names[i] + "]";
        data::TField* field = templateRow_->FindField(names[i]);
        values += field ? common::TmkMenuTree::fn_sql_get_value_to_string(*field) : std::string("NULL\r\n");
    }
    return " insert into  " + tableName_ + " (\r\n" + columns + "\r\n)\r\nvalues (" + values + ")";
}

std::string Tfr_SelfExpDocument::BuildUpdate() {
    std::string sets;
    for (const std::string& name : ListedFields()) {
        // These columns identify the row and are left out whatever their letter case; ids and
        // idglobal_clinic serve in the where clause instead.
        if (rtl::SameText(name, "rowguid") || rtl::SameText(name, "ids") || rtl::SameText(name, "idglobal_clinic"))
            continue;
        data::TField* field = templateRow_->FindField(name);
        // The comma depends on the text built so far and not on a counter, because skipped names
        // would otherwise leave a leading comma.
        if (!sets.empty()) sets += ",";
        sets += "[" + name + "]=" +
                (field ? common::TmkMenuTree::fn_sql_get_value_to_string(*field) : std::string("NULL\r\n"));
    }
    return "update  " + tableName_ + " \r\nset " + sets + " where idglobal_clinic=" +
           TmySQL_Work::Quoted(IdGlobalClinic) + " and ids=" + TmySQL_Work::Quoted(Ids);
}

// An exception does not leave this method: the failed statement is offered for saving, and the
// caller gets no sign of the failure.
void Tfr_SelfExpDocument::Execute(const std::string& statement) {
    try {
        sqlWork_->MakeProvider("clexdatafromsqltext");
        data::TClientDataSet ds;
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclexdatafromsqltext");
        ds.SetCommandText(statement);
        ds.Execute();
    } catch (const rtl::Exception&) {
        OfferToSave(this, "Ошибка запроса записи в базу.sql", statement);
    }
}

void Tfr_SelfExpDocument::SaveTemplate() {
    auto& row = *templateRow_;
    // The state is tested before Post, which takes the row back to browsing. A second call without
    // new changes therefore does nothing, and a later edit of an inserted row goes out as an
    // update.
    if (row.State() == data::TDataSetState::dsInsert) {
        row.Post();
        Execute(BuildInsert());
    } else if (row.State() == data::TDataSetState::dsEdit) {
        row.Post();
        Execute(BuildUpdate());
    }
}

} // namespace clientcards
