#pragma once

#include <QString>

namespace vesk {

// Cards of a grid counted by what presenting them does.
struct CardClassCounts {
    int user = 0;
    int master = 0;
    int erase = 0; // the "Delete" cards
    int read = 0;
    int access = 0;
    int total = 0;
};

// The summary box's title and text ("Celkový součet karet (čipů) v systému ...").
QString CardSummaryTitle();
QString CardSummaryText(const CardClassCounts& counts);

} // namespace vesk
