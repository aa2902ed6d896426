/*
 * Reads one listed unit from the bus into its list record, handling controllers and other types
 * differently. A controller gets a firmware date check, its card capacity from the memory size,
 * super mode, and then the parts chosen in the options through ReadControllerParts. Any other type
 * reads itself through its registry readUnit slot. A missing registry slot is reported to the user
 * as not available rather than failing silently.
 */
#include "session/DeviceContext.h"
#include "shell/ShellInternals.h"
#include "shell/ShellOperations.h"
#include "unitlist/UnitTypeRegistry.h"
#include "link/UnitTypes.h"
#include "controllers/ControllerAccess.h"
#include "session/SessionQuestions.h"

#include <QStringList>

namespace vesk {

namespace {
// ReadMemorySize divided by this gives the card capacity, so 8192 bytes mean 256 cards.
constexpr int kCardSlotBytes = 32;

// Packs a date into one number that orders like the date for months 1..12 and days 1..31. For
// example, month 12, day 31 gives year*384+415, which is still below (year+1)*384+33 for month 1,
// day 1 of the next year.
int dateValue(int year, int month, int day) {
    return year * 384 + month * 32 + day;
}
} // namespace

void CheckControllerVersion(DeviceContext& ctx, int unit) {
    const UnitVersion v = ctx.bus.QueryVersion(unit);
    if (v.result != BusOk) {
        ctx.ui.message(MessageKind::Error,
                       QStringLiteral("Selhalo zjištění verze. Nemohu zjistit, je-li zařízení podporováno, "
                                      "předpokládám že ano."),
                       QStringLiteral("Chyba"));
        return;
    }
    // This is only a warning: the read goes on with old firmware, just as it does when the version
    // query fails.
    if (dateValue(v.year, v.month, v.day) < dateValue(2012, 8, 13))
        ctx.ui.showWarning(QStringLiteral("Nekompatibilní verze firmware zařízení č.%1!\r\nJsou možná dvě "
                                          "řešení:\r\na) Použijte starší ovládací program\r\nb) Proveďte "
                                          "upgrade firmwaru na verzi 13.8.2012 a novější")
                               .arg(unit));
}

bool ReadControllerParts(DeviceContext& ctx, size_t index) {
    const int type = ctx.units[index].type;
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(type);
    struct Wanted {
        bool asked;
        UnitPart part;
        const char* genitive;
    };
    const Wanted parts[] = {
        {ctx.options.records, UnitPart::Records, "záznamů"},
        {ctx.options.cards, UnitPart::Cards, "karet"},
        {ctx.options.config, UnitPart::Config, "konfigurace"},
    };
    bool ok = true;
    QStringList missing;
    for (const Wanted& w : parts) {
        if (!w.asked)
            continue;
        // Records use the type's own readRecords slot when there is one; otherwise they fall
        // through to readPart like the other parts.
        if (w.part == UnitPart::Records && entry && entry->readRecords) {
            if (!entry->readRecords(ctx, ctx.units, index))
                ok = false;
            continue;
        }
        // Parts with no slot, and every part of a type missing from the registry, are collected so
        // that one warning names them all.
        if (!entry || !entry->readPart) {
            missing << QString::fromUtf8(w.genitive);
            ok = false;
            continue;
        }
        if (!entry->readPart(ctx, ctx.units, index, w.part)) {
            ok = false;
            continue;
        }
        // After the configuration is read, the unit takes the session's current code table. If
        // codeTableIsZero still holds for it, the code table part is read from the unit too.
        if (w.part == UnitPart::Config) {
            TSeznamZarizeni& unit = ctx.units[index];
            copyCurrentCodeTable(ctx.currentCodeTable, unit);
            if (codeTableIsZero(unit) && !entry->readPart(ctx, ctx.units, index, UnitPart::CodeTable))
                ok = false;
        }
    }
    if (!missing.isEmpty())
        ctx.ui.showWarning(QStringLiteral("Zařízení %1: čtení %2 zatím není k dispozici, nebylo načteno.")
                               .arg(ctx.units[index].id)
                               .arg(missing.join(QStringLiteral(", "))));
    return ok;
}

bool ReadUnit(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size())
        return false;
    {
        TSeznamZarizeni& unit = ctx.units[index];
        const QString name = ctx.bus.ReadUnitName(unit.id);
        if (!name.isEmpty())
            unit.name = name;
        // Old card, record and address data are dropped before reading, so a failed read leaves an
        // emptied record rather than stale contents; a blank name keeps the listed one.
        unit.btAddress.clear();
        unit.cardCapacity = 0;
        unit.cards.clear();
        unit.records.clear();
    }
    // The list view is refreshed twice: once with the cleared record and once after the read.
    ctx.unitListChanged();

    const int id = ctx.units[index].id;
    const int type = ctx.units[index].type;
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(type);
    bool ok = false;
    if (entry && entry->isController()) {
        CheckControllerVersion(ctx, id);
        // The capacity is set before the parts are read.
        ctx.units[index].cardCapacity = static_cast<int32_t>(ctx.bus.ReadMemorySize(id) / kCardSlotBytes);
        EnterSuperMode(ctx, index);
        ok = ReadControllerParts(ctx, index);
        // Ends configuration only when the auto-end option is on; the result of this call does not
        // affect ok.
        if (ctx.options.autoEnd)
            ctx.bus.EndConfiguration(id);
    } else {
        // Reader types read themselves through their registry slot.
        if (entry && entry->readUnit) {
            ok = entry->readUnit(ctx, ctx.units, index);
        } else {
            ctx.ui.showWarning(NotAvailableText(id, type, false));
        }
    }
    ctx.unitListChanged();
    return ok;
}

} // namespace vesk
