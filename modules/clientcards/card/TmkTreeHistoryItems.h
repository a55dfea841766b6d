#pragma once
// The items of the documents journal: one typed item per node holding the node's data (a visit, a home
// visit, a call, a work plan, a stay, a laboratory register or direction, a record to reception, a
// document, or a group of services, bills, referrals, recommendations, prescriptions, files or laboratory
// results under one of them), the collections that own them, and the journal's entries (TsHrono, one per
// tree node) with their collection TsHronoces.
//
// Every collection follows one pattern (TJournalCollection): created with the owning tree, Add gives a new
// item of its class, the owner is the tree, and an item's Changed runs the collection's update, which
// repaints the tree and calls the item-change handler when one is assigned. The tree owns one collection of
// each class and empties them all at the start of every load.
//
// Texts are the row's texts, GUIDs their text, dates day counts (double), counts 32-bit integers.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vcl {
class TTreeNode;
class TTreeNodes;
} // namespace vcl

namespace clientcards {

class TmkTreeHistory;
class TJournalCollectionBase;

// The node kinds of the journal (TsHrono::TypeHrono).
namespace hrono {
enum Kind : std::uint8_t {
    PrimaryVisit = 0,
    SecondaryVisit = 1,
    HomeVisit = 2,
    Call = 3,
    WorkPlan = 4,
    BillsGroup = 5,
    ReferralsGroup = 6,
    ServicesGroup = 7,
    RecommendationsGroup = 8,
    FilesGroup = 9,
    Document = 10,
    HospitalStay = 11,
    IsolationStay = 12,
    Discharge = 13,
    LabRegister = 14,
    LabDirection = 15,
    RecordToPriem = 16,
    LabResultsGroup = 17,
    LabInputGroup = 18,
    LabResult = 19,
    ReceptsGroup = 20,
};
} // namespace hrono

// The base of every item: it knows its collection.
class TJournalItem {
public:
    virtual ~TJournalItem() = default;
    TJournalCollectionBase* Collection() const { return collection_; }
    // The item's data changed: the collection's update runs.
    void Changed();

private:
    friend class TJournalCollectionBase;
    TJournalCollectionBase* collection_ = nullptr;
};

class TJournalCollectionBase {
public:
    explicit TJournalCollectionBase(TmkTreeHistory* owner) : owner_(owner) {}
    virtual ~TJournalCollectionBase() = default;
    TJournalCollectionBase(const TJournalCollectionBase&) = delete;
    TJournalCollectionBase& operator=(const TJournalCollectionBase&) = delete;
    TmkTreeHistory* Owner() const { return owner_; }
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    // The collection's own update: the tree repaints, then the item-change handler runs.
    virtual void Update(TJournalItem& item);
    std::function<void(TJournalItem&)> OnItemChange;

protected:
    void Adopt(TJournalItem& item) { item.collection_ = this; }

private:
    TmkTreeHistory* owner_;
};

template <class Item> class TJournalCollection : public TJournalCollectionBase {
public:
    using TJournalCollectionBase::TJournalCollectionBase;
    Item& Add() {
        items_.push_back(std::make_unique<Item>());
        Adopt(*items_.back());
        return *items_.back();
    }
    int Count() const override { return static_cast<int>(items_.size()); }
    Item& operator[](int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    void Clear() override { items_.clear(); }

private:
    std::vector<std::unique_ptr<Item>> items_;
};

// ---- item classes
class TVisit_2nd : public TJournalItem {
public:
    std::string N_US_KINDVIS;
    double DTSOB = 0;
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
    std::string HH_DOC_CODE = "QV";
    bool isBill = false;
    int CountBills = 0;
    bool isDell = false;
    bool SeeVisit = false;
    bool SeeNomberDocVisita = false;
    int OrderTema = 0;
    std::string gl_docum_code;
};

class TVisit_1st : public TVisit_2nd {
public:
    bool rsp_isSet = false; // the visit waits
};

class TVysov : public TJournalItem {
public:
    double DTSOB = 0;
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
    bool isDell = false;
    std::string gl_docum_code;
};

class TCall : public TJournalItem {
public:
    std::string IDCALL;
    std::string idglobal_clinic;
    double DTSOB = 0;
    std::string PRICHINA;
};

class TPlanWork : public TJournalItem {
public:
    std::string guid_plan;
    std::string idglobal_clinic;
    double DTSOB = 0;
    bool isclose = false;
    std::string ParName;
    std::string name_spis;
};

class TStatR : public TJournalItem {
public:
    double DTSOB = 0;
    double PeriodDTBeg = 0;
    double PeriodDTEnd = 0;
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
    bool isDell = false;
    bool isReady = false;
    std::string gl_docum_code;
};
class TStatRGuest : public TStatR {};
class TStatRInf : public TStatR {};
// The discharge class: the load fills nothing of it and its collection stays empty.
class TStatRVyp : public TJournalItem {};

class TLabReestr : public TJournalItem {
public:
    double DTSOB = 0;
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
    bool isDell = false;
    bool isReady = false;
    std::string gl_docum_code;
};

class TmkRecordToPriem : public TJournalItem {
public:
    double DTSOB = 0;
    std::string idglobal_clinic;
    std::string IDCALL; // the record's id
    std::string Doctor;
};

class TmkDocument : public TJournalItem {
public:
    double DatDoc = 0;
    std::string idglobal_Clinic;
    std::string DOCUM_CODE;
    std::string HH_DOC_NAME;
    bool isBill = false;
    int CountBills = 0;
    bool isDell = false;
    bool isOwnImage = false;
    int ImageIndex = 0;
    int SelectedIndex = 0;
    int idFormVersion = 0;
    std::string gl_docum_code;
};

class TLabNaprav : public TJournalItem {
public:
    double DatDoc = 0;
    std::string DOCUM_CODE;
    std::string idglobal_Clinic;
    bool isDell = false;
    std::string gl_docum_Code;
    std::string txFIOOwner;
    std::string txShortName;
};

// Services, recommendations, laboratory input blocks and laboratory results groups: the parent's codes.
class TmkGroup : public TJournalItem {
public:
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
    std::string gl_docum_code;
};
class TmkGrService : public TmkGroup {};
class TmkGrRecomendation : public TmkGroup {};
class TmkGrLabInput : public TmkGroup {};
class TmkGrLabResult : public TmkGroup {};

class TmkGrBill : public TmkGroup {
public:
    int CountBills = 0;
};
class TmkGrReferral : public TmkGroup {
public:
    int CountReferrals = 0;
};
class TmkGrRecept : public TmkGroup {
public:
    int CountRecepts = 0;
};
class TmkGrFile : public TJournalItem {
public:
    std::string DOCUM_CODE;
    std::string idglobal_clinic;
};

class TmkLabResult : public TJournalItem {
public:
    std::string gl_docum_code; // of its direction
    std::string idLabDocsPrint;
    std::string sinonim_name;
    std::string gl_IND_SERVICES;
};

using TVisit_1sts = TJournalCollection<TVisit_1st>;
using TVisit_2nds = TJournalCollection<TVisit_2nd>;
using TVysovs = TJournalCollection<TVysov>;
using TCalls = TJournalCollection<TCall>;
using TPlanWorks = TJournalCollection<TPlanWork>;
using TStatRGuests = TJournalCollection<TStatRGuest>;
using TStatRInfs = TJournalCollection<TStatRInf>;
using TStatRVyps = TJournalCollection<TStatRVyp>;
using TLabReestrs = TJournalCollection<TLabReestr>;
using TLabNapravs = TJournalCollection<TLabNaprav>;
using TmkRecordToPriems = TJournalCollection<TmkRecordToPriem>;
using TmkDocuments = TJournalCollection<TmkDocument>;
using TmkGrServices = TJournalCollection<TmkGrService>;
using TmkGrBills = TJournalCollection<TmkGrBill>;
using TmkGrFiles = TJournalCollection<TmkGrFile>;
using TmkGrRecomendations = TJournalCollection<TmkGrRecomendation>;
using TmkGrReferrals = TJournalCollection<TmkGrReferral>;
using TmkGrRecepts = TJournalCollection<TmkGrRecept>;
using TmkGrLabInputs = TJournalCollection<TmkGrLabInput>;
using TmkGrLabResults = TJournalCollection<TmkGrLabResult>;
using TmkLabResults = TJournalCollection<TmkLabResult>;

// ---- entries
class TsHronoces;

// A list query of a detail load could not be opened: its message was shown, and the detail load of the
// top-level entry ends.
class EJournalListFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TsHrono : public TJournalItem {
public:
    double DTSOB = 0;              // top-level entries; 0 for details
    TJournalItem* Item = nullptr;  // none for a discharge (kind 13)
    std::uint8_t TypeHrono = 0;    // hrono::Kind
    vcl::TTreeNode* Node = nullptr;
    bool isFiles = false;
    vcl::TTreeNodes* Nodes = nullptr;
    bool isGlobal = false;
    int KindSort = 0; // 1 ascending, 2 descending; 0 for details
    std::string gl_docum_code;

    // The owning tree (through the node list).
    TmkTreeHistory* Tree() const;
    template <class T> T* ItemAs() const { return dynamic_cast<T*>(Item); }

    // The document code and the clinic of the entry, by kind (empty for calls, plans, discharges,
    // records and the laboratory groups and results).
    std::string GetDocumCode() const;
    std::string GetClinicId() const;
    void SetGlobalDocumCode(const std::string& code) { gl_docum_code = code; }
    std::pair<std::string, std::string> DocumentAndClinic() const;
    // The caption and the images of the node by kind.
    void RefreshCaption();
    // Adds the entry's children by kind (TmkTreeHistoryDetails.cpp); a failing count or field raises and
    // ends the detail load of the whole top-level entry, the children added before stay.
    void LoadDetails();
};

class TsHronoces : public TJournalCollection<TsHrono> {
public:
    using TJournalCollection<TsHrono>::TJournalCollection;
    // A root entry with its node captioned by kind ("нет данных" unless the kind has a caption of its own).
    TsHrono& AddEntry(std::uint8_t kind, TJournalItem* item);
    // A child entry, its node the last child of `parent`, captioned "детальный узел".
    TsHrono& AddDetail(std::uint8_t kind, TJournalItem* item, vcl::TTreeNode* parent);
    TsHrono* FindByNode(const vcl::TTreeNode* node) const;
    TsHrono* FindByDocumCode(const std::string& code) const;
};

} // namespace clientcards
