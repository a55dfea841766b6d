#pragma once
// Scroll bars drawn by the controls themselves (grids, trees, lists, memos, drop-down lists): the
// geometry of the arrows, the track and the thumb, the plain look, and the tracking of a press on
// them (arrows and the track step, the thumb is dragged).

#include "vcl/Graphics.h"

namespace vcl {

constexpr int kScrollBarSize = 17;

enum TScrollBarPart { sbpNone, sbpLineUp, sbpLineDown, sbpPageUp, sbpPageDown, sbpThumb };

// Positions run from Min to Max - Page (a bar showing Page of Max - Min units).
struct TScrollBarGeometry {
    TRect Bar;
    bool Vertical = true;
    int Min = 0;
    int Max = 0;
    int Page = 1;
    int Position = 0;

    int MaxPosition() const;
    TRect ArrowRect(bool first) const;
    TRect TrackRect() const;
    TRect ThumbRect() const; // empty when nothing scrolls
    TScrollBarPart HitTest(TPoint p) const;
    // The position that puts the thumb's start at the pixel (along the bar).
    int PositionAt(int thumbStart) const;
    void Paint(TCanvas& canvas) const;
};

// A press on a scroll bar and what follows it until the release. Press and Move return true and set
// pos when the position should change.
class TScrollBarTracker {
public:
    bool Press(const TScrollBarGeometry& g, TPoint p, int& pos);
    bool Move(const TScrollBarGeometry& g, TPoint p, int& pos);
    void Release() { part_ = sbpNone; }
    bool Tracking() const { return part_ != sbpNone; }
    // Line step of the arrows (units).
    int LineStep = 1;

private:
    TScrollBarPart part_ = sbpNone;
    int grip_ = 0; // press offset inside the thumb
};

} // namespace vcl
