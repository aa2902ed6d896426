/*
 * Carries the byte-level steps the bootloader updates share over one Link: framed writes ([4]
 * address, [5] block, [255] leave), single-byte and bounded reads traced when anything arrives,
 * the greeting and name checks, and the block loop with its gauge. The progress window is also the
 * stop switch: stopped() is true once it is hidden, and the destructor hides it whichever path the
 * update took. startBlocks must come before writeBlocks.
 */
#include "firmware/BootloaderSession.h"

#include "firmware/FirmwareBootloaders.h"

#include <cstring>

namespace vesk {

namespace {
constexpr int kGreetingRoundMs = 100;
constexpr int kAckMs = 100;
// A block is acknowledged with the same byte as its command.
constexpr uint8_t kBlockAck = 5;
constexpr uint8_t kLeave = 255;
} // namespace

BootloaderSession::BootloaderSession(Link& link, Interaction& ui) : link_(link), progress_(ui.progress()) {}

BootloaderSession::~BootloaderSession() {
    progress_.hide();
}

bool BootloaderSession::send(std::span<const uint8_t> bytes) {
    return link_.writeRaw(bytes) == static_cast<int>(bytes.size());
}

bool BootloaderSession::sendText(const char* text) {
    return send(std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
}

// Example: 0x00012340 goes out as [4, 0x00, 0x01, 0x23, 0x40].
bool BootloaderSession::sendAddress(uint32_t address) {
    return send({4, static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                 static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
}

bool BootloaderSession::sendBlock(std::span<const uint8_t> block) {
    std::vector<uint8_t> frame;
    frame.reserve(block.size() + 1);
    frame.push_back(5);
    frame.insert(frame.end(), block.begin(), block.end());
    return send(frame);
}

std::optional<uint8_t> BootloaderSession::waitByte(int budgetMs) {
    uint8_t b = 0;
    if (link_.readUpTo(&b, 1, budgetMs) != 1)
        return std::nullopt;
    link_.traceReceived(std::span<const uint8_t>(&b, 1));
    return b;
}

std::vector<uint8_t> BootloaderSession::readUpTo(int n, int budgetMs) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)));
    const int got = link_.readUpTo(bytes.data(), n, budgetMs);
    // Trimmed to what arrived, so the size is the count received.
    bytes.resize(static_cast<size_t>(got));
    if (!bytes.empty())
        link_.traceReceived(bytes);
    return bytes;
}

QString BootloaderSession::linkFailure() const {
    return kFirmwareUpdateFailed + QStringLiteral("\r\nChyba FTDI:") + link_.error();
}

QString BootloaderSession::wake(int rounds, RestartReply restartReply) {
    if (!sendText("BOOTLDR"))
        return linkFailure();
    progress_.setCaption(QStringLiteral("Aktivuji bootloader"));
    progress_.setSecondVisible(false);
    progress_.setMaximum(Gauge::Main, rounds);
    progress_.setPosition(Gauge::Main, 0);
    progress_.show();
    std::optional<uint8_t> greeting;
    // The wait ends after rounds tries, on a hidden window, on a link failure or on a byte; a
    // hidden window is reported as no answer.
    for (int i = 0; i < rounds && progress_.shown() && !linkFailed() && !greeting; ++i) {
        greeting = waitByte(kGreetingRoundMs);
        // Neither 1 nor 255: the start of the restart's reply, which the greeting follows.
        if (greeting && restartReply.length > 0 && *greeting == restartReply.first) {
            // The rest of the restart reply is dropped once; length 0 keeps a later byte equal to
            // first from being skipped.
            readUpTo(restartReply.length - 1, kGreetingRoundMs);
            restartReply.length = 0;
            greeting.reset();
            continue;
        }
        // The gauge counts down: with 40 rounds, the first silent round sets it to 39 and the last
        // to 0.
        if (!greeting)
            progress_.setPosition(Gauge::Main, rounds - i - 1);
    }
    if (linkFailed())
        return linkFailure();
    return greetingProblem(greeting);
}

