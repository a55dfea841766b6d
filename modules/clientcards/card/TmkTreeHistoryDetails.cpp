// The children of a journal entry by its kind (TsHrono::LoadDetails): the documents made under it, and the
// groups of services, bills, referrals, prescriptions, recommendations and files that its counts find.
//
// Every query runs on a client dataset of its own through a provider the server makes by name. Count
// queries have two lines: the table's central form (repl_ table, filtered by clinic and document code) or
// its local form (the clinic's own table, by document code); the entry's isGlobal chooses, except where a
// step always uses the central form. A group node is added only for a count above 0. A failing count or
// field raises through the enclosing detail loads to the top-level entry; children added before stay.

#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/TmkTreeHistoryItems.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TreeView.h"

namespace clientcards {

using common::TmySQL_Work;

namespace {

// Neither form contains a where clause. CountBatch adds it as a second line, and that line break
// is also what separates the table name from "where" in heads without a trailing blank, such as
// kRecomUpper.
struct CountTable {
    const char* central;
    const char* local;
};
const CountTable kServices{"select count(*) from [dbo].[repl_AA_AA_CLIENT_SERVICE] ",
                           "select count(*) from [dbo].[AA_AA_CLIENT_SERVICE] "};
const CountTable kBills{"select count(*) from [dbo].[repl_AA_B_BILL] ", "select count(*) from [dbo].[AA_B_BILL] "};
const CountTable kRecomLower{"select count(*) from [dbo].[repl_HH_RECOMEND] ",
                             "select count(*) from [dbo].[HH_RECOMEND] "};
// Counts the same two tables as kRecomLower; only letter case and the trailing blank differ. Visit
// uses the lower form, the other loads this one.
const CountTable kRecomUpper{"SELECT count(*) FROM [dbo].[repl_HH_RECOMEND]", "SELECT count(*) FROM [dbo].[HH_RECOMEND]"};
const CountTable kFiles{"select count(*) from [dbo].[repl_MK_ATF] ", "select count(*) from [dbo].[MK_ATF] "};

// The document code, clinic and global code of an entry's item.
struct Codes {
    std::string code, clinic, gl;
};

// Tries the item's class, not the entry's kind. Derived classes match their base: a TVisit_1st is
// caught by the first test, TStatRGuest and TStatRInf by the TStatR test. An item of another
// class, such as a group, gives three empty strings.
Codes CodesOf(const TsHrono& e) {
    if (auto* v = e.ItemAs<TVisit_2nd>()) return {v->DOCUM_CODE, v->idglobal_clinic, v->gl_docum_code};
    if (auto* v = e.ItemAs<TVysov>()) return {v->DOCUM_CODE, v->idglobal_clinic, v->gl_docum_code};
    if (auto* d = e.ItemAs<TmkDocument>()) return {d->DOCUM_CODE, d->idglobal_Clinic, d->gl_docum_code};
    if (auto* s = e.ItemAs<TStatR>()) return {s->DOCUM_CODE, s->idglobal_clinic, s->gl_docum_code};
    if (auto* r = e.ItemAs<TLabReestr>()) return {r->DOCUM_CODE, r->idglobal_clinic, r->gl_docum_code};
    if (auto* n = e.ItemAs<TLabNaprav>()) return {n->DOCUM_CODE, n->idglobal_Clinic, n->gl_docum_Code};
    return {};
}


// The order of the set lines of the detail batch.
enum class SetOrder { OrderFirst, OrderLast };

// Worker for one LoadDetails call on one entry. It keeps a reference to the entry while nested
// loads add more entries to the same collection; this holds because the collection stores its
// items by unique_ptr, so growth does not move them. The codes are copied once, at construction,
// so later changes of the item do not reach the queries.
class Details {
public:
    // Dereferences Tree() at once, so the entry must already have a node list owned by a
    // TmkTreeHistory; LoadDetails tests that first.
    explicit Details(TsHrono& entry) : e_(entry), tree_(*entry.Tree()), c_(CodesOf(entry)) {}

