// The stock document editor (Tfrm_mkdocum.h).

#include "modules/storeroom/editor/Tfrm_mkdocum.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "vcl/Forms.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;

// The line grid's columns 14 to 16 (producer, sale price, sale tax), zero-based.
constexpr int kExpenseColumns[] = {13, 14, 15};

std::string Now(const char* format) {
    return rtl::FormatDateTime(format, rtl::Now());
}

} // namespace

// Each row ties TypeDoc and SubTypeDoc to the title, the two party boxes and a book button. List1
// and List2 must name an entry of ReferenceSets whose Kinds include the row's kind, or the box
// gets no list. Kind 7, for example, fixes ID_PSTOCK, offers SP_PRICHLIST for TAG_TRASH and gives
// btnBook2 the code 10002.
const std::vector<TStockKind>& StockKinds() {
    static const std::vector<TStockKind> kinds{
        {1, 1, "Документ Прихода Материалов от поставщика", "Поставщик", "TAG_POSTAV", "SP_POSTAVSHIK", false,
         "Склад", "ID_PSTOCK", "SP_SCLADTREE", true, true, 1, 10001},
        {1, 2, "Документ Приема Материалов Со Склада", "Грузоотправитель:", "TAG_STOCK", "SP_SCLADTREE", true,
         "Грузополучатель:", "ID_PSTOCK", "SP_SCLADTREE", true, false, 0, 0},
        {2, 5, "Документ Расхода Материалов Клиенту", "Склад списания:", "ID_PSTOCK", "SP_SCLADTREE", true,
         "Код дисконта клиента:", "ID_CLIENTA", "SP_CLIENTSV", true, false, 0, 0},
        {2, 6, "Документ Расхода Материалов На Др.Склад", "Списание со склада:", "ID_PSTOCK", "SP_SCLADTREE", true,
         "Грузополучатель:", "TAG_STOCK", "SP_SCLADTREE", false, false, 0, 0},
        {2, 7, "Документ Списания Материалов по причине", "Списание со склада:", "ID_PSTOCK", "SP_SCLADTREE", true,
         "Причина списания:", "TAG_TRASH", "SP_PRICHLIST", false, false, 2, 10002},
    };
    return kinds;
}

// Null for an unknown kind, which callers must test; a found pointer stays valid, since the table
// is static and const.
const TStockKind* FindStockKind(int kind) {
    for (const auto& k : StockKinds())
        if (k.Kind == kind) return &k;
    return nullptr;
}

// Name also makes the provider name, Code matches the tag of a book button, and Kinds lists the
// values of SubTypeDoc that load the set. For kind 5 that is SP_SCLADTREE and SP_CLIENTSV.
const std::vector<TReferenceSet>& ReferenceSets() {
    static const std::vector<TReferenceSet> sets{
        {"SP_POSTAVSHIK", "10001", "AA_D_POSTAVLIST", "ID_POSTAV", "N_POSTAV", {1}},
        {"SP_SCLADTREE", "10003", "V_AA_D_SCLADTREE", "ID_SCLAD", "N_SCLAD", {1, 2, 5, 6, 7}},
        {"SP_CLIENTSV", "10006", "V_VV_CLIENTS", "ID_CLIENT", "FIO", {5}},
        {"SP_PRICHLIST", "10002", "AA_D_PRICHLIST", "ID_PRICH", "N_PRICH", {7}},
    };
    return sets;
}

const vcl::TMethodTable<Tfrm_mkdocum>& Tfrm_mkdocum::Methods() {
    static const vcl::TMethodTable<Tfrm_mkdocum> table{
        {"btnSaveClick", &Tfrm_mkdocum::btnSaveClick},
        {"lbLogClick", &Tfrm_mkdocum::lbLogClick},
        {"imgCloseLogClick", &Tfrm_mkdocum::imgCloseLogClick},
        {"RzLogCaptionMouseDown", &Tfrm_mkdocum::RzLogCaptionMouseDown},
        {"btnAddLineClick", &Tfrm_mkdocum::btnAddLineClick},
        {"btnDeleteLineClick", &Tfrm_mkdocum::btnDeleteLineClick},
        {"btnRefreshClick", &Tfrm_mkdocum::btnRefreshClick},
        {"btnPriceTagsClick", &Tfrm_mkdocum::btnPriceTagsClick},
        {"miPriceCorrectionClick", &Tfrm_mkdocum::miPriceCorrectionClick},
        {"miMarkingCodesClick", &Tfrm_mkdocum::miMarkingCodesClick},
        {"RzEditorCaptionMouseDown", &Tfrm_mkdocum::RzEditorCaptionMouseDown},
        {"imgCloseEditorClick", &Tfrm_mkdocum::imgCloseEditorClick},
        {"RzEditorCornerClick", &Tfrm_mkdocum::RzEditorCornerClick}};
    return table;
}

