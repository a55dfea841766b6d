/*
 * Runs the journal tree of the client card: loads an animal's history, turns rows into typed items
 * with entries and nodes, and answers the card's questions about the selected node.
 * Load_Hronoses_Events empties the old state, reads the settings, runs one batch and passes each
 * row to FillTopLevelRow, which fills an item, adds its entry to hronoces_ and lets the entry load
 * its details. Queries about the selection go through sHronoSelected, which maps the tree's
 * selected node back to its entry. Views and prints are delegated to prints_ after SyncPrints has
 * handed it the current context. The card must set RemoteServer, idgr, the clinic and the doctor
 * before a load.
 */
#include "modules/clientcards/card/TmkTreeHistory.h"

#include "modules/clientcards/card/TmkTreeSettings.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <fstream>
#include <iterator>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// An rtl::Exception carries its text in Message(); any other standard exception falls back to
// what().
std::string TreeErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

void TreeErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

// An optional column: empty or false when the row does not have it.
std::string OptText(data::TClientDataSet& ds, const char* name) {
    auto* f = ds.FindField(name);
    return !f || f->IsNull() ? std::string() : f->AsString();
}
bool OptFlag(data::TClientDataSet& ds, const char* name) {
    auto* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

// GUID texts compared without braces and letter case.
std::string GuidKey(const std::string& text) {
    // Braces go first, then outer blanks, then case, so "{ab-1}" and " AB-1 " both give "AB-1". A
    // text of braces or blanks alone gives an empty key, which IsOwnClinic treats as no clinic.
    std::string key;
    for (char c : text)
        if (c != '{' && c != '}') key += c;
    return rtl::UpperCase(rtl::Trim(key));
}

// The small window that shows the advance of a load.
class TProgressWindow : public vcl::TForm {
public:
    TProgressWindow() : vcl::TForm(nullptr) {
        SetName("frmHronoProgress");
        SetBorderStyle(vcl::bsToolWindow);
        SetPosition(vcl::poMainFormCenter);
        SetBounds(0, 0, 320, 80);
        // The label and the bar are created with the window as owner, so the raw pointers below
        // need no delete and stay valid only as long as the window.
        label = new vcl::TLabel(this);
        label->SetParent(this);
        label->SetBounds(8, 8, 300, 17);
        bar = new vcl::TProgressBar(this);
        bar->SetParent(this);
        bar->SetBounds(8, 32, 300, 18);
        bar->SetRange(0, 100);
    }
    vcl::TLabel* label;
    vcl::TProgressBar* bar;
};

void LetMessagesRun() {
    // Application may be null, for instance when no message loop has been set up; the load then
    // goes on without handling messages.
    if (vcl::Application) vcl::Application->ProcessMessages();
}

} // namespace

// A null panel is accepted: the tree is then created without a parent or alignment.
TmkTreeHistory::TmkTreeHistory(vcl::TWinControl* panel) : common::TmkSTreeHistory(panel) {
    SetName("TreeHistory");
    if (panel) {
        SetParent(panel);
        SetAlign(vcl::alClient);
    }
    SetReadOnly(true);
    // The worker and the settings are owned by the tree as components, hence plain pointers, while
    // prints_ is held by a unique_ptr.
    sqlWork_ = new TmySQL_Work(this);
    settings_ = new TmkTreeSettings(this);
    prints_ = std::make_unique<TmkJournalPrints>();
    // The handler captures this and drops the sender. It must not outlive the tree's members, so
    // the destructor detaches it first.
    OnCustomDrawItem = [this](vcl::TObject*, vcl::TTreeNode* node, vcl::TCustomDrawState state, bool& defaultDraw) {
        DrawNode(node, state, defaultDraw);
    };
}

TmkTreeHistory::~TmkTreeHistory() {
    // Detached before anything is torn down, so that a paint during destruction cannot reach
    // DrawNode and look up an entry in the emptied hronoces_.
    OnCustomDrawItem = nullptr;
    hronoces_.Clear();
}