    // The list reads repl_hh_history_documents in both forms; isGlobal only decides whether the
    // clinic is part of the filter. For the counts the same flag changes the table as well.
    void Visit() {
        const bool central = e_.isGlobal;
        std::vector<std::string> lines{
            "select A1.docum_code, A2.HH_DOC_NAME, A1.idglobal_clinic, A1.DatDoc, A1.isDell, a1.gl_docum_code  from "
            "repl_hh_history_documents A1",
            "left join cfg_HH_DOC_CODES A2 on  A2.HH_DOC_CODE=A1.HH_DOC_CODE  ",
            central ? "where A1.idglobal_clinic=" + Q(c_.clinic) + " and A1.docum_code_p=" + Q(c_.code)
                    : "where  A1.docum_code_p=" + Q(c_.code),
            "and (not (A1.HH_DOC_CODE='QV'))"};
        // Any other KindSort, such as the default 0, leaves the batch without an order clause, and
        // the server then promises no row order.
        if (e_.KindSort == 1) lines.emplace_back("order by A1.DatDoc asc");
        if (e_.KindSort == 2) lines.emplace_back("order by A1.DatDoc desc");
        Documents("clgetdmnts", Join(lines), ListFailure::ErrorAndQuery, [](TmkDocument& d, data::TClientDataSet& ds) {
            d.DatDoc = JournalRowDate(ds, "DatDoc");
            d.gl_docum_code = JournalRowText(ds, "gl_docum_code");
        });
        Group<TmkGrService>(tree_.GrServices, hrono::ServicesGroup, Count("clgetvissrv", kServices, central));
        const int bills = Count("clgetvissrv", kBills, central);
        if (bills > 0) {
            // Kinds 0 and 1 must carry a TVisit_2nd or a class derived from it for this cast to
            // succeed. The count is stored twice: with 3 bills both the visit and its group item
            // get CountBills 3.
            auto* v = e_.ItemAs<TVisit_2nd>();
            v->isBill = true;
            v->CountBills = bills;
            Group(tree_.GrBills, hrono::BillsGroup, bills, [&](TmkGrBill& g) { g.CountBills = bills; });
        }
        Recommendations(Count("clgetvissrv", kRecomLower, central));
        Files(Count("clgetvissrv", kFiles, central));
    }

    void HomeVisit() {
        const bool central = e_.isGlobal;
        // The only list whose failure box offers to copy the batch to the clipboard.
        // DetailDocument repeats the four fields Documents has just set and adds the global code
        // and the date.
        Documents("clgetdmntsdw", DetailBatch("QV", SetOrder::OrderFirst), ListFailure::ErrorBoxCopy, DetailDocument);
        Group<TmkGrService>(tree_.GrServices, hrono::ServicesGroup, Count("clgetvissrvdw", kServices, central));
        // TVysov has no bill fields, so unlike Visit the number is not kept anywhere: it only
        // decides whether the group appears.
        Group<TmkGrBill>(tree_.GrBills, hrono::BillsGroup, Count("clgetvissrvdw", kBills, central));
        Recommendations(Count("clgetvissrvdw", kRecomUpper, central));
        Files(Count("clgetvissrvdw", kFiles, central));
    }

    // Runs for each document child as well, so documents nest to whatever depth the data has:
    // Documents adds a child, its LoadDetails comes back here, and the descent stops at a document
    // whose list has no rows. The list filters by clinic whatever isGlobal says, while the
    // service, bill, recommendation and file counts follow the flag.
    void Document() {
        const bool central = e_.isGlobal;
        Documents("clgetdmntsd",
                  Join({"select A1.docum_code, A2.HH_DOC_NAME, A1.idglobal_clinic, A1.isDell, a2.idFormVersion, "
                        "a1.gl_docum_code from repl_hh_history_documents A1",
                        "left join cfg_HH_DOC_CODES A2 on  A2.HH_DOC_CODE=A1.HH_DOC_CODE  ",
                        "where A1.idglobal_clinic=" + Q(c_.clinic) + " and A1.docum_code_p=" + Q(c_.code),
                        "and (not (A1.HH_DOC_CODE='QV'))"}),
                  ListFailure::ErrorAndQuery, [](TmkDocument& d, data::TClientDataSet& ds) {
                      // DatDoc is not selected here and stays 0, which makes RefreshCaption show
                      // the document's name without a time.
                      d.gl_docum_code = JournalRowText(ds, "gl_docum_Code");
                      auto& v = ds.FieldByName("idFormVersion");
                      d.idFormVersion = v.IsNull() ? 0 : v.AsInteger();
                  });
        Group<TmkGrService>(tree_.GrServices, hrono::ServicesGroup, Count("clgetvissrvd", kServices, central));
        const int bills = Count("clgetvissrvd", kBills, central);
        if (bills > 0) {
            auto* d = e_.ItemAs<TmkDocument>();
            d->isBill = true;
            d->CountBills = bills;
            Group(tree_.GrBills, hrono::BillsGroup, bills, [&](TmkGrBill& g) { g.CountBills = bills; });
        }
        // Shared by the referral and prescription counts, which read repl_ tables even for an
        // entry with isGlobal false; the clinic therefore has to be in the filter.
        const std::string where = "where idglobal_clinic=" + Q(c_.clinic) + " and docum_code=" + Q(c_.code) + ";";
        const int referrals = tree_.CountQuery("clgetvissrvdfg", Join({"select count(*) from [dbo].[repl_hh_napravlenie]", where}));
        Group(tree_.GrReferrals, hrono::ReferralsGroup, referrals, [&](TmkGrReferral& g) { g.CountReferrals = referrals; });
        const int recepts =
            tree_.CountQuery("clgetreceptsd", Join({"select count(*) from [dbo].[repl_drug_prescription_forms]", where}));
        // The count must be in the item before the node is captioned, because the caption prints
        // it: 2 gives "Рецепты: 2 шт.".
        Group(tree_.GrRecepts, hrono::ReceptsGroup, recepts, [&](TmkGrRecept& g) { g.CountRecepts = recepts; });
        Recommendations(Count("clgetvissrvd", kRecomUpper, central));
        Files(Count("clgetvissrvd", kFiles, central));
    }

