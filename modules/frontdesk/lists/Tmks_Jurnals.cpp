// The reception's journals (Tmks_Jurnals.h).

#include "modules/frontdesk/lists/Tmks_Jurnals.h"

#include "common/entry/ClientCards.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/JetApi.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace frontdesk {

namespace {

using JurnalsSql = common::TmySQL_Work;

// Packs the channels with red in the lowest byte, the order a TColor uses: Rgb(211, 224, 239)
// gives 0xEFE0D3. Arguments must stay within 0 to 255, as a larger one would spill into the next
// channel.
constexpr unsigned Rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

// The journals' cell colours, even and odd record numbers.
struct RowColours {
    unsigned even, odd;
};
constexpr RowColours kPlain{Rgb(211, 224, 239), Rgb(238, 243, 249)};
constexpr RowColours kSumsDiffer{Rgb(255, 199, 198), Rgb(255, 211, 210)};
constexpr RowColours kEvent{Rgb(233, 255, 221), Rgb(210, 255, 187)};
constexpr RowColours kNotBilled{Rgb(253, 253, 157), Rgb(254, 254, 207)};
constexpr RowColours kDebt{Rgb(245, 97, 92), Rgb(242, 50, 45)};

// Takes off at most one brace at either end, independently: "{AB-1}" gives "AB-1", and text
// without braces comes back unchanged. The second emptiness check matters for a lone "{", which is
// already empty by then.
std::string WithoutBraces(std::string text) {
    if (!text.empty() && text.front() == '{') text.erase(0, 1);
    if (!text.empty() && text.back() == '}') text.pop_back();
    return text;
}

void JurnalsErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

} // namespace

// ---- the common part

TJournalFrame::TJournalFrame(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // The frame is passed as the owner, so the destructor has nothing to delete by hand.
    images_ = new vcl::TImageList(this);
    images_->SetName("ilJournal");
    // Runs while a cell is being painted. CellColor is virtual, so a derived journal changes its
    // colours by overriding it and leaves this handler alone.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont& font,
                                        vcl::TColor& background, vcl::TGridDrawState) {
        if (!column) return;
        background = static_cast<vcl::TColor>(CellColor(column->FieldName()));
        // The strike-out is added to the style the font already has, so bold or italic set on the
        // column survives.
        if (StruckOut()) font.SetStyle(font.Style() | vcl::fsStrikeOut);
    };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        // The default drawing has to come first; done afterwards it would paint over the pictures.
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column) return;
        for (const JournalPicture& p : CellPictures(column->FieldName(), rect)) {
            // For an own-list picture the list starts as null and is filled in just when the frame
            // is a prescription journal. In another frame such a picture is skipped, as it is
            // while ilPrescriptions is still null.
            const vcl::TCustomImageList* list = p.OwnList ? nullptr : images_;
            if (p.OwnList)
                if (auto* own = dynamic_cast<Tmks_Prescription_forms*>(this)) list = own->ilPrescriptions;
            if (list) list->Draw(DBGridEh1->Canvas(), p.X, p.Y, p.Index);
        }
    };
    // Goes through the virtual RowDblClick, so the ambulatory journal can open the card itself
    // while the others hand the row to OnRowDblClick.
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { RowDblClick(); };
}

TJournalFrame::~TJournalFrame() = default;

// Copies the pictures in their order, because the numbers used in CellPictures are positions in
// the source list. The old copy is cleared before the null check, so passing null leaves an empty
// list and cells without these pictures.
void TJournalFrame::SetJournalImages(const vcl::TCustomImageList* images) {
    images_->Clear();
    if (!images) return;
    // The size is set before the first Add: an image list takes pictures of its own size, and
    // changing the size later empties it.
    images_->SetWidth(images->Width());
    images_->SetHeight(images->Height());
    for (int i = 0; i < images->Count(); ++i) {
        vcl::TBitmap picture;
        images->GetBitmap(i, picture);
        images_->Add(picture);
    }
}

// Clears the columns first, so a repeated call does not add them twice. The base SetupGrid is
// called by its qualified name on purpose: the ambulatory override of SetupGrid calls this method,
// and a virtual call here would recurse without end.
void TJournalFrame::ReadColumns(const char* formFile) {
    DBGridEh1->ClearColumns();
    vcl::ReadFormFile(*DBGridEh1, formFile);
    common::Tfr_listSystemModuls::SetupGrid();
}

// The handler receives the list's own data set, standing on the current row, not a copy; moving
// its cursor moves the grid.
void TJournalFrame::RowDblClick() {
    if (OnRowDblClick && clLoadData->Active()) OnRowDblClick(*clLoadData);
}

