// Configurator replies and "Message:" text as they come off the wire, in both link modes, and an
// Ardel 2015 controller's direct link (raw messages on USB, "Message:" text over Bluetooth), with
// the trace decoder looking at everything: nothing may read outside a buffer or hang.
#include "base/Interaction.h"
#include "link/ArdelDirectLink.h"
#include "link/Bus.h"
#include "link/Link.h"
#include "link/TraceFormat.h"

#include <algorithm>
#include <array>
#include <deque>

namespace {

using namespace vesk;

// The peer: the fuzz input, arriving a few bytes per millisecond.
class InputTransport final : public Transport {
public:
    // Copies the input into a deque, so read can drop bytes from the front as they are taken.
    InputTransport(VirtualClock& clock, const uint8_t* data, size_t size)
        : clock_(clock), data_(data, data + size) {}
    FtStatus configure(const LineSettings&) override { return FtStatus::Ok; }
    // Every request is accepted whole and discarded; the replies never depend on what the program
    // sends.
    FtStatus write(std::span<const uint8_t> d, size_t& sent) override {
        sent = d.size();
        return FtStatus::Ok;
    }
    // Hands over at most the bytes that have arrived by now and adds them to consumed_, which
    // moves the arrival window forward.
    FtStatus read(std::span<uint8_t> d, size_t& got) override {
        got = std::min(d.size(), available());
        std::copy_n(data_.begin(), got, d.begin());
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(got));
        consumed_ += got;
        return FtStatus::Ok;
    }
    FtStatus queueStatus(size_t& rx, size_t& tx) override {
        rx = available();
        tx = 0;
        return FtStatus::Ok;
    }
    // Clearing the receive side drops only what has already arrived, and later input still comes
    // in. Counting the dropped bytes as consumed keeps the arrival window in step.
    FtStatus purge(bool rx, bool) override {
        if (rx) {
            const size_t n = available();
            data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(n));
            consumed_ += n;
        }
        return FtStatus::Ok;
    }
    // Sleeping on the virtual clock costs no real time. Sleeping at least 1 ms means even a zero
    // time-out lets eight more bytes arrive.
    bool waitReadable(int timeoutMs) override {
        if (available() > 0)
            return true;
        clock_.sleepMs(std::max(timeoutMs, 1));
        return available() > 0;
    }
    FtStatus close() override { return FtStatus::Ok; }
    bool drained() const { return data_.empty(); }

private:
    // 8 bytes are there at time 0 and 8 more arrive each millisecond. At 3 ms, 32 have arrived;
    // with 20 consumed, 12 are available, never more than are left.
    size_t available() const {
        const size_t arrived = static_cast<size_t>(clock_.nowMs()) * 8 + 8;
        return std::min(data_.size(), arrived > consumed_ ? arrived - consumed_ : 0);
    }
    VirtualClock& clock_;
    std::deque<uint8_t> data_;
    size_t consumed_ = 0;
};

class NullProgress final : public Progress {
public:
    void show() override {}
    void hide() override {}
    bool shown() const override { return false; }
    void setCaption(const QString&) override {}
    void setSecondVisible(bool) override {}
    bool secondVisible() const override { return false; }
    void setMaximum(Gauge, int) override {}
    void setPosition(Gauge, int) override {}
    int position(Gauge) const override { return 0; }
};

// Every question is answered Abort and every password prompt is cancelled, so the code under test
// takes its give-up paths.
class Silent final : public Interaction {
public:
    void message(MessageKind, const QString&, const QString&) override {}
    Answer ask(const QString&, Buttons, MessageKind) override { return Answer::Abort; }
    std::optional<PasswordReply> askPassword(const PasswordRequest&) override { return std::nullopt; }
    Progress& progress() override { return progress_; }

private:
    NullProgress progress_;
};

class DecodingTrace final : public LinkTrace {
public:
    explicit DecodingTrace(const Link& link) : link_(link) {}
    void sent(int64_t, std::span<const uint8_t> b) override { decode(b, true); }
    void received(int64_t, std::span<const uint8_t> b) override { decode(b, false); }

private:
    // The wire is looked up per frame because the adapter kind and mode change during a run. Each
    // frame also goes through the bus-message decoder, and all results are discarded.
    void decode(std::span<const uint8_t> b, bool sent) {
        const auto wire = trace::WireFor(link_.adapterKind(), link_.mode());
        (void)(sent ? trace::DescribeSent(b, wire) : trace::DescribeReceived(b, wire));
        (void)trace::DescribeBusMessage(b);
    }
    const Link& link_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    VirtualClock clock;
    Link link(clock);
    Silent ui;
    Bus bus(link, ui);
    DecodingTrace trace(link);
    link.setTrace(&trace);
    // Bit 0 picks text or binary mode, bit 1 the adapter, bits 2 and 3 the final waits, and bit 4
    // the direct link.
    const uint8_t mode = data[0];
    auto transport = std::make_unique<InputTransport>(clock, data + 1, size - 1);
    // Kept before ownership moves into the link, so the loops can stop once the input is drained.
    InputTransport* input = transport.get();
    link.attach(std::move(transport));
    link.setAdapterKind((mode & 2) ? AdapterArdel2015Usb : AdapterConfigurator);
    link.setMode((mode & 1) ? LinkMode::Text : LinkMode::Binary);

    if (mode & 16) {
        // The direct link: whatever arrives is taken as the controller's answers.
        link.setAdapterKind((mode & 2) ? AdapterBluetooth : AdapterArdel2015Usb);
        ArdelLink ardel(link, bus, ui);
        Reply m;
        // At most 64 receives, so a peer that keeps sending cannot keep the run going.
        for (int rounds = 0; rounds < 64 && !input->drained(); ++rounds) {
            (void)ardel.ArdelReceive(m, 20);
            (void)Bus::AnswerData(m, 10, 11);
        }
        (void)ardel.ArdelReadIdAndName(1);
        std::array<uint8_t, 96> buffer{};
        (void)ardel.ArdelReadMemory32(1, 0, buffer);
        (void)ardel.ArdelReadCards(1, 3);
        // Detached before the trace goes out of scope, as at the end of the other path.
        link.setTrace(nullptr);
        return 0;
    }

    Reply reply;
    // Bounded by 4096 rounds as well as by the drained input.
    for (int rounds = 0; rounds < 4096 && !input->drained(); ++rounds) {
        const int code = bus.PrectiPrikaz(reply);
        bus.updateShortOnLineD(code, reply);
        (void)Bus::AnswerData(reply, 8, 9);
        (void)Bus::AnswerData(reply, 10, 11);
        (void)GetLe32(reply, 6);
        // After a negative code, waiting up to 5 ms of virtual time lets more input arrive before
        // the next read.
        if (code < 0)
            link.waitReadable(5);
    }
    // The waits over whatever is left.
    Reply m;
    if (mode & 4)
        bus.WaitMessage(0, 0, 50, m);
    if (mode & 8)
        bus.ListenBus(4, 0, m);
    // The trace is declared after the link and so is destroyed first; detaching it here leaves the
    // link no pointer to it.
    link.setTrace(nullptr);
    return 0;
}
