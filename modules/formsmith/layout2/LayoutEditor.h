#pragma once
// The layout editor of second-version kinds ("Формат 2.0" of the kind editor). Such a kind keeps no stored
// page layouts: every field description carries its page, its grouping element, its place and its editor
// size, and the page canvas draws the pages from them.
//
// Tfr_NewEditorDocsVer2v: the kind's pages on the page canvas in design mode (panels dragged, places saved
// by "Сохранить раположение"), the toolbar of alignment and server commands, and a floating list of the
// kind's fields (Tmk_SeeTableFields) edited in TfrEditorFieldNew. The field list's batch filters by page
// and can hide the fixed fields; the fixed fields (DOCUM_CODE, IDKART, idglobal_Clinic) are never edited
// or deleted here. The floating panel's "Применить" and "Отмена" and the list's "С Выбранными" have
// nothing behind them and stay disabled. The toolbar and the field editor open the side lists: the
// configuration books and a field's notes and norms in modal forms, the species' ages and the kind's
// grouping elements in pop-up panels made hidden with the editor.

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TMenuItem;
class TPopupMenu;
class TRzPanel;
class TRzToolButton;
class TcxDBTextEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tmkrt_CatalogEditDocumenta;
} // namespace common

namespace formsmith {

class TPanel_SeeElements;
class TPanel_SprAgesOfVids;

// The edit frame of one field description, bound to the list's edit row and its look-up lists; it also
// holds the list's pop-up menu (pmFields).
class TfrEditorFieldNew : public vcl::TFrame {
public:
    explicit TfrEditorFieldNew(vcl::TComponent* owner);
    ~TfrEditorFieldNew() override;

    data::TDataSource* dsEdit = nullptr;
    data::TDataSource* dsPages = nullptr;
    data::TDataSource* dsTypeNorms = nullptr;
    data::TDataSource* dsTypeElements = nullptr;
    data::TDataSource* dsSprTables = nullptr;
    data::TDataSource* dsElements = nullptr;
    data::TDataSource* dsSprFields = nullptr;
    vcl::TcxDBTextEdit* edName = nullptr;
    vcl::TPopupMenu* pmFields = nullptr;
};

// The list of the kind's field descriptions.
class Tmk_SeeTableFields : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SeeTableFields(vcl::TWinControl* owner);
    ~Tmk_SeeTableFields() override;

    static constexpr vcl::TColor kKeyTypeColor = static_cast<vcl::TColor>(12910591); // a uniqueidentifier row
    static constexpr vcl::TColor kReferenceColor =
        static_cast<vcl::TColor>(16555407); // HH_LINK of a book field

    std::string KindCode;
    std::string PageFilter; // a page id, or empty for every page
    TfrEditorFieldNew* Editor = nullptr;
    // pages, norm types, element types, book tables, the chosen book's columns, grouping elements
    std::unique_ptr<data::TClientDataSet> clPages, clTypeNorms, clTypeElements, clSprTables, clSprFields,
        clElements;

    void SetServer(remote::TCustomRemoteServer* server);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // The list, then the edit frame's look-up lists.
    void LoadData() override;
    // 1 a new description row, 2 edit, 3 delete after a question; 2 and 3 do nothing for a fixed field.
    void EditRecord(int mode) override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                           vcl::TColor& Background, unsigned State) override;
    // DOCUM_CODE, IDKART, idglobal_Clinic (any letter case).
    static bool IsFixedField(const std::string& name);

    // "Новый": the new-field dialog, then the list again.
    void NewField();
    // The edit frame's "Определить": the chosen book's columns.
    void LoadBookFields();
    // The edit frame's "Настроить нормы" and "Примечания к показателю": the norms (with their ages) and
    // the notes of the edited field, each in a modal form.
    void OpenNorms();
    void OpenNotes();
    // The pop-up items, in menu order.
    void CopyMissingFields();
    void ShowSelected();
    void SetSelectedWidth();
    void SelectGroup();
    void ToggleSystemFields();
    void SetDefaultPage();
    void ResetDefaultPage();
    bool HidesSystemFields() const;

private:
    void ReloadPages();
    void BindEditor();
    std::string CurrentValue(const char* field) const;
    std::string EditedField() const;
};

class Tfr_NewEditorDocsVer2v : public vcl::TFrame {
public:
    explicit Tfr_NewEditorDocsVer2v(vcl::TComponent* owner);
    ~Tfr_NewEditorDocsVer2v() override;

    std::string KindCode;
    std::string PageRoot; // the kind's IDGUID
    Tmk_SeeTableFields* FieldList = nullptr;
    common::Tmkrt_CatalogEditDocumenta* Canvas = nullptr;
    vcl::TRzPanel* ContentArea = nullptr;
    vcl::TRzPanel* FieldsPanel = nullptr;
    // The pop-up panels of "Редактор доп" and "Список элементов", made hidden with the frame.
    TPanel_SprAgesOfVids* AgesPanel = nullptr;
    TPanel_SeeElements* ElementsPanel = nullptr;

    void SetServer(remote::TCustomRemoteServer* server);
    // The field list loaded, then the canvas's page menu.
    void Load();

    // The toolbar's commands, in toolbar order.
    void SaveLayout();
    void ShowFieldList();
    void ToggleVisible();
    void AlignRight();
    void StackColumn();
    void SetEditWidth();
    void RefreshStructure();
    void RunSystemQueries();
    void EditPages();
    // The configuration books in a modal form.
    void ShowBooks();
    // The ages of the species in their pop-up panel, refreshed.
    void ShowAgesEditor();
    void ArrangeVertically();
    // The kind's grouping elements in their pop-up panel, loaded.
    void ShowElements();

private:
    common::TmySQL_Work* work_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace formsmith
