#pragma once
// The drug reference books of the card: units of measure, packaging units, drugs, unit ratios, dosages,
// packaging variants and the issuable drug forms (a drug, a dosage and a packaging variant). Each book is
// edited by three classes: a list frame (a Tfr_listSystemModuls showing the book and editing one row in
// its pop-up edit panel), an edit panel (a Tdrg_edit_simple_data with the row's editors) and a pop-up
// panel showing the list with a caption. The seven books differ only in their table, key, batches,
// columns, editors and look-ups, which one table of books gives (DrugBooks.cpp); the named classes are
// thin. Rows are written through the tables' generic insert and update procedures and leave use by
// "Закрыто"; "Удалить" does nothing.

#include "common/foundation/Elements.h"
#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace clientcards {

// The books, in the order of the table.
enum class TDrugBook { Edism, Tara, Materials, DosageRatio, DosageVariants, LinkTara, MaterialDosageForms };

// What the list frames of the books share: the list batch, the table, its key, the grid's columns, the
// edit panel's size and the look-up datasets (name and batch).
struct TDrugColumn {
    const char* Field;
    const char* Title;
    int Width;
    bool Fixed; // keeps its width; the others fit
};
struct TDrugLookup {
    const char* Name; // under which the dataset is opened
    const char* Batch;
};
// An editor of a row besides the name editor and "Закрыто": a look-up over one of the list frame's
// look-up datasets (Lookup >= 0, with its key and list fields) or a second text editor (Lookup -1).
struct TDrugEditor {
    const char* Caption;
    int Left, Top, Width;
    const char* Field;
    int Lookup;
    const char* KeyField;
    const char* ListField;
};
struct TDrugBookSpec {
    TDrugBook Book;
    const char* Table;
    const char* Key;
    const char* ListBatch;
    std::vector<TDrugColumn> Columns;
    int EditWidth, EditHeight;
    std::vector<TDrugLookup> Lookups;
    // The name editor: its field (empty: hidden), caption, position and editor width.
    const char* NameField;
    const char* NameCaption;
    int NameLeft, NameTop, NameWidth;
    std::vector<TDrugEditor> Editors;
    int ClosedTop; // "Закрыто" at 10, ClosedTop
    const char* PanelCaption;
};
const TDrugBookSpec& DrugBookSpec(TDrugBook book);

// The edit panel: the name editor "Наименование" (10, 10, editor 300 wide, right of its caption, no unit
// label) and the check box "Закрыто" (10, 40), both on the panel's own data source; members add their
// editors from the table of books.
class Tdrg_edit_simple_data : public common::TmkS_CustomPanel {
public:
    explicit Tdrg_edit_simple_data(vcl::TWinControl* owner);
    ~Tdrg_edit_simple_data() override;

    data::TDataSource* DataSource() const { return source_.get(); }
    common::Tmks_DBEdit* NameEditor() const { return nameEditor_; }
    common::Tmks_DBCheckBox* ClosedEditor() const { return closedEditor_; }
    // The editors a member adds, in the order of the table of books.
    const std::vector<common::Tmks_CustomEdit*>& Editors() const { return editors_; }

    virtual void CreateEditors();
    virtual void FreeEditors();
    // The panel's inner and outer bevels to every editor.
    virtual void ApplyBorders();
    void SetNameField(const std::string& field);
    void SetClosedField(const std::string& field);
    // The data field of the member's n-th editor (stored when it differs; a failure is swallowed).
    void SetEditorField(int index, const std::string& field);

protected:
    // The member's layout from its book: relabels, moves or hides the base editors and adds its own.
    void BuildFrom(const TDrugBookSpec& spec);

private:
    std::unique_ptr<data::TDataSource> source_;
    common::Tmks_DBEdit* nameEditor_ = nullptr;
    common::Tmks_DBCheckBox* closedEditor_ = nullptr;
    std::vector<common::Tmks_CustomEdit*> editors_;
    std::vector<std::string> fields_;
    std::string nameField_, closedField_;
};

class Tdrg_edit_edism : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_edism(vcl::TWinControl* owner);
};
class Tdrg_edit_tara : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_tara(vcl::TWinControl* owner);
};
class Tdrg_edit_materials : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_materials(vcl::TWinControl* owner);
    void SetEngNameField(const std::string& field) { SetEditorField(0, field); }
};
class Tdrg_edit_dosage_ratio : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_dosage_ratio(vcl::TWinControl* owner);
    void SetNumeratorField(const std::string& field) { SetEditorField(0, field); }
    void SetDenominatorField(const std::string& field) { SetEditorField(1, field); }
};
class Tdrg_edit_dosage_variants : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_dosage_variants(vcl::TWinControl* owner);
    void SetRatioField(const std::string& field) { SetEditorField(0, field); }
};
class Tdrg_edit_link_tara : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_link_tara(vcl::TWinControl* owner);
    void SetTaraField(const std::string& field) { SetEditorField(0, field); }
    void SetUnitField(const std::string& field) { SetEditorField(1, field); }
};
class Tdrg_edit_material_dosage_form : public Tdrg_edit_simple_data {
public:
    explicit Tdrg_edit_material_dosage_form(vcl::TWinControl* owner);
    void SetMaterialField(const std::string& field) { SetEditorField(0, field); }
    void SetDosageField(const std::string& field) { SetEditorField(1, field); }
    void SetPackageField(const std::string& field) { SetEditorField(2, field); }
};

