/*
 * Runs the reader interface's service tests and its relay pulse over the bus. Each test first puts
 * the unit in configuration mode. It then sends a service request whose single body byte picks the
 * test, waiting up to kAnswerMs for the reply, and turns the reply's values into a message. A
 * failure to enter configuration mode is reported here and returns no text, a missing reply
 * returns the shared no-answer text, and a reply with too few values gives no result. The relay is
 * switched by a short command alone, without entering configuration mode.
 */
#include "readers/readerinterface/ReaderInterfaceService.h"

#include "readers/ReaderService.h"
#include "session/DeviceContext.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {
// Service sub-codes sent as the request's only body byte; the two serial codes select which port
// is tested.
constexpr uint8_t kPinTest = 3;
constexpr uint8_t kSerial5V = 4;
constexpr uint8_t kSerialRS232 = 5;
constexpr uint8_t kPiezo = 6;
constexpr int kAnswerMs = 200;
constexpr uint8_t kRelayCommand = 128;
constexpr uint8_t kRelayPulse = 1;

bool enterConfig(DeviceContext& ctx, int unit) {
    if (ctx.bus.EnterConfig(unit) == BusOk)
        return true;
    ctx.ui.showError(QStringLiteral("Chyba při inicializaci"));
    return false;
}

std::optional<Reply> request(DeviceContext& ctx, int unit, uint8_t sub) {
    const std::array<uint8_t, 1> body{sub};
    return ServiceRequest(ctx, unit, body, kAnswerMs);
}

size_t valueCount(const Reply& a) {
    return ServiceValues(a).size();
}
} // namespace

// Codes outside 0..6 give no text, which RunPinTest passes on as no result.
std::optional<QString> PinTestText(int code, int pin, int otherPin) {
    switch (code) {
    case 0:
        return QStringLiteral("Výsledek testu OK");
    case 1:
        return QStringLiteral("Vývod %1 má zkrat na zem").arg(pin);
    case 2:
        return QStringLiteral("Vývod %1 má zkrat na VCC").arg(pin);
    case 3:
        return QStringLiteral("Vývod %1 má zkrat na vývod %2").arg(pin).arg(otherPin);
    case 4:
        return QStringLiteral("Při testování vývodu %1 není napětí na vývodu %2").arg(pin).arg(otherPin);
    case 5:
        return QStringLiteral("Při testování vývodu %1 zjištěna chyba").arg(pin);
    case 6:
        return QStringLiteral("Vývod %1 má svod na zem přes rezistor").arg(pin);
    default:
        return std::nullopt;
    }
}

std::optional<QString> RunPinTest(DeviceContext& ctx, int unit) {
    if (!enterConfig(ctx, unit))
        return std::nullopt;
    const std::optional<Reply> answer = request(ctx, unit, kPinTest);
    if (!answer)
        return ServiceNoAnswerText();
    // [7, 255, unit, N, seq, 12, 3, pin, result, other pin, check]
    const Reply& a = *answer;
    // Fewer than three values means pin, result and other pin are not all present. The indices
    // used below follow the reply layout above.
    if (valueCount(a) < 3)
        return std::nullopt;
    return PinTestText(a[8], a[7], a[9]);
}

std::optional<QString> RunSerialTest(DeviceContext& ctx, int unit, SerialPort port) {
    if (!enterConfig(ctx, unit))
        return std::nullopt;
    const std::optional<Reply> answer =
        request(ctx, unit, port == SerialPort::FiveVolt ? kSerial5V : kSerialRS232);
    if (!answer)
        return ServiceNoAnswerText();
    // An answer without its value has not said the port is good.
    return valueCount(*answer) >= 1 && (*answer)[7] == 0 ? QStringLiteral("OK") : QStringLiteral("Chyba");
}

bool RunPiezoTest(DeviceContext& ctx, int unit) {
    // Success means only that an answer arrived; its contents are not looked at.
    return enterConfig(ctx, unit) && request(ctx, unit, kPiezo).has_value();
}

bool SwitchRelay(DeviceContext& ctx, int unit) {
    return ctx.bus.SendShortCommand(unit, kRelayCommand, kRelayPulse);
}

} // namespace vesk
