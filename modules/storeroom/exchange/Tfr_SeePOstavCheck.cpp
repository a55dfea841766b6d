// The delivery note filled into a spreadsheet template (Tfr_SeePOstavCheck.h).

#include "modules/storeroom/exchange/Tfr_SeePOstavCheck.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Collects the data of one delivery note from a schema row and SQL Server, then writes it cell by
// cell into an Excel template through COM automation. The row in clMainShema supplies the ids of
// the parties and the template's path; Export turns the ids into full names through SQLWork and
// gathers them with the document and its lines in a NoteData, which is all that the Excel part
// reads besides the path. DocumCode and IdGlobalClinic select the document, so they must be set
// before Export. The click handlers only forward to the public methods, so the same work can be
// started from code.
com::DispatchPtr Obj(const rtl::Variant& v) { return std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch()); }

// Excel counts rows and columns from 1, so (3, 2) is cell B3.
void SetCell(const com::DispatchPtr& sheet, int row, int column, const rtl::Variant& value) {
    Obj(sheet->Get("Cells", {row, column}))->Put("Value", value);
}

// A copy of one dataset row, so the fill loop needs no database fields. The sum is taken
// ready-made from summ_ptax, not multiplied out of counts and price here.
struct NoteLine {
    std::string name, unit, unitCode;
    double counts = 0, price = 0, sum = 0;
};

// The texts, the document and the lines of the note, read before the workbook opens.
struct NoteData {
    // A text whose query finds no row stays empty and is still written, replacing whatever the
    // template holds in that cell.
    std::string shipper, consignee, address, supplier, payer;
    std::string code, words;
    double day = 0;
    std::vector<NoteLine> lines;
};

// A null quantity, price or sum becomes 0, so its cell shows a zero rather than staying blank.
double Number(const data::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }

} // namespace

const vcl::TMethodTable<Tfr_SeePOstavCheck>& Tfr_SeePOstavCheck::Methods() {
    using F = Tfr_SeePOstavCheck;
    static const vcl::TMethodTable<F> table{{"edPathDblClick", &F::edPathDblClick},
                                            {"btnSaveSchemaClick", &F::btnSaveSchemaClick},
                                            {"btnLoadSchemaClick", &F::btnLoadSchemaClick},
                                            {"btnExportClick", &F::btnExportClick}};
    return table;
}

Tfr_SeePOstavCheck::Tfr_SeePOstavCheck(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()) {
    // The form file has to be read first: the FindAs lookups below search by name among the
    // components it creates.
    vcl::ReadFormFile(*this, "Tfr_SeePOstavCheck.vfm", Methods());
    using vcl::FindAs;
    clMainShema = &FindAs<vcl::TClientDataSetComponent>(*this, "clMainShema")->DataSet();
    clOrgs = &FindAs<vcl::TClientDataSetComponent>(*this, "clOrgs")->DataSet();
    clAdres = &FindAs<vcl::TClientDataSetComponent>(*this, "clAdres")->DataSet();
    edPath = FindAs<vcl::TcxDBTextEdit>(*this, "edPath");
    btnExport = FindAs<vcl::TRzButton>(*this, "btnExport");
    auto* orgs = &FindAs<vcl::TDataSourceComponent>(*this, "dsOrgs")->Source();
    // The four party boxes share one list. Their key column, idTorgPar, is the one Export searches
    // cfg_tor12org by, just as idTorgAdres below serves cfg_tor12Adres; change a key here and the
    // matching read in Export must change too.
    for (const char* name : {"cbOtprav", "cbPoluch", "cbPostav", "cbPlatel"}) {
        auto* box = FindAs<vcl::TcxDBLookupComboBox>(*this, name);
        box->SetListSource(orgs);
        box->SetKeyField("idTorgPar");
        box->SetListField("NameOrg");
    }
    auto* adres = FindAs<vcl::TcxDBLookupComboBox>(*this, "cbAdres");
    adres->SetListSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsAdres")->Source());
    adres->SetKeyField("idTorgAdres");
    adres->SetListField("nameAdres");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The designed size is read here, before SetAlign(alClient) makes the frame follow its
        // parent's client area.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
    // Comes last because SetServer works through SQLWork. The frame's own connection serves until
    // the caller supplies another.
    SetServer(ownServer_.get());
}

// Defined here, not in the header, because destroying the unique_ptr needs the complete server
// type, which the header only declares.
Tfr_SeePOstavCheck::~Tfr_SeePOstavCheck() = default;

// The frame takes no ownership of the server; the caller keeps it alive while queries run.
void Tfr_SeePOstavCheck::SetServer(remote::TCustomRemoteServer* server) { SQLWork->SetRemoteServer(server); }