Tfrm_mkdocum::Tfrm_mkdocum(vcl::TComponent* owner)
    : vcl::TForm(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), connection_(ownServer_.get()) {
    // Must run first, as the FindAs calls below look up the components it creates; BindLines in
    // turn needs the pointers they return.
    vcl::ReadFormFile(*this, "Tfrm_mkdocum.vfm", Methods());
    using vcl::FindAs;
    clDocumHist = &FindAs<vcl::TClientDataSetComponent>(*this, "clDocumHist")->DataSet();
    clMatersInDocum = &FindAs<vcl::TClientDataSetComponent>(*this, "clMatersInDocum")->DataSet();
    dsDocumHist = &FindAs<vcl::TDataSourceComponent>(*this, "dsDocumHist")->Source();
    RzCaptionBar = FindAs<vcl::TRzPanel>(*this, "RzCaptionBar");
    ImgKind = FindAs<vcl::TImage>(*this, "ImgKind");
    RzKindTitle = FindAs<vcl::TRzLabel>(*this, "RzKindTitle");
    edNB = FindAs<vcl::TcxDBTextEdit>(*this, "edNB");
    edDate = FindAs<vcl::TcxDBDateEdit>(*this, "edDate");
    edTime = FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edOsnovanie = FindAs<vcl::TcxDBTextEdit>(*this, "edOsnovanie");
    edCode = FindAs<vcl::TcxDBTextEdit>(*this, "edCode");
    cbSeeUchet = FindAs<vcl::TcxDBCheckBox>(*this, "cbSeeUchet");
    lbParty1 = FindAs<vcl::TRzLabel>(*this, "lbParty1");
    cbParty1 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbParty1");
    lbParty2 = FindAs<vcl::TRzLabel>(*this, "lbParty2");
    cbParty2 = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbParty2");
    btnBook1 = FindAs<vcl::TRzToolButton>(*this, "btnBook1");
    btnBook2 = FindAs<vcl::TRzToolButton>(*this, "btnBook2");
    btnSave = FindAs<vcl::TRzToolButton>(*this, "btnSave");
    btnAddLine = FindAs<vcl::TRzToolButton>(*this, "btnAddLine");
    btnDeleteLine = FindAs<vcl::TRzToolButton>(*this, "btnDeleteLine");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    RzLogPanel = FindAs<vcl::TRzPanel>(*this, "RzLogPanel");
    mmLog = FindAs<vcl::TMemo>(*this, "mmLog");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    btnRefresh = FindAs<vcl::TRzToolButton>(*this, "btnRefresh");
    btnPriceTags = FindAs<vcl::TRzToolButton>(*this, "btnPriceTags");
    RzEditorPanel = FindAs<vcl::TRzPanel>(*this, "RzEditorPanel");
    RzEditorClient = FindAs<vcl::TRzPanel>(*this, "RzEditorClient");
    RzEditorCorner = FindAs<vcl::TRzPanel>(*this, "RzEditorCorner");
    RzPricePanel = FindAs<vcl::TRzPanel>(*this, "RzPricePanel");
    RzPriceClient = FindAs<vcl::TRzPanel>(*this, "RzPriceClient");
    pmLines = FindAs<vcl::TPopupMenu>(*this, "pmLines");
    work_ = new TmySQL_Work(this);
    BindLines();
    DoCreate();
}

// The form's components are freed by the base class after this class's own members are gone. The
// line handlers capture this editor, so they are detached before a late post or insert could reach
// it.
Tfrm_mkdocum::~Tfrm_mkdocum() {
    clMatersInDocum->AfterPost = nullptr;
    clMatersInDocum->BeforePost = nullptr;
    clMatersInDocum->BeforeInsert = nullptr;
    // The boxes point at sources owned by references_, so they let go before the vector is
    // cleared.
    cbParty1->SetListSource(nullptr);
    cbParty2->SetListSource(nullptr);
    references_.clear();
    connection_ = nullptr;
}

void Tfrm_mkdocum::SetConnection(remote::TCustomRemoteServer* server) {
    connection_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(connection_);
}

