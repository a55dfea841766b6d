/*
 * Keeps log lines in memory, newest first, and saves them as a text file. AddLog puts a line at
 * the top and, with AutoSave on, calls SaveLog, which writes the whole list to the path
 * GetLogFileName builds from Folder and FileName. A failed save is shown in a message box and not
 * raised.
 */
#include "common/foundation/TmkHistoryLogs.h"

#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

namespace common {

TmkHistoryLogs::TmkHistoryLogs(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TmkHistoryLogs::~TmkHistoryLogs() {
    Destroying();
}

void TmkHistoryLogs::SetCaption(const std::string& text) {
    if (text != caption_) caption_ = text;
}

void TmkHistoryLogs::AddLog(const std::string& text) {
    std::string line =
        WithTime ? rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text : " > " + text;
    lines_.Insert(0, line);
    if (AutoSave) SaveLog();
}

std::string TmkHistoryLogs::GetLogFileName() const {
    // The default also guarantees that back() below has a character to read.
    std::string folder = Folder.empty() ? std::string("c:\\") : Folder;
    if (folder.back() != '\\') folder += '\\';
    std::string file;
    // An empty name gives "mylog.log", "bot" gives "bot.log" and "bot.log" stays as it is. The
    // length test keeps the offset size() - 4 from wrapping below zero.
    if (FileName.empty())
        file = "mylog.log";
    else if (FileName.size() >= 4 && FileName.compare(FileName.size() - 4, 4, ".log") == 0)
        file = FileName;
    else
        file = FileName + ".log";
    return folder + file;
}

void TmkHistoryLogs::SaveLog() {
    try {
        lines_.SaveToFile(os::MapPath(GetLogFileName()).string());
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

} // namespace common
