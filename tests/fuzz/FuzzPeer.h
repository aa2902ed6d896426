#pragma once

// The far end of a request/reply link, played by the fuzz input: every frame the program writes
// takes the next reply from the input, so the fuzzer steers each answer on its own instead of
// hoping a stream lines up with the purges. Time is virtual: time-outs cost nothing.
//
// Input layout: the first byte chooses the user's answers (FuzzInteraction), then one reply per
// write: a header byte h, then h & 0x7F bytes of reply. With bit 7 set, a delay byte follows the
// header: the reply arrives that many milliseconds after the write. Two lengths are commands
// instead of replies: 0x7E hides the progress window (the user's Stop), 0x7F fails the adapter
// (pulled out) for every later call. When the input is used up the peer stays silent.
#include "base/Clock.h"
#include "base/Interaction.h"
#include "link/Link.h"
#include "link/TraceFormat.h"
#include "link/Transport.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace vesk::fuzz {

class FuzzProgress final : public Progress {
public:
    void show() override { shown_ = true; }
    void hide() override { shown_ = false; }
    bool shown() const override { return shown_; }
    void setCaption(const QString&) override {}
    void setSecondVisible(bool v) override { second_ = v; }
    bool secondVisible() const override { return second_; }
    void setMaximum(Gauge, int) override {}
    void setPosition(Gauge, int) override {}
    int position(Gauge) const override { return 0; }

private:
    bool shown_ = false;
    bool second_ = false;
};

// The user: each question takes one bit of the answer byte (set: go on, Yes / Retry / Ignore),
// and after eight questions the answer is always to stop, so that no retry loop outlasts the
// input. Password prompts are answered with a fixed password on a set bit, cancelled otherwise.
class FuzzInteraction final : public Interaction {
public:
    explicit FuzzInteraction(uint8_t answers) : answers_(answers) {}
    void message(MessageKind, const QString&, const QString&) override {}
    Answer ask(const QString&, Buttons buttons, MessageKind) override {
        const bool goOn = nextBit();
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return goOn ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return goOn ? Answer::Yes : Answer::No;
        case Buttons::YesNoAbort:
            return goOn ? Answer::Yes : Answer::Abort;
        case Buttons::AbortRetry:
            return goOn ? Answer::Retry : Answer::Abort;
        case Buttons::AbortRetryIgnore:
            return goOn ? ((asked_ & 1) ? Answer::Ignore : Answer::Retry) : Answer::Abort;
        }
        return Answer::Abort;
    }
    std::optional<PasswordReply> askPassword(const PasswordRequest&) override {
        if (!nextBit())
            return std::nullopt;
        return PasswordReply{QStringLiteral("heslo"), std::nullopt};
    }
    Progress& progress() override { return progress_; }
    FuzzProgress& fuzzProgress() { return progress_; }

private:
    bool nextBit() {
        const int n = asked_++;
        return n < 8 && ((answers_ >> n) & 1);
    }
    uint8_t answers_;
    int asked_ = 0;
    FuzzProgress progress_;
};

class ReplyPerWriteTransport final : public Transport {
public:
    ReplyPerWriteTransport(VirtualClock& clock, std::span<const uint8_t> input, FuzzProgress& progress)
        : clock_(clock), input_(input), progress_(progress) {}

    FtStatus configure(const LineSettings&) override { return failed_ ? FtStatus::IoError : FtStatus::Ok; }
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override {
        sent = 0;
        if (failed_)
            return FtStatus::IoError;
        sent = data.size();
        if (!data.empty())
            scheduleNextReply();
        return failed_ ? FtStatus::IoError : FtStatus::Ok;
    }
    FtStatus read(std::span<uint8_t> data, size_t& got) override {
        got = 0;
        if (failed_)
            return FtStatus::IoError;
        release();
        got = std::min(data.size(), rx_.size());
        std::copy_n(rx_.begin(), got, data.begin());
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(got));
        return FtStatus::Ok;
    }
    FtStatus queueStatus(size_t& rx, size_t& tx) override {
        tx = 0;
        rx = 0;
        if (failed_)
            return FtStatus::IoError;
        release();
        rx = rx_.size();
        return FtStatus::Ok;
    }
    FtStatus purge(bool rx, bool) override {
        if (failed_)
            return FtStatus::IoError;
        release();
        if (rx)
            rx_.clear();
        return FtStatus::Ok;
    }
    bool waitReadable(int timeoutMs) override {
        release();
        if (!rx_.empty())
            return true;
        const int64_t until = clock_.nowMs() + std::max(timeoutMs, 1);
        clock_.advanceTo(pending_.empty() ? until : std::min(until, pending_.front().at));
        release();
        return !rx_.empty();
    }
    FtStatus close() override { return FtStatus::Ok; }

private:
    struct Pending {
        int64_t at;
        std::span<const uint8_t> bytes;
    };
    void scheduleNextReply() {
        if (at_ >= input_.size())
            return;
        const uint8_t header = input_[at_++];
        const size_t length = header & 0x7F;
        int delay = 0;
        if ((header & 0x80) && at_ < input_.size())
            delay = input_[at_++];
        if (length == 0x7E) {
            progress_.hide();
            return;
        }
        if (length == 0x7F) {
            failed_ = true;
            return;
        }
        const size_t n = std::min(length, input_.size() - at_);
        const int64_t due = std::max(clock_.nowMs() + delay, pending_.empty() ? 0 : pending_.back().at);
        pending_.push_back({due, input_.subspan(at_, n)});
        at_ += n;
    }
    void release() {
        while (!pending_.empty() && pending_.front().at <= clock_.nowMs()) {
            rx_.insert(rx_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
            pending_.pop_front();
        }
    }

    VirtualClock& clock_;
    std::span<const uint8_t> input_;
    FuzzProgress& progress_;
    size_t at_ = 0;
    std::deque<Pending> pending_;
    std::deque<uint8_t> rx_;
    bool failed_ = false;
};

// The trace of --trace, decoding every frame as the link's kind frames it; a reply is decoded,
// and masked, by the request it answers.
class DecodingTrace final : public LinkTrace {
public:
    explicit DecodingTrace(const Link& link) : link_(link) {}
    void sent(int64_t, std::span<const uint8_t> b) override {
        request_.assign(b.begin(), b.end());
        (void)trace::DescribeSent(b, wire());
    }
    void received(int64_t, std::span<const uint8_t> b) override {
        (void)trace::DescribeReceived(b, wire(), request_);
    }

private:
    trace::Wire wire() const { return trace::WireFor(link_.adapterKind(), link_.mode()); }
    const Link& link_;
    std::vector<uint8_t> request_;
};

} // namespace vesk::fuzz
