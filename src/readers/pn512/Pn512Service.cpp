/*
 * Sends the PN512 reader's service sub-commands as bus requests and runs the guided self-test on
 * top of them. Each request builds a byte body whose first byte is the sub-command and hands it to
 * ServiceRequest. The reads unpack the answer's values into small structs and treat an answer with
 * too few values as none. SelfTest first enters configuration mode, then runs the chip, piezo, D1,
 * LED, restart and card steps in that order, writing text and verdicts through the caller's log
 * callbacks. A step that gets no answer logs that and ends early, and the next step still runs.
 */
#include "readers/pn512/Pn512Service.h"

#include "link/Bus.h"
#include "readers/ReaderService.h"
#include "session/DeviceContext.h"

#include <array>

namespace vesk {

namespace {
// Sub-command codes, sent as the first byte of the request body.
constexpr uint8_t kSetOutputs = 1;
constexpr uint8_t kReadPins = 2;
constexpr uint8_t kBeep = 3;
constexpr uint8_t kChipVersion = 4;
constexpr uint8_t kPinControl = 5;
constexpr uint8_t kCardCommand = 14; // short command: send the last chip
constexpr uint8_t kExpiredKey = 3;   // type 3 message code: the login key has expired

// The answer values the chip step compares against; a mismatch is logged as [Chyba].
constexpr uint8_t kExpectedVersion = 0x82;
constexpr uint8_t kExpectedLength = 64;
// A wait has at most 100 ticks of at least 100 ms each, so it lasts at least 10 seconds; a dot is
// logged every tenth tick.
constexpr int kWaitTicks = 100;
constexpr int kTickMs = 100;

const QString kOk = QStringLiteral("[OK]");
const QString kChyba = QStringLiteral("[Chyba]");
const QString kSelhalo = QStringLiteral("[Selhalo]");

// Only whether an answer came matters; its content is dropped.
bool send(DeviceContext& ctx, int unit, std::initializer_list<uint8_t> body, int waitMs, bool warn) {
    const std::vector<uint8_t> bytes(body);
    return ServiceRequest(ctx, unit, bytes, waitMs, warn).has_value();
}

// Two zero-padded upper-case hex digits: 10 gives "0A", 255 gives "FF".
QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// Writes the self-test's lines; a request without an answer writes "<Nepodařilo se odeslat požadavek>".
class SelfTest {
public:
    SelfTest(DeviceContext& ctx, int unit, const Pn512TestLog& log) : ctx_(ctx), unit_(unit), log_(log) {}

    bool run() {
        // Without configuration mode no step can run, so the test stops with a single failure
        // line.
        if (ctx_.bus.EnterConfig(unit_) != BusOk) {
            write(QStringLiteral("Nelze inicializovat jednotku - konec"), Pn512LogFormat::Chyba);
            return false;
        }
        chip();
        piezo();
        d1();
        leds();
        reset();
        card();
        return true;
    }

private:
    void write(const QString& text, Pn512LogFormat f) { log_.append(text, f); }
    void title(const QString& text) {
        log_.newLine();
        write(text, Pn512LogFormat::Nazev);
    }
    // A failed step shows `bad`, which is [Selhalo] unless the caller passes another text; the
    // chip checks pass [Chyba].
    void verdict(bool ok, const QString& bad = kSelhalo) {
        write(ok ? kOk : bad, ok ? Pn512LogFormat::OK : Pn512LogFormat::Selhalo);
    }
    void noAnswer() {
        write(QStringLiteral("<") + ServiceNoAnswerText() + QStringLiteral(">"), Pn512LogFormat::Chyba);
    }
    // Sends with the self-test wait and no warning box; the log line replaces the warning.
    bool request(std::initializer_list<uint8_t> body) {
        if (send(ctx_, unit_, body, kPn512SelfTestWaitMs, false))
            return true;
        noAnswer();
        return false;
    }
    std::optional<Pn512Pins> pins() {
        std::optional<Pn512Pins> p = Pn512ReadPins(ctx_, unit_, kPn512SelfTestWaitMs, false);
        if (!p)
            noAnswer();
        return p;
    }
    // Reads the pins every 100 ms, up to 100 times (a "." and the PC's beep every tenth), until
    // `done` says so; true when it did.
    template <class Done> bool waitFor(Done done) {
        for (int i = 1; i <= kWaitTicks; ++i) {
            const std::optional<Pn512Pins> p = Pn512ReadPins(ctx_, unit_, kPn512SelfTestWaitMs, false);
            // A missing answer counts as "not yet", not as a failure; only running out of ticks
            // fails the wait.
            if (p && done(*p))
                return true;
            if (i % 10 == 0) {
                write(QStringLiteral("."), Pn512LogFormat::Info);
                if (log_.beep)
                    log_.beep();
            }
            ctx_.clock.sleepMs(kTickMs);
        }
        return false;
    }

