// The import of a supplier's e-invoice (Tfr_xml_nakladn.h).

#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"

#include "modules/storeroom/exchange/ExchangePanels.h"
#include "modules/storeroom/exchange/Synonyms.h"
#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"
#include "modules/storeroom/window/StockNames.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Takes a supplier's invoice from Reader into the database and leads it to a stock document.
// StoreReaderData sends the document and its positions in T-SQL batches and gives the load a
// process id, IdProc; ImportIntoStock then fills clDatSee with the rows and their material, unit
// and link ids. ApplyState counts what is missing in them and switches the buttons, so a document
// can be created only when nothing is missing, no position failed and none was created yet. The
// fixing tools mostly change data on the server and call ImportIntoStock again with the same
// IdProc. The one row of clNaklDat holds the user's choices for the new document.
const rtl::TFormatSettings& Point() {
    // T-SQL takes only a point in a number. With a regional comma, 12.5 would be written 12,5, and
    // the comma would end the value.
    static const rtl::TFormatSettings s = [] {
        rtl::TFormatSettings f;
        f.DecimalSeparator = '.';
        return f;
    }();
    return s;
}

// A field as a T-SQL value: an N'...' literal with the quotes doubled, a number we format, or null.
std::string TextValue(const data::TField& f) { return f.IsNull() ? "null" : TmySQL_Work::QuotedN(f.AsString()); }
std::string IntValue(const data::TField& f) { return f.IsNull() ? "null" : std::to_string(f.AsInteger()); }
// Goes through Currency, which keeps four decimals exactly as the SQL type money does, so no
// binary rounding creeps into prices.
std::string MoneyValue(const data::TField& f) { return f.IsNull() ? "null" : rtl::CurrToStr(f.AsCurrency(), Point()); }
// Infinity and NaN have no T-SQL literal, so they are sent as null just like an empty field.
std::string FloatValue(const data::TField& f) {
    if (f.IsNull()) return "null";
    const double d = f.AsFloat();
    return std::isfinite(d) ? rtl::FloatToStr(d, Point()) : "null";
}

} // namespace

// Pairs the handler names used in the form file with methods; renaming a handler means changing
// the string here and in the form file. GridCellParams and EdismListKeyUp are absent because the
// constructor connects them itself.
const vcl::TMethodTable<Tfr_xml_nakladn>& Tfr_xml_nakladn::Methods() {
    static const vcl::TMethodTable<Tfr_xml_nakladn> table{
        {"btnLoadClick", &Tfr_xml_nakladn::btnLoadClick},
        {"btnLogClick", &Tfr_xml_nakladn::btnLogClick},
        {"btnHandlerClick", &Tfr_xml_nakladn::btnHandlerClick},
        {"btnCloseClick", &Tfr_xml_nakladn::btnCloseClick},
        {"btnCreateClick", &Tfr_xml_nakladn::btnCreateClick},
        {"btnApplyAllClick", &Tfr_xml_nakladn::btnApplyAllClick},
        {"btnSinonimsClick", &Tfr_xml_nakladn::btnSinonimsClick},
        {"cbWriteOffClick", &Tfr_xml_nakladn::cbWriteOffClick},
        {"miAutoLinksClick", &Tfr_xml_nakladn::miAutoLinksClick},
        {"miNewUnitsClick", &Tfr_xml_nakladn::miNewUnitsClick},
        {"miPriceInfoClick", &Tfr_xml_nakladn::miPriceInfoClick},
        {"miCopyNameClick", &Tfr_xml_nakladn::miCopyNameClick},
        {"miUpdatePriceClick", &Tfr_xml_nakladn::miUpdatePriceClick},
        {"miLinkClick", &Tfr_xml_nakladn::miLinkClick},
        {"miSinonimsMaterialsClick", &Tfr_xml_nakladn::miSinonimsMaterialsClick},
        {"miSinonimsUnitsClick", &Tfr_xml_nakladn::miSinonimsUnitsClick},
        {"DBGridEh1DblClick", &Tfr_xml_nakladn::DBGridEh1DblClick}};
    return table;
}

