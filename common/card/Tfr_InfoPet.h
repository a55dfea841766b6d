#pragma once
// The animal data frame: the data row of one animal card (clPETINF, read by pr_cl_tab_sel_repl_Pacients)
// with its look-up lists, the element rules of the installation (MK_ELEMENTS), the age through the
// application server, the photos of the card and of its visit documents, and the change of owner.
//
// Element numbers are the controls' Tags. ApplyElementRules gives every numbered control of the
// visibility column (kVisibilityElements) the Visible and Enable of its MK_ELEMENTS row; a control
// without a row keeps its design. CountEmptyRequired counts the bound editors of the required column
// (kRequiredElements) whose row says HAVENULL and whose field is null, and paints the panels, group boxes
// and labels numbered by the element's ID_ELEMENT_P red (empty) or black (filled).
//
// Save (RzButton1Click) refuses while a required value is empty; otherwise it writes the row through the
// per-table procedures of repl_Pacients. When the worker collected errors the window stays open with the
// row as it was posted (the errors are shown), so nothing typed is lost; otherwise the parent form's modal
// result becomes 1.
//
// Photos: the current photo's key is set on the animal's row of its clinic in repl_Pacients (in the
// central base the rows of every clinic share a card code), and in a clinic's own base on Pacients too.
//
// The call centre's reduced build (Options::CallCentre) hides Save and Cancel, the groups of death,
// curator, reason for ending the service, parents, passport, old card code and photos, and shows
// "Удалить" (deletes the row in the dataset and frees the owner window); SaveReduced posts and applies
// the row's updates through its provider, cancelling them when any fail.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCanvas;
class TColumnEh;
class TDBGridEh;
class TRzButton;
class TRzGroupBox;
class TRzPanel;
class TMaskEdit;
class TSpinEdit;
class TcxImage;
class TcxDBTextEdit;
class TcxDBLookupComboBox;
class TObject;
struct TRect;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_InfoPet : public vcl::TFrame {
public:
    enum class Build { Card, CallCentre };
    explicit Tfr_InfoPet(vcl::TComponent* owner, Build build = Build::Card);
    ~Tfr_InfoPet() override;

    // Elements that the visibility and enabling rule applies to, and those whose value may be required.
    static const std::set<int>& kVisibilityElements();
    static const std::set<int>& kRequiredElements();

    // Context set by the opener.
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    bool IsGlobal = false;
    int DoctorId = 0;
    int UserId = 0;
    TmySQL_Work* SqlWork = nullptr; // made by the frame
    int EmptyRequiredCount = 0;

    // The opener's read of the animal row (under "clPETINF").
    void LoadRow(const std::string& cardCode, const std::string& clinicId);

    void CreateReferenceSets();
    void OpenReferenceSets();
    void ReopenReferenceSet(int code);
    void ApplyElementRules();
    int CountEmptyRequired();
    void LoadBreeds();
    void LoadPhotoHistory();
    void LoadCardPhotos();
    void ShowCurrentPhoto();

    // Photo commands of the card's page.
    void InsertPhotoClick(vcl::TObject* sender);
    void MakeCurrentPhotoClick(vcl::TObject* sender);
    void DeletePhotoClick(vcl::TObject* sender);

    // The place of a picture of the given size in a cell: scaled down by the smaller ratio when it is
    // wider or taller than the cell (sides truncated), else kept; centred.
    static vcl::TRect PhotoPlace(const vcl::TRect& cell, int pictureWidth, int pictureHeight);
    // The picture cell of a photo grid (column SGS).
    void DrawPhotoCell(vcl::TDBGridEh& grid, const vcl::TRect& rect, vcl::TColumnEh* column, const char* blobField);

    void RzButton1Click(vcl::TObject* sender); // "Сохранить"
    void RzButton2Click(vcl::TObject* sender); // "Отмена"
    void RzButton3Click(vcl::TObject* sender); // "Удалить" (call centre)
    void cxButton1Click(vcl::TObject* sender); // "Сменить владельца"
    void ReferenceButtonClick(vcl::TObject* sender);
    void dsInfoPetDataChange();
    void RzMaskEdit1DblClick(vcl::TObject* sender);
    // The call centre's save: post, apply, cancel the updates when any fail; true when all went.
    bool SaveReduced();

    data::TClientDataSet* clPETINF;
    data::TDataSource* dsInfoPet;
    data::TClientDataSet* clControlVis;
    data::TClientDataSet* clHisFTPet;
    data::TClientDataSet* clSelfHistFoto;
    vcl::TRzPanel* RzPanel1;
    vcl::TcxDBTextEdit* cxDBTextEdit1; // name
    vcl::TcxDBLookupComboBox* cxSpecies;
    vcl::TcxDBLookupComboBox* cxBreed;
    vcl::TcxDBLookupComboBox* cxColour;
    vcl::TcxDBLookupComboBox* cxSex;
    vcl::TcxDBLookupComboBox* cxCurator;
    vcl::TcxDBLookupComboBox* cxReason;
    vcl::TcxDBTextEdit* cxSpeciesWatch; // hidden edit on the species column
    vcl::TcxDBTextEdit* cxLocalSpecies; // hidden edit on Id_Vid
    vcl::TMaskEdit* RzMaskEdit1;       // age
    vcl::TDBGridEh* DBGridEh1;         // document photos
    vcl::TDBGridEh* DBGridEh2;         // card photos
    vcl::TcxImage* cxImage1;           // current photo
    vcl::TRzButton* RzButton1;
    vcl::TRzButton* RzButton2;
    vcl::TRzButton* RzButton3;

    // The set of a code (nullptr when none).
    data::TClientDataSet* ReferenceSet(int code) const;

private:
    void MarkCaption(int element, bool empty);
    // The statement that sets the current photo key (a literal or NULL) of the animal.
    std::string PhotoStatement(const std::string& value) const;
    void RunPhotoStatement(const std::string& sql);
    void RefreshAfterPhoto();
    std::string RowText(const char* field) const;

    struct ReferenceSetItem;
    std::vector<std::unique_ptr<ReferenceSetItem>> sets_;
    Build build_;
    std::string cardCode_, clinicId_;
};

// The age entry "Возраст": years (0..150), months (0..11) and days (0..30).
class Tfrm_age : public vcl::TForm {
public:
    explicit Tfrm_age(vcl::TComponent* owner);
    ~Tfrm_age() override;
    int Years() const;
    int Months() const;
    int Days() const;
    void RzButton1Click(vcl::TObject* sender); // "ОК"
    vcl::TSpinEdit* seYears;
    vcl::TSpinEdit* seMonths;
    vcl::TSpinEdit* seDays;
};

} // namespace common