    void chip() {
        title(QStringLiteral("Komunikace s PN512"));
        log_.newLine();
        const std::optional<Pn512ChipVersion> v =
            Pn512ReadChipVersion(ctx_, unit_, kPn512SelfTestWaitMs, false);
        if (!v) {
            noAnswer();
            return;
        }
        write(QStringLiteral("Verze PN512 = 0x") + hex2(v->version) + QStringLiteral(" "),
              Pn512LogFormat::Info);
        verdict(v->version == kExpectedVersion, kChyba);
        log_.newLine();
        write(QStringLiteral("Délka selftestu = %1 ").arg(v->selfTestLength), Pn512LogFormat::Info);
        verdict(v->selfTestLength == kExpectedLength, kChyba);
        log_.newLine();
        write(QStringLiteral("Výsledek selftestu = %1 ").arg(v->selfTestResult), Pn512LogFormat::Info);
        verdict(v->selfTestResult == 0, kChyba);
    }

    void piezo() {
        title(QStringLiteral("Piezo"));
        log_.newLine();
        // Sub-command 3 with two parameter bytes. The program cannot hear the piezo, so the user's
        // answer becomes the verdict.
        if (!request({kBeep, 30, 50}))
            return;
        write(QStringLiteral("Piezo "), Pn512LogFormat::Info);
        verdict(ctx_.ui.ask(QStringLiteral("Píplo piezo?"), Buttons::YesNo, MessageKind::Information) ==
                Answer::Yes);
    }

    void d1() {
        title(QStringLiteral("D1 a komparátor"));
        log_.newLine();
        // Turns on manual pin control, then switches all outputs off, so D1 is off before the user
        // joins D1/TX and BEEP.
        if (!request({kPinControl, kPn512ManualControl}) || !request({kSetOutputs, 0}))
            return;
        write(QStringLiteral("Spojte D1/TX a BEEP : "), Pn512LogFormat::Info);
        // The join counts as made once the Beep input bit reads set.
        const bool joined = waitFor([](const Pn512Pins& p) { return (p.inputs & Pn512BeepIn) != 0; });
        verdict(joined);
        if (!joined)
            return;
        log_.newLine();
        write(QStringLiteral("Test D1/TX a BEEP "), Pn512LogFormat::Info);
        if (!request({kSetOutputs, Pn512D1}))
            return;
        // D1 on pulls the comparator's input: the Beep input must now read clear.
        if (const std::optional<Pn512Pins> p = pins())
            verdict((p->inputs & Pn512BeepIn) == 0);
    }

    void led(const QString& name, const QString& join, uint8_t bit) {
        log_.newLine();
        write(name + QStringLiteral(" v klidu "), Pn512LogFormat::Info);
        const std::optional<Pn512Pins> p = pins();
        if (!p)
            return;
        // A LED output already set before the user connects anything fails the check and skips the
        // connection prompt.
        if (p->outputs & bit) {
            verdict(false);
            return;
        }
        verdict(true);
        log_.newLine();
        write(QStringLiteral("Připojte ") + join + QStringLiteral(" na + : "), Pn512LogFormat::Info);
        // The captured bit picks which output must rise, for example 2 for the green LED.
        verdict(waitFor([bit](const Pn512Pins& q) { return (q.outputs & bit) != 0; }));
    }

    void leds() {
        title(QStringLiteral("LED"));
        // Switches pin control back to normal operation (0) before the LED outputs are read.
        if (!request({kPinControl, 0}))
            return;
        led(QStringLiteral("LED1 R"), QStringLiteral("LED1 R"), Pn512RedLed);
        led(QStringLiteral("LED2 G"), QStringLiteral("LED2 G"), Pn512GreenLed);
    }

    void reset() {
        log_.newLine();
        write(QStringLiteral("Reset "), Pn512LogFormat::Nazev);
        verdict(ctx_.bus.RestartUnit(unit_));
    }

    void card() {
        log_.newLine();
        write(QStringLiteral("Přiložte kartu : "), Pn512LogFormat::Nazev);
        // Each tick sends short command 14, reads replies until the tick's 100 ms are used, then
        // sleeps away any remainder.
        for (int i = 1; i <= kWaitTicks; ++i) {
            const int64_t start = ctx_.clock.nowMs();
            // Every message within the tick is looked at: the acknowledgement comes first.
            if (ctx_.bus.SendShortCommand(unit_, kCardCommand, 0)) {
                // `left` counts down from the tick's start. For example, a reply at 30 ms leaves
                // 70 ms for the next wait; a value of zero or less ends the loop.
                for (int64_t left = kTickMs; left > 0; left = kTickMs - (ctx_.clock.nowMs() - start)) {
                    Reply m;
                    // No message within `left` ends this tick's reading.
                    if (!ctx_.bus.WaitMessage(0, unit_, static_cast<int>(left), m))
                        break;
                    if (examine(m))
                        return;
                }
            }
            if (i % 10 == 0) {
                write(QStringLiteral("."), Pn512LogFormat::Info);
                if (log_.beep)
                    log_.beep();
            }
            // The sleep only fills the time the send and the waits did not use, so a busy tick is
            // not lengthened.
            const int64_t spent = ctx_.clock.nowMs() - start;
            if (spent < kTickMs)
                ctx_.clock.sleepMs(static_cast<int>(kTickMs - spent));
        }
        // No card within the 100 ticks.
        verdict(false);
    }

