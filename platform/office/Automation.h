#pragma once
// The office automation objects, registered by ProgID in com::ClassRegistry::Default():
//
// - "Excel.Application": workbooks, worksheets, ranges, fonts, fills and borders over office::Workbook.
//   A workbook that is visible when the last reference to its application goes away is saved to the
//   shown-documents folder and opened with the desktop's handler (what the user sees of "Visible").
// - "Word.Application": Documents.Open of an HTML or DOCX file opens it with the desktop's handler.
// - "com.sun.star.ServiceManager": the suite's service manager with the Desktop, LoadComponentFromURL,
//   sheets, GetCellByPosition and GetCellRangeByPosition; documents are written as .ods.
//
// File names given to the objects are Windows paths of the system (mapped under the data root) or
// absolute native paths ("/tmp/x.xlsx"). The classes are registered when this library is loaded;
// RegisterAutomationClasses() registers them again (after a test removed them, for instance).

#include "com/Dispatch.h"

#include <filesystem>
#include <memory>
#include <string>

namespace office {

class Workbook;

void RegisterAutomationClasses();

// The folder for documents shown to the user, a Windows path of the system (default "C:\corvalt\shown";
// an empty text restores it). The desktop opens files of the data root only.
void SetShownFolder(const std::string& windowsFolder);
std::string ShownFolder();

// Hands a file to the desktop's handler: a file under the data root goes by its Windows path. False when
// the file lies outside the data root or no handler could be started.
bool ShowFile(const std::filesystem::path& file);

// A path given to the automation objects: an absolute native path whose folder exists, else a Windows
// path mapped under the data root.
std::filesystem::path ResolveDocumentPath(const std::string& name);

// The workbook behind a Workbook automation object (for tests and for callers that want the model).
Workbook* WorkbookOf(const rtl::Variant& workbookObject);

// TOpenCalc: the report runner's wrapper over the suite's service manager. Cell positions are
// zero-based (column, row).
class TOpenCalc {
public:
    TOpenCalc();
    ~TOpenCalc();
    TOpenCalc(const TOpenCalc&) = delete;
    TOpenCalc& operator=(const TOpenCalc&) = delete;

    // True when the service manager and the desktop could be made; false (and both empty) otherwise.
    bool Connect();
    // "file://localhost/" + the path with blanks as "%20" and "\" as "/".
    static std::string ConvertToURL(const std::string& path);
    // The file (a template) or a new spreadsheet for an empty name.
    void OpenDocument(const std::string& fileName);
    void SetCellText(int column, int row, const std::string& text);
    void SetCellDateTime(int column, int row, rtl::TDateTime value);
    // values: a 2-D array with columns along the first dimension and rows along the second (an array of
    // column arrays); values[i][j] goes to (column + i, row + j).
    void SetDataArray(int column, int row, const rtl::Variant& values);
    void Disconnect();

    const rtl::Variant& ServiceManager() const { return serviceManager_; }
    const rtl::Variant& Desktop() const { return desktop_; }
    const rtl::Variant& Document() const { return document_; }

private:
    rtl::Variant ActiveSheet();

    rtl::Variant serviceManager_, desktop_, document_;
};

} // namespace office