Tfr_xml_nakladn::Tfr_xml_nakladn(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    vcl::ReadFormFile(*this, "Tfr_xml_nakladn.vfm", Methods());
    using vcl::FindAs;
    clDatSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clDatSee")->DataSet();
    clNaklDat = &FindAs<vcl::TClientDataSetComponent>(*this, "clNaklDat")->DataSet();
    clPostavGoSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clPostavGoSee")->DataSet();
    clTypeCategors = &FindAs<vcl::TClientDataSetComponent>(*this, "clTypeCategors")->DataSet();
    clPrichSpisanie = &FindAs<vcl::TClientDataSetComponent>(*this, "clPrichSpisanie")->DataSet();
    dsDatSee_ = &FindAs<vcl::TDataSourceComponent>(*this, "dsDatSee")->Source();
    pnlTop = FindAs<vcl::TRzPanel>(*this, "pnlTop");
    btnLoad = FindAs<vcl::TRzButton>(*this, "btnLoad");
    btnSinonims = FindAs<vcl::TRzButton>(*this, "btnSinonims");
    btnLog = FindAs<vcl::TRzButton>(*this, "btnLog");
    btnHandler = FindAs<vcl::TRzButton>(*this, "btnHandler");
    btnClose = FindAs<vcl::TRzButton>(*this, "btnClose");
    cbWriteOff = FindAs<vcl::TCheckBox>(*this, "cbWriteOff");
    pnlPostav = FindAs<vcl::TRzPanel>(*this, "pnlPostav");
    cbPostav = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbPostav");
    edDate = FindAs<vcl::TcxDBDateEdit>(*this, "edDate");
    cbCategor = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbCategor");
    edPersent = FindAs<vcl::TcxDBTextEdit>(*this, "edPersent");
    btnApplyAll = FindAs<vcl::TRzButton>(*this, "btnApplyAll");
    pnlSpisanie = FindAs<vcl::TRzPanel>(*this, "pnlSpisanie");
    cbPrich = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbPrich");
    edDateSp = FindAs<vcl::TcxDBDateEdit>(*this, "edDateSp");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    pnlBottom = FindAs<vcl::TRzPanel>(*this, "pnlBottom");
    lbStatus = FindAs<vcl::TRzLabel>(*this, "lbStatus");
    cbSaveBatch = FindAs<vcl::TCheckBox>(*this, "cbSaveBatch");
    btnCreate = FindAs<vcl::TRzButton>(*this, "btnCreate");

    // The key and list columns named for these three boxes must stay among the columns that
    // LoadLookups selects, or the boxes find nothing to show.
    cbPostav->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsPostav")->Source());
    cbPostav->SetKeyField("id_postav");
    cbPostav->SetListField("n_postav");
    cbCategor->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsCategor")->Source());
    cbCategor->SetKeyField("idCategor");
    cbCategor->SetListField("NameCategor");
    cbPrich->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsPrich")->Source());
    cbPrich->SetKeyField("ID_PRICH");
    cbPrich->SetListField("N_PRICH");
    // Adapts the grid's colour type to the plain unsigned that GridCellParams takes. The value is
    // copied in first, so a cell that matches no rule gets its own background back.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                        vcl::TGridDrawState) {
        unsigned color = static_cast<unsigned>(bg);
        GridCellParams(s, c, f, color);
        bg = static_cast<vcl::TColor>(color);
    };

    // Only a plain TForm, made just to host the frame, is sized to fit it. A form of a derived
    // class keeps its own size.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner); form && form->ClassName() == "TForm") {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    SQLWork = new TmySQL_Work(this);
    // server_ is remembered apart from SQLWork because the editors and panels opened later are
    // given the same connection.
    server_ = ownServer_.get();
    SQLWork->SetRemoteServer(server_);
    btnSinonims->SetEnabled(false);
    btnCreate->SetEnabled(false);
    // Mode 1 is the stock's own exchange file. Modes 2 and 3 read containers and mode 4 a single
    // XML file, as LoadReaderBased shows.
    LoadMode = 1;
    IsWriteOff = false;
    Reader = new Tmk_1CXMLClass(this);
    Reader->SetLogFileName("c:\\corvalt\\logs\\1c_xml.log");
    // Needs IsWriteOff to be set already, as it picks the button's caption and the visible panel
    // from it.
    ApplyDocumentKind();
    PricePanel = new TmkPanel_PriceInfo(this);
    LogPanel = new TmkPanel_Logs(this);
    UnitsPanel = new TmkPanel_SprEdismer(this);
    // Enter in the unit list has to change the current invoice row, which the panel knows nothing
    // of, so the key is passed on to the frame.
    UnitsPanel->List->DBGridEh1->OnKeyUp = [this](vcl::TObject* s, int& key, vcl::TShiftState shift) {
        EdismListKeyUp(s, key, static_cast<unsigned>(shift));
    };
    // The casts give the braces one element type; three different pointer types would not form a
    // list to loop over.
    for (common::TmkS_CustomFormPanel* p : {static_cast<common::TmkS_CustomFormPanel*>(PricePanel),
                                            static_cast<common::TmkS_CustomFormPanel*>(LogPanel),
                                            static_cast<common::TmkS_CustomFormPanel*>(UnitsPanel)}) {
        p->SetParent(this);
        p->SetPanelSize(800, 400);
        // Centres the panel in the frame: at a width of 1000 the left edge is (1000 − 800) / 2 =
        // 100.
        p->SetLeft((Width() - 800) / 2);
        p->SetTop((Height() - 400) / 2);
        p->SetVisible(false);
    }
    Reader->LogView = LogPanel->Memo;
    lbStatus->SetCaption("Данные не выбраны");
}

Tfr_xml_nakladn::~Tfr_xml_nakladn() {
    // The memo belongs to LogPanel, and the owned components are destroyed after this body.
    // Clearing the pointer keeps Reader from writing to a memo that is already gone.
    if (Reader) Reader->LogView = nullptr;
    // The boxes let go of their list sources while the frame's components still exist, so the
    // order of their destruction does not matter.
    cbPostav->SetListSource(nullptr);
    cbCategor->SetListSource(nullptr);
    cbPrich->SetListSource(nullptr);
}

void Tfr_xml_nakladn::SetServer(remote::TCustomRemoteServer* server) {
    // A null server means going back to the frame's own connection, so server_ is not left null.
    server_ = server ? server : ownServer_.get();
    SQLWork->SetRemoteServer(server_);
    PricePanel->List->RemoteServer = server_;
}

void Tfr_xml_nakladn::RunBatch(const std::string& batch, bool offer) {
    // Old errors are cleared first, so that afterwards ErrorCount speaks of this batch alone. With
    // offer false the caller has to check it.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (offer && SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_xml_nakladn::CloseWith(int result) {
    // Has an effect only when the owner is a form. In a frame hosted by another control the call
    // does nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// ---- loading

void Tfr_xml_nakladn::LoadFromFile() {
    try {
        // An exception from either way of loading is shown and the batch is dropped, so that a
        // half-stored invoice cannot be turned into a document.
        if (LoadMode == 1)
            LoadOwnFormat();
        else
            LoadReaderBased();
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
        ForgetBatch();
    }
    // Guarded separately, so a failure here still lets the lists load. This also runs after a
    // cancelled file dialog: the earlier batch can remain, but the choices in the header row start
    // afresh.
    try {
        CreateHeaderDataSet();
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("CreateTmpNakladDataSet() -> ") + e.what());
    }
    LoadLookups();
    // Does nothing while clDatSee is closed, which leaves the caption set by ForgetBatch in place.
    ApplyState();
}

void Tfr_xml_nakladn::LoadReaderBased() {
    // Modes 2 and 4 write a heading to the log; mode 3 reads a container like mode 2 but without
    // one.
    if (LoadMode == 2 || LoadMode == 4) {
        Reader->AddLog("==========================");
        Reader->AddLog(LoadMode == 2 ? "=== Open_1C_XMLFile(); ===" : "=== Open_SPiSZ_XMLFile(); ===");
        Reader->AddLog("==========================");
    }
    if (LoadMode == 4)
        Reader->OpenXMLFile();
    else
        Reader->OpenZipContainer();
    // Nothing was loaded, so the previous batch is forgotten too. Otherwise its rows could pass
    // for those of the file just chosen.
    if (!Reader->Loaded) {
        ForgetBatch();
        return;
    }
    lbStatus->SetCaption("Данные выбраны");
    StoreReaderData();
}