    // A message from the unit after short command 14; true when it ends the wait.
    bool examine(const Reply& m) {
        // The message's own length byte is used only up to the bytes actually received.
        const size_t n = std::min<size_t>(m.length(), m.size());
        // A type-3 message of 8 bytes with code 3 ends the wait with the enciphered-link note
        // instead of an ID.
        if (m.type() == 3 && n == 8 && m.code() == kExpiredKey) {
            write(QStringLiteral("[Šifrované spojení]"), Pn512LogFormat::Selhalo);
            return true;
        }
        if (m.type() != 4 || n < 8)
            return false;
        // [4, PC, unit, N, seq, data length, data..., check]: the data clamped to what arrived.
        const size_t dataLength = std::min<size_t>(m[5], n - 7);
        const uint8_t kind = m[6];
        size_t from = 0;
        // Data byte 0 (m[6]) is the kind itself, so kind 136 skips only that byte. Kind 153 with 7
        // data bytes prints m[9] to m[12]. Either kind with too little data falls through and is
        // ignored.
        if (kind == 153 && dataLength > 3)
            from = 3;
        else if (kind == 136 && dataLength > 1)
            from = 1;
        else if (kind == 151 || kind == 152) {
            write(QStringLiteral("[Šifrované spojení]"), Pn512LogFormat::Selhalo);
            return true;
        } else
            return false;
        QString id;
        for (size_t i = from; i < dataLength; ++i)
            id += hex2(m[6 + i]);
        write(QStringLiteral("[") + id + QStringLiteral("]"), Pn512LogFormat::OK);
        return true;
    }

    DeviceContext& ctx_;
    int unit_;
    const Pn512TestLog& log_;
};
} // namespace

// Tries the plain configuration request first. Only a refusal leads to a login with the list's
// password, and a unit not in the list gets no second try.
bool Pn512EnterService(DeviceContext& ctx, int unit) {
    if (ctx.bus.EnterConfig(unit) == BusOk)
        return true;
    const std::optional<size_t> index = ctx.units.findId(unit);
    return index && ctx.bus.LoginUnit(unit, ctx.units[*index].password.toUtf8()) == BusOk;
}

bool Pn512RestartService(DeviceContext& ctx, int unit) {
    if (!Pn512EnterService(ctx, unit))
        return false;
    // Waits 200 ms before the restart and 200 ms after it.
    ctx.clock.sleepMs(200);
    if (!ctx.bus.RestartUnit(unit))
        return false;
    ctx.clock.sleepMs(200);
    return Pn512EnterService(ctx, unit);
}

bool Pn512SetOutputs(DeviceContext& ctx, int unit, uint8_t outputs, int waitMs, bool warn) {
    return send(ctx, unit, {kSetOutputs, outputs}, waitMs, warn);
}

std::optional<Pn512Pins> Pn512ReadPins(DeviceContext& ctx, int unit, int waitMs, bool warn) {
    const std::array<uint8_t, 1> body{kReadPins};
    const std::optional<Reply> a = ServiceRequest(ctx, unit, body, waitMs, warn);
    // The first two values become outputs and inputs; fewer than two count as no answer.
    if (!a || ServiceValues(*a).size() < 2)
        return std::nullopt;
    const auto v = ServiceValues(*a);
    return Pn512Pins{v[0], v[1]};
}

bool Pn512Beep(DeviceContext& ctx, int unit, uint8_t first, uint8_t second, int waitMs, bool warn) {
    return send(ctx, unit, {kBeep, first, second}, waitMs, warn);
}

std::optional<Pn512ChipVersion> Pn512ReadChipVersion(DeviceContext& ctx, int unit, int waitMs, bool warn) {
    const std::array<uint8_t, 1> body{kChipVersion};
    const std::optional<Reply> a = ServiceRequest(ctx, unit, body, waitMs, warn);
    // Needs three values, in order: the version, the self-test length and the self-test result.
    if (!a || ServiceValues(*a).size() < 3)
        return std::nullopt;
    const auto v = ServiceValues(*a);
    return Pn512ChipVersion{v[0], v[1], v[2]};
}

bool Pn512ManualPins(DeviceContext& ctx, int unit, bool manual, int waitMs, bool warn) {
    // The cast is needed because the conditional has type int, and narrowing a non-constant int
    // inside braces to uint8_t is ill-formed.
    return send(ctx, unit, {kPinControl, static_cast<uint8_t>(manual ? kPn512ManualControl : 0)}, waitMs,
                warn);
}

bool RunPn512SelfTest(DeviceContext& ctx, int unit, const Pn512TestLog& log) {
    return SelfTest(ctx, unit, log).run();
}

// Examples: "Délka selftestu = 64 [OK]" gives "Délka selftestu", and "<Nepodařilo se odeslat
// požadavek>" gives the text with the leading "<" dropped and the ">" kept.
QString Pn512ResultStep(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == u'<')
        ++i;
    QString out;
    for (; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'=' || c == u':' || c == u'[' || c == u'\r' || c == u'\n')
            break;
        out += c;
        if (c == u'>')
            break;
    }
    return out.trimmed();
}

} // namespace vesk
