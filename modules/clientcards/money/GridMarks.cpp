#include "modules/clientcards/money/GridMarks.h"

#include "common/frames/MarkSquares.h"

#include "vcl/ImgList.h"

namespace clientcards {

vcl::TImageList* MakeMoneyMarks(vcl::TComponent* owner) {
    auto* marks = new vcl::TImageList(owner);
    marks->SetWidth(16);
    marks->SetHeight(16);
    // colours as $BBGGRR
    static const vcl::TColor colours[kMarkCount] = {
        vcl::TColor(0x00C0FF), vcl::TColor(0x008000), vcl::TColor(0x0000C0), vcl::TColor(0x00A000),
        vcl::TColor(0xC08000), vcl::TColor(0x804000), vcl::TColor(0x00C0C0), vcl::TColor(0x404040),
        vcl::TColor(0xC000C0), vcl::TColor(0x808000), vcl::TColor(0x0080FF), vcl::TColor(0xFF8000),
        vcl::TColor(0x80FF80), vcl::TColor(0x808080), vcl::TColor(0x4040FF), vcl::TColor(0x600060),
        vcl::TColor(0x00C000), vcl::TColor(0x202020), vcl::TColor(0xC06000), vcl::TColor(0xA0A0A0),
        vcl::TColor(0x00B060), vcl::TColor(0xB06000), vcl::TColor(0x6000B0)};
    common::AddMarkSquares(*marks, colours);
    return marks;
}

void DrawMarks(const vcl::TImageList& marks, vcl::TCanvas& canvas, const vcl::TRect& cell,
               std::initializer_list<int> shown, bool centred) {
    canvas.FillRect(cell);
    const int left = centred ? cell.Left + (cell.Width() - marks.Width()) / 2 : cell.Left;
    for (int mark : shown)
        if (mark >= 0 && mark < marks.Count()) marks.Draw(canvas, left, cell.Top, mark);
}

} // namespace clientcards