// Asks the server anew on each call and keeps no result. It uses the connection sqlWork_ already
// has, which Load_Hronoses_Events sets, so it has to run after that. Whatever prevents a clear
// answer counts as "not central": a failed query, no row, a null, or a value that does not convert
// to a flag.
bool TmkTreeHistory::IsCentralDatabase() {
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("select [dbo].[aaa_fn_isglobal]();", "clisglobalhrono", ds);
    if (sqlWork_->ErrorCount() > 0 || !ds.Active()) {
        sqlWork_->ShowErrors();
        return false;
    }
    try {
        return !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
    } catch (const rtl::Exception&) {
        return false;
    }
}

void TmkTreeHistory::LoadLinkSettings() { SyncPrints().LoadLinkSettings(); }

// Copies the tree's context into the prints object. The wrappers below call it each time, because
// the prints keep their own copy of the connection, the ids and the selected node, and would
// otherwise work on the values of an earlier call.
TmkJournalPrints& TmkTreeHistory::SyncPrints() {
    prints_->SetRemoteServer(RemoteServer);
    prints_->IdGr = idgr;
    prints_->IdAmbulatorKarta = _id_ambulator_karta;
    prints_->SelfIdGlobalClinic = _self_idglobal_clinic;
    auto* e = sHronoSelected();
    // The flag comes from the entry, which got it when its row was loaded, so no query is made
    // here. Without a selected entry it is false.
    prints_->IsGlobal = e && e->isGlobal;
    prints_->Selected = SelectedJournalNode();
    return *prints_;
}

// Builds a detached copy of the selected entry. Fields that do not apply to its kind keep the
// defaults of TJournalNode, for example FormVersion 1 and CountBills 0.
std::optional<TJournalNode> TmkTreeHistory::SelectedJournalNode() {
    using namespace hrono;
    auto* e = sHronoSelected();
    if (!e) return std::nullopt;
    TJournalNode n;
    n.Kind = e->TypeHrono;
    n.Caption = e->Node ? e->Node->Text() : std::string();
    n.DocumCode = e->GetDocumCode();
    n.ClinicId = e->GetClinicId();
    n.GlDocumCode = e->gl_docum_code;
    n.HasBill = NodeHasBill();
    // ItemAs gives null when the item is of another type, so these blocks act as type tests.
    // Calls, records to reception and plans replace the general clinic set above with the one
    // stored in their own item.
    if (auto* c = e->ItemAs<TCall>()) {
        n.IdCall = c->IDCALL;
        n.ClinicId = c->idglobal_clinic;
    }
    if (auto* r = e->ItemAs<TmkRecordToPriem>()) {
        n.IdCall = r->IDCALL;
        n.ClinicId = r->idglobal_clinic;
    }
    if (auto* p = e->ItemAs<TPlanWork>()) {
        n.GuidPlan = p->guid_plan;
        n.ClinicId = p->idglobal_clinic;
    }
    if (auto* d = e->ItemAs<TmkDocument>()) {
        n.FormVersion = d->idFormVersion;
        n.CountBills = d->CountBills;
    }
    if (auto* b = e->ItemAs<TmkGrBill>()) n.CountBills = b->CountBills;
    return n;
}

std::string TmkTreeHistory::fn_get_html_ofNode() { return SyncPrints().fn_get_html_ofNode(); }
void TmkTreeHistory::PrintDocument() { SyncPrints().PrintDocument(); }
void TmkTreeHistory::PrintBill() { SyncPrints().PrintBill(); }
void TmkTreeHistory::PrintActBill() { SyncPrints().PrintActBill(); }
void TmkTreeHistory::PrintNorms() { SyncPrints().PrintNorms(); }
void TmkTreeHistory::PrintOpenWeb() { SyncPrints().PrintOpenWeb(); }
void TmkTreeHistory::PrintListDirections() { SyncPrints().PrintListDirections(); }
std::string TmkTreeHistory::prsys_get_json_result(const std::string& reply) {
    return SyncPrints().prsys_get_json_result(reply);
}
std::string TmkTreeHistory::GetPetGroupEmails() { return SyncPrints().GetPetGroupEmails(); }

