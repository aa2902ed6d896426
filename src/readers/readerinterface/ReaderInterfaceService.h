#pragma once

#include "readers/ReaderService.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

class DeviceContext;

// The service checks of a reader interface. Each puts the unit into configuration mode first
// ("Chyba při inicializaci" when that fails, nothing sent) and sends one service request (bus
// command 12, the sub-command in byte 6), waiting 200 ms for its answer; an unanswered request
// shows the warning "Nepodařilo se odeslat požadavek". The relay alone goes without configuration
// mode.

// What the pin test found: "Výsledek testu OK", "Vývod 4 má zkrat na vývod 7", ...; nothing for a
// result code it does not know.
std::optional<QString> PinTestText(int code, int pin, int otherPin);

// "Test HW": the text for the result label; nothing leaves the label as it is (no configuration
// mode, or an unknown result code). Unanswered: the warning's text.
std::optional<QString> RunPinTest(DeviceContext& ctx, int unit);

enum class SerialPort { FiveVolt, RS232 };
// "Serial 5V" / "Serial RS232": "OK", "Chyba" or the warning's text; nothing without configuration
// mode.
std::optional<QString> RunSerialTest(DeviceContext& ctx, int unit, SerialPort port);

// "Piezo test": true when the unit answered.
bool RunPiezoTest(DeviceContext& ctx, int unit);

// "Relé": short command 128 with value 1, no configuration mode, nothing shown; true when the
// configurator saw it go out.
bool SwitchRelay(DeviceContext& ctx, int unit);

} // namespace vesk
