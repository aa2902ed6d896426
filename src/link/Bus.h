#pragma once

#include "link/BusMessage.h"
#include "link/Link.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vesk {

class Interaction;

// Results of the bus operations (they never throw).
enum BusResult : int {
    BusOk = 0,
    BusNotReady = -1,
    BusNoAnswer = -2,
    BusNoVersion = -4,
    BusShortOnLineD = -5,
    BusPasswordNeeded = -6,
};

struct UnitVersion {
    int result = BusNoAnswer; // BusOk, BusNoVersion, BusNoAnswer, BusShortOnLineD, BusNotReady
    int day = 0;
    int month = 0;
    int year = 0;
};

// Unit clock as read with ReadUnitClock; all zero when the unit did not answer.
struct UnitClock {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 0;
    int weekday = 0; // 0 = Sunday .. 6 = Saturday
    int month = 0;
    int year = 0; // with 2000 added when read
};

// Extra conditions of pass-through variants on the answer.
struct PassThroughMatch {
    std::optional<uint8_t> byte6;
    std::optional<uint8_t> sequence;
};

// The configurator protocol on the one open link: frames, the reply reader, the waiting rules
// and every single-request bus operation. Block loops (EEPROM/FLASH transfer), logins and
// searches are built from these. Not thread-safe: one operation at a time on the link thread.
class Bus {
public:
    Bus(Link& link, Interaction& ui);

    Link& link() const { return *link_; }
    Interaction& ui() const { return *ui_; }

    // Set by a reply 17 reporting a short circuit on data line D; failing operations then
    // report BusShortOnLineD instead of BusNoAnswer.
    bool ShortOnLineD() const { return shortOnLineD_; }
    void setShortOnLineD(bool value) { shortOnLineD_ = value; }
    // Applies the reply-17 rule to a reply just read (scan loops read replies themselves).
    void updateShortOnLineD(int code, const Reply& reply);
    static bool isShortOnLineD(int code, const Reply& reply);

    // --- Frames and replies -----------------------------------------------------------------
    // Binary mode writes bytes 0..frame[1]-1; text mode sends only command 1 frames, as
    // "Message:" + hex + LF. Empties the link error first. False when nothing went out.
    bool SendCommand(std::span<const uint8_t> frame);
    // A complete bus message behind a fresh header [1, N+4, 5, X].
    bool SendBusMessage(std::span<const uint8_t> message, uint8_t x);
    // One configurator reply: its code (or -1 when nothing is waiting or a message was
    // dropped) and the payload bytes that the code hands to the caller.
    int PrectiPrikaz(Reply& reply);

    // --- Waits --------------------------------------------------------------------------------
    bool WaitReply(int code, int timeoutMs, Reply& reply);
    bool WaitMessage(int type, int unit, int timeoutMs, Reply& message);
    bool WaitAnswer(int code, int unit, int timeoutMs, Reply& message, bool pollFirst);
    bool WaitAck(int timeoutMs, std::span<const uint8_t> sent);
    bool ListenBus(int type, int unit, Reply& message);

    // --- Configurator commands ----------------------------------------------------------------
    // [0, 2], reply 255 within 50 ms, asked up to `attempts` times (the link purged between them).
    bool ResetConfigurator(int attempts = 1);
    // A configurator still busy on the bus after a unit's late or lost answer can let a reset go
    // unanswered: before unit work it is asked this many times before it counts as silent.
    static constexpr int kResetAttempts = 3;
    bool SetConfiguratorId(uint8_t id);                   // [5, 3, id], reply 1 within 50 ms
    bool SetReceiveMode(uint8_t mode);                    // [9, 3, m], reply 1 within 50 ms
    bool SetComparator(uint8_t voltage, uint8_t divider); // [18, 4, v, d], reply 1 within 50 ms
    // [4, 2], reply 10 within 50 ms: year-2000, month, day in reply[0..2].
    bool ReadConfiguratorVersion(Reply& reply);
    bool ReadConfiguratorSettings(uint8_t address, uint8_t count, Reply& reply); // [20,4,a,n] -> 15
    bool MeasureLine(Reply& reply);                 // [22, 2], reply 16 within 100 ms
    bool FetchReaderCard(Reply& reply);             // [23, 2], reply 23 within 50 ms
    bool StartBusScan(uint8_t first, uint8_t last); // [25, 4, first, last]
    bool StopBusScan();                             // [25, 4, 0, 0]
    bool SendPoll();                                // [2, 2]
    bool SendReceipt();                             // [3, 2]
    bool SendScanPoll();                            // [8, 2]
    bool SendMonitorPoll();                         // [28, 2]

