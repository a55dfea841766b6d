#pragma once
// What the bills and payments area registers in the card's seams: the print kit binding and the card's
// pop-up panels (CardHooks.h), the bills of a document for the documents journal (TmkJournalPrints.h) and
// the directions list of a document (DocumentHooks.h).
// The module calls it once when loaded; tests call it themselves.

namespace clientcards {

void RegisterMoneyServices();

} // namespace clientcards