// Only builds the text; StoreReaderData runs it. The caller supplies the id because each position
// batch has to refer to the same document.
std::string Tfr_xml_nakladn::DocumentBatch(const std::string& idDocument) const {
    // The date is written as yyyymmdd, which SQL Server reads the same under every language and
    // date-order setting. @dtPut is taken from the server's clock, not this computer's.
    return TmySQL_Work::Lines(
        {"declare @gl_idXMLDocument uniqueidentifier;", "declare @dtDocument datetime;",
         "declare @NamePostav nvarchar(250);", "declare @InnPostav nvarchar(50);",
         "declare @NomberDocument nvarchar(150);", "declare @dtPut datetime;",
         "set @gl_idXMLDocument=" + TmySQL_Work::Quoted(idDocument) + ";",
         "set @dtDocument='" + rtl::FormatDateTime("yyyymmdd", Reader->DocDate) + "';",
         "set @NamePostav=" + TmySQL_Work::QuotedN(Reader->SupplierName) + ";",
         "set @InnPostav=" + TmySQL_Work::QuotedN(Reader->SupplierINN) + ";",
         "set @NomberDocument=" + TmySQL_Work::QuotedN(Reader->DocNumber) + ";", "set @dtPut=getDate();",
         "exec [dbo].[pr_cl_tab_ins_tmp_xmlDocument] "
         "@gl_idXMLDocument,@dtDocument,@NamePostav,@InnPostav,@NomberDocument,@dtPut;"});
}

// Describes the current row of Reader->Positions, so the caller has to move through the dataset.
// The variables are declared anew in each text because every position is sent as a batch of its
// own.
std::string Tfr_xml_nakladn::PositionBatch(const std::string& idPosition, const std::string& idDocument) const {
    const auto& p = *Reader->Positions;
    // the single file and the stock's own exchange file carry the codes
    const bool withCodes = LoadMode == 4 || LoadMode == 1;
    std::string b = TmySQL_Work::Lines(
        {"declare @gl_idPosition uniqueidentifier;", "declare @gl_idXmlDocument uniqueidentifier;",
         "declare @idPosition int;", "declare @NameMaterial nvarchar (250);", "declare @NameEdism nvarchar (50);",
         "declare @CountCnt int;", "declare @PriceMat money;", "declare @StoimBesNDS money;",
         "declare @StoimWithNDS money;", "declare @nalogST nvarchar(50);", "declare @sumNDS money;"});
    if (withCodes) b += "\r\n" + TmySQL_Work::Lines({"declare @gtin nvarchar(300);", "declare @product_code nvarchar(150);"});
    b += "\r\n" + TmySQL_Work::Lines({
        "set @gl_idPosition=" + TmySQL_Work::Quoted(idPosition) + ";",
        "set @gl_idXmlDocument=" + TmySQL_Work::Quoted(idDocument) + ";",
        "set @idPosition=" + IntValue(p.FieldByName("idPosition")) + ";",
        "set @NameMaterial=" + TextValue(p.FieldByName("NameMaterial")) + ";",
        "set @NameEdism=" + TextValue(p.FieldByName("NameEdism")) + ";",
        "set @CountCnt=" + IntValue(p.FieldByName("CountCnt")) + ";",
        "set @PriceMat=" + MoneyValue(p.FieldByName("PriceMat")) + ";",
        "set @StoimBesNDS=" + MoneyValue(p.FieldByName("StoimBesNDS")) + ";",
        "set @StoimWithNDS=" + MoneyValue(p.FieldByName("StoimWithNDS")) + ";",
        "set @nalogST=" + TextValue(p.FieldByName("nalogST")) + ";",
        "set @sumNDS=" + MoneyValue(p.FieldByName("SumNDS")) + ";"});
    if (withCodes) {
        // Treats an empty code like a missing one and sends null, whereas TextValue would send an
        // empty literal.
        auto nullable = [&](const char* field) {
            const auto& f = p.FieldByName(field);
            return f.IsNull() || f.AsString().empty() ? std::string("null") : TmySQL_Work::QuotedN(f.AsString());
        };
        b += "\r\n" + TmySQL_Work::Lines({"set @gtin=" + nullable("GTIN") + ";",
                                          "set @product_code=" + nullable("product_code") + ";"});
    }
    // The arguments are matched by position, not by name: @sumNDS comes before @nalogST here
    // although the variables are set the other way round. Eleven are listed, and the two codes
    // complete the thirteen.
    b += "\r\nexec [dbo].[pr_cl_tab_ins_tmp_xmlDocumentMaterials] "
         "@gl_idPosition,@gl_idXmlDocument,@idPosition,@NameMaterial,@NameEdism,@CountCnt,@PriceMat,@StoimBesNDS,"
         "@StoimWithNDS, @sumNDS, @nalogST";
    // the containers carry no codes: both go as null (the procedure takes all thirteen)
    if (LoadMode == 2 || LoadMode == 3) b += ", null, null";
    // Modes 1 and 4 pass the codes while 2 and 3 add nulls above, so exactly one of the two
    // branches applies in modes 1 to 4.
    if (withCodes) b += ", @gtin, @product_code";
    return b + ";";
}

void Tfr_xml_nakladn::StoreReaderData() {
    // Both values belong to the previous load. Left alone, an old failure or an already created
    // document would keep the create button off for the new invoice.
    FailedPositions = 0;
    Created = false;
    // One id joins the document to its positions, which get ids of their own in the loop.
    const std::string document = SQLWork->NewGUID();
    RunBatch(DocumentBatch(document), true);
    auto& p = *Reader->Positions;
    for (p.First(); !p.Eof(); p.Next()) {
        // Cleared for each position, so that the checks below do not count an earlier position's
        // error again.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(PositionBatch(SQLWork->NewGUID(), document));
        // a position without a quantity is stored, but no document can take it
        if (SQLWork->ErrorCount() > 0 || p.FieldByName("CountCnt").IsNull()) ++FailedPositions;
        // In mode 4 the errors are gathered in the log, in the other modes they are shown one
        // position at a time. The loop goes on either way: with one refused position and another
        // without a quantity, FailedPositions ends at 2 and no document can be created.
        if (SQLWork->ErrorCount() == 0) continue;
        if (LoadMode == 4)
            Reader->AddLog(SQLWork->GetErrorText());
        else
            SQLWork->ShowErrors();
    }
    // A fresh id for each load. It is the handle by which the later imports and the creation of
    // the document find this invoice, and it is handed over only after the positions were sent.
    IdProc = SQLWork->NewGUID();
    RunBatch(TmySQL_Work::Lines({"declare @gl_idXMLDocument uniqueidentifier;", "declare @idproc uniqueidentifier;",
                                 "set @gl_idXMLDocument=" + TmySQL_Work::Quoted(document) + ";",
                                 "set @idproc=" + TmySQL_Work::Quoted(IdProc) + ";",
                                 "exec dbo.prsys_xml_saveInProcessFrom_XMLDocument @gl_idXMLDocument,@idproc;"}),
             true);
    ImportIntoStock(IdProc);
}

