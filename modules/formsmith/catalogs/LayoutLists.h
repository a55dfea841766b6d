#pragma once
// The side lists of the second-version layout editor: the notes of one field by species
// (Tmk_ListPrimech, edited in Tfr_EditPokPrim), the ages of the species (Tmkrt_SprAgesOfVids in its
// pop-up panel TPanel_SprAgesOfVids, edited in Tfr_EditAgeVid; ages are not deleted), the configuration
// reference books (Tmk_SeeListSpravochniks, a description edited in Tfr_editUserSprav; a new book takes a
// caption of 1 to 41 characters; a delete asks first, as it drops the book's table) and a book's columns
// (Tmk_SeeListFieldsOfSpravochnik). The norms of a field are the element properties' list with its ages
// (Tmk_ListNormsTypeA, WithAges).

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace formsmith {

// An edit frame over the list's edit row (dsMainData) and the species (dsVids); it docks itself
// client-aligned into its owner.
class TSpeciesEditFrame : public vcl::TFrame {
public:
    TSpeciesEditFrame(vcl::TComponent* owner, const char* formFile);
    ~TSpeciesEditFrame() override;
    data::TDataSource* dsMainData = nullptr;
    data::TDataSource* dsVids = nullptr;
};

class Tfr_EditPokPrim : public TSpeciesEditFrame {
public:
    explicit Tfr_EditPokPrim(vcl::TComponent* owner) : TSpeciesEditFrame(owner, "Tfr_EditPokPrim.vfm") {}
};

class Tfr_EditAgeVid : public TSpeciesEditFrame {
public:
    explicit Tfr_EditAgeVid(vcl::TComponent* owner) : TSpeciesEditFrame(owner, "Tfr_EditAgeVid.vfm") {}
};

class Tfr_editUserSprav : public vcl::TFrame {
public:
    explicit Tfr_editUserSprav(vcl::TComponent* owner);
    ~Tfr_editUserSprav() override;
    data::TDataSource* dsMainData = nullptr;
};

// The notes of one field of a kind, by species.
class Tmk_ListPrimech : public common::Tfr_listSystemModuls {
public:
    Tmk_ListPrimech(vcl::TWinControl* owner, const std::string& kindCode, const std::string& fieldName);
    ~Tmk_ListPrimech() override;
    std::string KindCode, FieldName;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 new, 2 edit, 3 the list's own delete.
    void EditRecord(int mode) override;
    Tfr_EditPokPrim* Editor = nullptr;
    data::TClientDataSet& Species() { return *species_; }

private:
    std::unique_ptr<data::TClientDataSet> species_;
};

class Tmkrt_SprAgesOfVids : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_SprAgesOfVids(vcl::TWinControl* owner);
    ~Tmkrt_SprAgesOfVids() override;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 new, 2 edit; no delete (its button is disabled).
    void EditRecord(int mode) override;
    Tfr_EditAgeVid* Editor = nullptr;
    vcl::TPopupMenu* pmBook = nullptr; // "Экспорт справочника", "Импорт справочника": no action
    data::TClientDataSet& Species() { return *species_; }

private:
    std::unique_ptr<data::TClientDataSet> species_;
};

class TPanel_SprAgesOfVids : public common::TmkS_CustomFormPanel {
public:
    explicit TPanel_SprAgesOfVids(vcl::TWinControl* owner);
    Tmkrt_SprAgesOfVids* List = nullptr;
};

class Tmk_SeeListFieldsOfSpravochnik : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SeeListFieldsOfSpravochnik(vcl::TWinControl* owner);
    std::string BookTable; // the book's table
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // nothing is edited here
    void EditRecord(int) override {}
};

class Tmk_SeeListSpravochniks : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SeeListSpravochniks(vcl::TWinControl* owner);
    static constexpr int kMaxCaption = 41;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 asks for a caption and makes the book, 2 edits its description, 3 asks and drops the book.
    void EditRecord(int mode) override;
    // A double click: the book's columns in a modal form.
    void OpenFields();
    Tfr_editUserSprav* Editor = nullptr;
};

} // namespace formsmith
