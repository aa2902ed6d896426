#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vesk {

class Bus;
class DeviceContext;
class Interaction;

// The version 2 configurator's comparator: its setting byte (address 2 of the configurator's
// own data) holds the threshold code in bits 0-4 and the input divider in bits 5-6; bit 7 belongs
// to something else and is left alone.
struct ComparatorSetting {
    int code = 16;   // threshold = code × 5 / 32 V: one step is 0.15625 V
    int divider = 0; // 0 "100%", 1 "50%", 2 "33%", 3 "25%"
    double volts() const { return code * 5.0 / 32.0; }
    static ComparatorSetting fromByte(uint8_t byte) { return {byte & 0x1F, (byte >> 5) & 0x03}; }
};

inline constexpr int kDividerCount = 4;
QString DividerText(int divider); // "100%", "50%", "33%", "25%"

// Line measurement [22, 2] -> reply 16 [b0, b1, b2]; each byte is b × 30 / 256 V.
struct LineMeasurement {
    double line = 0;   // the line voltage the decisions use
    double second = 0; // raised by second × 0.66 / 12 when the third is above it
    double third = 0;
};
LineMeasurement DecodeLineMeasurement(uint8_t b0, uint8_t b1, uint8_t b2);

// What the window is to show: threshold, divider and the quick choice (RychleCB item).
struct LineProposal {
    double volts = 2.5;
    int divider = 0;
    int quickChoice = 0;
};
// The quick choices: 0 "Digitál - Vesk" (2.5 V, "100%"), 1 the line with a higher supply voltage
// (2.03125 V, "50%"); nothing for any other item.
std::optional<LineProposal> QuickChoice(int item);
QString QuickChoiceText(int item);
inline constexpr int kQuickChoiceCount = 2;

// True when the setting does not suit a line of this voltage (6 V and more: a high line).
bool SettingUnsuitable(const ComparatorSetting& setting, double lineVolts);
// The setting for a line of this voltage (above 6 V: a high line).
LineProposal ProposalForLine(double lineVolts);
// The threshold byte of the comparator command: volts × 256 / 5 rounded to the nearest, ties to
// even. Nothing when it does not fit the byte (below 0 or 5 V and more).
std::optional<uint8_t> ComparatorThresholdByte(double volts);
inline constexpr double kMaxThresholdVolts = 255 * 5.0 / 256; // 4.98 V

// --- Configurator exchanges; each shows its own message when it fails --------------------------
// [20, 4, a, n] -> reply 15 [n + 1, a, n bytes] within 20 ms.
bool ReadConfiguratorData(Bus& bus, Interaction& ui, uint8_t address, std::span<uint8_t> out);
std::optional<ComparatorSetting> ReadComparatorSetting(Bus& bus, Interaction& ui);
// [22, 2] -> reply 16 within 100 ms.
std::optional<LineMeasurement> MeasureConfiguratorLine(Bus& bus, Interaction& ui);
// [18, 4, t, d] -> reply 1 within 50 ms. A threshold that does not fit the byte or a divider
// outside 0..3 is refused with a message and nothing is sent.
bool WriteComparatorSetting(Bus& bus, Interaction& ui, int divider, double volts);

// Up to five measurements, 50 ms apart, until the line is at 3 V or more; nothing when it stays
// below (a failed measurement counts as a low reading).
std::optional<double> MeasureLiveLine(Bus& bus, Interaction& ui);
// True when the window should be offered: the setting does not suit the live line.
bool ConfiguratorSettingNeedsChange(Bus& bus, Interaction& ui);
// The proposal shown when the window is offered; nothing when the line stays low.
std::optional<LineProposal> ProposeConfiguratorSetting(Bus& bus, Interaction& ui);
// "Autoset": the proposal from a single measurement; nothing when it fails.
std::optional<LineProposal> AutosetConfiguratorSetting(Bus& bus, Interaction& ui);

// --- Where the shell meets it ----------------------------------------------------------------
bool IsConfiguratorV2(const QString& selectedHardware);

// The settings window as the automatic check offers it: the configurator's setting now and the
// proposal (none when the line stayed low).
struct ConfiguratorLineCheck {
    ComparatorSetting current;
    std::optional<LineProposal> proposal;
};
using ConfiguratorWindowOffer = std::function<void(Bus&, const ConfiguratorLineCheck&)>;

// Texts for a terminal: "2,03125 V"; "2,03125 V, dělička 50%"; the check's remark.
QString VoltsText(double volts);
QString SettingText(double volts, int divider);
QString ConfiguratorLineCheckText(const ConfiguratorLineCheck& check);

// When a "Vesk configurator v2" is opened: if its setting does not suit the line, propose one
// and offer the window (the window program shows it modally; veskctl prints the proposal).
void CheckConfiguratorV2Line(Bus& bus, Interaction& ui, const ConfiguratorWindowOffer& offer);
// Makes opening an adapter run that check.
void InstallConfiguratorV2Check(DeviceContext& ctx, ConfiguratorWindowOffer offer);

// The first half of `NastaveniHWBtnClick`: the configurator's setting when the selected
// hardware is a version 2 configurator and the setting byte reads; nothing otherwise.
std::optional<ComparatorSetting> ConfiguratorSettingForWindow(DeviceContext& ctx);

} // namespace vesk