// Turns one row of the top-level batch into an item, an entry and its node. The column TDOC
// chooses the item type but is not the entry's kind: a call is TDOC 4 and kind 3, a work plan TDOC
// 1 and kind 4, a record to reception TDOC 10 and kind 16. A new kind therefore needs its own case
// here as well as handling in the switches on TypeHrono.
void TmkTreeHistory::FillTopLevelRow(data::TClientDataSet& ds, bool central) {
    using namespace hrono;
    const int tdoc = ds.FieldByName("TDOC").AsInteger();
    TJournalItem* item = nullptr;
    std::uint8_t kind = 0;
    auto& s = *settings_;
    // fills an item; a failure is reported and the item is kept with what was filled
    auto fill = [&](auto& it, auto body, auto report) {
        // Set before the body runs, so the entry is still tied to the item when a column fails
        // halfway. Only rtl::Exception is caught here; other exceptions leave the function.
        item = &it;
        try {
            body(it);
        } catch (const rtl::Exception& e) {
            report(e.Message());
        }
    };
    // Two ways to report: plain shows a fixed text and drops the exception's message, box shows
    // the message itself.
    auto plain = [](const char* text) { return [text](const std::string&) { vcl::ShowMessage(text); }; };
    auto box = [](const std::string& e) { TreeErrorBox(e); };
    switch (tdoc) {
    case 1:
        kind = WorkPlan;
        fill(PlanWorks.Add(), [&](TPlanWork& p) {
            p.DTSOB = JournalRowDate(ds, "DTSOB");
            p.isclose = JournalRowFlag(ds, "isclose");
            p.guid_plan = OptText(ds, "guid_plan");
            p.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            p.ParName = JournalRowText(ds, "ParName");
            p.name_spis = JournalRowText(ds, "name_spis");
        }, plain("Ошибка в добавлении плана"));
        break;
    case 2:
    case 3: {
        // Shared by both visit kinds, since a first visit is passed here as a TVisit_2nd. The
        // three display settings are assigned to the item at load time, so a change in the
        // settings shows only after a reload.
        auto visit = [&](TVisit_2nd& v) {
            v.DTSOB = JournalRowDate(ds, "DTSOB");
            v.N_US_KINDVIS = JournalRowText(ds, "N_US_KINDVIS");
            v.DOCUM_CODE = JournalRowText(ds, "DOCUM_CODE");
            v.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            v.isDell = JournalRowFlag(ds, "isDell");
            v.gl_docum_code = JournalRowText(ds, "gl_docum_code");
            v.SeeVisit = s.SeeVisit;
            v.SeeNomberDocVisita = s.SeeNomberDocVisita;
            v.OrderTema = s.OrderTema;
        };
        if (tdoc == 2) {
            kind = PrimaryVisit;
            fill(Visits1st.Add(), [&](TVisit_1st& v) {
                visit(v);
                // Read again by DrawNode, which gives such a first visit a background of its own.
                v.rsp_isSet = JournalRowFlag(ds, "rsp_isSet");
            }, [&](const std::string& e) {
                // On "yes" the text of the whole load batch goes to the clipboard, replacing what
                // was there.
                if (vcl::MessageDlg("Ошибка в добавлении 1 визита:" + e + " Сохранить запрос в память?", vcl::mtError,
                                    vcl::mbYesNo) == vcl::mrYes)
                    vcl::Clipboard().SetAsText(ds.CommandText());
            });
        } else {
            kind = SecondaryVisit;
            fill(Visits2nd.Add(), visit, plain("Ошибка в добавлении 2 визита"));
        }
        break;
    }
    case 4:
        kind = Call;
        fill(Calls.Add(), [&](TCall& c) {
            c.DTSOB = JournalRowDate(ds, "DTSOB");
            c.PRICHINA = JournalRowText(ds, "PRICHINA");
            c.IDCALL = JournalRowText(ds, "IDCALL");
            c.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
        }, plain("Ошибка в добавлении TCall"));
        break;
    case 5:
        kind = HomeVisit;
        fill(Vysovs.Add(), [&](TVysov& v) {
            v.DTSOB = JournalRowDate(ds, "DTSOB");
            v.DOCUM_CODE = JournalRowText(ds, "DOCUM_CODE");
            v.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            v.isDell = JournalRowFlag(ds, "isDell");
            v.gl_docum_code = JournalRowText(ds, "gl_docum_code");
        }, plain("Ошибка в добавлении TVysov"));
        break;
    case 6:
    case 7: {
        auto stay = [&](TStatR& v) {
            v.DTSOB = JournalRowDate(ds, "DTSOB");
            v.DOCUM_CODE = JournalRowText(ds, "DOCUM_CODE");
            v.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            v.isDell = JournalRowFlag(ds, "isDell");
            v.PeriodDTBeg = JournalRowDate(ds, "PeriodDTBeg");
            v.PeriodDTEnd = JournalRowDate(ds, "PeriodDTEnd");
            // Read as an optional column: a result set without isReady leaves the stay not ready
            // instead of raising an error and cutting the filling short.
            v.isReady = OptFlag(ds, "isReady");
            v.gl_docum_code = JournalRowText(ds, "gl_docum_code");
        };
        if (tdoc == 6) {
            kind = HospitalStay;
            fill(StatRGuests.Add(), [&](TStatRGuest& v) { stay(v); }, box);
        } else {
            kind = IsolationStay;
            fill(StatRInfs.Add(), [&](TStatRInf& v) { stay(v); }, box);
        }
        break;
    }
    // A discharge has no item of its own, so its entry is added with a null item. Code that reads
    // Item has to allow for this, as GetGlobalCodeOfNode does.
    case 8: kind = Discharge; break;
    case 9:
        kind = LabRegister;
        fill(LabReestrs.Add(), [&](TLabReestr& r) {
            r.DTSOB = JournalRowDate(ds, "DTSOB");
            r.DOCUM_CODE = JournalRowText(ds, "DOCUM_CODE");
            r.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            r.isDell = JournalRowFlag(ds, "isDell");
            r.isReady = OptFlag(ds, "isReady");
            r.gl_docum_code = JournalRowText(ds, "gl_docum_code");
        }, box);
        break;
    case 10:
        kind = RecordToPriem;
        fill(RecordsToPriem.Add(), [&](TmkRecordToPriem& r) {
            r.DTSOB = JournalRowDate(ds, "DTSOB");
            r.IDCALL = JournalRowText(ds, "IDCALL");
            r.idglobal_clinic = JournalRowText(ds, "idglobal_clinic");
            r.Doctor = JournalRowText(ds, "Doctor");
        }, [](const std::string&) {});
        break;
    default: return; // a row of no kind of the journal is left out
    }
    auto& e = hronoces_.AddEntry(kind, item);
    // These fields are set before RefreshCaption and LoadDetails are called, because both run on
    // the entry as it stands at that moment.
    e.DTSOB = JournalRowDate(ds, "DTSOB");
    e.gl_docum_code = JournalRowText(ds, "gl_docum_code");
    e.isGlobal = central;
    e.KindSort = s.KindSort;
    // Caption and details are guarded separately: a failed caption still lets the details load,
    // and neither failure stops the remaining rows.
    try {
        e.RefreshCaption();
    } catch (const std::exception& x) {
        vcl::ShowMessage("Err   RefreshCaption  " + TreeErrorText(x));
    }
    try {
        e.LoadDetails();
    } catch (const EJournalListFailed&) {
        // its message was shown; the next row follows
    } catch (const std::exception& x) {
        vcl::ShowMessage("Err LoadDetails()  " + TreeErrorText(x));
    }
}