// ---- the log

void Tfrm_mkdocum::AddLog(const std::string& text) {
    // The newest entry goes on top, so LogLines returns the entries in reverse order of time. In
    // the format nn is the minutes, while mm is the month.
    mmLog->Lines().Insert(0, Now("yyyymmdd hh:nn:ss.zzz") + " > " + text);
}

std::vector<std::string> Tfrm_mkdocum::LogLines() const {
    return mmLog->Lines().ToVector();
}

void Tfrm_mkdocum::lbLogClick(vcl::TObject*) {
    RzLogPanel->SetVisible(true);
    RzLogPanel->BringToFront();
}

void Tfrm_mkdocum::imgCloseLogClick(vcl::TObject*) {
    RzLogPanel->SetVisible(false);
}

void Tfrm_mkdocum::RzLogCaptionMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    vcl::ReleaseCapture();
    RzLogPanel->Perform(vcl::WM_SYSCOMMAND, 61458, 0);
}

// ---- the set-up

template <class F> void Tfrm_mkdocum::Step(const char* name, F&& body) {
    // A step that throws is logged under its name and the next one still runs, so a failed
    // reference list does not keep the document from loading.
    try {
        body();
    } catch (const std::exception& e) {
        AddLog(std::string(name) + " -> " + e.what());
    }
}

// The caller sets OpenMode, TypeDoc, SubTypeDoc and the ids first, because the steps read them.
void Tfrm_mkdocum::SET_MAIN_PROPERTES_OF_DOCUMENT() {
    clDocumHist->Close();
    if (TypeDoc == 1 && SubTypeDoc == 1) {
        btnBook1->SetTag(10001);
        cbSeeUchet->SetVisible(true);
        DBGridEh1->SetReadOnly(true); // the lines of a supplier receipt change through the goods entry only
    }
    // The order matters: SET_FIELDS_VALUES sets the button tags that BindBookButtons tests,
    // CreateDataSetsAndSource makes the sets that Open_All_Sprovochniks opens, and that step gives
    // clDocumHist its server before the document is queried.
    Step("SET_CAPTION_OF_FORM", [this] { SET_CAPTION_OF_FORM(); });
    Step("SET_FIELDS_VALUES", [this] { SET_FIELDS_VALUES(); });
    Step("CreateDataSetsAndSource", [this] { CreateDataSetsAndSource(); });
    Step("Open_All_Sprovochniks", [this] { Open_All_Sprovochniks(); });
    Step("CREATE_SOME_QUERES", [this] { CREATE_SOME_QUERES(); });
}

void Tfrm_mkdocum::SET_CAPTION_OF_FORM() {
    static const char* const captions[] = {"Режим ввода (новый)", "Режим ввода (редактирование)", "Режим просмотра"};
    // Modes count from 1 and the array from 0, so mode 2 takes captions[1]. The image list is
    // indexed by the mode itself for the form's icon and by the kind for ImgKind, so the two share
    // its numbering.
    if (OpenMode >= 1 && OpenMode <= 3) SetCaption(captions[OpenMode - 1]);
    if (ImageList1->Count() > OpenMode) ImageList1->GetBitmap(OpenMode, Icon().Bitmap());
    if (const TStockKind* kind = FindStockKind(SubTypeDoc)) {
        RzKindTitle->SetCaption(kind->Title);
        if (ImageList1->Count() > kind->Kind) ImageList1->GetBitmap(kind->Kind, ImgKind->Picture().Bitmap());
    }
}

void Tfrm_mkdocum::SET_FIELDS_VALUES() {
    const TStockKind* kind = FindStockKind(SubTypeDoc);
    btnBook1->SetVisible(kind && kind->BookButton == 1);
    btnBook2->SetVisible(kind && kind->BookButton == 2);
    if (!kind) return;
    if (kind->BookButton == 1) btnBook1->SetTag(kind->BookCode);
    if (kind->BookButton == 2) btnBook2->SetTag(kind->BookCode);
    lbParty1->SetCaption(kind->Label1);
    cbParty1->SetDataField(kind->Field1);
    cbParty1->SetReadOnly(kind->Fixed1);
    cbParty1->SetEnabled(!kind->Fixed1);
    lbParty2->SetCaption(kind->Label2);
    cbParty2->SetDataField(kind->Field2);
    // A hidden second party is read-only too but stays bound: for kind 1 cbParty2 keeps ID_PSTOCK,
    // which CreateNewDocument fills in.
    cbParty2->SetReadOnly(kind->Fixed2 || kind->Hidden2);
    cbParty2->SetEnabled(!kind->Fixed2);
    cbParty2->SetVisible(!kind->Hidden2);
    lbParty2->SetVisible(!kind->Hidden2);
}

