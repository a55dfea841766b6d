#pragma once
// The reception's three journals of a period over the generic list frame (Tfr_listSystemModuls): the
// ambulatory journal (events with the owner, the animal, the doctor, the sums of services and bills and
// the account balance), the documents journal and the journal of issued prescription forms, which prints
// one prescription or the whole journal through the local clinic web service ("/rpc") into its print
// panel TPanelWebSee. Each journal's columns are its form file (Tmks_JurnalAmbulator.vfm, ...), read into
// the list's grid; rows are coloured cell by cell and carry pictures of the journal image list.
//
//   Tmks_JurnalAmbulator     exec dbo.prsys_jurnal_ambulator @idglobal_Clinic,@dtbeg, @dtend;
//   Tmks_JurnalDocuments     exec dbo.prsys_reception_jurnalDocuments @idglobal_Clinic,@dtbeg,@dtend;
//   Tmks_Prescription_forms  exec dbo.prsys_jurnal_repl_drug_prescription_forms @idglobal_clinic, @dtbeg, @dtend
// The period ends at 23:59:59.996 of its last day in every batch (common/foundation/PeriodTexts.h); the
// texts sent to the web service keep their own form. The ambulatory journal's sums are shown only to
// users the two interface elements allow; a column hidden so is left out of the exports too.

#include "common/frames/Tfr_listSystemModuls.h"
#include "common/foundation/FormPanel.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TField;
}
namespace vcl {
class TCustomImageList;
class TImageList;
class TPopupMenu;
class TMenuItem;
struct TRect;
} // namespace vcl

namespace common {
class Tfr_printWebForm;
class Tmknew_WebLink;
} // namespace common

namespace frontdesk {

// What a journal draws over a cell: a picture of an image list at its top-left.
struct JournalPicture {
    bool OwnList = false; // the frame's own list (else the journal image list)
    int Index = 0;
    int X = 0, Y = 0;
};

// The journals' common part: the clinic, the copy of the journal image list, the cell colours and
// pictures, the strike-out of deleted rows, the double click.
class TJournalFrame : public common::Tfr_listSystemModuls {
public:
    explicit TJournalFrame(vcl::TWinControl* owner);
    ~TJournalFrame() override;

    std::string ClinicId; // the clinic's GUID text for the batch
    // Takes a copy of the catalogue's journal image list.
    void SetJournalImages(const vcl::TCustomImageList* images);
    vcl::TImageList* JournalImages() const { return images_; }
    // The catalogue's card opening, when it binds the double click.
    std::function<void(data::TDataSet& row)> OnRowDblClick;

    // The background of column `field` of the current row, and whether its font is struck out.
    virtual unsigned CellColor(const std::string& field);
    bool StruckOut();
    // The pictures of column `field` of the current row over the cell `rect`.
    virtual std::vector<JournalPicture> CellPictures(const std::string& field, const vcl::TRect& rect);

protected:
    // The journal's columns from its form file, then the list's own grid set-up.
    void ReadColumns(const char* formFile);
    virtual void RowDblClick();
    data::TField* FieldOf(const char* name) const;
    // A number of the current row; empty when it cannot be read.
    std::optional<double> NumberOf(const char* name) const;
    static JournalPicture Centred(int index, const vcl::TRect& rect, bool own = false);

    bool ambulatory_ = false;
    vcl::TImageList* images_ = nullptr;
};

class Tmks_JurnalAmbulator : public TJournalFrame {
public:
    static constexpr const char* kServicesElement = "18236A00-84CA-4109-99B6-AB61370136DB";
    static constexpr const char* kBillsElement = "E40A1168-D175-4AE6-9D56-6800005E07A2";

    explicit Tmks_JurnalAmbulator(vcl::TWinControl* owner);
    void LoadData() override;
    void SetupGrid() override;
    // The double click: the card of the row through clientcards, on the row's document unless a visit.
    void OpenCard();
    bool ExportsColumn(int index) const override;

protected:
    void RowDblClick() override { OpenCard(); }

private:
    std::vector<std::string> hiddenByAccess_;
};

class Tmks_JurnalDocuments : public TJournalFrame {
public:
    explicit Tmks_JurnalDocuments(vcl::TWinControl* owner);
    void LoadData() override;
    std::vector<JournalPicture> CellPictures(const std::string& field, const vcl::TRect& rect) override;
};

// The print panel: a form panel holding an HTML view, freed with it.
class TPanelWebSee : public common::TmkS_CustomFormPanel {
public:
    explicit TPanelWebSee(vcl::TWinControl* owner);
    common::Tfr_printWebForm* View() const { return view_; }

private:
    common::Tfr_printWebForm* view_ = nullptr;
};

class Tmks_Prescription_forms : public TJournalFrame {
public:
    explicit Tmks_Prescription_forms(vcl::TWinControl* owner);
    ~Tmks_Prescription_forms() override;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void SetClinic(const std::string& clinic);
    void LoadLinkSettings();
    // The pop-up menu's items by their tag: 2 one prescription, 3 the journal.
    void MenuAction(vcl::TObject* sender);
    void PrintPrescription();
    void PrintJournal();
    std::vector<JournalPicture> CellPictures(const std::string& field, const vcl::TRect& rect) override;
    unsigned CellColor(const std::string&) override { return 0xFFFFFF; }

    TPanelWebSee* PrintPanel() const { return panel_; }
    common::Tmknew_WebLink& WebLink() { return *webLink_; }
    vcl::TPopupMenu* pmPrescriptions = nullptr;
    vcl::TMenuItem* miIssue = nullptr;
    vcl::TMenuItem* miPrint = nullptr;
    vcl::TMenuItem* miPrintJournal = nullptr;
    vcl::TImageList* ilPrescriptions = nullptr;

private:
    void Print(const std::string& caption, const std::string& method, const std::string& params);
    TPanelWebSee* panel_ = nullptr;
    common::Tmknew_WebLink* webLink_ = nullptr;
};

} // namespace frontdesk