void TmkTreeHistory::Load_Hronoses_Events() {
    if (loading_) return; // a load asked from a message let through by the running one
    loading_ = true;
    // Clears loading_ on each way out, including the early return after a failed open and an
    // exception. Otherwise one failed load would block the later ones.
    struct Done {
        TmkTreeHistory& t;
        ~Done() { t.loading_ = false; }
    } done{*this};
    auto& nodes = Items();
    nodes.BeginUpdate();
    auto progress = std::make_unique<TProgressWindow>();
    progress->label->SetCaption("Выполняется загрузка данных...");
    progress->bar->SetPosition(1);
    progress->Show();
    LetMessagesRun();
    // The worker gets the connection first: MakeProvider and the later IsCentralDatabase both go
    // through it. The provider made here is the one the dataset names with "ds" in front, and it
    // must exist before Open.
    sqlWork_->SetRemoteServer(RemoteServer);
    sqlWork_->MakeProvider("clvarhronos");
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetProviderName("dsclvarhronos");
    ds->SetRemoteServer(RemoteServer);
    // 4. nothing of an earlier load survives
    for (TJournalCollectionBase* c :
         std::initializer_list<TJournalCollectionBase*>{&PlanWorks, &Visits1st, &Visits2nd, &Calls, &Vysovs, &Documents,
                                                        &GrServices, &GrBills, &GrFiles, &GrRecomendations, &GrReferrals,
                                                        &GrRecepts, &StatRGuests, &StatRInfs, &StatRVyps, &LabReestrs,
                                                        &LabNapravs, &GrLabResults, &GrLabInputs, &LabResults,
                                                        &RecordsToPriem})
        c->Clear();
    // The selection is dropped before the nodes are deleted, and the entries go too, since
    // FindByNode links them to those nodes.
    SetSelected(nullptr);
    nodes.Clear();
    hronoces_.Clear();
    // 5. the settings
    auto& s = *settings_;
    s.SqlWork().SetRemoteServer(RemoteServer);
    // A doctor id that is not a number becomes 0. Doctor and clinic are set before LoadTreeParams,
    // and the parameters must be loaded before the batch below is built, because it takes KindSort
    // and CountTopVisits from them.
    s.iddoctor = static_cast<int>(rtl::StrToIntDef(_self_iddoctor, 0));
    s.idglobal_Clinic = _self_idglobal_clinic;
    s.LoadTreeParams();
    // 6. the same batch in a central and in a clinic's own base
    const bool central = IsCentralDatabase();
    ds->SetCommandText(TmySQL_Work::Lines(
        {"declare @idgr uniqueidentifier;", "declare @KindSort int;", "declare @isTopOnly bit;",
         "declare @CountTopRecords int;", "set @idgr='" + idgr + "'", "set @KindSort=" + std::to_string(s.KindSort),
         "set @CountTopRecords=" + std::to_string(s.CountTopVisits),
         std::string(isTopOnly ? "set @isTopOnly=1" : "set @isTopOnly=0"),
         "exec dbo.prsys_fn_tab_makehronologic_newVariant @idgr, @KindSort, @isTopOnly, @CountTopRecords;"}));
    try {
        ds->Open();
    } catch (const std::exception&) {
        // A failed open gives no message. The old contents are already gone, so the journal stays
        // empty, and EndUpdate must still match the BeginUpdate above or the tree would stay
        // frozen.
        ds.reset();
        progress.reset();
        nodes.EndUpdate();
        return;
    }
    // Adds the line that stands for the entries left out of a short list. It has no entry in
    // hronoces_, so sHronoSelected gives null for it and DrawNode leaves it in the default
    // colours.
    auto moreNode = [&](bool first) {
        auto* n = first ? nodes.AddChildFirst(nullptr, kMoreNodes) : nodes.Add(nullptr, kMoreNodes);
        n->SetImageIndex(-1);
        n->SetSelectedIndex(-1);
    };
    // The line stands at the end where rows were left out: at the top for KindSort 1, at the
    // bottom for KindSort 2. It is added before the rows in the first case and after them in the
    // second.
    if (s.KindSort == 1 && isTopOnly) moreNode(true);
    const int rows = ds->RecordCount();
    int row = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++row;
        // Whole percent by integer division: row 3 of 8 gives 300 / 8 = 37, and the last row gives
        // 100. The test for rows > 0 avoids a division by zero when the count is not known.
        progress->bar->SetPosition(rows > 0 ? row * 100 / rows : 100);
        // Keeps the progress window painted, but also lets clicks and timers run in the middle of
        // the load. A handler that asks for another load is stopped by loading_.
        LetMessagesRun();
        FillTopLevelRow(*ds, central);
    }
    ds.reset();
    progress.reset();
    if (s.KindSort == 2 && isTopOnly) moreNode(false);
    nodes.EndUpdate();
    // 11. the selection
    if (s.KindSort == 1) {
        vcl::TTreeNode* last = nullptr;
        // Walks the tree with GetNext until it ends and keeps the last node reached. Any KindSort
        // other than 1 or 2 leaves nothing selected.
        for (auto* n = nodes.GetFirstNode(); n; n = n->GetNext()) last = n;
        SetSelected(last);
    } else if (s.KindSort == 2) {
        SetSelected(nodes.GetFirstNode());
    }
    if (isTopOnly) FullExpand();
    // 13. the print form's web-service settings
    try {
        // Comes after the selection, so SyncPrints passes on the new selected node. An error here
        // is shown, but the loaded journal stays.
        SyncPrints().LoadServiceSettings();
    } catch (const std::exception& e) {
        TreeErrorBox(TreeErrorText(e));
    }
}

