#pragma once
// The factory of the client card's pop-up panels that the bills and payments area gives (CardHooks.h);
// RegisterMoneyServices registers it.

namespace clientcards {

class ICardPanelsFactory;

ICardPanelsFactory& MoneyCardPanels();

} // namespace clientcards
