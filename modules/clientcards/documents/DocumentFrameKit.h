#pragma once
// The small helpers of the document frames built in code: a control placed on its parent, a tool button.

#include "vcl/ComCtrls.h"

#include <functional>
#include <utility>

namespace clientcards::docs {

template <class T> T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, int left, int top, int width, int height) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

inline vcl::TToolButton* ToolButton(vcl::TComponent* owner, vcl::TToolBar* bar, const char* caption,
                                    std::function<void()> click) {
    auto* b = new vcl::TToolButton(owner);
    b->SetParent(bar);
    b->SetCaption(caption);
    b->OnClick = [click = std::move(click)](vcl::TObject*) { click(); };
    return b;
}

} // namespace clientcards::docs
