#pragma once

#include "cipher/ArdelFirmwareConstants.h"
#include "cipher/SuperModeKey.h"
#include "link/Link.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// The request/reply protocol of a version 1 controller on its own USB port ("Pristupovy
// system v.1", 115200 Bd). A frame is the command code, its data and an 8-bit sum of the bytes
// before it, in both directions; there is only one unit on this link, so no unit ID is sent.
// Every request below purges the link first and is written with WriteRaw (which clears the
// sticky error); none of them shows a message.
enum class V1Command : uint8_t {
    ReadRecord = 1,
    ReadCard = 2,
    WriteCard = 3,
    EraseCards = 4,
    SetClock = 6,
    ReadClock = 7,
    Version = 8,
    LastCard = 9,
    EndConfig = 10,
    SuperMode = 12,
    EraseRecords = 14,
    SetProximity = 16,
    Proximity = 17,
    ReadConfig = 19,
    WriteConfig = 20,
    Unlock = 21,
    CardCount = 22,
    Restart = 23,
    ShowText = firmware::kV1ShowTextCommand,
    OpenDoor = 25,
};

inline constexpr uint8_t kV1Done = 5;     // done / accepted
inline constexpr uint8_t kV1Refused = 13; // not in configuration mode, or wrong password
// The two bytes after the erase commands that guard against a stray erase.
inline constexpr uint8_t kV1EraseGuard1 = 170;
inline constexpr uint8_t kV1EraseGuard2 = 85;

inline constexpr const char* kArdelV1Description = "Pristupovy system v.1";
LineSettings ArdelV1LineSettings(); // 115200 Bd, read time-out 100 ms

uint8_t V1Sum(std::span<const uint8_t> bytes);
std::vector<uint8_t> V1Frame(V1Command command, std::span<const uint8_t> data = {});
// True when the reply is at least two bytes and its last byte is the sum of the ones before.
bool V1CheckByteOk(std::span<const uint8_t> reply);

using V1Block = std::array<uint8_t, 32>; // one card or access record

// Outcome of a request answered by a status byte.
enum class V1Status { Done, Refused, Other, NoReply };
V1Status V1StatusOf(uint8_t code);

// Firmware version and card capacity (command 8).
struct V1Version {
    int day = 0;
    int month = 0;
    int year = 0;         // full year
    int capacity = 0;     // card slots
    QString text() const; // "13.8.2012"
    int dateValue() const { return year * 384 + month * 32 + day; }
    // Firmware older than 13.8.2012 speaks an older protocol.
    bool supported() const;
};

// Command 8: [8, c] -> [8, day, month, year-2000, capacity lo, hi, x] within 50 ms. Nothing when the
// controller is silent, answers short, or answers with another first byte. This is also how the
// adapter is identified when it is opened.
std::optional<V1Version> QueryV1Version(Link& link);

// Clock fields as the controller keeps them (BCD on the wire, year - 2000).
struct V1ClockTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    QDateTime toDateTime() const;
    static V1ClockTime fromDateTime(const QDateTime& t);
};
// Command 7: [7, c] -> [7, s, m, h, D, M, Y, check] within 50 ms; bit 7 of the seconds is not part
// of the time. Nothing on silence, a bad check byte or fields that are not valid BCD.
std::optional<V1ClockTime> ReadV1Clock(Link& link);
// Command 6: [6, s, m, h, D, M, Y, c] -> status within 50 ms.
V1Status SetV1Clock(Link& link, const V1ClockTime& time);

// Command 22: [22, c], 200 ms later [22, count lo, hi, x, x, x] within 50 ms.
std::optional<int> ReadV1CardCount(Link& link);

// Command 9: the last medium presented at the controller.
struct V1LastCard {
    enum class Result { Ok, Refused, BadCheck, NoReply, Other } result = Result::NoReply;
    uint8_t kind = 255; // 0 card (5 identifier bytes), 2 iButton (6 bytes)
    std::array<uint8_t, 15> id{};
};
// [9, c] -> [9, kind, 15 identifier bytes, check] within 50 ms.
V1LastCard ReadV1LastCard(Link& link);

// Command 10: [10, 0, c] -> 2 bytes within 50 ms.
V1Status EndV1Config(Link& link);

// Command 12: [12, K0..K15, c], 20 ms, 2 bytes within 50 ms; granted when the first is 5. The
// access level shown by the program does not change.
bool EnterV1SuperMode(Link& link, const MaintenanceKey& key);
// The silent attempt made before the requests that read or change the controller: nothing is sent
// when the key file is missing or not a key, or when the link is not ready.
bool TryV1SuperMode(Link& link, const QString& keyPath = SuperModeKeyPath());

// Command 21: [21, 16 password bytes, c], 200 ms, 2 bytes within 50 ms.
V1Status UnlockV1(Link& link, const QString& password);

// Command 19: [19, address, c] -> [19, 8 bytes, check] within the budget (100 or 200 ms).
struct V1ConfigPiece {
    V1Status status = V1Status::NoReply; // Done when the piece came with a correct check byte
    std::array<uint8_t, 8> bytes{};
};
V1ConfigPiece ReadV1ConfigPiece(Link& link, uint8_t address, int budgetMs);
// Command 20: [20, address, 8 bytes, c] -> status within 200 ms.
V1Status WriteV1ConfigPiece(Link& link, uint8_t address, std::span<const uint8_t, 8> bytes);

// Command 3: [3, 32-byte card record, c] -> status within 200 ms.
V1Status WriteV1Card(Link& link, const V1Block& record);

// Command 16: [16, measuring time, on level, off level, backlight time, c]; the status is read
// 100 ms after sending.
V1Status SetV1Proximity(Link& link, uint8_t measuringTime, uint8_t onLevel, uint8_t offLevel,
                        uint8_t backlightTime);
// Command 17: [17, c] -> [17, scale, value, x]; nothing when the reply does not start with 17.
struct V1ProximitySample {
    int scale = 0;
    int value = 0;
};
std::optional<V1ProximitySample> ReadV1Proximity(Link& link);

// Command 23: [23, c] -> 2 bytes within 50 ms.
V1Status RestartV1(Link& link);
// Command 24: [24, 16 characters, c] -> 2 bytes within 50 ms; the text is cut or padded with
// blanks to 16 characters (see firmware::kV1ShowTextCommand).
V1Status ShowV1Text(Link& link, const QString& text);
// Command 25: [25, c]; no reply is read. False when the request could not be written.
bool OpenV1Door(Link& link);

} // namespace vesk
