/*
 * Holds one help file name and one current service for the whole program, and passes each help
 * command to that service along with the name.
 */
#include "vcl/Help.h"

namespace vcl {

namespace {

class TNoHelpService : public THelpService {
public:
    void ShowContents(const std::string&) override {}
    void ShowTopic(const std::string&, const std::string&) override {}
};

TNoHelpService g_helpNone;
THelpService* g_helpService = &g_helpNone;
std::string g_helpFileName;

} // namespace

// A null service is replaced by the do-nothing one, so the commands can call through the pointer
// unchecked.
void SetHelpService(THelpService* service) {
    g_helpService = service ? service : &g_helpNone;
}

const std::string& ApplicationHelpFile() {
    return g_helpFileName;
}

void SetApplicationHelpFile(const std::string& file) {
    g_helpFileName = file;
}

void HelpContents() {
    g_helpService->ShowContents(g_helpFileName);
}

void HelpJump(const std::string& topic) {
    g_helpService->ShowTopic(g_helpFileName, topic);
}

} // namespace vcl
