/*
 * Builds the configurator's command frames and pairs each with the reply code and time it waits
 * for. Each frame is a byte list whose second byte is its own length, e.g. {kSetId, 3, id}.
 * configuratorCommand sends after beginOperation and then waits through WaitReply; the scan, poll
 * and receipt frames are only sent, and their replies are read by the wait loops.
 */
#include "link/Bus.h"

namespace vesk {

bool Bus::configuratorCommand(std::initializer_list<uint8_t> frame, int replyCode, int timeoutMs,
                              Reply& reply) {
    if (!beginOperation())
        return false;
    // A directly attached reader has no configurator: the frame is dropped and the wait stands
    // in for the reply, so callers go on as with a configurator that agreed.
    if (!sendFrame(frame) && !textMode())
        return false;
    // In text mode WaitReply returns true at once for every code but the receipt.
    return WaitReply(replyCode, timeoutMs, reply);
}

bool Bus::ResetConfigurator(int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Purges before each retry so leftovers of a failed attempt are not read as the next
        // reply.
        if (attempt > 0)
            link_->purge();
        Reply r;
        if (configuratorCommand({frame::kReset, 2}, reply::kReset, 50, r))
            return true;
        // A link that is no longer ready ends the attempts early.
        if (!link_->ready())
            return false;
    }
    return false;
}

bool Bus::SetConfiguratorId(uint8_t id) {
    Reply r;
    return configuratorCommand({frame::kSetId, 3, id}, reply::kDevIdSet, 50, r);
}

bool Bus::SetReceiveMode(uint8_t mode) {
    Reply r;
    // Receive mode, like the comparator, is confirmed by the same reply code as setting the ID.
    return configuratorCommand({frame::kReceiveMode, 3, mode}, reply::kDevIdSet, 50, r);
}

bool Bus::SetComparator(uint8_t voltage, uint8_t divider) {
    Reply r;
    return configuratorCommand({frame::kComparator, 4, voltage, divider}, reply::kDevIdSet, 50, r);
}

bool Bus::ReadConfiguratorVersion(Reply& reply) {
    return configuratorCommand({frame::kVersion, 2}, reply::kVersion, 50, reply);
}

bool Bus::ReadConfiguratorSettings(uint8_t address, uint8_t count, Reply& reply) {
    return configuratorCommand({frame::kReadSettings, 4, address, count}, reply::kSettings, 20, reply);
}

bool Bus::MeasureLine(Reply& reply) {
    return configuratorCommand({frame::kMeasureLine, 2}, reply::kLineMeasurement, 100, reply);
}

bool Bus::FetchReaderCard(Reply& reply) {
    return configuratorCommand({frame::kReaderCard, 2}, reply::kReaderCard, 50, reply);
}

bool Bus::StartBusScan(uint8_t first, uint8_t last) {
    return sendFrame({frame::kScan, 4, first, last});
}

bool Bus::StopBusScan() {
    // A range of 0 to 0 stops the scan.
    return sendFrame({frame::kScan, 4, 0, 0});
}

bool Bus::SendPoll() {
    return sendFrame({frame::kPoll, 2});
}

bool Bus::SendReceipt() {
    return sendFrame({frame::kReceipt, 2});
}

bool Bus::SendScanPoll() {
    return sendFrame({frame::kScanPoll, 2});
}

bool Bus::SendMonitorPoll() {
    return sendFrame({frame::kMonitorPoll, 2});
}

} // namespace vesk