// Gives null both for a closed data set and for a missing field, so callers need one check for the
// two cases.
data::TField* TJournalFrame::FieldOf(const char* name) const {
    return clLoadData->Active() ? clLoadData->FindField(name) : nullptr;
}

// A missing field, a NULL and a value that will not convert all give an empty result. That lets
// the painting code ask for fields that a given journal does not have.
std::optional<double> TJournalFrame::NumberOf(const char* name) const {
    try {
        data::TField* f = FieldOf(name);
        if (!f || f->IsNull()) return std::nullopt;
        return f->AsFloat();
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

// Asked again for each painted cell, so a failed read counts as "not deleted" rather than breaking
// the painting.
bool TJournalFrame::StruckOut() {
    try {
        data::TField* f = FieldOf("isDell");
        return f && !f->IsNull() && f->AsBoolean();
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Rules are applied in rising priority, a later one overwriting an earlier one. With services 100,
// bills 80 and SUSLO 1, the row's cells get kSumsDiffer, but its IDClient cell ends as kNotBilled.
// A new rule's place in this order decides what it covers.
unsigned TJournalFrame::CellColor(const std::string& field) {
    // Shades alternate by record number: record 2 takes the even colour, record 3 the odd one. A
    // closed set counts as odd.
    const bool even = clLoadData->Active() && clLoadData->RecNo() % 2 == 0;
    const auto pick = [even](const RowColours& c) { return even ? c.even : c.odd; };
    unsigned colour = pick(kPlain);
    const auto services = NumberOf("SumServices"), bills = NumberOf("SumBills");
    // Sums are compared in whole hundredths, so floating-point noise does not colour a row: 10.1
    // and 10.1000001 both become 1010. If either sum is absent the row stays plain, which also
    // covers journals without these fields.
    if (services && bills && std::llround(*services * 100) != std::llround(*bills * 100)) colour = pick(kSumsDiffer);
    if (rtl::SameText(field, "TypeDocAction")) {
        const auto kind = NumberOf("ImageIndex");
        if (kind && (*kind == 5 || *kind == 7)) colour = pick(kEvent);
    }
    if (rtl::SameText(field, "IDClient")) {
        const auto notBilled = NumberOf("SUSLO");
        if (notBilled && *notBilled > 0) colour = pick(kNotBilled);
    }
    // Both columns are coloured from the same ClientLS value, so the picture cell SGS1 shows a
    // negative balance too. A balance of exactly 0 is not a debt.
    if (ambulatory_ && (rtl::SameText(field, "ClientLS") || rtl::SameText(field, "SGS1"))) {
        const auto balance = NumberOf("ClientLS");
        if (balance && *balance < 0) colour = pick(kDebt);
    }
    return colour;
}

// Assumes pictures of 18 by 18 pixels, whatever the list's real size. A cell from 100 to 140 puts
// the left edge at 100 + (40 - 18) / 2 = 111. In a cell narrower than 18 the offset turns negative
// and the picture starts outside it.
JournalPicture TJournalFrame::Centred(int index, const vcl::TRect& rect, bool own) {
    JournalPicture p;
    p.OwnList = own;
    p.Index = index;
    p.X = rect.Left + (rect.Right - rect.Left - 18) / 2;
    p.Y = rect.Top + (rect.Bottom - rect.Top - 18) / 2;
    return p;
}

std::vector<JournalPicture> TJournalFrame::CellPictures(const std::string& field, const vcl::TRect& rect) {
    std::vector<JournalPicture> out;
    if (rtl::SameText(field, "SGS1")) {
        const auto kind = NumberOf("ImageIndex");
        if (!kind) return out;
        // Pairs of ImageIndex value and picture number. A value without a pair, such as 8, draws
        // nothing here. Keep the numbers in step with the list given to SetJournalImages.
        static const std::pair<int, int> pictures[] = {{1, 26}, {2, 72}, {3, 70}, {4, 87},
                                                       {5, 95}, {6, 88}, {7, 96}, {9, 98}};
        for (const auto& [k, picture] : pictures)
            if (*kind == k) out.push_back(Centred(picture, rect));
        // Value 10 stays out of the table because it has a picture just outside the ambulatory
        // journal.
        if (!ambulatory_ && *kind == 10) out.push_back(Centred(99, rect));
    } else if (ambulatory_ && rtl::SameText(field, "SGSUr")) {
        // A field that cannot be read as a boolean leaves the cell without a picture, so painting
        // goes on.
        try {
            data::TField* f = FieldOf("isOrg");
            if (f && !f->IsNull() && f->AsBoolean()) out.push_back(Centred(100, rect));
        } catch (const rtl::Exception&) {
        }
    }
    return out;
}

// ---- the ambulatory journal

Tmks_JurnalAmbulator::Tmks_JurnalAmbulator(vcl::TWinControl* owner) : TJournalFrame(owner) {
    SetName("mks_JurnalAmbulator");
    // Switches on the balance colouring and the SGSUr picture in the common part, and switches off
    // the picture for kind 10.
    ambulatory_ = true;
    LoadProviderName = "clJurnalAmbulator";
    SetShowEditButtons(false);
    SetShowPeriod(true);
    SetShowExportButton(true);
    // Within a constructor the call resolves to this class's own SetupGrid, not to one of a
    // further derived class.
    SetupGrid();
}

void Tmks_JurnalAmbulator::SetupGrid() {
    SQLWork->UseIDDoctor = false; // the interface elements are checked by login
    ReadColumns("Tmks_JurnalAmbulator.vfm");
}

// Rebuilds the whole batch from the current clinic and period, loads, then applies the access
// rules. The rules are evaluated again after each load, so a column hidden earlier can come back.
void Tmks_JurnalAmbulator::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @idglobal_Clinic uniqueidentifier;"), std::string("declare @dtbeg datetime;"),
          std::string("declare @dtend datetime;"), "set @idglobal_Clinic=" + JurnalsSql::Quoted(ClinicId) + ";",
          "set @dtbeg=" + common::SQLDateBegin(DateBegin) + ";", "set @dtend=" + common::SQLDateEnd(DateEnd) + ";",
          std::string("exec dbo.prsys_jurnal_ambulator @idglobal_Clinic,@dtbeg, @dtend;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
    // the sums only for users the elements allow; a hidden sum is not exported either (the JSON export
    // writes the whole statement's result, so it goes while a sum is hidden)
    hiddenByAccess_.clear();
    for (const auto& [field, element] : {std::pair<const char*, const char*>{"SumServices", kServicesElement},
                                         {"SumBills", kBillsElement}}) {
        // A non-zero answer means the sum must be hidden. The field is recorded even if the grid
        // has no such column, since the JSON export is decided by the record and not by the grid.
        const bool hidden = SQLWork->CheckElementAccess(element) != 0;
        if (vcl::TColumnEh* column = DBGridEh1->FindColumn(field)) column->SetVisible(!hidden);
        if (hidden) hiddenByAccess_.push_back(field);
    }
    miExportJSON->SetVisible(hiddenByAccess_.empty());
}

// The index is a position in the grid's columns. Names are compared without regard to case, so the
// form file's spelling need not match the constants in LoadData.
bool Tmks_JurnalAmbulator::ExportsColumn(int index) const {
    const std::string& field = DBGridEh1->Columns(index).FieldName();
    for (const auto& hidden : hiddenByAccess_)
        if (rtl::SameText(hidden, field)) return false;
    return true;
}

// Collects the row's card, clinic and document and passes them to the function from the client
// cards module. The reads are guarded separately: if one fails, its text stays empty and the call
// still goes ahead. Without the library or the function nothing happens.
void Tmks_JurnalAmbulator::OpenCard() {
    auto lib = common::TModuleLibrary::Open(common::kClientCardsLibrary);
    if (!lib) return;
    auto see = lib->Function<common::TKartaSee_Global>("KartaSee_Global");
    if (!see) return;
    std::string card;
    try {
        // The row may name its card in either of two fields; IDKART wins when it exists, even if
        // its value is empty.
        card = clLoadData->FindField("IDKART") ? clLoadData->FieldByName("IDKART").AsString()
                                               : clLoadData->FieldByName("IDKART_P").AsString();
    } catch (const std::exception& e) {
        JurnalsErrorBox(std::string("Error #1 ->") + e.what());
    }
    std::string clinic;
    try {
        clinic = SQLWork->GetClinicID();
    } catch (const std::exception& e) {
        JurnalsErrorBox(std::string("Error #2 ->") + e.what());
    }
    std::string document;
    try {
        document = clLoadData->FieldByName("docum_code").AsString();
        // For "QV" rows the document is dropped and the card opens without one. If this second
        // read fails, the document read just before is kept.
        if (clLoadData->FieldByName("hh_doc_code").AsString() == "QV") document.clear();
    } catch (const std::exception&) {
    }
    // The converted texts are kept in named variables because the call below takes bare pointers
    // into them; temporaries would be gone before it runs.
    const std::string l = common::ToEntryText(SQLWork->Login), p = common::ToEntryText(SQLWork->Password),
                      k = common::ToEntryText(card), o = common::ToEntryText("R003"), g = common::ToEntryText(clinic),
                      d = common::ToEntryText(document);
    try {
        see(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(), o.c_str(), g.c_str(), d.c_str(), RemoteServer);
    } catch (const std::exception& e) {
        JurnalsErrorBox(std::string("Ошибка в выполнении функции KartaSee_Global ") + e.what());
    }
}

// ---- the documents journal

Tmks_JurnalDocuments::Tmks_JurnalDocuments(vcl::TWinControl* owner) : TJournalFrame(owner) {
    SetName("mks_JurnalDocuments");
    LoadProviderName = "clJurnalDocuments";
    SetShowEditButtons(false);
    SetShowPeriod(true);
    // Columns are read directly, as this class has no SetupGrid override of its own.
    ReadColumns("Tmks_JurnalDocuments.vfm");
}

void Tmks_JurnalDocuments::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @idglobal_Clinic uniqueidentifier;"), std::string("declare @dtbeg datetime;"),
          std::string("declare @dtend datetime;"), "set @idglobal_Clinic=" + JurnalsSql::Quoted(ClinicId) + ";",
          "set @dtbeg=" + JurnalsSql::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)) + ";",
          "set @dtend=" + common::SQLDateEnd(DateEnd) + ";",
          std::string("exec dbo.prsys_reception_jurnalDocuments @idglobal_Clinic,@dtbeg,@dtend;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

std::vector<JournalPicture> Tmks_JurnalDocuments::CellPictures(const std::string& field, const vcl::TRect& rect) {
    // The common pictures come first, so SGS1 keeps working; the columns added below are ones the
    // base does not handle.
    std::vector<JournalPicture> out = TJournalFrame::CellPictures(field, rect);
    // One picture stands for "at least one": a count of 3 draws the same single picture as a count
    // of 1, while 0 or NULL draws none.
    const auto count = [&](const char* name, int picture) {
        const auto n = NumberOf(name);
        if (n && *n > 0) out.push_back(Centred(picture, rect));
    };
    if (rtl::SameText(field, "SGS2")) count("RECOMCNT", 36);
    if (rtl::SameText(field, "SGS3")) count("USLCNT", 15);
    if (rtl::SameText(field, "SGS4")) count("BILLSCNT", 37);
    return out;
}

// ---- the print panel

TPanelWebSee::TPanelWebSee(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    view_ = new common::Tfr_printWebForm(this);
    view_->SetName("frPrintView");
    // Owner and parent differ here: the panel owns the view, but the view is shown inside the
    // panel's form when there is one.
    view_->SetParent(Form() ? static_cast<vcl::TWinControl*>(Form()) : this);
    view_->SetAlign(vcl::alClient);
}

// ---- the prescription journal

Tmks_Prescription_forms::Tmks_Prescription_forms(vcl::TWinControl* owner) : TJournalFrame(owner) {
    SetName("mks_Prescription_forms");
    LoadProviderName = "clPrescriptionForms";
    SetShowEditButtons(false);
    SetShowPeriod(true);
    SetShowExportButton(true);
    SetupGrid();
    panel_ = new TPanelWebSee(this);
    panel_->SetName("PanelWebSee");
    panel_->SetParent(this);
    panel_->SetVisible(false);
    panel_->SetPanelSize(800, 600);
    webLink_ = new common::Tmknew_WebLink(this);
}

Tmks_Prescription_forms::~Tmks_Prescription_forms() = default;

void Tmks_Prescription_forms::SetupGrid() {
    // The form file names its handlers as text, and this table turns "MenuAction" into the method.
    // It is built once for the class and bound to the particular frame on each read, so a handler
    // added to the file needs an entry here.
    static const vcl::TMethodTable<Tmks_Prescription_forms> methods{
        {"MenuAction", &Tmks_Prescription_forms::MenuAction}};
    DBGridEh1->ClearColumns();
    vcl::ReadFormFile(*DBGridEh1, "Tmks_Prescription_forms.vfm", methods.BindTo(*this));
    // The menu, its items and the picture list are created by the read above, so they can be
    // looked up by name just after it.
    pmPrescriptions = vcl::FindAs<vcl::TPopupMenu>(*DBGridEh1, "pmPrescriptions");
    miIssue = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miIssue");
    miPrint = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miPrint");
    miPrintJournal = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miPrintJournal");
    ilPrescriptions = vcl::FindAs<vcl::TImageList>(*DBGridEh1, "ilPrescriptions");
    common::Tfr_listSystemModuls::SetupGrid();
}

// Stores the clinic without reloading; the rows change when the batch is next prepared and loaded.
void Tmks_Prescription_forms::SetClinic(const std::string& clinic) {
    if (clinic != ClinicId) ClinicId = clinic;
}

// Fills the batch but does not load; unlike the two other journals, this one leaves LoadData to
// the inherited list.
void Tmks_Prescription_forms::PrepareLoadSQL() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @idglobal_clinic uniqueidentifier;"), std::string("declare @dtbeg datetime;"),
          std::string("declare @dtend datetime;"), "set @idglobal_clinic=" + JurnalsSql::Quoted(ClinicId) + ";",
          "set @dtbeg=" + JurnalsSql::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)) + ";",
          "set @dtend=" + common::SQLDateEnd(DateEnd) + ";",
          std::string("exec dbo.prsys_jurnal_repl_drug_prescription_forms\t@idglobal_clinic,\t@dtbeg,\t@dtend;")})
        LoadSQL.Add(line);
}