    // Kinds 11 and 12: the isolation ward always counts in the central form.
    void Stay(bool isolation) {
        const bool central = isolation || e_.isGlobal;
        auto doc = [](TmkDocument& d, data::TClientDataSet& ds) {
            DetailDocument(d, ds);
            // The flag and images have to be set in this fill step, since Documents captions the
            // node right after it. A deleted discharge still gets the deleted image, which
            // RefreshCaption tests first.
            if (JournalRowText(ds, "HH_DOC_CODE") == "QSV") { // a discharge
                d.isOwnImage = true;
                d.ImageIndex = 90;
                d.SelectedIndex = 91;
            }
        };
        // The two stays differ in the document code passed as excluded, in the place of the order
        // line and in what a failure shows: message and batch for isolation, the batch alone
        // otherwise.
        if (isolation)
            Documents("clgetdmntsdw", DetailBatch("QSI", SetOrder::OrderFirst), ListFailure::ErrorAndQuery, doc);
        else
            Documents("clgetdmntsdw", DetailBatch("QSG", SetOrder::OrderLast), ListFailure::QueryOnly, doc);
        // Services are counted centrally for both kinds of stay. With isolation false and isGlobal
        // false this reads repl_AA_AA_CLIENT_SERVICE, while the bills below read the local
        // AA_B_BILL.
        Group<TmkGrService>(tree_.GrServices, hrono::ServicesGroup, Count("clgetvissrvdw", kServices, true));
        Group<TmkGrBill>(tree_.GrBills, hrono::BillsGroup, Count("clgetvissrvdw", kBills, central));
        Recommendations(Count("clgetvissrvdw", kRecomUpper, central));
        Files(Count("clgetvissrvdw", kFiles, central));
    }

    // The rows become laboratory directions (kind 15) instead of documents, so Documents cannot be
    // used. Each direction loads its own subtree before the next row is read.
    void LabRegister() {
        const std::string batch = DetailBatch("LBR", SetOrder::OrderFirst);
        auto ds = List("clgetdmntsdw", batch, ListFailure::QueryOnly);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            auto& n = tree_.LabNapravs.Add();
            n.DOCUM_CODE = JournalRowText(*ds, "DOCUM_CODE");
            n.idglobal_Clinic = JournalRowText(*ds, "idglobal_Clinic");
            n.isDell = JournalRowFlag(*ds, "isDell");
            n.gl_docum_Code = JournalRowText(*ds, "gl_docum_Code");
            n.txShortName = JournalRowText(*ds, "txShortName");
            n.txFIOOwner = JournalRowText(*ds, "txFIOOwner");
            n.DatDoc = JournalRowDate(*ds, "DatDoc");
            // Must follow the assignments above: Child builds the caption from the names, code and
            // date, and LoadDetails copies the codes for its queries.
            Child(hrono::LabDirection, n, e_.Node, n.gl_docum_Code).LoadDetails();
        }
    }

