/*
 * Wraps the single open transport with a sticky error text in the style of the FTDI driver layer.
 * The first failing operation records "operation - status text", and after that, writes, queue
 * counts and reads do nothing until close, attach, writeRaw or clearError clears it. Writes wait
 * until the transmit queue is empty. Timed reads poll the receive count, sleep in waitReadable
 * between polls, and return the unused part of their time budget. Sent bytes, parsed replies and
 * notes go to an optional trace.
 */
#include "link/Link.h"

#include <algorithm>
#include <array>

namespace vesk {

QString LinkStatusText(FtStatus status) {
    static const std::array<const char*, 18> texts = {
        "",
        " - Invalid handle...",
        " - Device not found...",
        " - Device not opened...",
        " - General IO error...",
        " - Insufficient resources...",
        " - Invalid parameter...",
        " - Invalid baud rate...",
        " Device not opened for erase...",
        " Device not opened for write...",
        " - Failed to write...",
        " - EEPROM read failed...",
        " - EEPROM write failed...",
        " - EEPROM erase failed...",
        " - EEPROM not present...",
        " - EEPROM not programmed...",
        " - Invalid arguments...",
        " - Other error ...",
    };
    // Indexed by the status value; any value outside the table gets the last, generic text.
    const int code = static_cast<int>(status);
    if (code < 0 || code >= static_cast<int>(texts.size()))
        return QString::fromLatin1(texts[17]);
    return QString::fromUtf8(texts[code]);
}

Link::Link(Clock& clock) : clock_(&clock) {}

Link::~Link() {
    close();
}

void Link::attach(std::unique_ptr<Transport> transport) {
    close();
    transport_ = std::move(transport);
}

bool Link::ready() const {
    // Only a general I/O error makes an open link not ready: "FT_Read - General IO error..." does,
    // while "FT_Purge RX - Invalid handle..." does not.
    return isOpen() && !error_.contains(QStringLiteral("General IO error..."));
}

void Link::setError(const QString& operation, FtStatus status) {
    if (status == FtStatus::Ok)
        return;
    // A later error replaces an earlier one, and the error box handler, if set, sees each one.
    error_ = operation + LinkStatusText(status);
    if (errorBox_)
        errorBox_(error_);
}

void Link::close() {
    if (transport_) {
        transport_->close();
        transport_.reset();
    }
    // Cleared even when nothing was open, so closing also resets a leftover error.
    error_.clear();
}

bool Link::configure(const LineSettings& settings) {
    if (!transport_) {
        setError(QStringLiteral("FT_SetBaudRate"), FtStatus::InvalidHandle);
        return false;
    }
    const FtStatus status = transport_->configure(settings);
    // A bad baud rate is reported under the baud call's name; any other failure is reported under
    // the time-out call's name.
    if (status == FtStatus::InvalidBaudRate) {
        setError(QStringLiteral("FT_SetBaudRate"), status);
        return false;
    }
    if (status != FtStatus::Ok) {
        setError(QStringLiteral("FT_SetTimeouts"), status);
        return false;
    }
    return true;
}

void Link::purge() {
    if (!transport_)
        return;
    // TX before RX; if both fail, the RX error replaces the TX one.
    if (FtStatus s = transport_->purge(false, true); s != FtStatus::Ok)
        setError(QStringLiteral("FT_Purge TX"), s);
    if (FtStatus s = transport_->purge(true, false); s != FtStatus::Ok)
        setError(QStringLiteral("FT_Purge RX"), s);
}

int Link::writeRaw(std::span<const uint8_t> bytes) {
    error_.clear();
    const int sent = write(bytes);
    return error_.isEmpty() ? sent : 0;
}

int Link::write(std::span<const uint8_t> bytes) {
    // With an error pending, nothing is written and 0 is returned.
    if (!error_.isEmpty())
        return 0;
    if (!transport_) {
        setError(QStringLiteral("FT_Write "), FtStatus::InvalidHandle);
        return 0;
    }
    size_t sent = 0;
    const FtStatus status = transport_->write(bytes, sent);
    // Traces the bytes the transport accepted, even when it also reported a failure.
    if (trace_ && sent > 0)
        trace_->sent(clock_->nowMs(), bytes.first(std::min(sent, bytes.size())));
    if (status != FtStatus::Ok) {
        setError(QStringLiteral("FT_Write "), status);
        return 0;
    }
    // The driver accepts bytes into its queue; callers rely on them being on the wire.
    while (error_.isEmpty() && txCount() > 0)
        clock_->sleepMs(1);
    return static_cast<int>(sent);
}

size_t Link::rxCount() {
    // No transport or a pending error reads as an empty queue. A failed query sets the error, so
    // later calls also return 0.
    if (!error_.isEmpty() || !transport_)
        return 0;
    size_t rx = 0, tx = 0;
    if (FtStatus s = transport_->queueStatus(rx, tx); s != FtStatus::Ok) {
        setError(QStringLiteral("FT_GetStatus"), s);
        return 0;
    }
    return rx;
}

size_t Link::txCount() {
    if (!error_.isEmpty() || !transport_)
        return 0;
    size_t rx = 0, tx = 0;
    if (FtStatus s = transport_->queueStatus(rx, tx); s != FtStatus::Ok) {
        setError(QStringLiteral("FT_GetStatus"), s);
        return 0;
    }
    return tx;
}

int Link::readLoop(uint8_t* buf, int n, int budgetMs, int& got) {
    got = 0;
    // Counts are often computed from bytes a device sent; a negative one reads nothing.
    n = std::max(n, 0);
    const int64_t start = clock_->nowMs();
    int64_t elapsed = 0;
    for (;;) {
        const size_t waiting = rxCount();
        // waiting > 0 also means a transport exists, since rxCount returns 0 without one.
        if (waiting > 0 && got < n) {
            size_t chunk = 0;
            const FtStatus s =
                transport_->read(std::span<uint8_t>(buf + got, static_cast<size_t>(n - got)), chunk);
            if (s != FtStatus::Ok) {
                setError(QStringLiteral("FT_Read"), s);
                break;
            }
            got += static_cast<int>(chunk);
        }
        elapsed = clock_->nowMs() - start;
        if (got >= n || elapsed >= budgetMs || !error_.isEmpty())
            break;
        // Waits at most the remaining budget: with a 100 ms budget and 30 ms used, up to 70 ms.
        waitReadable(static_cast<int>(budgetMs - elapsed));
    }
    elapsed = clock_->nowMs() - start;
    // If 4 bytes are wanted and all are in after 30 ms of a 100 ms budget, this returns 70; an
    // overrun returns 0.
    return budgetMs - elapsed > 0 ? static_cast<int>(budgetMs - elapsed) : 0;
}

int Link::readTimed(uint8_t* buf, int n, int budgetMs) {
    int got = 0;
    return readLoop(buf, n, budgetMs, got);
}

int Link::readTimed(std::span<uint8_t> buf, int budgetMs, int& got) {
    // The length is capped at 1 << 20 bytes so it fits the int count.
    return readLoop(buf.data(), static_cast<int>(std::min<size_t>(buf.size(), 1 << 20)), budgetMs, got);
}

int Link::readUpTo(uint8_t* buf, int n, int budgetMs) {
    int got = 0;
    readLoop(buf, n, budgetMs, got);
    return got;
}

bool Link::waitReadable(int timeoutMs) {
    if (!transport_ || !error_.isEmpty()) {
        // Nothing can arrive; keep the caller's timing honest without spinning.
        clock_->sleepMs(std::max(timeoutMs, 0));
        return false;
    }
    // A zero or negative timeout only checks the receive count, without waiting.
    if (timeoutMs <= 0)
        return rxCount() > 0;
    return transport_->waitReadable(timeoutMs);
}

void Link::traceReceived(std::span<const uint8_t> bytes) {
    if (trace_)
        trace_->received(clock_->nowMs(), bytes);
}

void Link::traceNote(const QString& text) {
    if (trace_)
        trace_->note(clock_->nowMs(), text);
}

} // namespace vesk
