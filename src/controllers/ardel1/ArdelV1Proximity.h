#pragma once

#include "base/Interaction.h"
#include "link/Link.h"

#include <cstdint>

namespace vesk {

// The backlight window's numbers: levels typed in per cent and moved on 0..255 trackbars, the
// measuring time D in 1..255 and the backlight time in seconds.

// Per cent <-> trackbar, each rounded to the nearest integer with ties to even.
int ProximityPercentToTrackbar(int percent);
int ProximityTrackbarToPercent(int trackbar);

// What "Nastavit" sends: D, D × on / 255 and D × off / 255 (rounded as above), the backlight time.
struct V1ProximityLevels {
    uint8_t measuringTime = 0;
    uint8_t onLevel = 0;
    uint8_t offLevel = 0;
    uint8_t backlightTime = 0;
};
V1ProximityLevels ProximityLevelsToSend(int measuringTime, int onTrackbar, int offTrackbar,
                                        int backlightTime);

// "Standard": switch-off 25 %, switch-on 75 %, measuring time 20, backlight time 20.
inline constexpr int kProximityStandardOffPercent = 25;
inline constexpr int kProximityStandardOnPercent = 75;
inline constexpr int kProximityStandardMeasuringTime = 20;
inline constexpr int kProximityStandardBacklightTime = 20;

// "Nastavit" on the controller's USB port: a silent super-mode attempt, then command 16. True when
// the controller took the levels; otherwise "Operace není povolena - přiložte master kartu" (13) or
// "Chyba při nastavení přiblížení" has been shown.
bool SetV1ProximityLevels(Link& link, Interaction& ui, const V1ProximityLevels& levels);

// The message of the window when the link is not the controller's USB port.
inline constexpr const char* kProximityNeedsUsb = "Tato funkce lze použít jen u USB";

} // namespace vesk
