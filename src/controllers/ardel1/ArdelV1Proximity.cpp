/*
 * Converts the backlight window's per-cent and trackbar values and scales the trackbar levels by
 * the measuring time before they are sent. All arithmetic is integer with ties rounded to even,
 * and every input is clamped first, so out-of-range values saturate rather than wrap.
 */
#include "controllers/ardel1/ArdelV1Proximity.h"

#include "link/ArdelV1Protocol.h"

#include <algorithm>

namespace vesk {

namespace {

// n / d rounded to the nearest integer, a tie to the even one (n, d >= 0, d > 0).
int roundedHalfEven(int n, int d) {
    const int q = n / d;
    // Twice the remainder compared with d decides the rounding: for
    // ProximityPercentToTrackbar(50), 12750 / 100 gives q 127, twice 100 equals d and q is odd, so
    // the result is 128.
    const int twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1)))
        return q + 1;
    return q;
}

uint8_t byteOf(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

int ProximityPercentToTrackbar(int percent) {
    return roundedHalfEven(std::clamp(percent, 0, 100) * 255, 100);
}

int ProximityTrackbarToPercent(int trackbar) {
    return roundedHalfEven(std::clamp(trackbar, 0, 255) * 100, 255);
}

V1ProximityLevels ProximityLevelsToSend(int measuringTime, int onTrackbar, int offTrackbar,
                                        int backlightTime) {
    const int d = std::clamp(measuringTime, 0, 255);
    // For example D 20 and on-trackbar 191: 3820 / 255 gives 14, remainder 250, twice 500 exceeds
    // 255, so 15 is sent.
    return {byteOf(d), byteOf(roundedHalfEven(d * std::clamp(onTrackbar, 0, 255), 255)),
            byteOf(roundedHalfEven(d * std::clamp(offTrackbar, 0, 255), 255)), byteOf(backlightTime)};
}

bool SetV1ProximityLevels(Link& link, Interaction& ui, const V1ProximityLevels& l) {
    // Its outcome is not checked; only the status of the command that follows decides the result.
    TryV1SuperMode(link);
    switch (SetV1Proximity(link, l.measuringTime, l.onLevel, l.offLevel, l.backlightTime)) {
    case V1Status::Done:
        return true;
    case V1Status::Refused:
        ui.showWarning(QStringLiteral("Operace není povolena - přiložte master kartu"));
        return false;
    default:
        ui.showError(QStringLiteral("Chyba při nastavení přiblížení"));
        return false;
    }
}

} // namespace vesk