// The list frame of one book.
class Tdrg_list_book : public common::Tfr_listSystemModuls {
public:
    Tdrg_list_book(vcl::TWinControl* owner, TDrugBook book);
    ~Tdrg_list_book() override;

    const TDrugBookSpec& Spec() const { return spec_; }
    Tdrg_edit_simple_data* EditPanel() const { return editPanel_; }
    // The look-up datasets, in the order of the book's look-ups.
    data::TClientDataSet& LookupData(int index) { return *lookups_.at(static_cast<std::size_t>(index)); }
    // The key of the row being edited.
    const std::string& EditKey() const { return editKey_; }

    // 1 new row (a fresh key, "Закрыто" off), 2 the current row; 3 does nothing.
    void EditRecord(int mode) override;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void LoadLookups();

private:
    const TDrugBookSpec& spec_;
    Tdrg_edit_simple_data* editPanel_ = nullptr;
    std::vector<std::unique_ptr<data::TClientDataSet>> lookups_;
    std::vector<std::unique_ptr<data::TDataSource>> lookupSources_;
    std::string editKey_;
};

class Tdrg_list_edism : public Tdrg_list_book {
public:
    explicit Tdrg_list_edism(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::Edism) {}
};
class Tdrg_list_tara : public Tdrg_list_book {
public:
    explicit Tdrg_list_tara(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::Tara) {}
};
class Tdrg_list_materials : public Tdrg_list_book {
public:
    explicit Tdrg_list_materials(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::Materials) {}
};
class Tdrg_list_dosage_ratio : public Tdrg_list_book {
public:
    explicit Tdrg_list_dosage_ratio(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::DosageRatio) {}
};
class Tdrg_list_dosage_variants : public Tdrg_list_book {
public:
    explicit Tdrg_list_dosage_variants(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::DosageVariants) {}
};
class Tdrg_list_link_tara : public Tdrg_list_book {
public:
    explicit Tdrg_list_link_tara(vcl::TWinControl* owner) : Tdrg_list_book(owner, TDrugBook::LinkTara) {}
};
class Tdrg_list_material_dosage_forms : public Tdrg_list_book {
public:
    explicit Tdrg_list_material_dosage_forms(vcl::TWinControl* owner)
        : Tdrg_list_book(owner, TDrugBook::MaterialDosageForms) {}
};

// The pop-up panel of one list frame, made on the panel's chrome with the book's caption.
class Tdrg_panel_book : public common::TmkS_CustomFormPanel {
public:
    Tdrg_panel_book(vcl::TWinControl* owner, TDrugBook book);
    ~Tdrg_panel_book() override;
    common::Tfr_listSystemModuls* List() const { return list_; }

protected:
    // A panel whose list is another list frame (the requirements).
    Tdrg_panel_book(vcl::TWinControl* owner, const std::string& caption);
    void SetList(common::Tfr_listSystemModuls* list);

private:
    common::Tfr_listSystemModuls* list_ = nullptr;
};

class Tdrg_panel_edism : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_edism(vcl::TWinControl* owner) : Tdrg_panel_book(owner, TDrugBook::Edism) {}
};
class Tdrg_panel_tara : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_tara(vcl::TWinControl* owner) : Tdrg_panel_book(owner, TDrugBook::Tara) {}
};
class Tdrg_panel_materials : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_materials(vcl::TWinControl* owner) : Tdrg_panel_book(owner, TDrugBook::Materials) {}
};
class Tdrg_panel_dosage_ratio : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_dosage_ratio(vcl::TWinControl* owner) : Tdrg_panel_book(owner, TDrugBook::DosageRatio) {}
};
class Tdrg_panel_dosage_variants : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_dosage_variants(vcl::TWinControl* owner)
        : Tdrg_panel_book(owner, TDrugBook::DosageVariants) {}
};
class Tdrg_panel_link_tara : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_link_tara(vcl::TWinControl* owner) : Tdrg_panel_book(owner, TDrugBook::LinkTara) {}
};
class Tdrg_panel_material_dosage_forms : public Tdrg_panel_book {
public:
    explicit Tdrg_panel_material_dosage_forms(vcl::TWinControl* owner)
        : Tdrg_panel_book(owner, TDrugBook::MaterialDosageForms) {}
};

} // namespace clientcards