void Tmks_Prescription_forms::LoadLinkSettings() {
    webLink_->Worker().SetRemoteServer(RemoteServer);
    webLink_->LoadSettings();
}

void Tmks_Prescription_forms::MenuAction(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item) return;
    if (item->Tag() == 2) PrintPrescription();
    if (item->Tag() == 3) PrintJournal();
}

// Shows the panel with a waiting text, then sends the JSON request through its view. The params
// are passed on as ready JSON text, so the caller is responsible for their syntax and quoting.
void Tmks_Prescription_forms::Print(const std::string& caption, const std::string& method,
                                    const std::string& params) {
    panel_->SetCaption(caption);
    panel_->CenterInOwner();
    panel_->SetVisible(true);
    panel_->BringToFront();
    common::Tfr_printWebForm* view = panel_->View();
    view->HtmlLines().SetText("Выполняется запрос...");
    view->ShowHtml();
    view->SetRemoteServer(RemoteServer);
    view->LoadServiceSettings();
    webLink_->SetPath("/rpc");
    webLink_->Rpc().SetMethod(method);
    // A fresh id for each request. Method, id and params must all be set before BuildRequest puts
    // them together.
    webLink_->Rpc().SetId(SQLWork->NewGUID());
    webLink_->Rpc().SetParams(params);
    view->SetAuthorization(webLink_->ApiKey());
    view->SetUrlPath(webLink_->Path());
    view->PostJson(webLink_->Rpc().BuildRequest());
}

