/*
 * Covers the proximity helpers. The tests check how percent and trackbar positions convert into
 * each other, how trackbar positions scale to the measuring time, and how SetV1ProximityLevels
 * writes the four values to a simulated controller over a bare USB link. The link needs an unlock
 * before the set. A port made silent turns the set into a failure with a message.
 */
#include "controllers/ardel1/ArdelV1Proximity.h"
#include "link/ArdelV1Protocol.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimTransport.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ArdelV1Proximity, PercentAndTrackbarRoundTiesToEven) {
    // Percent maps to 0..255: 25 % gives 63.75, so 64; 2 % gives 5.1, so 5; 10 % gives 25.5, a tie
    // that rounds to the even 26.
    const std::pair<int, int> percentToTrackbar[] = {{0, 0},     {25, 64}, {75, 191},
                                                     {100, 255}, {2, 5},   {10, 26}};
    for (const auto& [percent, trackbar] : percentToTrackbar)
        EXPECT_EQ(ProximityPercentToTrackbar(percent), trackbar) << percent;
    // Backward, 51 × 100 / 255 is exactly 20; 64 gives 25.1, so 25; 191 gives 74.9, so 75.
    const std::pair<int, int> trackbarToPercent[] = {{0, 0}, {64, 25}, {191, 75}, {255, 100}, {51, 20}};
    for (const auto& [trackbar, percent] : trackbarToPercent)
        EXPECT_EQ(ProximityTrackbarToPercent(trackbar), percent) << trackbar;
}

TEST(ArdelV1Proximity, LevelsSentForTheMeasuringTime) {
    // A trackbar at 255 sends the measuring time itself as the on level, and 0 sends 0; the
    // backlight time passes through unchanged.
    const V1ProximityLevels full = ProximityLevelsToSend(20, 255, 0, 30);
    EXPECT_EQ(full.measuringTime, 20);
    EXPECT_EQ(full.onLevel, 20); // 100 % sends D
    EXPECT_EQ(full.offLevel, 0);
    EXPECT_EQ(full.backlightTime, 30);
    // 20 × 51 / 255 = 4 exactly; 20 × 191 / 255 = 14.98.
    const V1ProximityLevels standard = ProximityLevelsToSend(20, 191, 51, 20);
    EXPECT_EQ(standard.onLevel, 15);
    EXPECT_EQ(standard.offLevel, 4);
}

TEST(ArdelV1Proximity, SetOnTheControllersPort) {
    VirtualClock clock;
    Link link{clock};
    // The port and the test share the controller, so the config bytes written through the link can
    // be read back directly.
    auto controller = std::make_shared<sim::ArdelV1Controller>();
    auto port = std::make_shared<sim::ArdelV1UsbPort>(controller);
    link.attach(std::make_unique<sim::SimTransport>(port, clock));
    // The link must be configured with the controller's line settings before any command is sent.
    ASSERT_TRUE(link.configure(ArdelV1LineSettings()));
    test::ScriptedInteraction ui;
    ASSERT_EQ(UnlockV1(link, QStringLiteral("tamprel")), V1Status::Done);
    // Measuring time 40 at 255 gives on level 40; 64 gives 40 × 64 / 255 = 10.04, so 10; backlight
    // 12. These land in config bytes 2, 3, 4 and 5.
    EXPECT_TRUE(SetV1ProximityLevels(link, ui, ProximityLevelsToSend(40, 255, 64, 12)));
    EXPECT_EQ(controller->config[2], 40);
    EXPECT_EQ(controller->config[3], 40);
    EXPECT_EQ(controller->config[4], 10);
    EXPECT_EQ(controller->config[5], 12);
    EXPECT_TRUE(ui.messages.empty());

    // With no reply the set must fail and report through the interaction, not throw.
    port->faults.silent = true;
    EXPECT_FALSE(SetV1ProximityLevels(link, ui, ProximityLevelsToSend(40, 255, 64, 12)));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při nastavení přiblížení")});
}

} // namespace
} // namespace vesk