void Tfrm_mkdocum::CreateDataSetsAndSource() {
    // Detached before the clear, since the old sources are destroyed with the vector; this lets
    // the step be run again.
    cbParty1->SetListSource(nullptr);
    cbParty2->SetListSource(nullptr);
    references_.clear();
    for (const auto& set : ReferenceSets()) {
        bool used = false;
        for (int k : set.Kinds) used = used || k == SubTypeDoc;
        if (!used) continue;
        Reference r;
        r.Name = set.Name;
        r.Code = set.Code;
        // Held through pointers, so growth of references_ moves the entries but not the sets and
        // sources; the addresses given to the boxes stay valid.
        r.Set = std::make_unique<data::TClientDataSet>();
        r.Set->SetName(set.Name);
        // Must be "ds" plus the name passed to MakeProvider in Open_All_Sprovochniks: SP_CLIENTSV
        // becomes dsSP_CLIENTSV.
        r.Set->SetProviderName(std::string("ds") + set.Name);
        r.Set->SetCommandText(std::string(" SELECT * FROM ") + set.Table);
        r.Source = std::make_unique<data::TDataSource>();
        r.Source->SetDataSet(r.Set.get());
        references_.push_back(std::move(r));
    }
    const TStockKind* kind = FindStockKind(SubTypeDoc);
    if (kind) {
        // Runs after the vector is filled, as it searches there. In kinds 2 and 6 both boxes name
        // SP_SCLADTREE and so share one set and one source.
        auto bind = [this](vcl::TcxDBLookupComboBox& box, const char* list) {
            for (const auto& set : ReferenceSets())
                if (std::string(set.Name) == list)
                    for (auto& r : references_)
                        if (r.Name == list) {
                            box.SetListSource(r.Source.get());
                            box.SetKeyField(set.KeyField);
                            box.SetListField(set.ShownField);
                        }
        };
        bind(*cbParty1, kind->List1);
        bind(*cbParty2, kind->List2);
    }
    BindBookButtons();
}

// Takes in each tool button the form owns with a tag above 0, not just btnBook1 and btnBook2, and
// replaces its OnClick. The tag is read at the click, so a later change is followed.
void Tfrm_mkdocum::BindBookButtons() {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<vcl::TRzToolButton*>(Components(i)); button && button->Tag() > 0) {
            button->SetHint("Открыть справочник ");
            button->OnClick = [this, button](vcl::TObject*) { OpenRefBook(std::to_string(button->Tag())); };
        }
}

void Tfrm_mkdocum::Open_All_Sprovochniks() {
    clDocumHist->SetRemoteServer(connection_);
    clMatersInDocum->SetRemoteServer(connection_);
    for (auto& r : references_) {
        r.Set->SetRemoteServer(connection_);
        // The provider has to exist on the server before Open asks for it by name. An exception in
        // the loop ends it, and the Step around this method logs the failure.
        work_->MakeProvider(r.Name);
        r.Set->Close();
        r.Set->Open();
    }
}

data::TClientDataSet* Tfrm_mkdocum::ReferenceSet(const std::string& name) const {
    for (const auto& r : references_)
        if (r.Name == name) return r.Set.get();
    return nullptr;
}

void Tfrm_mkdocum::CREATE_SOME_QUERES() {
    switch (OpenMode) {
    case 1:
        CreateNewDocument();
        break;
    case 2:
        LoadForEdit();
        break;
    case 3:
        LoadForView();
        break;
    default:
        break;
    }
}

std::string Tfrm_mkdocum::HeaderBatch(const std::string& documId) const {
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_ID_DOCUM uniqueidentifier;",
                               "set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId) + ";",
                               "set @gl_ID_DOCUM=" + TmySQL_Work::Quoted(documId),
                               "exec [dbo].[prsys_stock_select_repl_AA_D_STOCKDOCUMS] @gl_ID_DOCUM,@idglobal_Clinic;"});
}

