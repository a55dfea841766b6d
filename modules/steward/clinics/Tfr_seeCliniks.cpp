/*
 * Loads one clinic row into data-aware editors and writes it back with hand-built SQL batches,
 * since posting a dataset here only settles the local copy. The caller sets the public fields and
 * then calls Load, which finds out what kind of base it talks to and keeps the answer in
 * isGlobal_. That flag afterwards picks the tables, columns and key conditions for the clinic, its
 * taxes and its logo. Tax rates are edited in a second, one-row dataset behind a panel, with
 * taxInserting_ remembering whether saving means INSERT or UPDATE. Statements go through
 * ExecChecked, which throws, so the steps after a failed write are skipped.
 */
#include "modules/steward/clinics/Tfr_seeCliniks.h"

#include "modules/steward/clinics/OwnOrganisations.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace steward {

using common::TmySQL_Work;

namespace {

// The requisites written by "Сохранить", in this order; the last three only in the central base.
const char* const kSavedColumns[] = {"namefilial", "contextfilial", "rekprint", "ShName", "LnName", "INN",
                                     "KPP", "UrAdress", "FactAdress", "BIK", "BankName", "RS", "KS",
                                     "TownName", "ruk_dolzhnost", "ruk_fio"};
const char* const kCentralColumns[] = {"v_lice", "ogrn", "sms_podpis"};

// Walks the whole component tree and gives the source to data controls whose name starts with one
// of the prefixes. A name such as edTax_x is not caught by "ed_", because its third character is
// T, so the clinic and tax editors stay apart. A null source unbinds them.
void BindEditors(vcl::TComponent& root, data::TDataSource* source, const std::vector<std::string>& fieldsOf) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(root.Components(i))) {
            for (const auto& prefix : fieldsOf)
                if (root.Components(i)->Name().rfind(prefix, 0) == 0) link->SetDataSource(source);
        }
        BindEditors(*root.Components(i), source, fieldsOf);
    }
}

// A field's value as a batch literal: NULL, 1/0 for a flag, N'text' with its quotes doubled.
std::string Literal(const data::TField& f) {
    // The null test comes first, so a flag that was never set is stored as NULL and not as 0.
    if (f.IsNull()) return "NULL";
    if (f.DataType() == data::TFieldType::ftBoolean) return f.AsBoolean() ? "1" : "0";
    return TmySQL_Work::QuotedN(f.AsString());
}

// A date without its time, for example 5 March 2024 as '20240305'. SQL Server reads this
// undelimited form the same way under every language setting.
std::string DayLiteral(const data::TField& f) {
    return f.IsNull() ? std::string("NULL") : "'" + rtl::FormatDateTime("yyyymmdd", f.AsDateTime()) + "'";
}

// The text of a number may carry a decimal comma, which SQL Server does not accept as a decimal
// point: 12,5 is sent as '12.5'.
std::string NumberLiteral(const data::TField& f) {
    if (f.IsNull()) return "NULL";
    std::string text = f.AsString();
    for (auto& c : text)
        if (c == ',') c = '.';
    return TmySQL_Work::Quoted(text);
}

// True while the row has an edit or insert still to be posted or cancelled. A closed dataset
// counts as not being edited.
bool Editing(const data::TDataSet& ds) {
    return ds.Active() && (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert);
}

} // namespace

