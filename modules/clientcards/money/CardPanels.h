#pragma once
// The factories of the client card's pop-up panels (CardHooks.h) and of a visit document's directions list
// (DocumentHooks.h) that the bills and payments area gives; RegisterMoneyServices registers them.

namespace clientcards {

class ICardPanelsFactory;
class IDocumentDirectionsFactory;

ICardPanelsFactory& MoneyCardPanels();
IDocumentDirectionsFactory& MoneyDocumentDirections();

} // namespace clientcards