void Tfr_xml_nakladn::LoadOwnFormat() {
    vcl::TOpenDialog dialog(nullptr);
    if (!dialog.Execute()) return;
    const std::string name = dialog.FileName();
    // Leaving here or on a cancelled dialog keeps the batch loaded before.
    if (!os::FileExists(name)) return;
    std::ifstream in(os::MapPath(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // The limit is in bytes; shifting right by 20 turns it into megabytes for the message, so
    // 20971520 is shown as 20.
    if (static_cast<std::int64_t>(s.str().size()) > Reader->Limits.maxFileSize) {
        vcl::MessageDlg("Файл больше " + std::to_string(Reader->Limits.maxFileSize >> 20) + " МБ", vcl::mtWarning,
                        vcl::mbOK);
        return;
    }
    // the stock's own exchange file, read here and stored as the other layouts are
    if (!Reader->ReadOwnFormat(s.str())) {
        vcl::MessageDlg(Reader->LastError, vcl::mtError, vcl::mbOK);
        // Unlike a cancelled dialog, a file that cannot be read drops the earlier batch.
        ForgetBatch();
        return;
    }
    lbStatus->SetCaption("Данные выбраны");
    StoreReaderData();
}

// Runs after a load and after the fixing tools that change the server's data. The rows are fetched
// anew, so values set only in clDatSee, such as percentages or a unit picked from the list, are
// replaced by what the server returns.
void Tfr_xml_nakladn::ImportIntoStock(const std::string& idproc) {
    SQLWork->Errors().Clear();
    // Closed beforehand, so that old rows cannot be taken for the answer to this query.
    clDatSee->Close();
    // @idCategor and @ProcentAdd are declared but not set, so the procedure receives null for
    // both.
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @xml xml;", "declare @idproc uniqueidentifier;",
                                           "declare @idCategor uniqueidentifier;", "declare @ProcentAdd float;",
                                           "set @idproc=" + TmySQL_Work::Quoted(idproc) + ";",
                                           "exec dbo.prsys_xml_ImportDataStock  @idproc, @idCategor, @ProcentAdd;"}),
                       "clsexmltab", *clDatSee);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    ApplyState();
}

// ---- the state

void Tfr_xml_nakladn::ForgetBatch() {
    clDatSee->Close();
    // An empty IdProc makes CreateDocument return at once, even if it is called without the
    // button.
    IdProc.clear();
    FailedPositions = 0;
    Created = false;
    MaterialErrors = UnitErrors = LinkErrors = 0;
    btnSinonims->SetEnabled(false);
    btnCreate->SetEnabled(false);
    lbStatus->SetCaption("Данные не выбраны");
}

// Recounts from the rows and stores the three totals that StatusText prints. One row can count
// three times: without a material, a unit and a link it adds 3 to the result.
int Tfr_xml_nakladn::CountErrors() {
    MaterialErrors = UnitErrors = LinkErrors = 0;
    if (!clDatSee->Active()) return 0;
    // The loop moves the dataset's current row, so the user's place in the grid is remembered and
    // restored.
    const auto mark = clDatSee->GetBookmark();
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) {
        const auto& m = clDatSee->FieldByName("id_svc_material");
        const auto& e = clDatSee->FieldByName("id_edism");
        const auto& h = clDatSee->FieldByName("hlink");
        // A missing id is null or negative, and 0 passes as present. EdismListKeyUp writes −1 for
        // a unit without an id, which is counted here. GridCellParams uses the same rule for its
        // red text, so the two should change together.
        if (m.IsNull() || m.AsInteger() < 0) ++MaterialErrors;
        if (e.IsNull() || e.AsInteger() < 0) ++UnitErrors;
        if (h.IsNull() || !h.AsBoolean()) ++LinkErrors;
    }
    if (clDatSee->BookmarkValid(mark)) clDatSee->GotoBookmark(mark);
    return MaterialErrors + UnitErrors + LinkErrors;
}

// Reads the totals left by the last CountErrors and does not count itself. With 2 materials, 1
// unit and 3 links missing it reports 6 errors and then the three parts.
std::string Tfr_xml_nakladn::StatusText() const {
    const int total = MaterialErrors + UnitErrors + LinkErrors;
    std::string text = total == 0 ? std::string("Ошибок нет")
                                  : "Ошибок: " + std::to_string(total) + " id материала:" +
                                        std::to_string(MaterialErrors) + " id ед.изм.:" + std::to_string(UnitErrors) +
                                        " связка:" + std::to_string(LinkErrors);
    if (FailedPositions > 0) text += " Позиций с ошибкой загрузки: " + std::to_string(FailedPositions);
    if (Created) text += " Документ создан";
    return text;
}

void Tfr_xml_nakladn::ApplyState() {
    if (!clDatSee->Active()) return;
    const int errors = CountErrors();
    lbStatus->SetCaption(StatusText());
    // Complete rows open the supplier panel and reload its lists. While something is missing, the
    // synonym editor is offered instead and creation stays off.
    if (errors == 0) {
        btnSinonims->SetEnabled(false);
        pnlPostav->SetEnabled(true);
        LoadLookups();
        // Complete rows are not enough: a position that failed to load would be absent from the
        // document, and a document already created must not be made twice.
        btnCreate->SetEnabled(FailedPositions == 0 && !Created);
    } else {
        btnSinonims->SetEnabled(true);
        pnlPostav->SetEnabled(false);
        btnCreate->SetEnabled(false);
    }
}