Tfr_seeCliniks::Tfr_seeCliniks(vcl::TComponent* owner)
    : vcl::TFrame(owner), clinic_(std::make_unique<data::TClientDataSet>()),
      taxes_(std::make_unique<data::TClientDataSet>()), taxEdit_(std::make_unique<data::TClientDataSet>()),
      clinicSource_(std::make_unique<data::TDataSource>(clinic_.get())),
      taxesSource_(std::make_unique<data::TDataSource>(taxes_.get())),
      taxEditSource_(std::make_unique<data::TDataSource>(taxEdit_.get())) {
    // The form file has to be read first: the lookups by name below and BindEditors work on the
    // components it creates.
    vcl::ReadFormFile(*this, "Tfr_seeCliniks.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    pcClinic = FindAs<vcl::TRzPageControl>(*this, "pcClinic");
    tsMain = FindAs<vcl::TRzTabSheet>(*this, "tsMain");
    tsDocs = FindAs<vcl::TRzTabSheet>(*this, "tsDocs");
    tsTaxes = FindAs<vcl::TRzTabSheet>(*this, "tsTaxes");
    tsTaxSystem = FindAs<vcl::TRzTabSheet>(*this, "tsTaxSystem");
    tsTerminals = FindAs<vcl::TRzTabSheet>(*this, "tsTerminals");
    tsOrgs = FindAs<vcl::TRzTabSheet>(*this, "tsOrgs");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    RzButton5 = FindAs<vcl::TRzButton>(*this, "RzButton5");
    lbCurrentClinic = FindAs<vcl::TRzLabel>(*this, "lbCurrentClinic");
    tbTaxes = FindAs<vcl::TRzToolbar>(*this, "tbTaxes");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    gridTaxes = FindAs<vcl::TDBGridEh>(*this, "gridTaxes");
    pnTaxEdit = FindAs<vcl::TRzPanel>(*this, "pnTaxEdit");
    lbMode = FindAs<vcl::TRzLabel>(*this, "lbMode");
    lbTaxClinic = FindAs<vcl::TRzLabel>(*this, "lbTaxClinic");
    RzButton3 = FindAs<vcl::TRzButton>(*this, "RzButton3");
    RzButton4 = FindAs<vcl::TRzButton>(*this, "RzButton4");
    OpenDialog1 = FindAs<vcl::TOpenDialog>(*this, "OpenDialog1");

    SQLWork = new TmySQL_Work(this);
    // Binding by prefix takes in the editors of the central-only columns too; Load detaches those
    // again when the base is a clinic's own.
    BindEditors(*this, clinicSource_.get(), {"ed_", "cb_"});
    BindEditors(*this, taxEditSource_.get(), {"edTax_"});
    gridTaxes->SetDataSource(taxesSource_.get());

    // The two lists are created after BindEditors has run, so their inner controls are not bound
    // to this frame's datasets.
    my_ListTerminals = new Tmy_ListTerminals(tsTerminals);
    my_ListTerminals->SetName("my_ListTerminals");
    my_ListTerminals->SetParent(tsTerminals);
    my_ListTerminals->SetAlign(vcl::alClient);
    my_ListSelfOrgs = new Tmy_ListSelfOrgs(tsOrgs);
    my_ListSelfOrgs->SetName("my_ListSelfOrgs");
    my_ListSelfOrgs->SetParent(tsOrgs);
    my_ListSelfOrgs->SetAlign(vcl::alClient);

    RzButton1->OnClick = [this](vcl::TObject*) { SaveClinic(); };
    RzButton2->OnClick = [this](vcl::TObject*) { SetDefaultClinic(); };
    RzButton5->OnClick = [this](vcl::TObject*) { LoadLogo(); };
    RzToolButton1->OnClick = [this](vcl::TObject*) { AddTax(); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditTax(); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { DeleteTax(); };
    RzButton3->OnClick = [this](vcl::TObject*) { SaveTax(); };
    RzButton4->OnClick = [this](vcl::TObject*) { CancelTax(); };
}

// The datasets and sources are members and are destroyed before the base class frees the controls,
// so the editors and the grid must let go of them here.
Tfr_seeCliniks::~Tfr_seeCliniks() {
    BindEditors(*this, nullptr, {"ed_", "cb_", "edTax_"});
    gridTaxes->SetDataSource(nullptr);
    Destroying();
}

// Runs a batch and turns a server error into an exception, so it returns true or not at all. The
// error list is cleared first, otherwise an error left by an earlier statement would be blamed on
// this one.
bool Tfr_seeCliniks::ExecChecked(const std::string& batch) {
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0) throw rtl::Exception(SQLWork->GetErrorText());
    return true;
}

// Load and the re-read after saving share this query. Its condition has to pick the same row as
// the UPDATE in SaveClinic.
std::string Tfr_seeCliniks::ClinicSelect() const {
    if (isGlobal_) return "select * from repl_listfilials where gl_id_filial=" + TmySQL_Work::Quoted(GlIdFilial);
    return "select * from listfilials where idfilial=" + std::to_string(IdFilial);
}

// The connection comes first because the queries below run on it, and isGlobal_ must be known
// before any table name or key is chosen.
void Tfr_seeCliniks::Load() {
    SQLWork->SetRemoteServer(RemoteServer);
    {
        data::TClientDataSet ds;
        SQLWork->OpenQuery("select dbo.aaa_fn_isglobal() as isglobal", "clIsGlobal", ds);
        // Anything but a clear true, such as a query that did not open, no row or a NULL, counts
        // as a clinic's own base.
        isGlobal_ = ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
    }
    // Done at every load, in both directions, because the same frame may be loaded again from a
    // base of the other kind.
    for (const char* name : kCentralColumns)
        for (const char* prefix : {"lb_", "ed_"})
            if (auto* c = dynamic_cast<vcl::TControl*>(FindComponent(std::string(prefix) + name))) c->SetVisible(isGlobal_);
    // An editor left bound would look for a column that the local table does not have, so hiding
    // it is not enough.
    for (const char* name : kCentralColumns)
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(FindComponent(std::string("ed_") + name)))
            link->SetDataSource(isGlobal_ ? clinicSource_.get() : nullptr);
    const std::string sql = ClinicSelect();
    SQLWork->OpenQuery(sql, "clSeeClinic", *clinic_);
    if (SQLWork->ErrorCount() > 0 || !clinic_->Active()) {
        vcl::MessageDlg("Не могу открыть запрос!\n" + sql, vcl::mtError, vcl::mbOK);
        return;
    }
    // An exception while the other tabs are filled ends only that filling; the requisites already
    // opened stay on screen and can be edited.
    try {
        LoadTaxes();
    } catch (const rtl::Exception&) {
    }
}

