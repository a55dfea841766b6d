#pragma once
// TmkHistoryLogs: a small event log kept in memory, newest line first, written to a text file after
// every line (AutoSave) or when the owner asks (SaveLog).
//
// A line is the local time as "yyyymmdd hh:nn:ss", " > " and the text (without WithTime: " > " and the
// text). The file holds the lines in list order, each ended by CR LF, in Windows-1251, and is replaced
// by every save. The file name is Folder (default "c:\corvalt\logs", "c:\" when empty) with a backslash
// added when missing, followed by FileName (default "mylogsTelega"; "mylog.log" when empty) with ".log"
// added unless it ends in exactly ".log". Windows paths map under the data root. A failed save is shown
// in an error box and the lines stay; the folder is never created. The list grows without a bound.

#include "rtl/TStringList.h"
#include "vcl/Classes.h"

#include <string>

namespace common {

class TmkHistoryLogs : public vcl::TComponent {
public:
    explicit TmkHistoryLogs(vcl::TComponent* owner);
    ~TmkHistoryLogs() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    rtl::TStringList& Lines() { return lines_; }
    const rtl::TStringList& Lines() const { return lines_; }
    bool WithTime = true;
    std::string FileName = "mylogsTelega";
    std::string Folder = "c:\\corvalt\\logs";
    bool AutoSave = false;

    void AddLog(const std::string& text);
    std::string GetLogFileName() const;
    void SaveLog();

private:
    std::string caption_;
    rtl::TStringList lines_;
};

} // namespace common