QString BootloaderSession::greetingProblem(std::optional<uint8_t> greeting) {
    if (!greeting)
        return QStringLiteral("Bootloader neodpovídá");
    if (*greeting == 255)
        return QStringLiteral("Bootloader není přítomen, proveďte update firmwaru pomocí ICD");
    if (*greeting != 1)
        return QStringLiteral("Bootloader odpověděl chybně");
    return {};
}

QString BootloaderSession::identify(const QString& expected, const QString& silence) {
    if (!send({3}))
        return linkFailure();
    // The pause lets the name arrive before it is read with no waiting budget of its own, at most
    // 100 bytes.
    link_.clock().sleepMs(20);
    const std::vector<uint8_t> name = readUpTo(100, 0);
    if (linkFailed())
        return linkFailure();
    if (name.empty() && !silence.isEmpty())
        return silence;
    return checkIdentity(name, expected, true);
}

QString BootloaderSession::checkIdentity(std::span<const uint8_t> answer, const QString& expected,
                                         bool quoted) {
    // Identity means exactly the bytes of expected in Latin-1, no more and no less.
    const QByteArray wanted = expected.toLatin1();
    if (answer.size() == static_cast<size_t>(wanted.size()) &&
        std::equal(answer.begin(), answer.end(), reinterpret_cast<const uint8_t*>(wanted.constData())))
        return {};
    send({255});
    const QString name = quoted ? QLatin1Char('"') + expected + QLatin1Char('"') : expected;
    return QStringLiteral("Zařízení není ") + name + QStringLiteral(", odpověď:") + DeviceText(answer);
}

void BootloaderSession::startBlocks(uint32_t count) {
    progress_.setCaption(QStringLiteral("Zapisuji nový firmware"));
    progress_.setSecondVisible(false);
    // A count of 0 still gives the gauge a maximum of 1.
    progress_.setMaximum(Gauge::Main, static_cast<int>(std::max<uint32_t>(count, 1)));
    progress_.setPosition(Gauge::Main, 0);
    progress_.show();
    blocksDone_ = 0;
}

QString BootloaderSession::acknowledged(uint8_t expected, const QString& silence) {
    const std::optional<uint8_t> ack = waitByte(kAckMs);
    // A link failure is reported before silence, since a broken adapter also yields no byte.
    if (linkFailed())
        return linkFailure();
    if (!ack)
        return silence;
    if (*ack != expected)
        return QStringLiteral("Chybná odpověď při zápisu do paměti:") + QString::number(*ack);
    return {};
}

QString BootloaderSession::writeBlocks(const FirmwareImage& image, uint32_t first, uint32_t last,
                                       uint32_t blockSize, uint32_t startAddress, const QString& noAnswer) {
    if (stopped())
        return kFirmwareUpdateStopped;
    if (!sendAddress(startAddress))
        return linkFailure();
    for (uint32_t b = first; b <= last; ++b) {
        if (stopped())
            return kFirmwareUpdateStopped;
        if (!sendBlock(image.block(b, blockSize)))
            return linkFailure();
        // The address uses 64 bits; block 3 of 256 bytes reports 000300.
        if (QString error = acknowledged(kBlockAck, noAnswer + HexText(uint64_t{b} * blockSize, 6));
            !error.isEmpty())
            return error;
        // blocksDone_ is not reset here, so several calls after one startBlocks fill one gauge.
        progress_.setPosition(Gauge::Main, static_cast<int>(++blocksDone_));
    }
    return {};
}

QString BootloaderSession::leave() {
    return send({kLeave}) ? QString() : linkFailure();
}

QString HexText(uint64_t value, int digits) {
    // Zero-padded to at least digits digits: HexText(255, 2) is "FF", and HexText(0x1234, 2) is
    // "1234".
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString DeviceText(std::span<const uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // Bytes below 0x20 and 0x7F..0x9F become '.', and the rest keep their Latin-1 character:
    // "AB\r" becomes "AB.".
    for (uint8_t b : bytes)
        text += (b < 0x20 || (b >= 0x7F && b <= 0x9F)) ? QLatin1Char('.') : QChar(b);
    return text;
}

} // namespace vesk