    // Builds two branches under the direction: input blocks with their documents, and services
    // with a results group that holds one node per result. Bills come last, directly under the
    // direction.
    void LabDirection() {
        auto ds = List("clgetdmntsdw", DetailBatch("LBN", SetOrder::OrderFirst), ListFailure::ErrorAndQuery);
        // The group is created before the rows are walked, so this test is what keeps an empty
        // list from leaving an empty input group.
        if (!ds->IsEmpty()) {
            auto& input = GroupItem(tree_.GrLabInputs);
            auto& group = Child(hrono::LabInputGroup, input, e_.Node, {});
            for (ds->First(); !ds->Eof(); ds->Next()) {
                auto& d = tree_.Documents.Add();
                DetailDocument(d, *ds);
                auto* v = ds->FindField("idFormVersion");
                // Three cases: a result without the column gives version 1, a NULL gives 0, any
                // other value is taken as it is. FindField is used because it returns null for an
                // absent column where FieldByName raises.
                d.idFormVersion = !v ? 1 : v->IsNull() ? 0 : v->AsInteger();
                Child(hrono::Document, d, group.Node, d.gl_docum_code).LoadDetails();
            }
        }
        int services = 0;
        // Unlike the other counts, a failure here is swallowed and counts as 0: the services and
        // results branch is left out, and the load goes on to the bills.
        try {
            services = tree_.CountQuery("clgetvissrvdw", CountBatch(kServices, true));
        } catch (const std::exception&) {
            services = 0;
        }
        // Both group nodes are added before the results are queried, so they stay even when that
        // query fails or returns no rows.
        if (services > 0) {
            auto& servicesEntry = Child(hrono::ServicesGroup, GroupItem(tree_.GrServices), e_.Node, {});
            auto& results = Child(hrono::LabResultsGroup, GroupItem(tree_.GrLabResults), servicesEntry.Node, {});
            // This query does not go through List: a failure is shown, but no EJournalListFailed
            // is thrown, so the bills below are still counted and results added so far remain.
            try {
                auto list = tree_.OpenDetailQuery(
                    "clgetsinonimdocs",
                    Join({"declare @gl_docum_code uniqueidentifier;", "set @gl_docum_code=" + Q(c_.gl) + ";",
                          "select distinct sinonim_name, idLabDocsPrint, gl_IND_SERVICES from "
                          "dbo.fnsys_lab_ListDocumentsOfSinonimsOnNaprav(@gl_docum_code)"}));
                for (list->First(); !list->Eof(); list->Next()) {
                    auto& r = tree_.LabResults.Add();
                    r.sinonim_name = JournalRowText(*list, "sinonim_name");
                    r.idLabDocsPrint = JournalRowText(*list, "idLabDocsPrint");
                    r.gl_IND_SERVICES = JournalRowText(*list, "gl_IND_SERVICES");
                    // Taken from the direction, not from the row; the query does not return it.
                    r.gl_docum_code = c_.gl;
                    Child(hrono::LabResult, r, results.Node, {});
                }
            } catch (const std::exception& x) {
                vcl::ShowMessage(Message(x));
            }
        }
        // Always the central form, like the service count above, but a failure here does raise.
        Group<TmkGrBill>(tree_.GrBills, hrono::BillsGroup, Count("clgetvissrvdw", kBills, true));
    }

private:
    // Chooses only what List shows the user. The load ends in the same way for each value.
    enum class ListFailure { ErrorAndQuery, ErrorBoxCopy, QueryOnly };

