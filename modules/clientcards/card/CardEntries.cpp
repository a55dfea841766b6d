#include "modules/clientcards/card/CardEntries.h"

namespace clientcards {

void KartaSee(const std::string&, const std::string&, const std::string&, const std::string&, common::Server) {}

void KartaSee_Global(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, common::Server, common::AppHandle) {}

void OpenNonModalListKarts(const std::string&, const std::string&, const std::string&, common::Server) {}

void SeeMyKarta(const std::string&) {}

void HideShowPanelOfMainListKarts(int) {}

void ShowNM_KartSee() {}

void FreeOpenCardList() {}

} // namespace clientcards
