#pragma once

#include "sim/BusMessage.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vesk::sim {

// Faults that strike the answers of units (every message a unit sends except acknowledgements
// and busy messages). States that are not counted (short on line D, a silent unit, the adapter
// pulled out) are switches on the installation, the unit and the adapter.
enum class FaultKind {
    DropAnswer,       // "drop-answer": the answer never reaches the bus
    CorruptCheckByte, // "corrupt-check": the answer's check byte is wrong
    BusyBeforeAnswer, // "busy": a busy message (type 10, byte 5 = ms) first, the answer within it
    LateAnswer,       // "late-answer": the answer comes ms later than usual
};

struct Fault {
    FaultKind kind = FaultKind::DropAnswer;
    int unit = 0;    // unit ID; 0 strikes any unit
    int count = 1;   // answers struck; negative: every answer from now on
    int ms = 150;    // busy: the wait announced; late: the extra delay
    int afterMs = 0; // busy: how long after the usual answer time the busy message goes out
    int skip = 0;    // answers let through untouched before the fault starts to strike
};

// One message as it goes on the wire after the faults: sent delayMs from now.
struct Emission {
    Bytes msg;
    int delayMs = 0;
};

class FaultPlan {
public:
    void add(const Fault& fault) { faults_.push_back(fault); }
    void clear() { faults_.clear(); }
    bool empty() const { return faults_.empty(); }

    // The messages that replace an answer of the given unit due delayMs from now. Each answer
    // is struck by at most one fault, the first that applies.
    std::vector<Emission> apply(int unit, Bytes answer, int delayMs);
    // How often a kind of fault has struck.
    int fired(FaultKind kind) const { return fired_[static_cast<size_t>(kind)]; }

    static QString name(FaultKind kind);
    static std::optional<FaultKind> kindFromName(const QString& name);

private:
    std::vector<Fault> faults_;
    std::array<int, 4> fired_{};
};

} // namespace vesk::sim
