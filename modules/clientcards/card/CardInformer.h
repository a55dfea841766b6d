#pragma once
// The contents of the card window's informer that other frames give: the client's payments (Tag 401)
// and bills (601) of the bills and payments area, the attention marks of the owner (410) and of the
// animal (420), the list of the client's animals (51) and the bonus account (701). The window runs the
// checks of a Tag first; the registered maker then builds the frame on the informer panel, gives it the
// window's context and loads it. The informer owns what it returns and frees it before new content.

namespace vcl {
class TControl;
class TWinControl;
} // namespace vcl

namespace clientcards {

class TnewMorda;

class IInformerFrames {
public:
    virtual ~IInformerFrames() = default;
    // The content of a Tag, made on `parent` (null: none for that Tag).
    virtual vcl::TControl* Create(int tag, TnewMorda& window, vcl::TWinControl& parent) = 0;
    // The card's journal mode given to a content made here (the payments frame lets reported payments be
    // edited in it); other contents ignore it.
    virtual void SetJournalMode(vcl::TControl& /*content*/, bool /*on*/) {}
};

// The registered maker (null: the informer shows its caption only); the registrar keeps it alive.
IInformerFrames* CardInformerFrames();
void RegisterInformerFrames(IInformerFrames* frames);

} // namespace clientcards