void Tfrm_mkdocum::LoadForEdit() {
    clDocumHist->Close();
    work_->OpenQuery(HeaderBatch(DocumId), "clDocumHist", *clDocumHist);
    work_->ShowErrors();
    // TypeDoc and DocumId follow the stored row, but DocumCode and LinesClinicId do not, so the
    // caller must have set those for the lines to be found. TypeDoc has to be right before
    // LoadMaterialsInDocument, which shows the expense columns by it.
    if (clDocumHist->Active() && !clDocumHist->IsEmpty()) {
        TypeDoc = clDocumHist->FieldByName("TYPE_DOC").AsInteger();
        DocumId = clDocumHist->FieldByName("gl_id_docum").AsString();
    }
    LoadMaterialsInDocument();
}

void Tfrm_mkdocum::LoadForView() {
    clDocumHist->SetReadOnly(true);
    LoadForEdit();
    // Also stops the Insert key and the grid's cell button, whose handlers in BindLines test this
    // button.
    btnAddLine->SetEnabled(false);
    btnDeleteLine->SetEnabled(false);
    btnSave->SetEnabled(false);
    DBGridEh1->SetReadOnly(true);
}

// Gets a number from the server, opens the header query under a new id for its fields and appends
// a row. The header stays in insert state and is not stored until SaveMainDocumentData, which the
// save button and AddLines call.
void Tfrm_mkdocum::CreateNewDocument() {
    data::TClientDataSet number;
    // The procedure returns the number in an output parameter, so the final select is needed to
    // bring it back as a row, whose field 0 is read below. The number is asked for
    // CurrentClinicId, while the header gets ClinicId.
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @DT datetime;",
                                         "declare @idType_Docum int;", "declare @idSubType_Docum int;",
                                         "declare @new_Docum_Code nvarchar(50);",
                                         "set @DT='" + Now("yyyymmdd hh:nn:ss") + "'",
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(CurrentClinicId),
                                         "set @idType_Docum=" + std::to_string(TypeDoc),
                                         "set @idSubType_Docum=" + std::to_string(SubTypeDoc),
                                         "exec [dbo].[prsys_GeneratorStockDocumCode] @idglobal_Clinic,@idType_Docum, "
                                         "@idSubType_Docum,@DT,@new_Docum_Code=@new_Docum_Code output;",
                                         "select @new_Docum_Code;"}),
                     "clEdfrsd", number);
    work_->ShowErrors();
    const std::string code = number.Active() && !number.IsEmpty() ? number.Fields()[0].AsString() : std::string();
    const std::string guid = work_->NewGUID();

    clDocumHist->Close();
    work_->OpenQuery(HeaderBatch(guid), "clDocumHist", *clDocumHist);
    // LoadMaterialsInDocument at the end reads DocumCode and LinesClinicId, so they must change
    // here with the document, or the lines would be sought under the previous values.
    DocumId = guid;
    DocumCode = code;
    LinesClinicId = ClinicId;
    auto& h = *clDocumHist;
    h.Append();
    h.FieldByName("DOCUM_CODE").SetAsString(code);
    h.FieldByName("idglobal_Clinic").SetAsString(ClinicId);
    h.FieldByName("gl_ID_DOCUM").SetAsString(guid);
    h.FieldByName("TYPE_DOC").SetAsInteger(TypeDoc);
    h.FieldByName("SUBTYPE_DOC").SetAsInteger(SubTypeDoc);
    h.FieldByName("DT").SetAsDateTime(rtl::Now());
    // Kind 1 with the code 123 gets the NB "Пр-123". Kind 5 gets "Кл-" with CallerDocumCode when
    // there is one, else with the new code. Kinds 6 and 7 get the stock and no NB here.
    switch (SubTypeDoc) {
    case 1:
        h.FieldByName("ID_PSTOCK").SetAsInteger(StockId);
        h.FieldByName("NB").SetAsString("Пр-" + code);
        break;
    case 5:
        h.FieldByName("ID_PSTOCK").SetAsInteger(StockId);
        h.FieldByName("TAG_DOCUMENT").SetAsString(TagDocument);
        h.FieldByName("NB").SetAsString("Кл-" + (CallerDocumCode.empty() ? code : CallerDocumCode));
        break;
    case 6:
    case 7:
        h.FieldByName("ID_PSTOCK").SetAsInteger(StockId);
        break;
    default:
        break;
    }
    LoadMaterialsInDocument();
}

// ---- saving and the lines (their commands: DocumentLines.cpp)