void Tfr_SeePOstavCheck::CreateMainSchema() {
    auto& ds = *clMainShema;
    // Field definitions are changed on a closed dataset, so a row already in the schema is lost.
    // CreateDataSet leaves the dataset open and empty, and the row itself is added later, as in
    // ChooseTemplate.
    ds.Close();
    ds.FieldDefs().Clear();
    for (const char* name : {"idGOtprav", "idGPoluch", "idAdresDostav", "idGPostav", "idPlatel"})
        ds.FieldDefs().Add(name, data::TFieldType::ftString, 150);
    ds.FieldDefs().Add("path", data::TFieldType::ftString, 250);
    ds.CreateDataSet();
}

void Tfr_SeePOstavCheck::LoadOrgsAndAddresses() {
    // Both lists are requested before errors are shown, so one report covers the two queries.
    SQLWork->OpenQuery("select * from cfg_tor12org", "clOrgs", *clOrgs);
    SQLWork->OpenQuery("select * from cfg_tor12Adres", "clAdres", *clAdres);
    SQLWork->ShowErrors();
}

void Tfr_SeePOstavCheck::ChooseTemplate() {
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetFilter("Книга Excel|*.xlsx;*.xls|Все файлы|*.*");
    if (!dialog.Execute()) return;
    if (!clMainShema->Active()) CreateMainSchema();
    // Appends only into an empty dataset and otherwise edits the existing row, which keeps the
    // schema at one row and leaves the chosen parties untouched.
    if (clMainShema->IsEmpty())
        clMainShema->Append();
    else
        clMainShema->Edit();
    clMainShema->FieldByName("path").SetAsString(dialog.FileName());
    clMainShema->Post();
}