    // Puts CR LF between lines and none after the last: {"a", "b"} becomes "a", CR LF, "b". An
    // empty list gives an empty text.
    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) text += "\r\n";
            text += lines[i];
        }
        return text;
    }
    // An rtl::Exception supplies its text through Message(); other exceptions fall back to what().
    static std::string Message(const std::exception& e) {
        if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
        return e.what();
    }

    // The central table is filtered by clinic and document code together, the local one by
    // document code alone. A local bill count is thus the AA_B_BILL head, a line break and "where
    // docum_code=" with the quoted code.
    std::string CountBatch(const CountTable& t, bool central) const {
        if (central)
            return Join({t.central, "where idglobal_clinic=" + Q(c_.clinic) + " and docum_code=" + Q(c_.code)});
        return Join({t.local, "where docum_code=" + Q(c_.code)});
    }
    int Count(const char* provider, const CountTable& t, bool central) {
        return tree_.CountQuery(provider, CountBatch(t, central));
    }

    // Builds the call of the detail procedure. Its arguments are passed by position from
    // variables, so the place of the order line does not change the values: with KindSort 2 both
    // orders pass @OrderKind 2. The excluded code is put between quotes as it stands and its
    // variable holds ten characters, so callers should pass short constants without quotes.
    std::string DetailBatch(const char* excluded, SetOrder order) const {
        const std::string orderLine = "set @OrderKind=" + std::to_string(e_.KindSort) + ";";
        std::vector<std::string> lines{"declare @idglobal_Clinic uniqueidentifier;",
                                       "declare @docum_code_parent nvarchar(150);",
                                       "declare @not_hh_doc_code nvarchar(10);", "declare @OrderKind int;"};
        if (order == SetOrder::OrderFirst) lines.push_back(orderLine);
        lines.push_back("set @idglobal_Clinic=" + Q(c_.clinic) + ";");
        lines.push_back("set @docum_code_parent=" + Q(c_.code) + ";");
        lines.push_back(std::string("set @not_hh_doc_code='") + excluded + "';");
        if (order == SetOrder::OrderLast) lines.push_back(orderLine);
        lines.emplace_back("exec dbo.prsys_karta_SeeListDetailsDocuments @idglobal_Clinic,@docum_code_parent, "
                           "@not_hh_doc_code,@OrderKind;");
        return Join(lines);
    }

    // A list query; a failure shows its message by kind and ends the detail load of the top-level entry.
    std::unique_ptr<data::TClientDataSet> List(const char* provider, const std::string& batch, ListFailure failure) {
        try {
            return tree_.OpenDetailQuery(provider, batch);
        } catch (const std::exception& x) {
            // The batch is appended so that the box shows the exact text sent to the server.
            const std::string text = Message(x) + "\r" + batch;
            switch (failure) {
            case ListFailure::ErrorAndQuery: vcl::ShowMessage(text); break;
            case ListFailure::ErrorBoxCopy:
                if (vcl::MessageDlg(text, vcl::mtError, vcl::mbYesNo) == vcl::mrYes) vcl::Clipboard().SetAsText(batch);
                break;
            case ListFailure::QueryOnly: vcl::ShowMessage(batch); break;
            }
            // No load in this class catches this type, so it passes up through every enclosing
            // LoadDetails: remaining siblings and the groups not yet counted at each level are
            // skipped.
            throw EJournalListFailed(Message(x));
        }
    }

    // The documents of a list query as kind-10 children, each loading its own details.
    template <class Fill>
    void Documents(const char* provider, const std::string& batch, ListFailure failure, Fill fill) {
        // The data set stays open while children load. Nested loads open data sets of their own,
        // so the row position here is not disturbed.
        auto ds = List(provider, batch, failure);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            auto& d = tree_.Documents.Add();
            d.DOCUM_CODE = JournalRowText(*ds, "DOCUM_CODE");
            d.idglobal_Clinic = JournalRowText(*ds, "idglobal_Clinic");
            d.HH_DOC_NAME = JournalRowText(*ds, "HH_DOC_NAME");
            d.isDell = JournalRowFlag(*ds, "isDell");
            // Has to run before Child, because the caption reads what it may set: the date, the
            // own-image flag and the image numbers.
            fill(d, *ds);
            // Goes depth first: the whole subtree of this document is added before the next row is
            // read.
            Child(hrono::Document, d, e_.Node, d.gl_docum_code).LoadDetails();
        }
    }
    // A document of the detail batch: "DatDoc" when the row has it.
    static void DetailDocument(TmkDocument& d, data::TClientDataSet& ds) {
        // LabDirection calls this directly, without Documents, so it has to set the common fields
        // itself.
        d.DOCUM_CODE = JournalRowText(ds, "DOCUM_CODE");
        d.idglobal_Clinic = JournalRowText(ds, "idglobal_Clinic");
        d.HH_DOC_NAME = JournalRowText(ds, "HH_DOC_NAME");
        d.isDell = JournalRowFlag(ds, "isDell");
        d.gl_docum_code = JournalRowText(ds, "gl_docum_code");
        auto* date = ds.FindField("DatDoc");
        // A missing column and a NULL both give 0, which the caption treats as no date.
        d.DatDoc = date && !date->IsNull() ? date->AsDateTimeValue() : 0.0;
    }

    // Adds and captions one child entry. The entry keeps only a pointer to the item, which its own
    // collection owns, and most kinds read that item for the caption, so it must be filled
    // beforehand. isGlobal is handed down, so a subtree keeps the table form of its top entry;
    // KindSort is not, so nested detail batches send order 0.
    TsHrono& Child(std::uint8_t kind, TJournalItem& item, vcl::TTreeNode* parent, const std::string& gl) {
        auto& c = tree_.Hronoces().AddDetail(kind, &item, parent);
        c.isGlobal = e_.isGlobal;
        c.gl_docum_code = gl;
        c.RefreshCaption();
        return c;
    }
    // Copies the parent's codes into the group item, so a group entry later answers GetDocumCode
    // with its parent's document.
    template <class G> G& GroupItem(TJournalCollection<G>& collection) {
        auto& g = collection.Add();
        g.DOCUM_CODE = c_.code;
        g.idglobal_clinic = c_.clinic;
        g.gl_docum_code = c_.gl;
        return g;
    }
    // A group under the entry when the count is above 0; its item (none otherwise).
    template <class G, class Init = void (*)(G&)>
    G* Group(TJournalCollection<G>& collection, std::uint8_t kind, int count, Init init = [](G&) {}) {
        if (count <= 0) return nullptr;
        auto& g = GroupItem(collection);
        init(g); // before the caption, which may show the count
        // The entry's own global code stays empty; the code is kept in the group item. No details
        // are loaded for a group.
        Child(kind, g, e_.Node, {});
        return &g;
    }
    void Recommendations(int count) {
        if (count <= 0) return;
        auto& g = GroupItem(tree_.GrRecomendations);
        // Unlike the other groups, this entry receives the parent entry's global code.
        Child(hrono::RecommendationsGroup, g, e_.Node, e_.gl_docum_code);
    }
    // Marks both the parent entry and the group entry with isFiles. TmkGrFile is not a TmkGroup
    // and has no global code, so GroupItem cannot fill it.
    void Files(int count) {
        if (count <= 0) return;
        e_.isFiles = true;
        auto& f = tree_.GrFiles.Add();
        f.DOCUM_CODE = c_.code;
        f.idglobal_clinic = c_.clinic;
        Child(hrono::FilesGroup, f, e_.Node, {}).isFiles = true;
    }

    TsHrono& e_;
    TmkTreeHistory& tree_;
    Codes c_;
};

} // namespace

