/*
 * Creates the journal's entries with their tree nodes, gives each node its caption and images, and
 * finds entries again by node or document code. AddEntry and AddDetail set a temporary caption;
 * RefreshCaption replaces it once the entry's item is filled. The kind decides which class the
 * item is read as, so TypeHrono and Item must agree. An entry reaches its tree through Nodes,
 * which has to be set before Tree is of use.
 */
#include "modules/clientcards/card/TmkTreeHistoryItems.h"

#include "modules/clientcards/card/TmkTreeHistory.h"

#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/TreeView.h"

namespace clientcards {

namespace {

std::string Stamp(double days) { return rtl::FormatDateTime("dd.mm.yy hh:nn", rtl::TDateTime(days)); }
std::string DayMonth(double days) { return rtl::FormatDateTime("dd.mm", rtl::TDateTime(days)); }

// The caption of a visit (kinds 0 and 1).
std::string VisitCaption(const TVisit_2nd& v, bool waits) {
    std::string text = waits ? "Ожидание. " : "";
    if (v.SeeVisit) text += "Визит ";
    // OrderTema 2 puts the kind of visit before the time, any other value after it. With waits and
    // both See flags set, OrderTema 2, kind "K" and code "7", the caption is "Ожидание. Визит K",
    // the time, then "7".
    if (v.OrderTema == 2)
        text += v.N_US_KINDVIS + " " + Stamp(v.DTSOB);
    else
        text += Stamp(v.DTSOB) + " " + v.N_US_KINDVIS;
    if (v.SeeNomberDocVisita) text += " " + v.DOCUM_CODE;
    return text;
}

// Image numbers for a node in its normal and its selected state.
struct Images {
    int normal, selected;
};

} // namespace

void TJournalItem::Changed() {
    // An item that no collection has adopted reports its change to nobody.
    if (collection_) collection_->Update(*this);
}

void TJournalCollectionBase::Update(TJournalItem& item) {
    if (owner_) owner_->Invalidate();
    if (OnItemChange) OnItemChange(item);
}

// Null when the entry has no node list, or when the list belongs to another kind of tree.
TmkTreeHistory* TsHrono::Tree() const { return Nodes ? dynamic_cast<TmkTreeHistory*>(Nodes->Owner()) : nullptr; }

// The document code and the clinic of an entry's item by kind (both empty for the kinds without).
std::pair<std::string, std::string> TsHrono::DocumentAndClinic() const {
    using namespace hrono;
    // A kind whose item is missing or of another class breaks out to the empty pair at the end
    // instead of failing.
    switch (TypeHrono) {
    case PrimaryVisit:
    case SecondaryVisit:
        if (auto* v = ItemAs<TVisit_2nd>()) return {v->DOCUM_CODE, v->idglobal_clinic};
        break;
    case HomeVisit:
        if (auto* v = ItemAs<TVysov>()) return {v->DOCUM_CODE, v->idglobal_clinic};
        break;
    case Document:
        if (auto* d = ItemAs<TmkDocument>()) return {d->DOCUM_CODE, d->idglobal_Clinic};
        break;
    case HospitalStay:
    case IsolationStay:
        if (auto* s = ItemAs<TStatR>()) return {s->DOCUM_CODE, s->idglobal_clinic};
        break;
    case LabRegister:
        if (auto* r = ItemAs<TLabReestr>()) return {r->DOCUM_CODE, r->idglobal_clinic};
        break;
    case LabDirection:
        if (auto* n = ItemAs<TLabNaprav>()) return {n->DOCUM_CODE, n->idglobal_Clinic};
        break;
    case BillsGroup:
    case ReferralsGroup:
    case ServicesGroup:
    case RecommendationsGroup:
    case ReceptsGroup:
        // One cast serves all five kinds because their items derive from TmkGroup. The codes are
        // those of the document above the group.
        if (auto* g = ItemAs<TmkGroup>()) return {g->DOCUM_CODE, g->idglobal_clinic};
        break;
    case FilesGroup:
        if (auto* f = ItemAs<TmkGrFile>()) return {f->DOCUM_CODE, f->idglobal_clinic};
        break;
    default: break;
    }
    return {};
}

std::string TsHrono::GetDocumCode() const { return DocumentAndClinic().first; }

std::string TsHrono::GetClinicId() const { return DocumentAndClinic().second; }

void TsHrono::RefreshCaption() {
    using namespace hrono;
    // Without a node there is nothing to caption, and the item is not touched.
    if (!Node) return;
    std::string text;
    Images img{-1, -1};
    switch (TypeHrono) {
    case PrimaryVisit: {
        // Kind 0 needs a TVisit_1st, because the waiting flag exists only there; kind 1 reads the
        // base class.
        auto& v = *ItemAs<TVisit_1st>();
        text = VisitCaption(v, v.rsp_isSet);
        img = v.isDell ? Images{83, 83} : Images{26, 28};
        break;
    }
    case SecondaryVisit: {
        auto& v = *ItemAs<TVisit_2nd>();
        text = VisitCaption(v, false);
        img = v.isDell ? Images{85, 85} : Images{72, 73};
        break;
    }
    case HomeVisit: {
        auto& v = *ItemAs<TVysov>();
        text = "Вызов на " + Stamp(v.DTSOB);
        img = v.isDell ? Images{84, 84} : Images{71, 70};
        break;
    }
    case Call: {
        auto& c = *ItemAs<TCall>();
        text = "Звонок " + Stamp(c.DTSOB) + " " + c.PRICHINA;
        img = {59, 59};
        break;
    }
    case WorkPlan: {
        auto& p = *ItemAs<TPlanWork>();
        text = "План " + Stamp(p.DTSOB) + " " + p.ParName + " " + p.name_spis;
        // Closed wins over overdue. The comparison is with the start of today: if today is day
        // 100, an open plan at 100.4 gets 55 even when its hour has passed, and one at 99.9 gets
        // 63.
        const int i = p.isclose ? 62 : (p.DTSOB < rtl::Date().Value() ? 63 : 55);
        img = {i, i};
        break;
    }
    case BillsGroup:
        text = "Счета";
        img = {37, 37};
        break;
    case ReferralsGroup:
        text = "Направления " + std::to_string(ItemAs<TmkGrReferral>()->CountReferrals) + " шт.";
        img = {102, 101};
        break;
    case ServicesGroup:
        text = "Услуги";
        img = {15, 15};
        break;
    case RecommendationsGroup:
        text = "Рекомендации";
        img = {36, 36};
        break;
    case FilesGroup:
        text = "Файлы";
        img = {81, 80};
        break;
    case Document: {
        auto& d = *ItemAs<TmkDocument>();
        // a sub-document is read without its date: its caption shows the name alone
        text = d.DatDoc != 0 ? d.HH_DOC_NAME + " " + Stamp(d.DatDoc) : d.HH_DOC_NAME;
        // Deletion is tested first, so a deleted document shows 82 even when it has images of its
        // own.
        img = d.isDell ? Images{82, 82} : d.isOwnImage ? Images{d.ImageIndex, d.SelectedIndex} : Images{74, 75};
        break;
    }
    case HospitalStay: {
        auto& s = *ItemAs<TStatR>();
        text = "Стационар-Гостиница  c " + DayMonth(s.PeriodDTBeg) + " по " + DayMonth(s.PeriodDTEnd);
        img = s.isDell ? Images{13, 13} : s.isReady ? Images{95, 95} : Images{87, 87};
        break;
    }
    case IsolationStay: {
        auto& s = *ItemAs<TStatR>();
        text = "Изолятор-Инфекция  c " + DayMonth(s.PeriodDTBeg) + " по " + DayMonth(s.PeriodDTEnd);
        img = s.isDell ? Images{13, 13} : s.isReady ? Images{96, 97} : Images{88, 89};
        break;
    }
    // Reads no item, since a discharge entry has none.
    case Discharge:
        text = "Выписка из стационара";
        img = {90, 91}; // the images of a discharge document
        break;
    case LabRegister: {
        auto& r = *ItemAs<TLabReestr>();
        text = "Реестр направлений " + Stamp(r.DTSOB);
        img = r.isDell ? Images{13, 13} : Images{99, 99};
        break;
    }
    case LabDirection: {
        auto& n = *ItemAs<TLabNaprav>();
        // The fallback word needs both texts to be empty. If only the short name is missing and
        // the owner is "B", the caption begins with ",B".
        text = n.txShortName.empty() && n.txFIOOwner.empty() ? "Направление" : n.txShortName + "," + n.txFIOOwner;
        text += " " + n.DOCUM_CODE + " " + Stamp(n.DatDoc);
        img = n.isDell ? Images{13, 13} : Images{100, 100};
        break;
    }
    case RecordToPriem: {
        auto& r = *ItemAs<TmkRecordToPriem>();
        text = "Запись на прием " + Stamp(r.DTSOB) + " " + r.Doctor;
        img = {77, 78};
        break;
    }
    case LabResultsGroup:
        text = "Результаты:";
        img = {115, 114};
        break;
    case LabInputGroup:
        text = "Блоки ввода:";
        img = {17, 17};
        break;
    case LabResult:
        text = ItemAs<TmkLabResult>()->sinonim_name;
        img = {117, 118};
        break;
    case ReceptsGroup:
        text = "Рецепты: " + std::to_string(ItemAs<TmkGrRecept>()->CountRecepts) + " шт.";
        img = {121, 120};
        break;
    // An unknown kind keeps the caption and images its node already has.
    default: return;
    }
    Node->SetText(text);
    Node->SetImageIndex(img.normal);
    Node->SetSelectedIndex(img.selected);
}

// The new entry is not complete: sort order, date and isGlobal keep their defaults for the caller
// to set, and RefreshCaption is not called here.
TsHrono& TsHronoces::AddEntry(std::uint8_t kind, TJournalItem* item) {
    const char* caption = "нет данных";
    switch (kind) {
    case hrono::PrimaryVisit: caption = "...Визит"; break;
    case hrono::Call: caption = "...Звонок"; break;
    case hrono::WorkPlan: caption = "...План"; break;
    case hrono::HospitalStay: caption = "...Стационар-гостиница"; break;
    case hrono::IsolationStay: caption = "...Изолятор"; break;
    default: break;
    }
    auto& e = Add();
    e.TypeHrono = kind;
    e.Item = item;
    e.Nodes = &Owner()->Items();
    e.Node = e.Nodes->Add(nullptr, caption);
    return e;
}

// The placeholder caption is the same for every kind. The detail load replaces it by calling
// RefreshCaption straight after setting the entry's flags.
TsHrono& TsHronoces::AddDetail(std::uint8_t kind, TJournalItem* item, vcl::TTreeNode* parent) {
    auto& e = Add();
    e.TypeHrono = kind;
    e.Item = item;
    e.Nodes = &Owner()->Items();
    e.Node = e.Nodes->AddChild(parent, "детальный узел");
    return e;
}

TsHrono* TsHronoces::FindByNode(const vcl::TTreeNode* node) const {
    // Without this test a null argument would match the first entry that has no node.
    if (!node) return nullptr;
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].Node == node) return &(*this)[i];
    return nullptr;
}

// Returns the first match in the order of adding. Groups share their parent's code, but the detail
// load adds them after the parent, so the parent is found first. An empty code matches the first
// entry whose kind or item gives none.
TsHrono* TsHronoces::FindByDocumCode(const std::string& code) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].GetDocumCode() == code) return &(*this)[i];
    return nullptr;
}

} // namespace clientcards
