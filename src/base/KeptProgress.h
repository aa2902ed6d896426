#pragma once

#include "base/Interaction.h"

namespace vesk {

// In the write-all action a hidden progress window is the user's Stop: what a unit's preparation
// or login hides on a failure is shown again, with its second gauge, as it was when taken.
class KeptProgress {
public:
    explicit KeptProgress(Progress& progress)
        : progress_(progress), shown_(progress.shown()), second_(progress.secondVisible()) {}
    void restore() {
        progress_.setSecondVisible(second_);
        if (shown_)
            progress_.show();
    }

private:
    Progress& progress_;
    bool shown_;
    bool second_;
};

} // namespace vesk
