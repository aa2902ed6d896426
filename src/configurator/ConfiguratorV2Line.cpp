/*
 * Talks to the version 2 configurator's comparator and decides whether its setting suits the line.
 * ReadConfiguratorData, MeasureConfiguratorLine and WriteComparatorSetting each check the link,
 * empty its receive queue and show their own error. MeasureLiveLine repeats measurements until the
 * line is live. The check run on opening an adapter reads the setting, compares it with the live
 * line and, when it does not suit, builds a proposal and hands both to the window offer. The text
 * helpers write the same values with a decimal comma.
 */
#include "configurator/ConfiguratorV2Line.h"

#include "session/DeviceContext.h"
#include "base/Interaction.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"

#include <cmath>

namespace vesk {

namespace {

constexpr uint8_t kSettingAddress = 2;
constexpr int kLiveLineReadings = 5;
constexpr int kLowReadingPauseMs = 50;
constexpr double kLiveLineVolts = 3.0;
constexpr double kHighLineVolts = 6.0;

// 30 V full scale in 256 steps: 128 gives 15 V, and 255 gives about 29.88 V.
double byteVolts(uint8_t b) {
    return b * 30.0 / 256.0;
}

// The exchanges start from an empty receive queue; a pulled adapter is reported, not tried.
bool prepare(Bus& bus, Interaction& ui) {
    if (!bus.link().ready()) {
        ui.showError(LinkFailureText());
        return false;
    }
    bus.link().purge();
    return true;
}

} // namespace

QString DividerText(int divider) {
    static const char* const texts[kDividerCount] = {"100%", "50%", "33%", "25%"};
    return divider >= 0 && divider < kDividerCount ? QString::fromLatin1(texts[divider]) : QString();
}

LineMeasurement DecodeLineMeasurement(uint8_t b0, uint8_t b1, uint8_t b2) {
    LineMeasurement m{byteVolts(b0), byteVolts(b1), byteVolts(b2)};
    // Example: a second reading of 12 V with the third above it becomes 12 + 12 × 0.66 / 12 =
    // 12.66 V.
    if (m.third > m.second)
        m.second += m.second * 0.66 / 12.0;
    return m;
}

std::optional<LineProposal> QuickChoice(int item) {
    switch (item) {
    case 0:
        return LineProposal{2.5, 0, 0};
    case 1:
        return LineProposal{2.03125, 1, 1};
    default:
        return std::nullopt;
    }
}

QString QuickChoiceText(int item) {
    switch (item) {
    case 0:
        return QStringLiteral("Digitál - Vesk");
    case 1:
        return QStringLiteral("Linka s vyšším napětím");
    default:
        return {};
    }
}

bool SettingUnsuitable(const ComparatorSetting& setting, double lineVolts) {
    const double t = setting.volts();
    // A line of 6 V or more accepts only 1.8 to 2.2 V with divider 1; any lower line accepts 2.3
    // to 2.7 V with divider 0. Example: code 16 (2.5 V, divider 0) suits a 4 V line but is
    // unsuitable on a 7 V line.
    if (lineVolts >= kHighLineVolts)
        return t > 2.2 || t < 1.8 || setting.divider != 1;
    return t < 2.3 || t > 2.7 || setting.divider != 0;
}

LineProposal ProposalForLine(double lineVolts) {
    // QuickChoice has a value for both items 0 and 1, so this dereference always finds one.
    return *QuickChoice(lineVolts > kHighLineVolts ? 1 : 0);
}

std::optional<uint8_t> ComparatorThresholdByte(double volts) {
    // nearbyint rounds in the current mode, which is to the nearest with ties to even.
    const double t = std::nearbyint(volts * 256.0 / 5.0);
    // Example: 2.5 V gives 128 and 2.03125 V gives 104. 4.99 V gives 255.49, which rounds to 255,
    // while 5 V gives 256 and is refused. A NaN fails both comparisons and is refused too.
    if (!(t >= 0 && t <= 255))
        return std::nullopt;
    return static_cast<uint8_t>(t);
}

bool ReadConfiguratorData(Bus& bus, Interaction& ui, uint8_t address, std::span<uint8_t> out) {
    if (!prepare(bus, ui))
        return false;
    const auto count = static_cast<uint8_t>(out.size());
    // Reply 15 comes as [15, L, a, data]: L counts the address byte and what arrived.
    Reply r;
    // The size is checked before anything is sent, since count is a single byte and the reply's
    // length byte must hold count + 1. For example, a 250-byte read expects L = 251 and data from
    // r[3] onwards.
    if (out.size() > 250 || !bus.ReadConfiguratorSettings(address, count, r) || r[1] != count + 1 ||
        r[2] != address) {
        ui.showError(QStringLiteral("Chyba při práci čtení dat"));
        return false;
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = r[3 + i];
    return true;
}

std::optional<ComparatorSetting> ReadComparatorSetting(Bus& bus, Interaction& ui) {
    uint8_t byte = 0;
    if (!ReadConfiguratorData(bus, ui, kSettingAddress, std::span<uint8_t>(&byte, 1)))
        return std::nullopt;
    return ComparatorSetting::fromByte(byte);
}

std::optional<LineMeasurement> MeasureConfiguratorLine(Bus& bus, Interaction& ui) {
    if (!prepare(bus, ui))
        return std::nullopt;
    Reply r;
    if (!bus.MeasureLine(r)) {
        ui.showError(QStringLiteral("Chyba při čtení údajů o lince"));
        return std::nullopt;
    }
    // This reply is read from index 0, unlike the data reply above, whose bytes start after its
    // header.
    return DecodeLineMeasurement(r[0], r[1], r[2]);
}

bool WriteComparatorSetting(Bus& bus, Interaction& ui, int divider, double volts) {
    const std::optional<uint8_t> threshold = ComparatorThresholdByte(volts);
    if (!threshold) {
        // The limit is shown with a decimal comma, for example "4,98".
        ui.showError(
            QStringLiteral("Chyba - Komparační napětí [V] (0-%1)")
                .arg(
                    QString::number(kMaxThresholdVolts, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))));
        return false;
    }
    // The threshold is checked before the divider, so only one message appears, and nothing
    // reaches the bus after either refusal.
    if (divider < 0 || divider >= kDividerCount) {
        ui.showError(QStringLiteral("Chyba - Vstupní dělička (0-%1)").arg(kDividerCount - 1));
        return false;
    }
    if (!prepare(bus, ui))
        return false;
    if (!bus.SetComparator(*threshold, static_cast<uint8_t>(divider))) {
        ui.showError(QStringLiteral("Chyba při nastavení"));
        return false;
    }
    return true;
}

std::optional<double> MeasureLiveLine(Bus& bus, Interaction& ui) {
    // At worst this makes five measurements and five 50 ms pauses, with the last pause after the
    // last low reading. Each failed measurement shows its own error, so the user may see several
    // messages.
    for (int i = 0; i < kLiveLineReadings; ++i) {
        const std::optional<LineMeasurement> m = MeasureConfiguratorLine(bus, ui);
        if (m && m->line >= kLiveLineVolts)
            return m->line;
        bus.link().clock().sleepMs(kLowReadingPauseMs);
    }
    return std::nullopt;
}

namespace {
// The current setting when it does not suit the live line.
std::optional<ComparatorSetting> unsuitableSetting(Bus& bus, Interaction& ui) {
    // The line is measured only when the setting reads. The result is empty both when the setting
    // suits and when the line never comes up.
    const std::optional<ComparatorSetting> setting = ReadComparatorSetting(bus, ui);
    if (!setting)
        return std::nullopt;
    const std::optional<double> line = MeasureLiveLine(bus, ui);
    if (!line || !SettingUnsuitable(*setting, *line))
        return std::nullopt;
    return setting;
}
} // namespace

bool ConfiguratorSettingNeedsChange(Bus& bus, Interaction& ui) {
    return unsuitableSetting(bus, ui).has_value();
}

std::optional<LineProposal> ProposeConfiguratorSetting(Bus& bus, Interaction& ui) {
    const std::optional<double> line = MeasureLiveLine(bus, ui);
    if (!line)
        return std::nullopt;
    return ProposalForLine(*line);
}

std::optional<LineProposal> AutosetConfiguratorSetting(Bus& bus, Interaction& ui) {
    // The user asked for it: one reading decides, whatever the line shows.
    const std::optional<LineMeasurement> m = MeasureConfiguratorLine(bus, ui);
    if (!m)
        return std::nullopt;
    return ProposalForLine(m->line);
}

bool IsConfiguratorV2(const QString& selectedHardware) {
    // Only the first 20 characters of the selection are compared with the adapter name.
    return selectedHardware.left(20) == adapter::kConfiguratorV2;
}

QString VoltsText(double volts) {
    // Six significant digits: 2.03125 prints as "2,03125 V" and 2.5 as "2,5 V".
    return QString::number(volts, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" V");
}

QString SettingText(double volts, int divider) {
    return VoltsText(volts) + QStringLiteral(", dělička ") + DividerText(divider);
}

QString ConfiguratorLineCheckText(const ConfiguratorLineCheck& check) {
    QString text = QStringLiteral("Nastavení konfigurátoru neodpovídá lince (nyní ") +
                   SettingText(check.current.volts(), check.current.divider) + QStringLiteral(")");
    // When the line stayed low there is no proposal and the remark ends after the current setting.
    if (check.proposal)
        text += QStringLiteral(", návrh: ") + SettingText(check.proposal->volts, check.proposal->divider) +
                QStringLiteral(" (") + QuickChoiceText(check.proposal->quickChoice) + QStringLiteral(")");
    return text;
}

void CheckConfiguratorV2Line(Bus& bus, Interaction& ui, const ConfiguratorWindowOffer& offer) {
    // When the setting does not suit, the live line is measured again below for the proposal, so
    // it may take up to ten measurements in all.
    const std::optional<ComparatorSetting> current = unsuitableSetting(bus, ui);
    if (!current)
        return;
    ConfiguratorLineCheck check{*current, ProposeConfiguratorSetting(bus, ui)};
    if (offer)
        offer(bus, check);
}

void InstallConfiguratorV2Check(DeviceContext& ctx, ConfiguratorWindowOffer offer) {
    Interaction* ui = &ctx.ui;
    // The lambda keeps a pointer to ctx.ui, so the context must outlive the installed callback;
    // the offer is moved into it.
    ctx.devices.hardware.configuratorV2Settings = [ui, offer = std::move(offer)](Bus& bus) {
        CheckConfiguratorV2Line(bus, *ui, offer);
    };
}

std::optional<ComparatorSetting> ConfiguratorSettingForWindow(DeviceContext& ctx) {
    // The selection is checked first, so other hardware causes no link traffic at all.
    if (!IsConfiguratorV2(ctx.devices.selectedText()))
        return std::nullopt;
    return ReadComparatorSetting(ctx.bus, ctx.ui);
}

} // namespace vesk