TsHrono* TmkTreeHistory::sHronoSelected() const { return hronoces_.FindByNode(Selected()); }

void TmkTreeHistory::prsys_SelectNodeByDocumentCode(const std::string& code) {
    // An unknown code leaves the selection as it is.
    if (auto* e = hronoces_.FindByDocumCode(code)) SetSelected(e->Node);
}

// Calls and records to reception answer with IDCALL and plans with their GUID, since these carry
// no global document code in their items. The casts are not tested: they rely on each kind being
// added with the matching item type, as FillTopLevelRow does. A kind without a case gives an empty
// text.
std::string TmkTreeHistory::GetGlobalCodeOfNode() const {
    using namespace hrono;
    auto* e = sHronoSelected();
    if (!e || !e->Item) return {};
    switch (e->TypeHrono) {
    case PrimaryVisit:
    case SecondaryVisit: return e->ItemAs<TVisit_2nd>()->gl_docum_code;
    case HomeVisit: return e->ItemAs<TVysov>()->gl_docum_code;
    case HospitalStay: return e->ItemAs<TStatR>()->gl_docum_code;
    case Call: return e->ItemAs<TCall>()->IDCALL;
    case WorkPlan: return e->ItemAs<TPlanWork>()->guid_plan;
    case BillsGroup:
    case ReferralsGroup:
    case ServicesGroup:
    case RecommendationsGroup:
    case ReceptsGroup: return e->ItemAs<TmkGroup>()->gl_docum_code;
    case LabResult: return e->ItemAs<TmkLabResult>()->gl_docum_code;
    case Document: return e->ItemAs<TmkDocument>()->gl_docum_code;
    case LabRegister: return e->ItemAs<TLabReestr>()->gl_docum_code;
    case LabDirection: return e->ItemAs<TLabNaprav>()->gl_docum_Code;
    case RecordToPriem: return e->ItemAs<TmkRecordToPriem>()->IDCALL;
    default: return {};
    }
}

