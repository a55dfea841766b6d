#pragma once
// TQRW1: the printed working-time graph of a week - one line per doctor of the week grid with his name and
// hours and a picture of the seven days (each interval a bar with its times), drawn by the report into the
// line's IPG field before the report is prepared. A4 landscape: the title band with the day boxes, a detail
// band per doctor, the week's total hours in the summary band.
//
// Calling order: the server, Grid and ReportDate (the grid's CurrentDate); SetPeriodCaptions; OpenData
// with a statement that returns NameDoc, IPG and WCH for the grid's doctors; RenderRowImages; Preview.
// A line is matched to the grid's doctor of the same IDDoctor when the statement returns that column,
// otherwise to the grid's doctor in the same position.

#include "print/QuickRep.h"
#include "rtl/DateTime.h"
#include "vcl/Graphics.h"

#include <array>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmkCorvaltGrid;
class TmkDoctor;
class TmySQL_Work;

class TQRW1 : public print::TQuickRep {
public:
    explicit TQRW1(vcl::TComponent* owner);
    ~TQRW1() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmkCorvaltGrid* Grid = nullptr; // not owned
    rtl::TDateTime ReportDate;
    vcl::TColor CellColor = static_cast<vcl::TColor>(0x00FEE8DA);
    data::TClientDataSet& clListDocs() { return *listDocs_; }
    TmySQL_Work& SQLWork() { return *sqlWork_; }

    // ---- the bands' elements
    print::TQRBand* TitleBand;
    print::TQRBand* DetailBand;
    print::TQRBand* SummaryBand;
    print::TQRLabel* lbTitle;                    // "ГРАФИК РАБОТЫ"
    std::array<print::TQRLabel*, 7> lbDayNames;  // "Понедельник" .. "Воскресенье"
    std::array<print::TQRLabel*, 7> lbDates;     // "dd.mm.yyyy" of each day
    print::TQRLabel* lbPeriod;                   // "за период c: ... по: ..."
    print::TQRLabel* lbProgram;                  // the software package
    print::TQRDBText* txNameDoc;
    print::TQRDBText* txWCH;
    print::TQRDBImage* imIPG;
    print::TQRExpr* exTotal;

    // The pixel sizes of a line's picture.
    static constexpr int kPictureWidth = 782, kPictureHeight = 68;

    void SetPeriodCaptions();
    // Closes clListDocs and opens the statement into it ("dsdfedr"); a failure goes to the executor's
    // error dialog.
    void OpenData(const std::string& sql);
    // For each line: its picture into IPG (as a bitmap).
    void RenderRowImages();
    // The picture of a doctor's week (an empty week for nullptr): the red strip, the day separators and
    // each day's intervals.
    void RenderRow(vcl::TBitmap& picture, const TmkDoctor* doctor) const;

private:
    void DrawDay(vcl::TCanvas& c, const vcl::TRect& r, const TmkDoctor& doctor, rtl::TDateTime day) const;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    TmySQL_Work* sqlWork_ = nullptr;
    std::unique_ptr<data::TClientDataSet> listDocs_;
};

} // namespace common
