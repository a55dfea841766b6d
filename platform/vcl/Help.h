#pragma once
// The application's help: its help file and the help commands (the contents, a topic), carried out by an
// installable help service. The model keeps the file name and hands every command to the service; the
// default service has no viewer on this platform and shows nothing. Tests install a recording service.

#include <string>

namespace vcl {

class THelpService {
public:
    virtual ~THelpService() = default;
    virtual void ShowContents(const std::string& helpFile) = 0;
    virtual void ShowTopic(const std::string& helpFile, const std::string& topic) = 0;
};

// Installs the service (nullptr: the default one); the caller keeps it alive while installed.
void SetHelpService(THelpService* service);

// The application's help file (Application->HelpFile).
const std::string& ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& file);
// The help commands on the application's help file: its contents (HELP_FINDER), a topic (HelpJump).
void HelpContents();
void HelpJump(const std::string& topic);

} // namespace vcl