// Fills the terminal and organisation lists as well as the taxes, in that order; an exception in
// one step leaves the later ones unloaded.
void Tfr_seeCliniks::LoadTaxes() {
    lbMode->SetCaption(isGlobal_ ? "Глобальная конфигурация" : "Локальная конфигурация");
    RefreshTaxes();
    LoadTerminals();
    LoadOrganisations();
}

// With IdFilial 3 a local base gets "select * from xum_tax where idfilial=3 order by dtbeg". The
// central base is also narrowed by the clinic's identity.
void Tfr_seeCliniks::RefreshTaxes() {
    std::string sql = "select * from " + TaxTable() + " where idfilial=" + std::to_string(IdFilial);
    if (isGlobal_) sql += " and idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic);
    SQLWork->OpenQuery(sql + " order by dtbeg", "clTaxesClinic", *taxes_);
}

// The list keeps its own connection and clinic key, so both are handed over again before each
// load.
void Tfr_seeCliniks::LoadTerminals() {
    my_ListTerminals->RemoteServer = RemoteServer;
    my_ListTerminals->IdGlobalClinic = IdGlobalClinic;
    my_ListTerminals->LoadData();
}

void Tfr_seeCliniks::LoadOrganisations() {
    my_ListSelfOrgs->RemoteServer = RemoteServer;
    my_ListSelfOrgs->IdGlobalClinic = IdGlobalClinic;
    my_ListSelfOrgs->LoadData();
}

void Tfr_seeCliniks::SaveClinic() {
    if (Editing(*clinic_)) {
        // Post moves what was typed into the row, where the loop below reads it; the server learns
        // of it only through the UPDATE.
        clinic_->Post();
        std::vector<std::string> columns(std::begin(kSavedColumns), std::end(kSavedColumns));
        if (isGlobal_) columns.insert(columns.end(), std::begin(kCentralColumns), std::end(kCentralColumns));
        columns.push_back("dont_use");
        std::string sets;
        for (const auto& c : columns) {
            // A column that the opened row lacks is left out of the statement, so a base with
            // fewer columns can still be saved.
            const auto* f = clinic_->FindField(c);
            if (!f) continue;
            sets += (sets.empty() ? "" : ", ") + c + "=" + Literal(*f);
        }
        const std::string where = isGlobal_ ? " where gl_id_filial=" + TmySQL_Work::Quoted(GlIdFilial)
                                            : " where idfilial=" + std::to_string(IdFilial);
        ExecChecked("update " + std::string(isGlobal_ ? "repl_listfilials" : "listfilials") + " set " + sets + where);
        // Reading the row again shows what the server really stored.
        SQLWork->OpenQuery(ClinicSelect(), "clSeeClinic", *clinic_);
    }
    // Runs even when nothing was being edited, but not after a failed UPDATE, since ExecChecked
    // has thrown by then.
    if (OnClinicSaved) OnClinicSaved();
}

