#pragma once
// The monitoring page of a visit document ("Мониторинг показателей..."): one grid row per indicator of the
// document's kind valid at the document's date, one column per moment of measurement, a value written cell
// by cell when its edit ends (pr_InsertUpdate_HH_MONITOR_ALL), and a chart of the same values with a check
// list that shows or hides each indicator's line. Moments travel as texts "yyyymmdd hh:nn:ss".
//
// Three parallel structures follow the grid: RowKeys (IDP_DOC of row r at r - 1), ColumnKeys (the moment
// text of column c at c - 1) and ColumnMoments (the same moments as date-time values).
//
// Tfrm_indt: the small window "Дата и время документа" that asks for the date and time of a moment.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckListBox;
class TEdit;
class TPageControl;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;
class TcxDBDateEdit;
} // namespace vcl
namespace chart {
class TChart;
}
namespace common {
class TcxDBTimeEdit;
class TmySQL_Work;
} // namespace common

namespace clientcards {

class Tfrm_indt : public vcl::TForm {
public:
    explicit Tfrm_indt(vcl::TComponent* owner);
    ~Tfrm_indt() override;
    data::TDataSource* dsDTSe() const { return source_.get(); }
    vcl::TcxDBDateEdit* edDate = nullptr;
    common::TcxDBTimeEdit* edTime = nullptr;
    vcl::TButton* btnOk = nullptr;

private:
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_Monitoring : public vcl::TFrame {
public:
    explicit Tfr_Monitoring(vcl::TComponent* owner);
    ~Tfr_Monitoring() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // The document's header row: HH_DOC_CODE, DatDoc, DOCUM_CODE.
    data::TDataSource* dsDocInfo() const { return docInfo_.get(); }

    vcl::TToolBar* ToolBar = nullptr;
    vcl::TToolButton *btnData = nullptr, *btnChart = nullptr, *btnAdd = nullptr, *btnClear = nullptr,
                     *btnLegend = nullptr;
    vcl::TPageControl* Pages = nullptr;
    vcl::TTabSheet *tsData = nullptr, *tsChart = nullptr;
    vcl::TStringGrid* SG1 = nullptr;
    vcl::TEdit* CellEditor = nullptr; // the in-place editor of a data cell
    chart::TChart* CH1 = nullptr;
    vcl::TCheckListBox* rzCHPoks = nullptr;

    std::vector<std::string> RowKeys;
    std::vector<std::string> ColumnKeys;
    std::vector<rtl::TDateTime> ColumnMoments;

    void LoadReadings();
    void BuildChart();
    // The column's moment as "hh:nn:ss" in its header cell.
    void ShowColumnTime(int col);
    // The text with its first comma made a point.
    static std::string ToSqlNumber(const std::string& text);
    static std::string MomentText(rtl::TDateTime moment);

    // The in-place edit of a data cell; ending it writes the value (an emptied cell writes nothing).
    void StartCellEdit(int col, int row);
    void EndCellEdit();
    void CancelCellEdit();
    // A value of a data cell to the database; a text that is no number: "Неверный формат!"; a failure shown.
    bool WriteValue(int col, int row, const std::string& text);
    // "Внести значения": a new moment column once its time is chosen (nothing written yet).
    void AddMoment();
    // A double click on a moment's header: its readings moved to the moment chosen.
    void ChangeMoment(int col);
    // "Очистить все значения": after the question, every reading of the document deleted and the moment
    // columns removed from the grid.
    void ClearReadings();
    void GridDblClick();
    void ChecksClick();

private:
    // The moment window over a one-field dataset; true with the moment chosen on OK.
    bool AskMoment(rtl::TDateTime& moment);
    std::string DocumCode() const;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TDataSource> docInfo_;
    int editCol_ = -1, editRow_ = -1;
    int mouseX_ = 0, mouseY_ = 0;
};

} // namespace clientcards
