#pragma once
// The materials of one shelf of a rack, and the scan buffers that fill it:
// - Tfr_setMaterialsToStelShelf: the stock's materials (left) and the shelf's (right). Marks (Insert or
//   Space, and the lists' menus) live in the local copies only. "<<" puts the marked materials on the
//   shelf, ">>" and "Убрать выбранные с полки" take the marked ones off, "из Буфера" puts the recognised
//   materials of the current scan buffer, "Очистить полку" empties the shelf after a question. Each reloads
//   the shelf's list once at the end.
// - The scan buffer: "Открыть Буфер" shows the buffer panel (TBufferOfMaterials with TListMaterialsBuffer)
//   and enables the barcode box; the first time in a window a new buffer is made on the server. Each code
//   entered is recognised by the database (prsys_BufferDataAddSCode); a returned code above 1 plays the
//   error sound. The history panel (THistoryBufferTables with TListTablesOfBuffer) lists the earlier
//   buffers; a double click makes one current.
// - TmkPanelSpravMaterials: the materials catalogue in a panel ("Мат-лы").
// Every typed text (search texts, scanned codes) goes into the batches as a literal with its quotes doubled.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace common {
class TmySQL_Work;
class Tfr_SPRAV_MATERIALOV_NEW;
} // namespace common
namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TMediaPlayer;
class TMenuItem;
class TRzButton;
class TRzToolButton;
} // namespace vcl

namespace storeroom {

// The codes of a scan buffer, newest first.
class TListMaterialsBuffer : public common::Tfr_listSystemModuls {
public:
    explicit TListMaterialsBuffer(vcl::TWinControl* owner);
    std::string BufferId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // Delete (3): the current code taken out of the buffer after the question.
    void EditRecord(int mode) override;
    // The picture of a recognition state; -1 for another state.
    static int StatePicture(int state);
    // The background of the current row: $B4FEB8 for a recognised code, -1 otherwise.
    int RowColour() const;
};

// The scan buffers of the clinic.
class TListTablesOfBuffer : public common::Tfr_listSystemModuls {
public:
    explicit TListTablesOfBuffer(vcl::TWinControl* owner);
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // Delete (3): the current buffer deleted with its codes after the question.
    void EditRecord(int mode) override;
    // A double click: the row's buffer made current.
    std::function<void(const std::string& buffer)> OnChoose;
};

class TBufferOfMaterials : public common::TmkS_CustomFormPanel {
public:
    explicit TBufferOfMaterials(vcl::TWinControl* owner);
    TListMaterialsBuffer* List = nullptr;
    std::function<void()> OnClosed;
    void ClosePanel() override;
};

class THistoryBufferTables : public common::TmkS_CustomFormPanel {
public:
    explicit THistoryBufferTables(vcl::TWinControl* owner);
    TListTablesOfBuffer* List = nullptr;
    std::function<void()> OnClosed;
    void ClosePanel() override;
};

class TmkPanelSpravMaterials : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanelSpravMaterials(vcl::TWinControl* owner);
    common::Tfr_SPRAV_MATERIALOV_NEW* Catalogue = nullptr;
};

class Tfr_setMaterialsToStelShelf : public vcl::TFrame {
public:
    explicit Tfr_setMaterialsToStelShelf(vcl::TComponent* owner);
    ~Tfr_setMaterialsToStelShelf() override;
    void SetServer(remote::TCustomRemoteServer* server);
    std::string ShelfId;
    int StockId = 0;
    // the current scan buffer and whether this window made one
    std::string BufferId;
    bool BufferCreated = false;
    std::string ErrorSoundFile = "c:\\corvalt\\client\\ErrStock01.mp3";

    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clListMatsSeeAll;
    data::TClientDataSet* clListMatShelf;
    vcl::TEdit* edFindAll;
    vcl::TEdit* edFindShelf;
    vcl::TEdit* edBarcode;
    vcl::TDBGridEh* grAll;
    vcl::TDBGridEh* grShelf;
    vcl::TRzToolButton* tbBuffer;
    vcl::TMenuItem* miHistory;
    TBufferOfMaterials* BufferPanel;
    THistoryBufferTables* HistoryPanel;
    TmkPanelSpravMaterials* CataloguePanel;
    // hidden; plays the error sound (silent without the file or an audio output, a failure ignored)
    vcl::TMediaPlayer* Player;

    void FindAllMaterials();
    void FindShelfMaterials();
    // The mark of the current row of a list toggled.
    static void ToggleMark(data::TClientDataSet& list);
    // Every mark: set (1), cleared (0) or inverted (-1).
    static void MarkAll(data::TClientDataSet& list, int how);
    // The rows of the current row's group marked.
    void MarkGroup();
    void PutMaterial(const std::string& material);
    void PutMarked();
    void PutFromBuffer();
    // Enter on the stock list: the current row's material.
    void PutCurrent();
    void RemoveMaterial(const std::string& material);
    void RemoveMarked();
    // Delete on the shelf list: the current row, the list reloaded at the same row number.
    void RemoveCurrent();
    void ClearShelf();
    void ToggleBuffer();
    void ToggleHistory();
    // Enter in the barcode box: the code added to the buffer; the returned code.
    int AddScannedCode(const std::string& code);
    void UseBuffer(const std::string& buffer);
    void ShowCatalogue();

    void tbBufferClick(vcl::TObject*);
    void btnPutClick(vcl::TObject*);
    void btnRemoveClick(vcl::TObject*);
    void btnFromBufferClick(vcl::TObject*);
    void btnMaterialsClick(vcl::TObject*);
    void btnOkClick(vcl::TObject*);
    void miGroupClick(vcl::TObject*);
    void miAllAllClick(vcl::TObject*);
    void miAllInvertClick(vcl::TObject*);
    void miAllNoneClick(vcl::TObject*);
    void miHistoryClick(vcl::TObject*);
    void miClearClick(vcl::TObject*);
    void miShelfAllClick(vcl::TObject*);
    void miShelfNoneClick(vcl::TObject*);
    void miShelfInvertClick(vcl::TObject*);

protected:
    static const vcl::TMethodTable<Tfr_setMaterialsToStelShelf>& Methods();

private:
    std::string Clinic();
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::string clinic_;
};

// The maker of the family "storeroom": "Tfr_setMaterialsToStelShelf" (the context's TableKey the shelf,
// RunCode the stock); both lists are loaded before the window shows.
void RegisterShelfScreens();

} // namespace storeroom
