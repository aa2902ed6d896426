#pragma once

#include <cstddef>
#include <cstdint>

// The codes of the device bus as the simulated units' firmware knows them, in one place for every
// unit type (the message types are in BusMessage.h).
namespace vesk::sim {

// Requests (type 1, byte 5); most answers repeat the request's code.
enum Command : uint8_t {
    CmdEnterConfig = 1,
    CmdLeaveConfig = 2,
    CmdEepromWrite = 3,
    CmdEepromRead = 4,
    CmdTypeQuery = 9,
    CmdRestart = 11,
    CmdPassThrough = 12, // unit-specific requests: byte 6 says which
    CmdPrepareMemory = 13,
    CmdFlashWrite = 14,
    CmdFlashRead = 15,
    CmdVersion = 20,
    CmdRecordsRead = 23,
    CmdChangeId = 24,
    CmdEraseRecords = 25,
    CmdMemoryWrite = 26,
    CmdMemoryRead = 27,
    CmdName = 28,
    CmdConfigStart = 39,
    CmdConfigBlock = 40,
    CmdClearAccess = 46,
};

// Answer codes (type 7, byte 5) other than the request's own.
inline constexpr uint8_t kAccepted = 7;
inline constexpr uint8_t kPasswordNeeded = 61; // also: configuration refused on this link
inline constexpr uint8_t kTypeAnswer = 10;
inline constexpr uint8_t kVersionPart = 20;
inline constexpr uint8_t kVersionFinal = 21;
inline constexpr uint8_t kNoVersion = 0;
inline constexpr uint8_t kEraseProgress = 29; // erase and memory preparation under way
inline constexpr uint8_t kPrepareFailed = 0;

// Short commands (type 3, byte 5).
inline constexpr uint8_t kShortChallenge = 3;
inline constexpr uint8_t kShortLevel = 5;
inline constexpr uint8_t kShortMemorySize = 11;
inline constexpr uint8_t kShortCardCount = 18;
inline constexpr uint8_t kShortVerifyBlock = 26;

// Type 4 messages: byte 5 is the length of the data from byte 6, byte 6 what they carry.
inline constexpr uint8_t kBlockLength = 17; // what they carry + 16 bytes
inline constexpr uint8_t kCarriesChallenge = 3;
inline constexpr uint8_t kCarriesPassword = 5; // the login block or the super-mode key
inline constexpr uint8_t kCarriesDoorCommand = 17;
inline constexpr size_t kBlockMessage = 24;       // [4, U, src, 24, 0, 17, what, 16 bytes, check]
inline constexpr size_t kSuperModeResponse = 32; // [4, U, src, 32, 0, 25, 5, R0..R7, S0..S7, 8 bytes, check]

// Answers to a login (type 3, byte 5): granted with the level in byte 6, or refused.
inline constexpr uint8_t kLoginGranted = 5;
inline constexpr uint8_t kLoginRefused = 8;
inline constexpr uint8_t kSuperModeLevel = 90;
inline constexpr uint8_t kVerifyBit = 0x80;

// The clock request and answer (type 15, byte 5).
inline constexpr uint8_t kClockCode = 11;

} // namespace vesk::sim
