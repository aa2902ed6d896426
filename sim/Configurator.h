#pragma once

#include "sim/Bootloader.h"
#include "sim/Bus.h"
#include "sim/Installation.h"
#include "sim/SimEndpoint.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace vesk::sim {

// The Vesk configurator (versions 1 and 2) with the bus behind it. It takes the PC's frames
// [command, length, data...], answers with reply codes, carries bus messages to the units and
// keeps what the units send until the PC polls for it. Its choices where the PC must cope with
// either are in Installation::behaviour; sim/README.md describes them all.
class Configurator final : public SimEndpoint, private BusListener {
public:
    explicit Configurator(std::shared_ptr<Installation> installation);

    Installation& installation() { return *installation_; }
    Bus& bus() { return bus_; }
    // Its bootloader: a reset listens for "BOOTLDR" before the firmware answers 255.
    Bootloader& bootloader() { return boot_; }

    uint8_t address() const { return installation_->configurator.address; }
    uint8_t receiveMode() const { return receiveMode_; }
    bool monitoring() const { return monitor_; }
    bool scanning() const { return scanning_; }
    size_t queued() const { return queue_.size(); }
    // A new session starts with no half-received frame from the last one.
    void opened(int64_t nowMs) override;
    // The medium its iButton reader saw last: card type code, then the identifier.
    void presentCard(Bytes card) { installation_->configurator.card = std::move(card); }

    struct Stats {
        int frames = 0;
        int unknownFrames = 0; // unknown command or malformed frame, dropped without a reply
        int droppedInput = 0;  // bytes of incomplete frames dropped after a silence
        int receipts = 0;      // [3, 2] from the PC
        int polls = 0;
        int duplicates = 0;    // answers dropped in receive mode 0
        int badCheckBytes = 0; // unit messages dropped for their check byte
        int overflow = 0;      // messages lost because the queue was full
    };
    const Stats& stats() const { return stats_; }

    static constexpr uint8_t kCollectAll = 165;
    static constexpr size_t kQueueLimit = 256;

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;

private:
    void parseInput();
    void handleFrame(std::span<const uint8_t> f);
    void reset();
    void sendBusMessage(std::span<const uint8_t> f);
    void poll();
    void startScan(uint8_t first, uint8_t last);
    void scanStep();
    void finishScan();
    void progress(uint8_t id);
    void afterDelivery();
    void heard(const Bytes& msg, const UnitFirmware* from) override;
    void enqueue(Bytes msg);
    void deliverFront();
    void releaseHeldPoll();
    void reply(Bytes bytes);
    void replyAt(int64_t atMs, Bytes bytes);
    uint8_t pollAgainCode();
    Bytes settingsData() const;
    bool isV2() const { return installation_->configurator.hardware >= 2; }
    void handToBootloader();
    void firmwareStarts(bool updated);

    std::shared_ptr<Installation> installation_;
    Bus bus_;
    Stats stats_;

    Bytes input_;
    uint64_t inputTimer_ = 0;
    uint64_t pullTimer_ = 0; // set once: the pull of ConfiguratorSetup::pullAfterMs

    std::deque<Bytes> queue_; // bus messages for the PC, delivered one per poll
    uint8_t receiveMode_ = 0;
    bool monitor_ = false;
    // Receive mode 0: per ID the PC last sent to, the unit whose messages pass (null until one
    // answers); a second unit sharing the ID is not heard.
    std::map<uint8_t, const UnitFirmware*> answering_;
    struct PendingReceipt {
        uint8_t unit, type, check;
        int64_t until;
    };
    std::deque<PendingReceipt> receipts_;
    int pollAgainCount_ = 0;

    // Held polls (behaviour.holdPolls): answered when a message comes or the wait ends.
    bool pollHeld_ = false;
    int64_t expectUntil_ = 0; // an answer is awaited until then
    int expectFrom_ = -1;
    uint64_t holdTimer_ = 0;

    bool scanning_ = false;
    int scanNext_ = 0, scanLast_ = 0, scanFound_ = 0, scanSinceProgress_ = 0;
    uint64_t scanTimer_ = 0;
    std::optional<uint8_t> pendingProgress_;

    Bootloader boot_;
};

} // namespace vesk::sim