void Tfr_xml_nakladn::CreateHeaderDataSet() {
    using F = data::TFieldType;
    auto& ds = *clNaklDat;
    // Starts from an empty structure each time, so calling it again discards the earlier choices.
    ds.Close();
    ds.FieldDefs().Clear();
    ds.FieldDefs().Add("idpostav", F::ftInteger);
    ds.FieldDefs().Add("idprich", F::ftInteger);
    ds.FieldDefs().Add("dt", F::ftDateTime);
    ds.FieldDefs().Add("idCategor", F::ftString, 150);
    ds.FieldDefs().Add("PersentAdd", F::ftFloat);
    ds.CreateDataSet();
    // The bound controls need a row to edit. Only the date is preset; supplier, reason, category
    // and percentage start as null, which CreateDocument tests for the first two.
    ds.Append();
    ds.FieldByName("dt").SetAsDateTime(rtl::Now());
    ds.Post();
}

void Tfr_xml_nakladn::LoadLookups() {
    SQLWork->Errors().Clear();
    // Suppliers are limited to one clinic, so IdGlobalClinic has to be set before the lists are
    // loaded. The categories are read without such a filter.
    SQLWork->OpenQuery("select n_postav, id_postav from repl_aa_d_postavlist where idglobal_clinic=" +
                           TmySQL_Work::Quoted(IdGlobalClinic) + " order by n_postav ",
                       "clPostavGoSee", *clPostavGoSee);
    SQLWork->OpenQuery("select idCategor, NameCategor from [dbo].[cfgmat_listCategors] order by NameCategor",
                       "clTypeCategors", *clTypeCategors);
    // the write-off reasons of this database (its reasons' table holds no clinic)
    SQLWork->OpenQuery("select ID_PRICH, N_PRICH from [dbo].[AA_D_PRICHLIST] order by N_PRICH", "clPrichSpisanie",
                       *clPrichSpisanie);
}

void Tfr_xml_nakladn::ApplyDocumentKind() {
    if (IsWriteOff) {
        btnCreate->SetCaption("Создание накладной расхода");
        // The supplier panel and the write-off panel take turns, so the user sees only the choices
        // that CreateBatch will use for this kind of document.
        pnlPostav->SetVisible(false);
        pnlSpisanie->SetLeft(8);
        pnlSpisanie->SetVisible(true);
    } else {
        btnCreate->SetCaption("Создание накладной прихода");
        pnlPostav->SetVisible(true);
        pnlSpisanie->SetVisible(false);
    }
}

void Tfr_xml_nakladn::cbWriteOffClick(vcl::TObject*) {
    IsWriteOff = cbWriteOff->Checked();
    ApplyDocumentKind();
}

// ---- creating the document

std::string Tfr_xml_nakladn::CreateBatch() const {
    const auto& h = *clNaklDat;
    // In this format nn stands for minutes, since mm is the month: 5 March 2024, 14:07 gives
    // '20240305 14:07:00'. A cleared date falls back to the present moment.
    const std::string dt =
        "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", h.FieldByName("dt").IsNull() ? rtl::Now()
                                                                                    : h.FieldByName("dt").AsDateTime()) +
        "'";
    // The two kinds of document use different procedures. The write-off passes its reason where
    // the receipt passes the supplier.
    if (IsWriteOff)
        return TmySQL_Work::Lines(
            {"declare @idglobal_clinic uniqueidentifier;", "declare @id_pstock int;", "declare @idPrich int;",
             "declare @dt datetime;", "declare @idproc uniqueidentifier;",
             "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
             "set @id_pstock=" + std::to_string(IdStock) + ";",
             "set @idPrich=" + IntValue(h.FieldByName("idprich")) + ";", "set @dt=" + dt + ";",
             "set @idproc=" + TmySQL_Work::Quoted(IdProc) + ";",
             "exec [dbo].[repl_pr_insert_stockdocum_spisanie_from_xml] @idglobal_clinic, @id_pstock,@idPrich, @dt, "
             "@idproc"});
    // The values are matched by position. With stock 3 and supplier 17 the middle of the call
    // reads 3,17,'20240305 14:07:00'.
    return "exec dbo.repl_pr_insert_stockdocum_from_xml " + TmySQL_Work::Quoted(IdGlobalClinic) + "," +
           std::to_string(IdStock) + "," + IntValue(h.FieldByName("idpostav")) + "," + dt + "," +
           TmySQL_Work::Quoted(IdProc);
}

void Tfr_xml_nakladn::CreateDocument() {
    // Refuses a second document from the same batch, and a call without a batch or a header row,
    // whatever state the button is in.
    if (Created || IdProc.empty() || !clNaklDat->Active()) return;
    // Posts an edit still under way, so that the checks below and CreateBatch see the supplier,
    // reason and date just chosen.
    clNaklDat->CheckBrowseMode();
    if (IsWriteOff && clNaklDat->FieldByName("idprich").IsNull()) {
        vcl::MessageDlg("Укажите причину списания!", vcl::mtError, vcl::mbOK);
        return;
    }
    if (!IsWriteOff && clNaklDat->FieldByName("idpostav").IsNull()) {
        vcl::MessageDlg("Укажите поставщика!", vcl::mtError, vcl::mbOK);
        return;
    }
    // Switched off before the batch runs, so a second click cannot start another document. After a
    // failure ApplyState switches it on again if the rows still allow it.
    btnCreate->SetEnabled(false);
    // Built once and kept, so the text offered for saving below is exactly the one that was
    // executed.
    const std::string batch = CreateBatch();
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    // The outcome is kept in a variable because the file dialog comes before it is acted on.
    const bool failed = SQLWork->ErrorCount() > 0;
    if (failed) SQLWork->ShowErrors();
    // Only a receipt is offered for saving, and also when it failed, so the batch can be examined
    // afterwards.
    if (!IsWriteOff && cbSaveBatch->Checked()) {
        vcl::TSaveDialog save(nullptr);
        if (save.Execute()) {
            std::ofstream out(os::MapPath(save.FileName()), std::ios::binary);
            out << rtl::Utf8ToCp1251(batch);
        }
    }
    if (failed) {
        // the form stays open: nothing was made
        ApplyState();
        return;
    }
    // Set before the caption is made, because StatusText adds the note about the created document
    // only when Created is true.
    Created = true;
    lbStatus->SetCaption(StatusText());
    CloseWith(vcl::mrOk);
}

// ---- fixing tools

std::string Tfr_xml_nakladn::LinkPrice(double priceInput, double valueTax, double markup) {
    // Adds the tax first and the markup on top of the taxed price, then rounds to hundredths. For
    // 12.35 with 10% tax and 20% markup: 12.35 × 1.1 × 1.2 = 16.302, which is returned as 16.3.
    const double price = priceInput * (1 + valueTax / 100) * (1 + markup / 100);
    const double rounded = std::round(price * 100) / 100;
    return rtl::FloatToStr(rounded, Point());
}

