#pragma once
// Opening a client card through the card entries of the clientcards library (KartaSee and
// KartaSee_Global, ModuleEntry.h). The library is loaded from the module folder for each call and freed
// after it; the texts go across as Windows-1251, the application handle is the application's own.
// Every failure is shown in an error box and reported as false: the missing library ("Библиотек
// clientcards.dll отсутствует!"), the missing entry ("Функция KartaSee в библиотеки clientcards.dll
// отсутствует!", for both entries) and an exception out of the call.

#include "common/entry/ModuleEntry.h"

#include <functional>
#include <string>

namespace common {

inline constexpr const char* kClientCardsLibrary = "clientcards";
inline constexpr const char* kKartaSeeFailed = "Ошибка в выполнении функции KartaSee.";

// The open code of a card mode: "R001" to "R004" for 1 to 4, empty for any other mode.
std::string CardOpenCode(int mode);

// KartaSee over the caller's server; true when the entry ran. A failure inside the call shows
// kKartaSeeFailed alone.
bool SeeClientCard(const std::string& login, const std::string& password, const std::string& card,
                   const std::string& openCode, Server server);

// KartaSee_Global for the card of a clinic (its GUID text) with an extra text (a document code or empty);
// true when the entry ran. A failure inside the call shows kKartaSeeFailed, a blank and the message.
bool SeeClientCardGlobal(const std::string& login, const std::string& password, const std::string& card,
                         const std::string& openCode, const std::string& clinic, const std::string& document,
                         Server server);

// The texts a caller shows for the failures of a card opening; an empty text (or no `failed`) is not
// shown: the missing library, the missing entry, and an exception out of the call (given its message).
struct TCardOpenMessages {
    std::string missingLibrary;
    std::string missingFunction;
    std::function<std::string(const std::string& message)> failed;
};

// KartaSee_Global and KartaSee with the caller's own failure texts; true when the entry ran.
bool SeeClientCardGlobalWith(const TCardOpenMessages& messages, const std::string& login,
                             const std::string& password, const std::string& card, const std::string& openCode,
                             const std::string& clinic, const std::string& document, Server server);
bool SeeClientCardWith(const TCardOpenMessages& messages, const std::string& login, const std::string& password,
                       const std::string& card, const std::string& openCode, Server server);

} // namespace common
