#pragma once
// The model components frame: created hidden by the document page editor, which reads the inner and
// outer border styles of its panel rzTestPanel and gives them to the editors and headers it creates.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace vcl {
class TRzPanel;
}

namespace common {

class TfrEtalonComps : public vcl::TFrame {
public:
    explicit TfrEtalonComps(vcl::TComponent* owner);

    vcl::TRzPanel* rzTestPanel = nullptr;
    vcl::TScrollBox* ScrollBox1 = nullptr;

private:
    static const vcl::TMethodTable<TfrEtalonComps>& Methods();
    // Turning the wheel upwards scrolls the box up by 15 pixels.
    void ScrollBox1MouseWheelUp(vcl::TObject* Sender, vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos,
                                bool& Handled);
};

} // namespace common