std::string Tfr_xml_nakladn::AutoLinkBatch(int markup) const {
    const auto& r = *clDatSee;
    // A null price or tax counts as 0, so a row without a price asks for a link at price 0.
    const double price = r.FieldByName("price_input").IsNull() ? 0 : r.FieldByName("price_input").AsFloat();
    const double tax = r.FieldByName("value_tax").IsNull() ? 0 : r.FieldByName("value_tax").AsFloat();
    return TmySQL_Work::Lines(
        {"declare @ID_SVC_MATERIALS int;", "declare @ID_EDISM int;", "declare @idglobal_clinic uniqueidentifier;",
         "declare @PRICE_MATERIALS money;", "declare @idCategor uniqueidentifier;",
         "set @ID_SVC_MATERIALS=" + IntValue(r.FieldByName("id_svc_material")) + ";",
         "set @ID_EDISM=" + IntValue(r.FieldByName("id_edism")) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @PRICE_MATERIALS=" + LinkPrice(price, tax, markup) + ";", "set @idCategor=null;",
         "exec dbo.repl_pr_insert_svc_materials_comb @ID_SVC_MATERIALS, @ID_EDISM, @idglobal_clinic, "
         "@PRICE_MATERIALS, @idCategor;"});
}

void Tfr_xml_nakladn::AutoLinks() {
    if (!clDatSee->Active()) return;
    if (vcl::MessageDlg("Создать связки автоматически?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    std::string answer = "20";
    if (!vcl::InputQuery("Автосоздание связок", "% наценки:", answer)) return;
    std::int32_t markup = 0;
    // A blank answer or one that is not a whole number ends the command without a message, before
    // anything is sent. An answer such as 12.5 is therefore not accepted.
    if (rtl::Trim(answer).empty() || !rtl::TryStrToInt(rtl::Trim(answer), markup)) return;
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) {
        const auto& h = clDatSee->FieldByName("hlink");
        // Rows that are linked already keep their link and price. Each of the others is a batch of
        // its own, so one failure does not stop the rest.
        if (!h.IsNull() && h.AsBoolean()) continue;
        RunBatch(AutoLinkBatch(markup), true);
    }
    ImportIntoStock(IdProc);
}

void Tfr_xml_nakladn::CreateNewUnits() {
    if (!clDatSee->Active()) return;
    if (vcl::MessageDlg("Создать новые единицы измерения?", vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes) return;
    std::string errors;
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) {
        // Goes by the unit's name alone, whether or not the row already has a unit id. A name
        // found on several rows is sent once for each of them.
        const auto& n = clDatSee->FieldByName("N_E");
        if (n.IsNull()) continue;
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @nameEdism_new nvarchar(50);",
                                             "declare @idglobal_Clinic uniqueidentifier;",
                                             "set @nameEdism_new=" + TmySQL_Work::QuotedN(n.AsString()) + ";",
                                             "set @idglobal_Clinic=dbo.getClinicID();",
                                             "exec dbo.prsys_stock_AddNewEdism @nameEdism_new,@idglobal_Clinic;"}));
        // Collected in a local string because SQLWork's errors are cleared for the next row and
        // again by ImportIntoStock. The user gets one message after the rows have been refreshed.
        errors += SQLWork->GetErrorText();
    }
    ImportIntoStock(IdProc);
    if (!errors.empty()) vcl::ShowMessage(errors);
}

// Describes the current row of clDatSee. Unlike AutoLinkBatch, it sends the purchase price and the
// percentage separately and leaves the selling price to the procedure. The category comes from the
// header row and is the same for the whole invoice.
std::string Tfr_xml_nakladn::PriceBatch() const {
    const auto& r = *clDatSee;
    const std::string category =
        clNaklDat->Active() && !clNaklDat->FieldByName("idCategor").IsNull() ? clNaklDat->FieldByName("idCategor").AsString()
                                                                             : std::string();
    return TmySQL_Work::Lines(
        {"-- " + r.FieldByName("NameMaterial").AsString(), "declare @id_svc_material int;", "declare @id_edism int;",
         "declare @idCategor uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;",
         "declare @PriceInput money;", "declare @PersentAdd float;",
         "set @id_svc_material=" + IntValue(r.FieldByName("id_svc_material")) + ";",
         "set @id_edism=" + IntValue(r.FieldByName("id_edism")) + ";",
         "set @PriceInput=" + MoneyValue(r.FieldByName("PRICE_INPUT")) + ";",
         "set @PersentAdd=" + FloatValue(r.FieldByName("PersentAdd")) + ";",
         "set @idCategor=" + TmySQL_Work::Quoted(category) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "exec dbo.prsys_stockadmin_AddNewPriceMaterial "
         "@id_svc_material,@id_edism,@idCategor,@idglobal_clinic,@PriceInput,@PersentAdd;"});
}

void Tfr_xml_nakladn::UpdatePriceList() {
    if (!clDatSee->Active()) return;
    // Posts the header, so that a category just picked in its box is already seen by PriceBatch.
    if (clNaklDat->Active()) clNaklDat->CheckBrowseMode();
    // Each row is sent, complete or not, and errors are offered row by row. The loop leaves the
    // dataset at its end.
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) RunBatch(PriceBatch(), true);
}

void Tfr_xml_nakladn::miUpdatePriceClick(vcl::TObject*) {
    // The confirmation is asked only here; UpdatePriceList called from code starts at once.
    if (vcl::MessageDlg("Запустить изменение цены в прайсе? Вы уверены?", vcl::mtConfirmation, vcl::mbYesNo) ==
        vcl::mrYes)
        UpdatePriceList();
}

