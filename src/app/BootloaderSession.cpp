/*
 * Holds what the bootloader conversations share. It writes raw frames to the Link, reads single
 * bytes or short runs within a time budget and traces what arrives. It also drives one progress
 * window through the greeting phase and then the block phase. Because an empty read cannot tell a
 * timeout from a broken link, callers check linkFailed after each read and turn failures into
 * messages with linkFailure. The destructor hides the window however the update returns.
 */
#include "app/BootloaderSession.h"

#include "app/FirmwareBootloaders.h"

#include <cstring>

namespace vesk {

namespace {
constexpr int kGreetingRoundMs = 100;
}

BootloaderSession::BootloaderSession(Link& link, Interaction& ui) : link_(link), progress_(ui.progress()) {}

BootloaderSession::~BootloaderSession() {
    progress_.hide();
}

// A short write counts as a failure, just as an error does.
bool BootloaderSession::send(std::span<const uint8_t> bytes) {
    return link_.writeRaw(bytes) == static_cast<int>(bytes.size());
}

bool BootloaderSession::sendText(const char* text) {
    return send(std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
}

// Most significant byte first. For example, 0x00012300 is sent as {4, 0x00, 0x01, 0x23, 0x00}.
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

// Only a byte that actually arrives is traced; a timeout traces nothing.
std::optional<uint8_t> BootloaderSession::waitByte(int budgetMs) {
    uint8_t b = 0;
    if (link_.readUpTo(&b, 1, budgetMs) != 1)
        return std::nullopt;
    link_.traceReceived(std::span<const uint8_t>(&b, 1));
    return b;
}

// The buffer is sized for n and shrunk to the number of bytes that arrived; nothing is traced when
// none did.
std::vector<uint8_t> BootloaderSession::readUpTo(int n, int budgetMs) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)));
    const int got = link_.readUpTo(bytes.data(), n, budgetMs);
    bytes.resize(static_cast<size_t>(got));
    if (!bytes.empty())
        link_.traceReceived(bytes);
    return bytes;
}

QString BootloaderSession::linkFailure() const {
    return kFirmwareUpdateFailed + QStringLiteral("\r\nChyba FTDI:") + link_.error();
}

std::optional<uint8_t> BootloaderSession::awaitGreeting(int rounds) {
    progress_.setCaption(QStringLiteral("Aktivuji bootloader"));
    progress_.setSecondVisible(false);
    progress_.setMaximum(Gauge::Main, rounds);
    progress_.setPosition(Gauge::Main, 0);
    progress_.show();
    // Each round waits 100 ms. The loop also ends when the user hides the window or the link
    // reports an error. The gauge counts down, so after round 0 of 100 it shows 99.
    for (int i = 0; i < rounds && progress_.shown() && !linkFailed(); ++i) {
        if (const std::optional<uint8_t> b = waitByte(kGreetingRoundMs))
            return b;
        progress_.setPosition(Gauge::Main, rounds - i - 1);
    }
    return std::nullopt;
}

// Three problems are told apart: no byte, 255, and any value other than 1.
QString BootloaderSession::greetingProblem(std::optional<uint8_t> greeting) {
    if (!greeting)
        return QStringLiteral("Bootloader neodpovídá");
    if (*greeting == 255)
        return QStringLiteral("Bootloader není přítomen, proveďte update firmwaru pomocí ICD");
    if (*greeting != 1)
        return QStringLiteral("Bootloader odpověděl chybně");
    return {};
}

std::optional<QString> BootloaderSession::checkIdentity(const std::vector<uint8_t>& answer,
                                                        const QString& expected,
                                                        const QString& mismatchPrefix) {
    // The answer must match byte for byte in Latin-1. On a mismatch [255] is sent without checking
    // whether the write succeeded.
    const QByteArray wanted = expected.toLatin1();
    if (answer.size() == static_cast<size_t>(wanted.size()) &&
        std::equal(answer.begin(), answer.end(), reinterpret_cast<const uint8_t*>(wanted.constData())))
        return std::nullopt;
    send({255});
    return mismatchPrefix + DeviceText(answer);
}

void BootloaderSession::startBlocks(uint32_t count) {
    progress_.setCaption(QStringLiteral("Zapisuji nový firmware"));
    progress_.setSecondVisible(false);
    // A count of 0 is shown with a maximum of 1 so the gauge range is never empty.
    progress_.setMaximum(Gauge::Main, static_cast<int>(std::max<uint32_t>(count, 1)));
    progress_.setPosition(Gauge::Main, 0);
    progress_.show();
}

void BootloaderSession::blockDone(uint32_t done) {
    progress_.setPosition(Gauge::Main, static_cast<int>(done));
}

QString HexText(uint64_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Bytes 0x00–0x1F and 0x7F–0x9F become '.', and the rest are taken as Latin-1 code points. For
// example, {'A', 0x0D, 0xE9} becomes "A.é".
QString DeviceText(std::span<const uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (uint8_t b : bytes)
        text += (b < 0x20 || (b >= 0x7F && b <= 0x9F)) ? QLatin1Char('.') : QChar(b);
    return text;
}

} // namespace vesk
