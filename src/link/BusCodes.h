#pragma once

#include <cstddef>
#include <cstdint>

// The numbers of the configurator protocol and of the bus messages, in one place for the link, the
// session, the shell and the unit types.
namespace vesk {

// Configurator reply codes (the first byte of every reply).
namespace reply {
constexpr int kNone = -1; // nothing waiting, or a message that was dropped
constexpr int kDevIdSet = 1;
constexpr int kReceipt = 2;
constexpr int kTransmitting = 3;
constexpr int kMessagePending = 4;
constexpr int kBusMessage = 5;
constexpr int kNoMessage = 6;
constexpr int kPollAgain = 7;
constexpr int kByte = 8;
constexpr int kSixBytes = 9;
constexpr int kVersion = 10;
constexpr int kCountedData = 11;
constexpr int kIdle = 12;
constexpr int kBlock33 = 13;
constexpr int kSettings = 15;
constexpr int kLineMeasurement = 16;
constexpr int kLineState = 17;
constexpr int kReaderCard = 23;
constexpr int kFourBytes = 24;
constexpr int kDropOneByte = 25;
constexpr int kDropTwoBytes = 26;
constexpr int kScanPosition = 27;
constexpr int kReset = 255;
} // namespace reply

// Configurator commands (byte 0 of a frame).
namespace frame {
constexpr uint8_t kReset = 0;
constexpr uint8_t kBusMessage = 1;
constexpr uint8_t kPoll = 2;
constexpr uint8_t kReceipt = 3;
constexpr uint8_t kVersion = 4;
constexpr uint8_t kSetId = 5;
constexpr uint8_t kScanPoll = 8;
constexpr uint8_t kReceiveMode = 9;
constexpr uint8_t kComparator = 18;
constexpr uint8_t kReadSettings = 20;
constexpr uint8_t kMeasureLine = 22;
constexpr uint8_t kReaderCard = 23;
constexpr uint8_t kScan = 25;
constexpr uint8_t kMonitorPoll = 28;
// Byte 2 of a command 1 frame.
constexpr uint8_t kBusMessageMarker = 5;
// Header byte X of a command 1 frame: what the configurator does after sending the message.
constexpr uint8_t kCollectAnswer = 7; // keeps the unit's answer for the next poll
constexpr uint8_t kReceiptOnly = 2;   // confirms the sending with reply 2
constexpr uint8_t kPlain = 0;
// Receive mode while units that share an ID all answer one query.
constexpr uint8_t kCollectAllAnswers = 165;
} // namespace frame

namespace bus {
// Message types (byte 0).
constexpr uint8_t kTypeRequest = 1;
constexpr uint8_t kTypeAck = 2;
constexpr uint8_t kTypeShortCommand = 3; // also the units' answers to logins and short commands
constexpr uint8_t kTypeBlock = 4;        // logins, challenges, keys, enciphered commands, chip data
constexpr uint8_t kTypeAnswer = 7;
constexpr uint8_t kTypeBusy = 10;
constexpr uint8_t kTypeShortAnswer = 13;
constexpr uint8_t kTypeClock = 15;

constexpr uint8_t kPcAddress = 255;
constexpr int kMinLength = 7;
constexpr int kMaxLength = 255;
// The configurator frame's length byte counts its 4 header bytes too.
constexpr int kMaxFramedLength = 255 - 4;

// Requests (type 1, byte 5); most answers repeat the request's code.
namespace cmd {
constexpr uint8_t kEnterConfig = 1;
constexpr uint8_t kLeaveConfig = 2;
constexpr uint8_t kEepromWrite = 3;
constexpr uint8_t kEepromRead = 4;
constexpr uint8_t kTypeQuery = 9;
constexpr uint8_t kRestart = 11;
constexpr uint8_t kPassThrough = 12;
constexpr uint8_t kFlashWrite = 14;
constexpr uint8_t kFlashRead = 15;
constexpr uint8_t kVersion = 20;
constexpr uint8_t kRecordsRead = 23;
constexpr uint8_t kChangeId = 24;
constexpr uint8_t kEraseRecords = 25;
constexpr uint8_t kMemoryWrite = 26;
constexpr uint8_t kMemoryRead = 27;
constexpr uint8_t kName = 28;
constexpr uint8_t kPrepareMemory = 13;
constexpr uint8_t kConfigStart = 39;
constexpr uint8_t kConfigBlock = 40;
constexpr uint8_t kClearAccess = 46;
// Bytes 6 and 7 of configuration mode requests.
constexpr uint8_t kConfigKey1 = 0x55;
constexpr uint8_t kConfigKey2 = 0xAA;
} // namespace cmd

// Answer codes (type 7, byte 5) that are not the request's own code.
namespace answer {
constexpr uint8_t kAccepted = 7;
constexpr uint8_t kUnitType = 10;
constexpr uint8_t kVersion = 21;
constexpr uint8_t kNoVersion = 0;
constexpr uint8_t kPasswordNeeded = 61;
constexpr uint8_t kProgress = 29;  // erase and memory preparation: byte 6 counts the work left
constexpr uint8_t kUnprepared = 0; // the memory preparation failed
} // namespace answer

// Short commands (type 3: byte 4 and byte 5 the command, byte 6 its value).
namespace shortcmd {
constexpr uint8_t kChallenge = 3;   // the unit sends a type 4 message with 8 random bytes
constexpr uint8_t kLevel = 5;       // asks for a level; level 0 ends the configuration
constexpr uint8_t kMemorySize = 11; // answered by type 13
constexpr uint8_t kChipId = 14;
constexpr uint8_t kCardCount = 18; // answered by type 13
constexpr uint8_t kCipherCheck = 26;
constexpr uint8_t kEndConfiguration = 0; // the value of kLevel that leaves configuration mode
} // namespace shortcmd

// Answers of type 3 to a login or a level request: byte 5 says how it went, byte 6 the level.
namespace login {
constexpr uint8_t kGranted = 5;
constexpr uint8_t kRefused = 8;
constexpr uint8_t kSuperModeLevel = 90;
constexpr uint8_t kLevelMask = 0x7F; // bit 7 asks for the code table to be verified
} // namespace login

// Type 4 messages: byte 5 the length of the data from byte 6, byte 6 what they carry.
namespace block {
constexpr uint8_t kKeyLength = 17; // what byte + a 16-byte block
constexpr uint8_t kChallenge = 3;  // 8 random bytes from byte 7
constexpr uint8_t kKey = 5;        // a login block or a maintenance key
constexpr uint8_t kDoorCommand = 17;
constexpr uint8_t kSuperModeResponse = 25; // the data length of a super-mode answer to a challenge
constexpr uint8_t kCipherCheck = 26;
constexpr size_t kKeyMessageLength = 24; // [4, U, 255, 24, 0, 17, what, 16 bytes, check]
} // namespace block

// Type 15: the clock request and its answer.
constexpr uint8_t kClockCode = 11;
} // namespace bus

// Text framing of a bus message for a reader attached directly and for Bluetooth: the prefix, then
// two upper-case hexadecimal digits per byte and a line end.
namespace textframe {
inline constexpr char kPrefix[] = "Message:";
inline constexpr int kPrefixLength = 8;
} // namespace textframe

} // namespace vesk