// NULL and an empty text become the same value, so callers cannot tell them apart.
std::string JournalRowText(data::TClientDataSet& ds, const char* name) {
    auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}
// NULL becomes day 0, the value document captions take as no date.
double JournalRowDate(data::TClientDataSet& ds, const char* name) {
    auto& f = ds.FieldByName(name);
    return f.IsNull() ? 0.0 : f.AsDateTimeValue();
}
// NULL counts as false, so a row without a deletion mark is shown as not deleted.
bool JournalRowFlag(data::TClientDataSet& ds, const char* name) {
    auto& f = ds.FieldByName(name);
    return !f.IsNull() && f.AsBoolean();
}

// Creates a fresh worker and hands over by kind; document children and laboratory directions come
// back here through their own entries. Nothing removes children that already exist, so a second
// call on the same entry would add them again.
void TsHrono::LoadDetails() {
    using namespace hrono;
    // A discharge has no item and ends here, as does an entry not yet connected to a node list of
    // the journal tree.
    if (!Item || !Tree()) return;
    Details d(*this);
    switch (TypeHrono) {
    case PrimaryVisit:
    case SecondaryVisit: d.Visit(); break;
    case HomeVisit: d.HomeVisit(); break;
    case Document: d.Document(); break;
    case HospitalStay: d.Stay(false); break;
    case IsolationStay: d.Stay(true); break;
    case LabRegister: d.LabRegister(); break;
    case LabDirection: d.LabDirection(); break;
    default: break; // no details
    }
}

// The provider must be made before the data set opens, because the data set finds it by name:
// "clgetvissrv" is reached as "dsclgetvissrv". The caller owns the open data set, and a failure to
// open raises to it.
std::unique_ptr<data::TClientDataSet> TmkTreeHistory::OpenDetailQuery(const std::string& name, const std::string& batch) {
    SqlWork().MakeProvider(name);
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetProviderName("ds" + name);
    ds->SetRemoteServer(RemoteServer);
    ds->SetCommandText(batch);
    ds->Open();
    return ds;
}

int TmkTreeHistory::CountQuery(const std::string& name, const std::string& batch) {
    auto ds = OpenDetailQuery(name, batch);
    // A select count(*) returns one row even when nothing matches, so an empty result is treated
    // as an error and not as 0.
    if (ds->IsEmpty()) throw rtl::EDatabaseError("Нет результата подсчета");
    return ds->Fields()[0].AsInteger();
}

} // namespace clientcards