void Tfrm_mkdocum::SaveMainDocumentData() {
    auto& h = *clDocumHist;
    // Kept before Post, which returns the data set to browse state and so loses the difference
    // between insert and edit.
    const auto state = h.State();
    // A header that is not being edited sends nothing, so AddLines can call this before each new
    // line.
    if (state != data::TDataSetState::dsInsert && state != data::TDataSetState::dsEdit) return;
    const bool inserting = state == data::TDataSetState::dsInsert;
    if (inserting) AddLog("Постим...");
    h.Post();
    if (inserting) AddLog("Запостили.");
    work_->TableName = "repl_AA_D_STOCKDOCUMS";
    work_->SetDefaultDataSet(&h);
    if (inserting) AddLog("Кодим... ");
    work_->Errors().Clear();
    work_->ExecSQL(inserting ? work_->GetInsertSQLUniversal() : work_->GetUpdateSQLUniversal());
    // AddLines looks at the error count left by this statement to decide whether a line may be
    // added.
    work_->ShowErrors();
}

void Tfrm_mkdocum::btnSaveClick(vcl::TObject*) {
    SaveMainDocumentData();
}

void Tfrm_mkdocum::LoadMaterialsInDocument() {
    // The expense columns show for TypeDoc 2 only. The test against Count lets a grid with fewer
    // columns pass.
    for (int index : kExpenseColumns)
        if (index < DBGridEh1->ColumnsCollection().Count()) DBGridEh1->Columns(index).SetVisible(TypeDoc == 2);
    // The lines are found by DocumCode and LinesClinicId, not by DocumId. The set is filled anew,
    // so the current row is lost; RefreshMaterials is the caller that puts it back.
    work_->OpenQuery(TmySQL_Work::Lines({"declare @docum_Code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @docum_Code=" + TmySQL_Work::QuotedN(DocumCode) + ";",
                                         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(LinesClinicId) + ";",
                                         "exec dbo.prsys_stock_listMaterialsInDocument @docum_Code,@idglobal_Clinic;"}),
                     "clMatersInDocum", *clMatersInDocum);
    work_->ShowErrors();
}

// ---- numbers and reference books

std::string Tfrm_mkdocum::GenerateStockDocumCode() {
    const std::string day = Now("yyyymmdd");
    int filial = 0;
    {
        // The inner block closes the registry before the server is called. Without the key filial
        // stays 0; a key whose IDF cannot be read gives 1. The false argument keeps a missing key
        // from being created.
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        if (registry.OpenKey("\\Software\\Corvalt\\Main", false)) {
            try {
                filial = registry.ReadInteger("IDF");
            } catch (const rtl::Exception&) {
                filial = 1;
            }
        }
    }
    rtl::Variant made;
    connection_->AppServer()->Call("MakeProvider", {std::string("clgenIdc"), com::ByRef(made)});
    data::TClientDataSet ds;
    ds.SetProviderName("dsclgenIdc");
    ds.SetRemoteServer(connection_);
    ds.SetCommandText("exec [dbo].[pr_fn_generator_n_STOCK_DOCUM_CODE] '" + day + "'," + std::to_string(TypeDoc) + "," +
                      std::to_string(SubTypeDoc) + "," + std::to_string(filial));
    ds.Open();
    return ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString();
}

void Tfrm_mkdocum::OpenRefBook(const std::string& code) {
    const TReferenceSet* set = nullptr;
    for (const auto& s : ReferenceSets())
        if (code == s.Code) set = &s;
    if (!set) return;
    // Stays 0 when Login has no row or the query fails; the failure is logged and the book opens
    // all the same.
    int userId = 0;
    {
        work_->MakeProvider("clgetusgr");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclgetusgr");
        ds.SetRemoteServer(connection_);
        ds.SetCommandText("select ID from repl_mkuser where idglobal_clinic=dbo.GetClinicID() and mklog=:mklog");
        ds.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(Login);
        try {
            ds.Open();
            if (!ds.IsEmpty()) userId = ds.Fields()[0].AsInteger();
        } catch (const rtl::Exception& e) {
            AddLog("OpenRefBook -> " + std::string(e.what()));
        }
    }
    common::CallRefBook(common::RefBookEntry::LoadSpravN, set->Table, connection_, userId, "! Exception error: ");
    // The user may have changed the book, so the set with this code is read again for the boxes. A
    // set the current kind does not use is not in references_, and then nothing is reloaded.
    for (auto& r : references_)
        if (r.Code == code) {
            r.Set->Close();
            r.Set->Open();
        }
}

} // namespace storeroom
