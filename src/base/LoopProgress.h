#pragma once

#include "base/Interaction.h"

#include <algorithm>

namespace vesk {

// The gauge a block loop reports on (Gauge2 when shown, else Gauge1) and its Stop check.
class LoopProgress {
public:
    LoopProgress(Progress& progress, int maximum)
        : progress_(progress), gauge_(progress.loopGauge()), maximum_(std::max(maximum, 0)) {
        progress_.setMaximum(gauge_, maximum_);
    }
    void advance(int position) { progress_.setPosition(gauge_, std::clamp(position, 0, maximum_)); }
    // The progress window has been hidden: the user pressed Stop.
    bool stopped() const { return !progress_.shown(); }

private:
    Progress& progress_;
    Gauge gauge_;
    int maximum_;
};

} // namespace vesk