    // --- Bus operations (single requests with their retries) ---------------------------------
    int EnterConfig(int unit);
    // Passwords of more than 245 bytes (241 through the configurator, whose frame length
    // must fit a byte too) are refused with BusPasswordNeeded without sending.
    int LoginUnit(int unit, const QByteArray& password);
    int LeaveConfig(int unit);
    int ClearUnitAccess(int unit);
    bool RestartUnit(int unit);
    // Queries that change nothing in the unit are sent again, like the blocks of a transfer, when
    // their answer is lost; a search that asks IDs where mostly nobody answers sends once.
    static constexpr int kQuerySends = 5;
    int QueryUnitType(int unit, int sends = kQuerySends);
    UnitVersion QueryVersion(int unit);
    // Block requests; the answer is left in `answer`, its data through AnswerData().
    int ReadEepromBlock(int unit, uint16_t address, uint8_t count, Reply& answer);
    int WriteEepromBlock(int unit, uint16_t address, std::span<const uint8_t> data, int blockSize);
    int ReadFlashBlock(uint8_t source, int unit, uint16_t address, uint8_t blockSize, uint8_t blockIndex,
                       Reply& answer);
    int WriteFlashBlock(int unit, uint16_t address, std::span<const uint8_t> data, int answerCode);
    bool EndFlashWrite(uint8_t source, int unit, int answeringUnit, uint16_t address, int answerCode);
    int ReadMemory32Block(int unit, uint32_t address, uint8_t count, Reply& answer);
    bool WriteFlash32Piece(int unit, uint32_t address, std::span<const uint8_t> data32);
    bool CommitFlashPage(int unit, int answeringUnit, uint32_t pageAddress);
    int ReadRecordsBlock(int unit, uint32_t address, uint8_t count, Reply& answer);
    bool EraseRecordsRequest(int unit, int answerCode);
    bool ConfigWriteStart(int unit, uint32_t value);
    bool WriteConfigBlock(int unit, uint16_t address, std::span<const uint8_t> data);
    bool SendPassThrough(int unit, std::span<const uint8_t> body, int timeoutMs, Reply& answer,
                         const PassThroughMatch& match = {}, uint8_t sequence = 0);
    UnitClock ReadUnitClock(int unit);
    QString ReadUnitName(int unit);
    uint32_t ReadMemorySize(int unit);
    int64_t ReadCardCount(int unit);
    bool SendShortCommand(int unit, uint8_t command, uint8_t value);
    bool SendShortCommandAcked(int unit, uint8_t command, uint8_t value);
    // Short command 5 with level 0: the unit leaves configuration mode.
    bool EndConfiguration(int unit);
    // Sets the check byte of the caller's complete message and sends it.
    bool SendRawMessage(std::span<uint8_t> message, uint8_t x);

    // Asks the unit for its type and version and reports the outcome in a message box.
    bool CheckUnit(int unit, int expectedType, const QString& expectedName);

    // Data bytes of an answer: the count at countAt, the data from dataAt, clamped to what the
    // message holds before its check byte.
    static std::span<const uint8_t> AnswerData(const Reply& answer, size_t countAt, size_t dataAt);

private:
    // The link check every bus operation starts with: a pulled adapter stays "not ready"; any
    // other sticky error is emptied.
    bool beginOperation();
    // A one-byte command whose unit answers 7; the result as request() gives it.
    int commandAnsweredBy7(int unit, uint8_t command, int timeoutMs, int sends);
    int failure() const { return shortOnLineD_ ? BusShortOnLineD : BusNoAnswer; }
    bool sendFrame(std::initializer_list<uint8_t> frame);
    bool configuratorCommand(std::initializer_list<uint8_t> frame, int replyCode, int timeoutMs,
                             Reply& reply);
    // Sends `message` up to `sends` times, each time waiting timeoutMs for an answer from
    // `unit` with answer code `code` (0: any) that `accept` (when given) takes.
    int request(std::span<const uint8_t> message, uint8_t x, int code, int unit, int timeoutMs, int sends,
                Reply& answer, const std::function<bool(const Reply&)>& accept = {});
    std::vector<uint8_t> requestMessage(int unit, std::span<const uint8_t> body, uint8_t sequence = 0,
                                        uint8_t type = bus::kTypeRequest,
                                        uint8_t source = bus::kPcAddress) const;
    // WaitMessage and WaitAnswer: polls, receipts, busy extension and late reply 4.
    bool waitMessages(const std::function<bool(const Reply&)>& matches, int timeoutMs, Reply& message,
                      bool pollFirst);
    // "Message:" + the message's N bytes in hex + LF.
    bool sendText(std::span<const uint8_t> message);
    int readTextReply(Reply& reply);
    void reportUnknownReply(int code);
    // Blocks until a reply may be waiting or the deadline passes; false when the link died.
    bool idle(int64_t remainingMs);
    bool textMode() const { return link_->mode() == LinkMode::Text; }

    Link* link_;
    Interaction* ui_;
    bool shortOnLineD_ = false;
};

} // namespace vesk
