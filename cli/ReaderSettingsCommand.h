#pragma once

#include "cli/CommandSupport.h"
#include "cli/DeviceRun.h"
#include "cli/FieldCommands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"

#include <functional>
#include <memory>
#include <optional>

namespace vesk::cli {

// "show ID" and "set ID KEY=VALUE..." of a reader type whose settings are one record R, read and
// written as a whole: the words are checked before anything is sent; "set" takes the unit's
// current settings, changes the named ones, writes them and reads them back.
template <class R> struct ReaderSettingsCommand {
    enum class Restart { Never, AfterIdChange, Always };

    int type = 0;
    QString usage;
    const FieldTable<R>& (*fields)() = nullptr;
    std::function<bool(DeviceContext&, size_t index, const QString& password, R& out)> read;
    std::function<bool(DeviceContext&, size_t index, int oldId, const QString& password)> write;
    // The unit restarts after a write (or only to take a new ID) and does not listen meanwhile.
    Restart restart = Restart::Never;
    int restartWaitMs = 500;
    // The record's code table goes into the list with the other settings.
    bool listKeepsCodeTable = true;
    // What a named setting means beyond its field (a value the list file has no key for is then
    // the one to write).
    std::function<void(const QStringList& settings, R&)> afterWords;
};

// The words of "set": a new ID apart, the settings onto the record. The password is not set here:
// a command line is seen by every user of the machine.
template <class R>
bool TakeReaderSetWords(Session& s, const ReaderSettingsCommand<R>& c, const QStringList& words, R& record,
                        std::optional<int>& newId) {
    QStringList settings;
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("Heslo="), Qt::CaseInsensitive)) {
            s.printError(QStringLiteral("Heslo se na příkazové řádce nenastavuje"));
            return false;
        }
        if (word.startsWith(QLatin1String("ID="), Qt::CaseInsensitive)) {
            newId = ParseUnitId(word.mid(3));
            if (!newId) {
                s.printError(QStringLiteral("Chybně zadané ID (1-254)"));
                return false;
            }
        } else {
            settings << word;
        }
    }
    if (!ApplyFieldWords(s, c.fields(), settings, record, {QStringLiteral("ID")}))
        return false;
    if (c.afterWords)
        c.afterWords(settings, record);
    return true;
}

template <class R>
void PrintReaderSettings(Session& s, const ReaderSettingsCommand<R>& c, int id, const R& record) {
    s.print(QStringLiteral("ID=%1").arg(id));
    PrintFields(s, c.fields(), record);
}

template <class R>
int RunReaderSettings(Session& s, const ReaderSettingsCommand<R>& c, const QStringList& args, bool set) {
    const std::optional<int> id = ParseUnitId(args.value(1));
    if (!id) {
        s.printError(c.usage);
        return ExitUsage;
    }
    R wanted;
    std::optional<int> newId;
    if (set && !TakeReaderSetWords(s, c, args.mid(2), wanted, newId))
        return ExitUsage;
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return FinishRun(s, false);
    if (ctx.units[*index].type != c.type) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(c.type));
        return FinishRun(s, false);
    }
    const QString password = ReaderPassword(s, ctx.units[*index]);
    ctx.units[*index].password = password;
    R current;
    if (!c.read(ctx, *index, password, current))
        return FinishRun(s, false);
    if (!set) {
        PrintReaderSettings(s, c, *id, current);
        return FinishRun(s, true);
    }
    // Fields not named keep what the unit holds.
    R written = current;
    TakeReaderSetWords(s, c, args.mid(2), written, newId);
    if (newId && ctx.units.findId(*newId, *index)) {
        s.printError(QStringLiteral("Zařízení s tímto číslem již existuje"));
        return FinishRun(s, false);
    }
    // The record holds the new values only while they are being written; a failed write leaves the
    // unit as it was in the list.
    TSeznamZarizeni& unit = ctx.units[*index];
    const TSeznamZarizeni before = unit;
    unit.settings = std::make_unique<R>(written);
    unit.password = written.Heslo;
    unit.name = written.Popis;
    if (c.listKeepsCodeTable)
        unit.codeTable = written.CodeTable;
    if (newId)
        unit.id = *newId;
    ctx.unitListChanged();
    if (!c.write(ctx, *index, before.id, password)) {
        ctx.units[*index] = before;
        ctx.unitListChanged();
        return FinishRun(s, false);
    }
    using Restart = typename ReaderSettingsCommand<R>::Restart;
    if (c.restart == Restart::Always || (c.restart == Restart::AfterIdChange && newId))
        ctx.clock.sleepMs(c.restartWaitMs);
    R back;
    if (!c.read(ctx, *index, written.Heslo, back))
        return FinishRun(s, false);
    PrintReaderSettings(s, c, ctx.units[*index].id, back);
    if (!(back == written)) {
        s.printError(QStringLiteral("Přečtené nastavení se liší od zapsaného"));
        return FinishRun(s, false);
    }
    return FinishRun(s, true);
}

} // namespace vesk::cli
