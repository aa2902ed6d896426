#pragma once

#include "shell/ShellOperations.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace vesk {
class UnitList;
struct TSeznamZarizeni;
} // namespace vesk

namespace vesk::cli {

class Session;

// What the device commands share: the run's settings, the unit an ID names, and the unit list
// that -o saves afterwards.

// The options, the password, the code table and the saved list (--list) into the run's context,
// then the adapter opened; false after a message.
bool PrepareDeviceRun(Session& session);

// The list index of the unit with this ID: listed, or asked for its type on the bus (or the
// direct link) and listed now. Nothing after a message when it does not answer or its type is
// not handled.
std::optional<size_t> UnitIndex(Session& session, int id);

// A reader's password as the run knows it: --password or --password-file, else the one the list
// holds for the unit, else the current one.
QString ReaderPassword(Session& session, const TSeznamZarizeni& unit);

// Whether a command searched the bus for its list.
enum class ListSearch {
    None,     // the list was given (--list) or is not what the command is about
    Complete, // the search ran to its end: the list it found is a result of its own
    CutShort, // the search did not run to its end (adapter pulled, no answer): units may be missing
};

// How a device command ended, for the list that -o saves.
struct RunResult {
    bool ok = false; // everything asked for was done
    ListSearch search = ListSearch::None;
    std::vector<UnitOutcome> units; // a command over several units: what each achieved
};

// A multi-unit command saves only what succeeded: every unit whose work failed gets back the record
// it had in `before` (the list as the work began; none when it was not listed then).
void KeepRecordsOfFailedUnits(UnitList& units, const UnitList& before,
                              const std::vector<UnitOutcome>& outcomes);

// The exit code, after saving the list to -o when that holds nothing the units did not confirm. The
// user named the file, so it is replaced (atomically) without a question. A command that failed
// leaves the file as it was, and so does a search that did not run to its end unless
// --partial-ok asks for the partial list; a command over several units saves when any succeeded and
// names the units whose records in the file are not current; a complete search saves what it found.
int FinishRun(Session& session, const RunResult& result);
inline int FinishRun(Session& session, bool ok) {
    return FinishRun(session, RunResult{ok, ListSearch::None, {}});
}

} // namespace vesk::cli