std::string TmkTreeHistory::GetLabTemplateOfNode() const {
    auto* e = sHronoSelected();
    // Only a lab result has this value; no selection or another item type gives an empty text.
    auto* r = e ? e->ItemAs<TmkLabResult>() : nullptr;
    return r ? r->idLabDocsPrint : std::string();
}

std::string TmkTreeHistory::GetLabServiceOfNode() const {
    auto* e = sHronoSelected();
    auto* r = e ? e->ItemAs<TmkLabResult>() : nullptr;
    return r ? r->gl_IND_SERVICES : std::string();
}

bool TmkTreeHistory::CanPrintNode() const {
    using namespace hrono;
    auto* e = sHronoSelected();
    if (!e) return false;
    switch (e->TypeHrono) {
    case PrimaryVisit:
    case SecondaryVisit:
    case HomeVisit:
    case RecommendationsGroup:
    case Document:
    // printed through the clinic web service as well
    case HospitalStay:
    case LabRegister:
    case LabDirection: return true;
    default: return false;
    }
}

// A bills group answers true by its kind alone, without looking at its count. SelectedJournalNode
// passes the result on to the prints as HasBill.
bool TmkTreeHistory::NodeHasBill() const {
    using namespace hrono;
    auto* e = sHronoSelected();
    if (!e) return false;
    switch (e->TypeHrono) {
    case PrimaryVisit:
    case SecondaryVisit: return e->ItemAs<TVisit_2nd>()->isBill;
    case BillsGroup: return true;
    case Document: return e->ItemAs<TmkDocument>()->isBill;
    default: return false;
    }
}

