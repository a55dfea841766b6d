#pragma once
// The logic of the six entries of libclientcards.so (ClientCardsEntries.cpp only forwards to these inside
// common::RunEntry). Texts are UTF-8 here: the entries decode the caller's Windows-1251.

#include "common/entry/ModuleEntry.h"

#include <string>

namespace clientcards {

class Tfrm_ListK;

// The card server's class.
inline constexpr const char* kCardServerClsid = "{CC3673E1-C54F-4F4A-AB44-003905DE14D1}";
inline constexpr const char* kCardServerProgId = "dossier.coServerKartsM";

// KartaSee: the card over the caller's connection to the application server, modal.
void KartaSee(const std::string& login, const std::string& password, const std::string& card,
              const std::string& openCode, common::Server server);
// KartaSee_Global: the card over a connection of its own to the card server, modal; the caller's
// application handle is taken while the window lives.
void KartaSee_Global(const std::string& login, const std::string& password, const std::string& card,
                     const std::string& openCode, const std::string& clinic, const std::string& document,
                     common::Server server, common::AppHandle app);
// OpenNonModalListKarts: a non-modal card window per card in the list of open cards.
void OpenNonModalListKarts(const std::string& login, const std::string& password, const std::string& card,
                           common::Server server);
void SeeMyKarta(const std::string& card);
void HideShowPanelOfMainListKarts(int show);
// ShowNM_KartSee: an empty card window, non-modal.
void ShowNM_KartSee();

// The list of open cards (null before the first OpenNonModalListKarts).
Tfrm_ListK* OpenCardList();
// Frees the list of open cards and its windows (tests; the library never frees it).
void FreeOpenCardList();

} // namespace clientcards
