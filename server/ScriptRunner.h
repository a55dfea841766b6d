#pragma once
// Tfr_exscripts: the SQL script runner of the server console. It loads a script file, cuts it into
// batches at its "GO" lines, runs the batches one after another on a connection of its own, keeps the
// numbers of the batches that failed, pages through them for correction, and saves the script again.
//
// Every batch runs, the one after the last "GO" line included (a script that does not end in "GO" has
// its last statements run too); a batch of blank lines is not sent. File names come from the open and
// save dialogs as paths of the system ("C:\scripts\update.sql") and are mapped under the data root.
// Scripts are read as UTF-8 when they are valid UTF-8 (a byte-order mark is dropped), otherwise as
// Windows-1251; they are written back as UTF-8.

#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {
class TADOConnection;
}

namespace pelmora {

class Tfr_exscripts : public vcl::TFrame {
public:
    explicit Tfr_exscripts(vcl::TComponent* AOwner);
    ~Tfr_exscripts() override;

    // Loads a script (nothing happens when the file does not exist).
    void LoadScript(const std::string& fileName);
    // Fills Batches from the lines; returns the number of "GO" lines.
    int SplitBatches(const std::vector<std::string>& lines);
    // Runs the batches; the failed ones are added to FailedBatches.
    void RunScript();
    // The buttons' actions.
    void OpenClick();
    void SaveAllClick();
    void PreviousClick();
    void NextClick();
    void SaveClick();
    void RunMemoClick();
    // Writes every batch to a file: "-- => n", its lines, "GO".
    void SaveScript(const std::string& fileName) const;

    // A line that separates batches: "GO" in any letter case, blanks and control characters around.
    static bool IsSeparator(const std::string& line);

    ado::TADOConnection& AD1() { return *connection_; }

    std::vector<std::string> Script;
    std::vector<std::vector<std::string>> Batches;
    int BatchCount = 0;
    std::vector<std::string> FailedBatches; // batch numbers, in the order of failure
    std::vector<std::string> FailedErrors;  // the error of each failure, same order
    int PagePosition = 0;

    vcl::TToolBar* ToolBar1 = nullptr;
    vcl::TToolButton* OpenBtn = nullptr;
    vcl::TToolButton* SaveAllBtn = nullptr;
    vcl::TToolButton* PlayBtn = nullptr;
    vcl::TToolButton* PreviewPreviousPageBtn = nullptr;
    vcl::TToolButton* PreviewNextPageBtn = nullptr;
    vcl::TToolButton* SaveBtn = nullptr;
    vcl::TToolButton* NextRecordBtn = nullptr;
    vcl::TMemo* Memo1 = nullptr;
    vcl::TStatusBar* StatusBar1 = nullptr;
    vcl::TOpenDialog* OpenDialog1 = nullptr;
    vcl::TSaveDialog* SaveDialog1 = nullptr;

private:
    void SetPageButtons(bool enabled);
    void ShowPage();
    std::unique_ptr<ado::TADOConnection> connection_;
};

} // namespace pelmora
