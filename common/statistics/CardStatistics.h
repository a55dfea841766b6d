#pragma once
// The statistics screens of the cards: by species and breed (Tfr_statvids, its card list
// Tfr_listcarts) and the living animals by age group (Tfr_vosrastgr, its card list Tfr_listspt, which
// opens the client card).

#include "common/statistics/StatisticsFamily.h"

#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TImageList;
class TDBGridEh;
class TDBMasterDetailGrid;
class TToolButton;
} // namespace vcl

namespace common {

// Cards by species, then breeds: read from the work tables that the server's KVOPREPSTAT with 1 fills
// (the creator calls it first). Enter on a breed opens its cards.
class Tfr_statvids : public TStatisticsFrame {
public:
    explicit Tfr_statvids(vcl::TComponent* owner);
    ~Tfr_statvids() override;
    vcl::TDBMasterDetailGrid* Grid;
    vcl::TImageList* ImageList1; // the family's pictures; the drill-down window's icon is 0
    data::TClientDataSet* clListmkvids; // id_vid, vid_name, LIVE, DYE, ITOG
    data::TClientDataSet* clListmkpors; // id_vid, idp, poroda_name, LIVE, DYE, COUNTALL

    void LoadData();
    // The drill-down of the focused breed row (nothing on a species row).
    void OpenBreedCards();
};

// The cards of one species and breed.
class Tfr_listcarts : public TStatisticsFrame {
public:
    explicit Tfr_listcarts(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    vcl::TImageList* ImageList1; // the family's pictures; a dead animal's mark is 1
    data::TClientDataSet* clSeefry;
    std::string SpeciesFilter; // "ID_VID=3", "ID_VID IS NULL"
    std::string BreedFilter;   // "IDP=7", "IDP IS NULL"
    std::string BreedName;

    void LoadData();
    std::string BuildSQL() const;
};

// Living animals by age group, species and breed.
class Tfr_vosrastgr : public TStatisticsFrame {
public:
    explicit Tfr_vosrastgr(vcl::TComponent* owner);
    ~Tfr_vosrastgr() override;
    vcl::TDBMasterDetailGrid* Grid;
    vcl::TToolButton* btnRefBook; // " Справочник возрастных групп "
    data::TClientDataSet* clGroups;  // named, ccount
    data::TClientDataSet* clSpecies; // namedl, ID_Vid, namev, ccount, IDG, TRR
    data::TClientDataSet* clBreeds;  // named, Id_Vid, IDP, Poroda_Name, ccount, TRR2, IDGV
    std::string Login, Password;
    int RefBookParam = 0;

    void LoadData();
    // The outside reference books' LoadSpravN with the name and flag.
    void OpenReferenceBook(const std::string& name, int flag);
    // The cards of the focused breed row (nothing on another level).
    void OpenBreedCards();
    // The age group of a card as SQL.
    static std::string AgeGroupExpression();
};

// Cards of an age group, species and breed; a double click opens the card.
class Tfr_listspt : public TStatisticsFrame {
public:
    explicit Tfr_listspt(vcl::TComponent* owner);
    vcl::TDBGridEh* Grid;
    data::TClientDataSet* clListspt; // IDKArt, PINFO
    std::string Login, Password;

    void OpenList(const std::string& sql);
    // The client card of the row through clientcards' KartaSee with "R001".."R004" for mode 1..4.
    void OpenCard(int mode);
};

} // namespace common