void Tfr_seeCliniks::SetDefaultClinic() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // With false the key is not created: a workstation without it gets the message and no value is
    // written.
    if (!reg.OpenKey(kMainKey, false)) {
        vcl::MessageDlg("Внимание! Нарушены записи в реестре!", vcl::mtError, vcl::mbOK);
        return;
    }
    // The number in the loaded row wins over IdFilial, because the central base finds the row by
    // GlIdFilial and not by this number. IdFilial remains the fallback when there is no row or its
    // number is null.
    int shown = IdFilial;
    if (clinic_->Active() && !clinic_->IsEmpty())
        if (const auto* f = clinic_->FindField("idfilial"); f && !f->IsNull()) shown = f->AsInteger();
    reg.WriteInteger(kDefaultClinicValue, shown);
    ShowCurrentClinic();
}

// Reads the number back from the registry, so the label tells what is stored there and not which
// clinic is open in the frame.
void Tfr_seeCliniks::ShowCurrentClinic() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kMainKey)) {
        vcl::MessageDlg("Внимание! Нарушены записи в реестре!", vcl::mtError, vcl::mbOK);
        return;
    }
    int idf = 0;
    try {
        idf = reg.ReadInteger(kDefaultClinicValue);
    } catch (const os::ERegistryException&) {
        vcl::MessageDlg("Внимание! Нарушены записи в реестре!", vcl::mtError, vcl::mbOK);
        return;
    }
    // The server returns the name through the second, by-reference argument. Without a connection
    // it stays empty and the label ends after the colon.
    rtl::Variant name;
    if (RemoteServer) RemoteServer->AppServer()->Call("GetNameCliniki", {idf, com::ByRef(name)});
    lbCurrentClinic->SetCaption("Текущая клиника: " + (name.IsEmpty() ? std::string() : name.AsString()));
}

// ---- the tax rates

void Tfr_seeCliniks::SetTaxPanel(bool shown) {
    // While the panel is up, taxEdit_ and taxInserting_ belong to one unfinished edit. Locking the
    // grid and the buttons keeps AddTax or EditTax from replacing them halfway.
    pnTaxEdit->SetVisible(shown);
    if (shown) pnTaxEdit->BringToFront();
    gridTaxes->SetEnabled(!shown);
    tbTaxes->SetEnabled(!shown);
    for (auto* b : {RzToolButton1, RzToolButton2, RzToolButton3}) b->SetEnabled(!shown);
    RzButton1->SetEnabled(!shown);
    RzButton2->SetEnabled(!shown);
}

// Callers set taxInserting_ before this call. For a new key the query finds no row and only brings
// the columns that Append needs.
void Tfr_seeCliniks::OpenTaxEdit(const std::string& key) {
    std::string sql = "select * from " + TaxTable() + " where idtax=" + TmySQL_Work::Quoted(key);
    if (isGlobal_ && !taxInserting_) sql += " and idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic);
    SQLWork->OpenQuery(sql, "clTaxEdit", *taxEdit_);
    lbTaxClinic->SetCaption(isGlobal_ ? IdGlobalClinic : std::string());
}

void Tfr_seeCliniks::AddTax() {
    SQLWork->SetRemoteServer(RemoteServer);
    // The key is made before the row exists, so the same value serves the empty select, the new
    // row and the later INSERT.
    const std::string key = SQLWork->NewGUID();
    taxInserting_ = true;
    OpenTaxEdit(key);
    if (!taxEdit_->Active()) return;
    taxEdit_->Append();
    taxEdit_->FieldByName("idfilial").SetAsInteger(IdFilial);
    taxEdit_->FieldByName("idtax").SetAsString(key);
    if (isGlobal_) taxEdit_->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
    SetTaxPanel(true);
}