void Tfr_xml_nakladn::ShowPriceInfo() {
    if (!clDatSee->Active() || clDatSee->IsEmpty()) return;
    auto& list = *PricePanel->List;
    const auto& r = *clDatSee;
    // The list gets its connection, clinic, ids and price from the current row before LoadData is
    // called. Null ids are passed as 0 and a null price as zero.
    list.RemoteServer = server_;
    list.SQLWork->IDDoctor = SQLWork->IDDoctor;
    list.Clinic = r.FieldByName("idglobal_clinic").AsString();
    list.MaterialId = r.FieldByName("id_svc_materials").IsNull() ? 0 : r.FieldByName("id_svc_materials").AsInteger();
    list.UnitId = r.FieldByName("id_edism").IsNull() ? 0 : r.FieldByName("id_edism").AsInteger();
    list.PurchasePrice = r.FieldByName("PRICE_INPUT").IsNull() ? rtl::Currency() : r.FieldByName("PRICE_INPUT").AsCurrency();
    PricePanel->SetCaption("Цена на : " + r.FieldByName("basaMaterial").AsString());
    list.LoadData();
    PricePanel->SetVisible(true);
    PricePanel->BringToFront();
}

void Tfr_xml_nakladn::CopyName() {
    // Copies the name as the invoice gives it, not the clinic's own name held in basaMaterial.
    if (clDatSee->Active() && !clDatSee->IsEmpty())
        vcl::Clipboard().SetAsText(clDatSee->FieldByName("NameMaterial").AsString());
}

void Tfr_xml_nakladn::ApplyToAll() {
    if (!clDatSee->Active() || !clNaklDat->Active()) return;
    clNaklDat->CheckBrowseMode();
    // The reference stays good during the loop because only clDatSee moves, not the header
    // dataset.
    const auto& v = clNaklDat->FieldByName("PersentAdd");
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) {
        clDatSee->Edit();
        // An empty header percentage clears the rows' values, and a number overwrites them,
        // including those entered one by one with SetRowPercent. The change stays in clDatSee
        // until UpdatePriceList sends it.
        if (v.IsNull())
            clDatSee->FieldByName("PersentAdd").Clear();
        else
            clDatSee->FieldByName("PersentAdd").SetAsFloat(v.AsFloat());
        clDatSee->Post();
    }
}

void Tfr_xml_nakladn::SetRowPercent() {
    if (!clDatSee->Active() || clDatSee->IsEmpty()) return;
    const auto& m = clDatSee->FieldByName("id_svc_material");
    // A row without a known material takes no percentage, as there is nothing whose price it could
    // apply to.
    if (m.IsNull() || m.AsInteger() < 0) return;
    const auto& p = clDatSee->FieldByName("PersentAdd");
    const std::string answer = vcl::InputBox("Введите %", "%", p.IsNull() ? std::string() : p.AsString());
    double value = 0;
    // InputBox returns its default when cancelled. For a row without a percentage that is an empty
    // text, which fails here and leaves the row alone; otherwise the old value is simply stored
    // again.
    if (!rtl::TryStrToFloat(answer, value)) return;
    clDatSee->Edit();
    clDatSee->FieldByName("PersentAdd").SetAsFloat(value);
    clDatSee->Post();
}

void Tfr_xml_nakladn::ShowLog() {
    LogPanel->Memo->SetText(Reader->LogText());
    LogPanel->SetVisible(true);
    LogPanel->BringToFront();
    // Opening the log also writes it to the file named in the constructor.
    Reader->SaveLog();
}

void Tfr_xml_nakladn::SaveHandler() {
    vcl::TSaveDialog save(nullptr);
    if (!save.Execute()) return;
    // The extension is appended to whatever name was entered, so prices becomes prices.sql.
    std::ofstream out(os::MapPath(save.FileName() + ".sql"), std::ios::binary);
    // The text is held as UTF-8 and converted to code page 1251 for the file, as CreateDocument
    // does with its batch.
    out << rtl::Utf8ToCp1251(HandlerText);
}

void Tfr_xml_nakladn::CloseCancel() { CloseWith(vcl::mrCancel); }

void Tfr_xml_nakladn::btnSinonimsClick(vcl::TObject*) {
    if (!clDatSee->Active()) return;
    vcl::TForm form(nullptr);
    form.SetCaption("Установка синонимов материала");
    form.SetPosition(vcl::poScreenCenter);
    // Owned by the local form and destroyed with it, so it must not be deleted here.
    auto* editor = new Tfr_sinons(&form);
    editor->SetServer(server_);
    editor->Clinic = IdGlobalClinic;
    editor->CreateListDataSet();
    for (clDatSee->First(); !clDatSee->Eof(); clDatSee->Next()) {
        const auto& m = clDatSee->FieldByName("id_svc_material");
        // Only rows without a material are listed, by the same test as in CountErrors. The editor
        // may therefore open empty when just units or links are missing.
        if (!m.IsNull() && m.AsInteger() >= 0) continue;
        const std::string name = clDatSee->FieldByName("NameMaterial").AsString();
        auto& l = *editor->clListSinon;
        l.Append();
        // The name is cut to 150 characters, but cntSimv_M1 below receives the full length: a name
        // of 180 characters is stored as 150 with a count of 180.
        l.FieldByName("NameMaterial").SetAsString(rtl::Copy(name, 1, 150));
        l.FieldByName("isNewValue").SetAsBoolean(false);
        l.FieldByName("cntSimv_M1").SetAsInteger(static_cast<int>(rtl::Length(name)));
        l.Post();
    }
    editor->clListSinon->First();
    form.ShowModal();
    // Imported again however the window was closed, because its result is not looked at.
    ImportIntoStock(IdProc);
}