void Tmks_Prescription_forms::PrintPrescription() {
    data::TField* form = FieldOf("id_prescription_form");
    // Without a current prescription there is nothing to print, so the panel is not opened.
    if (!form || clLoadData->IsEmpty() || form->IsNull()) return;
    SQLWork->SetRemoteServer(RemoteServer);
    Print("Печать рецепта", "print.prescription",
          "{\"gl-docum-code\" : \"" + WithoutBraces(form->AsString()) + "\"}");
}

void Tmks_Prescription_forms::PrintJournal() {
    data::TField* form = FieldOf("id_prescription_form");
    // The journal also needs a current row with a prescription, although just the period is sent.
    if (!form || clLoadData->IsEmpty() || form->IsNull()) return;
    const std::string begin = rtl::FormatDateTime("yyyymmdd", DateBegin);
    // The last day is included up to its final second: 31 March 2024 gives "20240331 23:59:59".
    const std::string end = rtl::FormatDateTime("yyyymmdd", DateEnd) + " 23:59:59";
    SQLWork->SetRemoteServer(RemoteServer);
    Print("Печать журнала с " + begin + " по " + end, "print.prescription.jurnal.output",
          "{\"dt-beg\" : \"" + begin + "\", \"dt-end\" : \"" + end + "\"}");
}

// Does not call the base version, so the ImageIndex pictures do not appear in this journal.
std::vector<JournalPicture> Tmks_Prescription_forms::CellPictures(const std::string& field, const vcl::TRect& rect) {
    std::vector<JournalPicture> out;
    if (!rtl::SameText(field, "SGS")) return out;
    try {
        data::TField* f = FieldOf("is_issued");
        // The last argument selects the frame's own list, so 38 is a position in ilPrescriptions
        // and not in the journal image list.
        if (f && !f->IsNull() && f->AsBoolean()) out.push_back(Centred(38, rect, true));
    } catch (const rtl::Exception&) {
    }
    return out;
}

} // namespace frontdesk
