#pragma once
// Scroll bars drawn by the controls themselves (grids, trees, lists, memos, drop-down lists): the
// geometry of the arrows, the track and the thumb, the plain look, and the tracking of a press on
// them (arrows and the track step, the thumb is dragged).

#include <functional>
#include <memory>

#include "vcl/Graphics.h"

namespace os {
class Timer;
}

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

// A held arrow or track repeats its step after this delay, then at this interval (ms).
constexpr int kScrollRepeatDelay = 400;
constexpr int kScrollRepeatInterval = 50;

// A press on a scroll bar and what follows it until the release. Press and Move return true and set
// pos when the position should change.
//
// Attached to a bar (Attach: how to read its state now, how to scroll it), the tracker handles the
// whole press itself through Down, Drag and Up, and a held arrow or track repeats its step on an os
// timer (a fake clock drives it in tests) - the track's only until the thumb reaches the pointer.
class TScrollBarTracker {
public:
    TScrollBarTracker();
    ~TScrollBarTracker();
    TScrollBarTracker(const TScrollBarTracker&) = delete;
    TScrollBarTracker& operator=(const TScrollBarTracker&) = delete;

    bool Press(const TScrollBarGeometry& g, TPoint p, int& pos);
    bool Move(const TScrollBarGeometry& g, TPoint p, int& pos);
    void Release();
    bool Tracking() const { return part_ != sbpNone; }
    TScrollBarPart Part() const { return part_; }
    // Line step of the arrows (units).
    int LineStep = 1;

    void Attach(std::function<TScrollBarGeometry()> geometry, std::function<void(int pos)> scroll);
    // A left press at a point: false when it is not on the bar (nothing happens then).
    bool Down(TPoint p);
    // A move while pressed: false when the tracker is not tracking.
    bool Drag(TPoint p);
    // The release: false when the tracker was not tracking.
    bool Up();

private:
    bool Step(const TScrollBarGeometry& g, int& pos) const;
    void Repeat();
    TScrollBarPart part_ = sbpNone;
    int grip_ = 0; // press offset inside the thumb
    TPoint at_;    // where the pointer is while pressed
    std::function<TScrollBarGeometry()> geometry_;
    std::function<void(int)> scroll_;
    std::unique_ptr<os::Timer> repeat_;
};

} // namespace vcl
