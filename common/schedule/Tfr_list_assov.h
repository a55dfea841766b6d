#pragma once
// Tfr_list_assov: the hours of the assistants (users of kind 2) per clinic and period. It lists the
// assistants of a clinic, shows the hours stored for a period (both stored dates equal to the period),
// writes a workbook with one sheet per clinic (named after the clinic; row 1 the titles, from row 2 code,
// name and hours) through "Excel.Application", and imports such a workbook into xum_count_chasov_assov.
// The import reads every sheet first and then writes all its rows in one transaction: a cell that is not
// a number, or a row the database refuses, leaves nothing imported. Sheet names and values go to the
// database as quoted literals.

#include "rtl/DateTime.h"
#include "vcl/Controls.h"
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
class TDBGridEh;
class TRzPanel;
class TRzLabel;
class TRzButton;
class TRzToolButton;
class TcxDateEdit;
class TMemo;
} // namespace vcl

namespace common {

class Tfr_list_assov : public vcl::TFrame {
public:
    explicit Tfr_list_assov(vcl::TComponent* owner);
    ~Tfr_list_assov() override;

    vcl::TRzLabel* lbClinicCaption; // "Клиника:"
    vcl::TRzLabel* lbClinic;
    vcl::TRzLabel* lbFrom; // "Временной диапазон с"
    vcl::TcxDateEdit* deBegin;
    vcl::TRzLabel* lbTo; // "по"
    vcl::TcxDateEdit* deEnd;
    vcl::TRzButton* btnClear; // "Очистить"
    vcl::TRzButton* btnShow;  // "Показать"
    vcl::TRzToolButton* btnExport; // "Выгрузить список для ввода данных"
    vcl::TRzToolButton* btnImport; // "Импортировать число часов"
    vcl::TDBGridEh* gridAssistants;
    vcl::TRzPanel* pnClinics; // "Клиники"
    vcl::TRzLabel* lbClinicsTitle; // "Список  клиник"
    vcl::TDBGridEh* gridClinics;
    vcl::TMemo* memoLog;
    data::TClientDataSet* clActAsList; // the main grid's rows
    data::TClientDataSet* clLisClins;  // the clinics

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string CurrentClinic; // GUID text

    // The local clinic's assistants, the current clinic with its name and the clinic list.
    void LoadAssistants();
    // "Очистить": both dates emptied, the assistants again.
    void ClearPeriod();
    // "Показать": the hours of the current clinic when both dates are given.
    void ShowHours();
    // Double-click on a clinic: it becomes the current clinic; its hours when both dates are given, else
    // its assistants.
    void ChooseClinic();
    void LoadClinicAssistants(const std::string& clinic);
    // "Выгрузить список для ввода данных".
    void ExportWorkbook();
    // "Импортировать число часов".
    void ImportHours();
    void Log(const std::string& line);

private:
    // Opens the dataset on the provider the server makes for the name.
    void OpenMade(data::TClientDataSet& ds, const std::string& name, const std::string& sql);
    std::string ClinicName(const std::string& clinic);
    std::unique_ptr<data::TDataSource> assistants_, clinics_;
};

} // namespace common
