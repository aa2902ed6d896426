#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class DeviceContext;

// The PN512 reader's service requests (bus command 12, the sub-command in byte 6) and its guided
// self-test.

// Output bits of sub-commands 1 and 2 (answer byte 7).
enum Pn512Output : uint8_t {
    Pn512RedLed = 1,
    Pn512GreenLed = 2,
    Pn512Piezo = 4,
    Pn512D1 = 8,
    Pn512ChipReset = 16,
    Pn512Sclk = 32,
    Pn512Mosi = 64,
    Pn512Ss = 128,
};
// Input bits of sub-command 2 (answer byte 8).
enum Pn512Input : uint8_t {
    Pn512Miso = 1,
    Pn512Irq = 2,
    Pn512BeepIn = 4,
    Pn512Pgc = 8,
    Pn512Pgd = 16,
};

inline constexpr int kPn512ButtonWaitMs = 100;
inline constexpr int kPn512SelfTestWaitMs = 150;
inline constexpr int kPn512PollWaitMs = 50;
inline constexpr uint8_t kPn512ManualControl = 81;

struct Pn512Pins {
    uint8_t outputs = 0;
    uint8_t inputs = 0;
};

struct Pn512ChipVersion {
    uint8_t version = 0;
    uint8_t selfTestLength = 0;
    uint8_t selfTestResult = 0;
};

// Each sends one request and waits `waitMs`; an unanswered one shows the warning "Nepodařilo se
// odeslat požadavek" when `warn`. An answer without the values it should carry counts as none.
// The service window's configuration mode: the plain request, and for a reader that wants its
// password the one the list holds for it. True when the reader listens.
bool Pn512EnterService(DeviceContext& ctx, int unit);
// "Reset": the reader restarts and is taken back into the service mode (200 ms for it to settle
// before and after the restart). True when it listens again.
bool Pn512RestartService(DeviceContext& ctx, int unit);

bool Pn512SetOutputs(DeviceContext& ctx, int unit, uint8_t outputs, int waitMs, bool warn = true);  // 1
std::optional<Pn512Pins> Pn512ReadPins(DeviceContext& ctx, int unit, int waitMs, bool warn = true); // 2
bool Pn512Beep(DeviceContext& ctx, int unit, uint8_t first, uint8_t second, int waitMs,
               bool warn = true); // 3
std::optional<Pn512ChipVersion> Pn512ReadChipVersion(DeviceContext& ctx, int unit, int waitMs,
                                                     bool warn = true); // 4
// 5 with 81 (manual pin control, "Řízení povolit") or 0 (normal operation, "Provoz").
bool Pn512ManualPins(DeviceContext& ctx, int unit, bool manual, int waitMs, bool warn = true);

// The self-test's text formats.
enum class Pn512LogFormat { Nazev, Chyba, Info, Selhalo, OK };

// Where the self-test writes: text appended to the last line, newLine() between steps; the PC's
// beep every tenth wait.
struct Pn512TestLog {
    std::function<void(const QString& text, Pn512LogFormat format)> append;
    std::function<void()> newLine;
    std::function<void()> beep;
};

// The guided self-test ("Spustit") of the reader at `unit`: configuration mode, the chip version
// and self-test, piezo (asks "Píplo piezo?"), D1 and the comparator, the LEDs, the restart and a
// presented card. Waits run on the context's clock. False when the unit could not be put into
// configuration mode (the test ends there).
bool RunPn512SelfTest(DeviceContext& ctx, int unit, const Pn512TestLog& log);

// The help page name of a result line: the text after any leading "<" up to the first "=", ":",
// "[", line break, or the character after a ">" (trailing blanks dropped).
QString Pn512ResultStep(const QString& line);

} // namespace vesk