void TmkTreeHistory::SeeListFiles(vcl::TWinControl* panel, IJournalFilesFrame* frame) {
    auto* e = sHronoSelected();
    // The panel is hidden when nothing is selected, when the entry has no files or when there is
    // no frame. The panel itself may be null; the files are then still loaded into the frame.
    if (!e || !e->isFiles || !frame) {
        if (panel) panel->SetVisible(false);
        return;
    }
    if (panel) panel->SetVisible(true);
    frame->LoadFilesOfDocument(RemoteServer, e->GetDocumCode(), e->GetClinicId(), IsCentralDatabase());
}

bool TmkTreeHistory::IsOwnClinic(const std::string& clinic) const {
    const std::string key = GuidKey(clinic);
    // An empty clinic is never the user's own, even when the user's clinic is empty too. For
    // example "{a1}" matches "A1", but "" does not match "".
    return !key.empty() && key == GuidKey(_self_idglobal_clinic);
}

// Attaches files only to an entry of the user's own clinic. Each file is handled by itself, so one
// that cannot be read or saved is reported and the next one follows.
void TmkTreeHistory::AddFiles() {
    auto* e = sHronoSelected();
    if (!e) {
        vcl::ShowMessage("Узел не выбран !");
        return;
    }
    if (!IsOwnClinic(e->GetClinicId())) {
        vcl::MessageDlg("Добавление возможно только к объектам созданным в вашей клинике!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // Copied before the dialog opens, and the entry is not used after this point. Messages handled
    // while the dialog is open could lead to a reload, which would destroy the entry.
    const std::string code = e->GetDocumCode();
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetTitle("Выберите файл для документа " + code);
    dialog.SetOptions(vcl::ofAllowMultiSelect | vcl::ofHideReadOnly | vcl::ofPathMustExist | vcl::ofFileMustExist |
                      vcl::ofEnableSizing);
    if (!dialog.Execute()) return;
    std::vector<std::string> files = dialog.Files();
    // Falls back to the single name when the dialog fills only FileName and not the list.
    if (files.empty() && !dialog.FileName().empty()) files.push_back(dialog.FileName());
    for (const auto& name : files) {
        if (!os::FileExists(name)) continue;
        std::string bytes;
        try {
            std::ifstream in(os::MapPath(name), std::ios::binary);
            if (!in) throw rtl::Exception("Нет доступа к файлу " + name);
            // The whole file is read into memory before a dataset is opened, so a read error
            // leaves no half-made row behind.
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) throw rtl::Exception("Ошибка чтения файла " + name);
        } catch (const std::exception& x) {
            vcl::MessageDlg("Файл для загрузки отсутствует или поврежден!\r" + TreeErrorText(x), vcl::mtWarning, vcl::mbOK);
            continue;
        }
        try {
            sqlWork_->MakeProvider("clDecFile");
            data::TClientDataSet rows;
            rows.SetProviderName("dsclDecFile");
            rows.SetRemoteServer(RemoteServer);
            // The one row fetched serves only to give the dataset its columns. The file goes into
            // a row added by Insert, and the fetched row is not changed.
            rows.SetCommandText("SELECT TOP 1 * FROM MK_ATF");
            rows.Open();
            rows.Insert();
            sqlWork_->MakeProvider("clgokr");
            data::TClientDataSet guid;
            guid.SetProviderName("dsclgokr");
            guid.SetRemoteServer(RemoteServer);
            // The key of the new row is made by the server, through a second provider with a name
            // of its own so that the open dataset above keeps its provider.
            guid.SetCommandText("SELECT newid()");
            guid.Open();
            rows.FieldByName("IDFL").SetAsString(guid.Fields()[0].AsString());
            rows.FieldByName("IDDOCTOR").SetAsString(_self_iddoctor);
            rows.FieldByName("DOCUM_CODE").SetAsString(code);
            rows.FieldByName("RealFN").SetAsString(rtl::ExtractFileName(name));
            rows.FieldByName("ismooved").SetAsBoolean(true);
            rows.FieldByName("dtmoved").SetAsDateTime(rtl::Now());
            // Year and month of the current date, for example "2024_03" for a day in March 2024.
            rows.FieldByName("newpath").SetAsString(rtl::FormatDateTime("yyyy_mm", rtl::Date()));
            rows.FieldByName("FFFL01").SetAsBytes(bytes);
            rows.Post();
            // Post changes only the client dataset; ApplyUpdates sends the row to the server. It
            // returns the number of errors, so anything but 0 is raised as a failure and reported
            // below.
            if (rows.ApplyUpdates(0) != 0) throw rtl::EDatabaseError("Файл не сохранен: " + rtl::ExtractFileName(name));
        } catch (const std::exception& x) {
            TreeErrorBox("Ошибка в имени файла :" + TreeErrorText(x));
        }
    }
    // Runs even when no file was saved. It rebuilds the tree, so the earlier selection is replaced
    // by the one the load makes.
    Load_Hronoses_Events();
}

// Sets only the canvas font and brush and leaves defaultDraw as it came, so the tree still draws
// the text itself with these colours. It runs on each paint of a node and must stay cheap: it
// reads loaded items and makes no query.
void TmkTreeHistory::DrawNode(vcl::TTreeNode* node, unsigned state, bool& defaultDraw) {
    using namespace hrono;
    (void)defaultDraw;
    try {
        auto* e = hronoces_.FindByNode(node);
        if (!e) return;
        auto& font = Canvas().Font();
        auto& brush = Canvas().Brush();
        const bool selected = (state & vcl::cdsSelected) != 0;
        auto paint = [&](vcl::TColor colour, bool bold) {
            font.SetColor(colour);
            font.SetStyle(bold ? vcl::TFontStyles(vcl::fsBold) : vcl::TFontStyles(0));
        };
        auto ownClinic = [&](std::string_view clinic) { return IsOwnClinic(std::string(clinic)); };
        switch (e->TypeHrono) {
        case PrimaryVisit:
        case SecondaryVisit: {
            auto* v = e->ItemAs<TVisit_2nd>();
            auto* first = e->ItemAs<TVisit_1st>();
            // True only for a first visit with rsp_isSet; for a second visit it is false whatever
            // the item holds.
            const bool waits = e->TypeHrono == PrimaryVisit && first && first->rsp_isSet;
            // The order matters: a visit of another clinic gets its colours first, whether
            // selected or waiting. Only the user's own visits go on to the four combinations of
            // selected and waiting.
            if (!v || !ownClinic(v->idglobal_clinic)) {
                paint(static_cast<vcl::TColor>(0x0099F5FD), true);
                brush.SetColor(static_cast<vcl::TColor>(0x007B5446));
            } else if (!selected) {
                paint(vcl::clNavy, true);
                if (waits) brush.SetColor(static_cast<vcl::TColor>(0x00CFFEFE));
            } else if (waits) {
                paint(vcl::clBlack, true);
                brush.SetColor(static_cast<vcl::TColor>(0x0003B5C2));
            } else {
                paint(vcl::clWhite, true);
            }
            break;
        }
        case HomeVisit:
        case WorkPlan:
        case RecordToPriem: {
            // At most one of the three casts matches. If none does, the clinic stays empty, which
            // IsOwnClinic does not accept, and the node is drawn like one of another clinic.
            std::string clinic;
            if (auto* v = e->ItemAs<TVysov>()) clinic = v->idglobal_clinic;
            if (auto* p = e->ItemAs<TPlanWork>()) clinic = p->idglobal_clinic;
            if (auto* r = e->ItemAs<TmkRecordToPriem>()) clinic = r->idglobal_clinic;
            if (!ownClinic(clinic))
                paint(vcl::clRed, false);
            else
                paint(selected ? vcl::clWhite : vcl::clNavy, true);
            break;
        }
        case BillsGroup:
        case ServicesGroup:
        case RecommendationsGroup:
        case Document:
        case HospitalStay:
        case IsolationStay:
        case Discharge:
            // Works through the entry's own GetClinicId, not the item type, because this group
            // includes kinds such as a discharge that have no item.
            if (!ownClinic(e->GetClinicId()))
                paint(vcl::clGray, false);
            else
                paint(selected ? vcl::clWhite : vcl::clNavy, true);
            break;
        default: break; // the default drawing
        }
    } catch (...) {
        // a node that cannot be coloured is drawn in the default colours
    }
}

} // namespace clientcards