void Tfr_SeePOstavCheck::SaveSchema() {
    vcl::TSaveDialog dialog(nullptr);
    dialog.SetFilter("Схема ТОРГ-12|*.cds");
    dialog.SetDefaultExt("cds");
    if (!dialog.Execute()) return;
    // Values still being typed are not part of the stored row yet; without this Post the saved
    // file would miss them.
    if (clMainShema->State() == data::TDataSetState::dsEdit || clMainShema->State() == data::TDataSetState::dsInsert)
        clMainShema->Post();
    // the binary packet whatever the name ends in
    const std::string bytes = clMainShema->SaveToBytes(false);
    std::ofstream out(os::MapPath(dialog.FileName()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream in a failed state and the write does
    // nothing, so this check reports that case as well.
    if (!out) throw rtl::EWriteError("Cannot write file \"" + dialog.FileName() + "\"");
}

void Tfr_SeePOstavCheck::LoadSchema() {
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetFilter("Схема ТОРГ-12|*.cds");
    if (!dialog.Execute()) return;
    if (!os::FileExists(dialog.FileName())) return;
    // Replaces the whole dataset, including a template path chosen before.
    clMainShema->LoadFromFile(os::MapPath(dialog.FileName()).string());
}

bool Tfr_SeePOstavCheck::Export() {
    if (clMainShema->State() == data::TDataSetState::dsEdit || clMainShema->State() == data::TDataSetState::dsInsert)
        clMainShema->Post();
    // Gives an empty text when there is no schema row, instead of asking a closed or empty dataset
    // for a field.
    auto party = [&](const char* field) {
        return clMainShema->Active() && !clMainShema->IsEmpty() ? clMainShema->FieldByName(field).AsString()
                                                                : std::string();
    };
    // everything is read before the workbook opens: a failure leaves no half-filled note
    NoteData note;
    // Looks up one party by its id and stores one column of the row. Finding no row is not a
    // failure: the target stays empty and the result is true; only an SQL error gives false.
    auto read = [&](const std::string& table, const std::string& key, const std::string& id, const char* column,
                    std::string& into) {
        data::TClientDataSet ds;
        SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idData uniqueidentifier;",
                                               "set @idData=" + TmySQL_Work::Quoted(id), "select * from [dbo].[" +
                                               table + "] ", "where " + key + "=@idData"}),
                           "clTorg12Party", ds);
        if (SQLWork->ErrorCount() > 0) return false;
        if (ds.Active() && !ds.IsEmpty()) into = ds.FieldByName(column).AsString();
        return true;
    };
    // The && chain stops at the first failed read, so later parties are not queried and the errors
    // shown belong to the failure.
    const bool parties = read("cfg_tor12org", "idTorgPar", party("idGOtprav"), "NameOrgFull", note.shipper) &&
                         read("cfg_tor12org", "idTorgPar", party("idGPoluch"), "NameOrgFull", note.consignee) &&
                         read("cfg_tor12Adres", "idTorgAdres", party("idAdresDostav"), "NameAdresFull", note.address) &&
                         read("cfg_tor12org", "idTorgPar", party("idGPostav"), "NameOrgFull", note.supplier) &&
                         read("cfg_tor12org", "idTorgPar", party("idPlatel"), "NameOrgFull", note.payer);
    if (!parties) {
        SQLWork->ShowErrors();
        return false;
    }
    // T-SQL variables live for one batch only, so this block is put in front of both queries
    // below.
    const std::string declare = TmySQL_Work::Lines(
        {"declare @docum_code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier",
         "set @docum_code=" + TmySQL_Work::QuotedN(DocumCode) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";"});
    data::TClientDataSet doc;
    SQLWork->OpenQuery(declare + "\r\n" +
                           TmySQL_Work::Lines({"select dt, docum_code, dbo.RubPhrase(dbo.prsys_torg12SumOfDocument("
                                               "@docum_code, @idglobal_clinic)) as PrRub ",
                                               "from [dbo].[repl_AA_D_STOCKDOCUMS] ",
                                               "where ((docum_code=@docum_code) and (idglobal_clinic=@idglobal_Clinic))"}),
                       "clTorg12Docum", doc);
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        return false;
    }
    if (doc.Active() && !doc.IsEmpty()) {
        note.code = doc.FieldByName("docum_code").AsString();
        // The whole part of a date value is the day and the fraction is the time: 45000.75 becomes
        // 45000. Excel uses the same day numbers for present-day dates. Without a date, day stays
        // 0.
        if (!doc.FieldByName("dt").IsNull()) note.day = std::floor(doc.FieldByName("dt").AsDateTime().Value());
        note.words = doc.FieldByName("PrRub").AsString();
    }
    data::TClientDataSet lines;
    SQLWork->OpenQuery(declare + "\r\nexec dbo.prsys_SeeMatersInTorg12 @docum_code,\t@idglobal_clinic", "clTorg12Lines",
                       lines);
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        return false;
    }
    if (lines.Active())
        for (lines.First(); !lines.Eof(); lines.Next())
            note.lines.push_back({lines.FieldByName("NameMaterial").AsString(), lines.FieldByName("N_E").AsString(),
                                  lines.FieldByName("CodeEdism").AsString(), Number(lines.FieldByName("counts")),
                                  Number(lines.FieldByName("price")), Number(lines.FieldByName("summ_ptax"))});

    try {
        auto excel = com::CreateOleObject("Excel.Application");
        Obj(excel->Get("WorkBooks"))->Call("Open", {party("path")});
        excel->Put("Visible", true);
        // Indexes are from 1: the first workbook of the Excel instance started above, and its
        // first sheet.
        auto book = Obj(excel->Get("WorkBooks", {1}));
        auto sheet = Obj(book->Get("WorkSheets", {1}));
        SetCell(sheet, 3, 2, note.shipper);
        SetCell(sheet, 8, 5, note.consignee);
        SetCell(sheet, 10, 5, note.address);
        SetCell(sheet, 12, 5, note.supplier);
        SetCell(sheet, 14, 5, note.payer);
        SetCell(sheet, 19, 18, note.code);
        SetCell(sheet, 19, 23, note.day);
        SetCell(sheet, 40, 2, note.words);
        const int n = static_cast<int>(note.lines.size());
        // This cell and the ones above are addressed by their template positions, so they must be
        // filled before rows are inserted. With three lines, two rows are added and the contents
        // of row 30 end up in row 32.
        SetCell(sheet, 30, 13, n);
        // Makes n − 1 extra rows, since the template already has one: three lines give rows 26 to
        // 28. With one line or none nothing is inserted.
        for (int i = 1; i < n; ++i) {
            Obj(sheet->Get("Rows", {"26:26"}))->Call("Select");
            Obj(excel->Get("Selection"))->Call("Insert", {-4121});
            // After the insert the template row sits in 27 and row 26 is blank. Copying it back up
            // lets the next pass find the same layout in row 26.
            Obj(sheet->Get("Rows", {27}))->Call("Copy", {sheet->Get("Rows", {26})});
        }
        for (int i = 1; i <= n; ++i) {
            const auto& l = note.lines[static_cast<std::size_t>(i - 1)];
            // The first line goes to row 26 and the third to row 28. With no lines the template's
            // row 26 stays as it is.
            const int r = 25 + i;
            SetCell(sheet, r, 2, i);
            SetCell(sheet, r, 4, l.name);
            SetCell(sheet, r, 9, l.unit);
            SetCell(sheet, r, 16, l.unitCode);
            SetCell(sheet, r, 21, l.counts);
            // The quantity goes to columns 21 and 35 and the sum to 41 and 53, so a changed
            // template layout means moving both cells of each pair.
            SetCell(sheet, r, 35, l.counts);
            SetCell(sheet, r, 37, l.price);
            SetCell(sheet, r, 41, l.sum);
            SetCell(sheet, r, 53, l.sum);
        }
        excel->Call("Quit");
    } catch (const std::exception& e) {
        // Failures raised by the automation calls end here as a message and a false result, not as
        // an exception in the caller.
        vcl::Application->ShowException(e);
        return false;
    }
    return true;
}

void Tfr_SeePOstavCheck::edPathDblClick(vcl::TObject*) { ChooseTemplate(); }
void Tfr_SeePOstavCheck::btnSaveSchemaClick(vcl::TObject*) { SaveSchema(); }
void Tfr_SeePOstavCheck::btnLoadSchemaClick(vcl::TObject*) { LoadSchema(); }
void Tfr_SeePOstavCheck::btnExportClick(vcl::TObject*) { Export(); }

} // namespace storeroom