void Tfr_xml_nakladn::miLinkClick(vcl::TObject*) {
    if (!clDatSee->Active() || clDatSee->IsEmpty()) return;
    const auto& h = clDatSee->FieldByName("hlink");
    // A row that is already linked needs no second link, so the command ends silently.
    if (!h.IsNull() && h.AsBoolean()) return;
    const auto& e = clDatSee->FieldByName("id_edism");
    // Stricter than CountErrors: a unit id of 0 is refused here as well, since the link must point
    // to a real unit.
    if (e.IsNull() || e.AsInteger() <= 0) {
        vcl::MessageDlg("Необходимо завести данную единицу измерения в базе клиники!", vcl::mtError, vcl::mbOK);
        return;
    }
    vcl::TForm form(nullptr);
    form.SetCaption("Создание связки материал -> единица измерения");
    form.SetPosition(vcl::poScreenCenter);
    auto* link = new Tfr_svyska_link(&form);
    link->SetServer(server_);
    link->Clinic = IdGlobalClinic;
    link->LoadCategories();
    // The dataset has to be created before the row is appended below. That row carries the names
    // from the invoice (nk_) beside those of the clinic's base (basa_), so the user can compare
    // them.
    link->CreateLinkDataSet();
    auto& d = *link->clDsD;
    const auto& r = *clDatSee;
    d.Append();
    d.FieldByName("nk_namematerial").SetAsString(rtl::Copy(r.FieldByName("NameMaterial").AsString(), 1, 150));
    d.FieldByName("basa_namematerial").SetAsString(rtl::Copy(r.FieldByName("basaMaterial").AsString(), 1, 150));
    d.FieldByName("basa_ne").SetAsString(rtl::Copy(r.FieldByName("basaN_E").AsString(), 1, 150));
    d.FieldByName("nk_ne").SetAsString(rtl::Copy(r.FieldByName("N_E").AsString(), 1, 150));
    // A null material id is left null in the new row; reading it as a number would turn it into 0.
    if (!r.FieldByName("id_svc_material").IsNull())
        d.FieldByName("id_svc_materials").SetAsInteger(r.FieldByName("id_svc_material").AsInteger());
    d.FieldByName("id_e").SetAsInteger(e.AsInteger());
    d.Post();
    // Only a confirmed link changes anything for the rows, so a cancelled window skips the import
    // and keeps local edits.
    if (form.ShowModal() == vcl::mrOk) ImportIntoStock(IdProc);
}

void Tfr_xml_nakladn::miSinonimsMaterialsClick(vcl::TObject*) {
    // Needs no loaded invoice and does not touch clDatSee. Changes made in the directory can reach
    // the rows with the next import.
    vcl::TForm form(nullptr);
    form.SetCaption("Справочник синонимов материалов для клиники");
    form.SetPosition(vcl::poScreenCenter);
    auto* list = new Tfr_List_sp_sinonims(&form);
    list->SetServer(server_);
    list->Clinic = IdGlobalClinic;
    list->LoadList();
    form.ShowModal();
}

void Tfr_xml_nakladn::miSinonimsUnitsClick(vcl::TObject*) {
    auto& list = *UnitsPanel->List;
    list.RemoteServer = server_;
    // The clinic is set before loading and the panel is shown last, already filled. Enter on a
    // unit then goes to EdismListKeyUp.
    list.SetClinic(IdGlobalClinic);
    list.LoadData();
    UnitsPanel->SetVisible(true);
    UnitsPanel->BringToFront();
}

void Tfr_xml_nakladn::EdismListKeyUp(vcl::TObject*, int& Key, unsigned) {
    if (Key != vcl::VK_RETURN) return;
    auto& units = *UnitsPanel->List->clLoadData;
    // Both sides need a current row: one to take the unit from and one to put it into.
    if (!units.Active() || units.IsEmpty() || !clDatSee->Active() || clDatSee->IsEmpty()) return;
    clDatSee->Edit();
    // The chosen name replaces the invoice's unit as well as the base's, so the row shows the same
    // unit in both columns. It is a local change; nothing is sent to the server here.
    clDatSee->FieldByName("N_E").SetAsString(units.FieldByName("N_E").AsString());
    clDatSee->FieldByName("basaN_E").SetAsString(units.FieldByName("N_E").AsString());
    // −1 marks a unit without an id, which CountErrors counts as missing and the grid paints red.
    if (units.FieldByName("ID_E").IsNull())
        clDatSee->FieldByName("id_edism").SetAsInteger(-1);
    else
        clDatSee->FieldByName("id_edism").SetAsInteger(units.FieldByName("ID_E").AsInteger());
    clDatSee->Post();
    UnitsPanel->SetVisible(false);
}

void Tfr_xml_nakladn::GridCellParams(vcl::TObject*, vcl::TColumnEh* column, vcl::TFont& font, unsigned& background) {
    // Runs while the grid is painting, where an exception would come back with each repaint, so a
    // failure only costs the colour.
    try {
        if (!column || !clDatSee->Active() || clDatSee->IsEmpty()) return;
        const std::string& name = column->FieldName();
        auto below = [&](const char* field) {
            const auto& f = clDatSee->FieldByName(field);
            return f.IsNull() || f.AsInteger() < 0;
        };
        if (name == "NameMaterial" && below("id_svc_material")) font.SetColor(vcl::RGB(255, 0, 0));
        if (name == "N_E" && below("id_edism")) font.SetColor(vcl::RGB(255, 0, 0));
        if (name == "gtin" && !clDatSee->FieldByName("gtin").IsNull())
            background = static_cast<unsigned>(vcl::RGB(221, 241, 255));
        if (name == "sgs") {
            // The cell shows the state of the link: green when hlink is true, yellow when it is
            // false or null.
            const auto& h = clDatSee->FieldByName("hlink");
            background = static_cast<unsigned>(!h.IsNull() && h.AsBoolean() ? vcl::RGB(141, 251, 136)
                                                                             : vcl::RGB(253, 245, 153));
        }
    } catch (...) {
        // colours only
    }
}

// ---- the makers

void RegisterExchangeScreens() {
    common::RegisterFrameMaker(kStockFamily, "Tfr_xml_nakladn",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   // The frame is owned by the parent and places itself in it in
                                   // its constructor, so no SetParent is needed here. The
                                   // connection, clinic, stock and mode are set afterwards and
                                   // must be in place before LoadFromFile is called.
                                   auto* frame = new Tfr_xml_nakladn(&parent);
                                   frame->SetServer(c.Server);
                                   frame->IdGlobalClinic = c.TableKey;
                                   frame->IdStock = c.CabinetId;
                                   // A run code outside 1 to 4 falls back to the stock's own
                                   // format: 0 and 7 both give mode 1.
                                   frame->LoadMode = c.RunCode >= 1 && c.RunCode <= 4 ? c.RunCode : 1;
                                   frame->SQLWork->IDDoctor = c.DoctorId;
                                   return frame;
                               });
    common::RegisterFrameMaker(kStockFamily, "Tmk_xmlDataListFiles",
                               [](vcl::TWinControl& parent, const common::TFrameContext& c) -> vcl::TControl* {
                                   auto* list = new Tmk_xmlDataListFiles(&parent);
                                   // The connection is assigned before LoadData below, which fills
                                   // this list as soon as the screen is made.
                                   list->RemoteServer = c.Server;
                                   list->SetParent(&parent);
                                   list->SetAlign(vcl::alClient);
                                   list->LoadData();
                                   return list;
                               });
}

} // namespace storeroom
