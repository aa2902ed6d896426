#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk {

// Status of a transport call, numbered like the FTDI driver's status codes because the link's
// sticky error text is built from them (see LinkStatusText). 0 is success.
enum class FtStatus : int {
    Ok = 0,
    InvalidHandle = 1,
    DeviceNotFound = 2,
    DeviceNotOpened = 3,
    IoError = 4, // the adapter was pulled out, the tty hung up, the socket dropped
    InsufficientResources = 5,
    InvalidParameter = 6,
    InvalidBaudRate = 7,
    DeviceNotOpenedForErase = 8,
    DeviceNotOpenedForWrite = 9,
    FailedToWrite = 10,
    EepromReadFailed = 11,
    EepromWriteFailed = 12,
    EepromEraseFailed = 13,
    EepromNotPresent = 14,
    EepromNotProgrammed = 15,
    InvalidArgs = 16,
    OtherError = 17,
};

// Line settings of one adapter kind: always 8 data bits, 1 stop bit, no parity, no flow control.
struct LineSettings {
    int baud = 57600;
    int readTimeoutMs = 1;
    int writeTimeoutMs = 0;
};

// A byte stream to one adapter: a serial tty, a libftdi1 device, an RFCOMM socket or the
// in-process simulator. Calls never throw; they report an FtStatus. Reads never block: waiting
// is done in waitReadable(), which blocks on the descriptor (or advances the virtual clock).
class Transport {
public:
    virtual ~Transport() = default;

    virtual FtStatus configure(const LineSettings& settings) = 0;
    virtual FtStatus write(std::span<const uint8_t> data, size_t& sent) = 0;
    // Copies at most data.size() bytes that are already waiting; got = 0 when none are.
    virtual FtStatus read(std::span<uint8_t> data, size_t& got) = 0;
    virtual FtStatus queueStatus(size_t& rx, size_t& tx) = 0;
    virtual FtStatus purge(bool rx, bool tx) = 0;
    // Blocks until at least one byte is waiting or timeoutMs has passed; true when bytes wait.
    virtual bool waitReadable(int timeoutMs) = 0;
    virtual FtStatus close() = 0;
};

} // namespace vesk
