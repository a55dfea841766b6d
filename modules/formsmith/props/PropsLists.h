#pragma once
// The lists the element properties open, each for one kind code and field name: the kind's fields
// (Tmk_SeeListAllFieldsOfDocument), the books bound in the kind (Tmk_listSpravochniks), all system books
// (Tmk_ListAllSpravochniks, whose edit binds the key and list columns of a book to the field through
// Tfr_SetFieldsOfSprav) and the norms of the field (Tmk_ListNormsTypeA, edited in Tfr_EditLabRefNorms).
// Placed in a form, a list fills it and sizes it.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>

namespace vcl {
class TCheckBox;
class TComboBox;
class TEdit;
} // namespace vcl

namespace formsmith {

class TFieldList : public common::Tfr_listSystemModuls {
public:
    TFieldList(vcl::TWinControl* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
               const std::string& fieldName);
    std::string KindCode, FieldName;
};

class Tmk_SeeListAllFieldsOfDocument : public TFieldList {
public:
    using TFieldList::TFieldList;
    void SetupGrid() override;
    void LoadData() override;
    // A double click: the row's HH_NAMEFIELD.
    void ChooseCurrent();
    std::function<void(const std::string&)> OnChooseField;
};

class Tmk_listSpravochniks : public TFieldList {
public:
    using TFieldList::TFieldList;
    void SetupGrid() override;
    void LoadData() override;
    void ChooseCurrent();
    std::function<void(const std::string& field, const std::string& key, const std::string& list)> OnChooseBook;
};

class Tfr_SetFieldsOfSprav : public vcl::TFrame {
public:
    explicit Tfr_SetFieldsOfSprav(vcl::TComponent* owner);
    vcl::TComboBox* cbKey = nullptr;  // hh_spr_key
    vcl::TComboBox* cbList = nullptr; // hh_spr_list
};

class Tmk_ListAllSpravochniks : public TFieldList {
public:
    Tmk_ListAllSpravochniks(vcl::TWinControl* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                            const std::string& fieldName);
    void SetupGrid() override;
    void LoadData() override;
    // Edit only (2): the book's columns offered, the field's descriptor row edited.
    void EditRecord(int mode) override;
    void SaveEditData() override;
    void ChooseCurrent();
    std::function<void(int code)> OnChooseBook;
    Tfr_SetFieldsOfSprav* Editor = nullptr;

private:
    std::string bookCode_, descriptorKey_;
};

class Tfr_EditLabRefNorms : public vcl::TFrame {
public:
    explicit Tfr_EditLabRefNorms(vcl::TComponent* owner);
    vcl::TComboBox* cbVid = nullptr;
    vcl::TComboBox* cbAge = nullptr;
    vcl::TCheckBox* cbBerem = nullptr;
    vcl::TEdit* edMin = nullptr;
    vcl::TEdit* edMax = nullptr;
};

// The norms of a field. The element properties' list shows species and limits and deletes nothing; the
// layout editor's (WithAges) also shows and edits the age and the pregnancy, offers the export and
// deletes a norm after "Удалить запись?".
class Tmk_ListNormsTypeA : public TFieldList {
public:
    Tmk_ListNormsTypeA(vcl::TWinControl* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                       const std::string& fieldName, bool withAges = false);
    void SetupGrid() override;
    void LoadData() override;
    // New (1) and edit (2); delete (3) only with ages.
    void EditRecord(int mode) override;
    void SaveEditData() override;
    Tfr_EditLabRefNorms* Editor = nullptr;
    const bool WithAges;

private:
    std::string key_;
    bool inserting_ = false;
    std::vector<std::string> species_, ages_;
};

} // namespace formsmith
