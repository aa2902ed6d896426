#pragma once

#include "base/Clock.h"
#include "link/Transport.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace vesk {

// Kind of the selected hardware; also tested as a bit mask (RequireAdapter), so an Ardel 2015
// USB port (5) passes a check for "configurator" (1).
enum AdapterKind : int {
    AdapterNone = 0,
    AdapterConfigurator = 1,
    AdapterUsbRfidReader = 2,
    AdapterArdelV1Usb = 4,
    AdapterArdel2015Usb = 5,
    AdapterBluetooth = 6,
};

// 0: binary configurator frames; 1: "Message:" hex text frames of a directly attached reader.
enum class LinkMode : int { Binary = 0, Text = 1 };

// Receives every frame written and every reply parsed, for `--trace`. Implementations mask
// passwords and key material themselves.
class LinkTrace {
public:
    virtual ~LinkTrace() = default;
    virtual void sent(int64_t ms, std::span<const uint8_t> bytes) = 0;
    virtual void received(int64_t ms, std::span<const uint8_t> bytes) = 0;
    virtual void note(int64_t /*ms*/, const QString& /*text*/) {}
};

// " - Invalid handle..." etc.: the text appended to an operation name in the sticky error.
QString LinkStatusText(FtStatus status);

// The single open USB link with the FTDI driver layer's semantics: one sticky error text that
// makes further reads, writes and queue queries do nothing until it is cleared.
class Link {
public:
    explicit Link(Clock& clock);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    Clock& clock() const { return *clock_; }
    void setClock(Clock& clock) { clock_ = &clock; }

    int adapterKind() const { return adapterKind_; }
    void setAdapterKind(int kind) { adapterKind_ = kind; }
    LinkMode mode() const { return mode_; }
    void setMode(LinkMode mode) { mode_ = mode; }

    // Takes ownership of an opened transport (the "handle"); closes any link open before.
    void attach(std::unique_ptr<Transport> transport);
    Transport* transport() const { return transport_.get(); }

    // Applies baud, data characteristics, flow control and time-outs; false with the error set.
    bool configure(const LineSettings& settings);

    bool isOpen() const { return transport_ != nullptr; } // LinkOpen
    bool ready() const;                                   // LinkReady
    const QString& error() const { return error_; }       // LinkError
    void clearError() { error_.clear(); }                 // ClearLinkError
    // Sets the sticky error to operation + status text; status Ok leaves it unchanged.
    void setError(const QString& operation, FtStatus status);
    void close(); // CloseLink
    void purge(); // PurgeLink: TX, then RX

    int writeRaw(std::span<const uint8_t> bytes); // clears the error first
    int write(std::span<const uint8_t> bytes);    // the inner write: waits until TX is drained
    size_t rxCount();
    size_t txCount();
    // Both read into buf until n bytes are in or budgetMs has elapsed since the call began.
    int readTimed(uint8_t* buf, int n, int budgetMs); // remaining budget, 0 when used up
    int readUpTo(uint8_t* buf, int n, int budgetMs);  // bytes read
    // Both at once, for readers that chain budgets and must know whether a part came short.
    int readTimed(std::span<uint8_t> buf, int budgetMs, int& got);
    // Blocks until bytes wait or timeoutMs passes; the wait loops use it instead of spinning.
    bool waitReadable(int timeoutMs);

    // The driver's own error boxes: off unless a handler is set (the main window switches
    // them off at creation, so callers report errors themselves).
    void setErrorBoxHandler(std::function<void(const QString&)> handler) { errorBox_ = std::move(handler); }

    void setTrace(LinkTrace* trace) { trace_ = trace; }
    LinkTrace* trace() const { return trace_; }
    void traceReceived(std::span<const uint8_t> bytes);
    void traceNote(const QString& text);

private:
    int readLoop(uint8_t* buf, int n, int budgetMs, int& got);

    Clock* clock_;
    std::unique_ptr<Transport> transport_;
    int adapterKind_ = AdapterNone;
    LinkMode mode_ = LinkMode::Binary;
    QString error_;
    std::function<void(const QString&)> errorBox_;
    LinkTrace* trace_ = nullptr;
};

} // namespace vesk