void Tfr_seeCliniks::EditTax() {
    if (!taxes_->Active() || taxes_->IsEmpty()) return;
    taxInserting_ = false;
    // The row is read afresh by its key and not copied from the grid. If it has been deleted
    // meanwhile, the result is empty and the panel does not open.
    OpenTaxEdit(taxes_->FieldByName("idtax").AsString());
    if (!taxEdit_->Active() || taxEdit_->IsEmpty()) return;
    taxEdit_->Edit();
    taxEdit_->FieldByName("idfilial").SetAsInteger(IdFilial);
    SetTaxPanel(true);
}

void Tfr_seeCliniks::SaveTax() {
    if (!taxEdit_->Active()) return;
    // After a failed save the row is already posted but the panel is still open; pressing the
    // button again skips Post and sends the same values.
    if (Editing(*taxEdit_)) taxEdit_->Post();
    auto& t = *taxEdit_;
    const std::string table = TaxTable();
    if (taxInserting_) {
        std::string columns = "idtax, idfilial, dtbeg, dtend, nametax, valtax";
        std::string values = TmySQL_Work::Quoted(t.FieldByName("idtax").AsString()) + ", " + std::to_string(IdFilial) +
                             ", " + DayLiteral(t.FieldByName("dtbeg")) + ", " + DayLiteral(t.FieldByName("dtend")) +
                             ", " + Literal(t.FieldByName("nametax")) + ", " + NumberLiteral(t.FieldByName("valtax"));
        if (isGlobal_) {
            columns += ", idglobal_clinic";
            values += ", " + TmySQL_Work::Quoted(IdGlobalClinic);
        }
        ExecChecked("insert into " + table + " (" + columns + ") values (" + values + ")");
    } else {
        // An update changes only the period, the name and the rate; the keys of the row stay as
        // they are.
        ExecChecked("update " + table + " set dtbeg=" + DayLiteral(t.FieldByName("dtbeg")) +
                    ", dtend=" + DayLiteral(t.FieldByName("dtend")) + ", nametax=" + Literal(t.FieldByName("nametax")) +
                    ", valtax=" + NumberLiteral(t.FieldByName("valtax")) +
                    " where idtax=" + TmySQL_Work::Quoted(t.FieldByName("idtax").AsString()));
    }
    // Reached only when the batch succeeded, so a server error leaves the panel open with the
    // entered values.
    SetTaxPanel(false);
    RefreshTaxes();
}

// Nothing has been sent to the server at this point, so dropping the local row is all that an
// abandoned insert or edit needs.
void Tfr_seeCliniks::CancelTax() {
    if (Editing(*taxEdit_)) taxEdit_->Cancel();
    SetTaxPanel(false);
    RefreshTaxes();
}

void Tfr_seeCliniks::DeleteTax() {
    if (!taxes_->Active() || taxes_->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    ExecChecked("delete from " + TaxTable() + " where idtax=" + TmySQL_Work::Quoted(taxes_->FieldByName("idtax").AsString()));
    RefreshTaxes();
}

// ---- the logo

void Tfr_seeCliniks::LoadLogo() {
    SQLWork->SetRemoteServer(RemoteServer);
    // The table follows isGlobal_ as the last Load left it, so Load has to run before a logo is
    // chosen.
    const std::string table = isGlobal_ ? "cfg_AA_HTML_PARS" : "AA_HTML_PARS";
    if (!OpenDialog1->Execute()) return;
    const std::string file = OpenDialog1->FileName();
    if (!std::filesystem::exists(file)) return;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The picture serves only as a check: what gets stored are the bytes of the file, not a
    // re-encoded image.
    vcl::TJPEGImage picture;
    picture.LoadFromBytes(bytes.str()); // a file that is not a JPEG ends here with the picture's error
    const std::string key = TmySQL_Work::Quoted("IMG_LOGO");
    // One batch either updates the logo row or inserts it, so the first logo and a replacement
    // take the same path.
    ExecChecked("if exists (select 1 from " + table + " where IDHTML_PAR=" + key + ")\r\n  update " + table +
                " set HTML_VAL=" + TmySQL_Work::BinaryLiteral(bytes.str()) + " where IDHTML_PAR=" + key +
                "\r\nelse\r\n  insert into " + table + " (IDHTML_PAR, HTML_VAL) values (" + key + ", " +
                TmySQL_Work::BinaryLiteral(bytes.str()) + ")");
}

} // namespace steward
