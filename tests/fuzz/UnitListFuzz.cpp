// ".seznam" files and the INI text under them, as they come from disk: load, save, load again.
// The second load must hold what the first did, both as INI (sections, keys, values, in order) and
// as a unit list; a difference would change a user's file a little more on every save.
#include "base/IniFile.h"
#include "program/UnitTypeList.h"
#include "unitlist/UnitListFile.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/CteckaRT37.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vesk;

void require(bool ok) {
    if (!ok)
        std::abort();
}

void requireSameIni(const IniFile& a, const IniFile& b) {
    require(a.sections() == b.sections());
    for (const QString& section : a.sections()) {
        const QStringList keys = a.keys(section);
        require(keys == b.keys(section));
        for (const QString& key : keys)
            require(a.readString(section, key) == b.readString(section, key));
    }
}

bool sameTimestamp(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

void requireSameUnits(const UnitList& a, const UnitList& b) {
    require(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const TSeznamZarizeni& x = a[i];
        const TSeznamZarizeni& y = b[i];
        require(x.id == y.id && x.type == y.type && x.btAddress == y.btAddress);
        require(x.name == y.name && x.password == y.password && x.codeTable == y.codeTable);
        require(bool(x.settings) == bool(y.settings));
        if (const auto* rt37 = x.settingsAs<TCteckaRT37>())
            require(y.settingsAs<TCteckaRT37>() && *rt37 == *y.settingsAs<TCteckaRT37>());
        require(x.keptKeys == y.keptKeys);
        // Only a controller writes its configuration, cards and records; other units read them
        // from whatever keys their section has (their own "Config1", say) and never save them.
        const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(x.type);
        if (!entry || !entry->isController())
            continue;
        require(x.config == y.config && x.cards == y.cards);
        require(x.records.size() == y.records.size());
        for (size_t r = 0; r < x.records.size(); ++r) {
            const TPristup& p = x.records[r];
            const TPristup& q = y.records[r];
            require(p.event == q.event && p.cardType == q.cardType && p.reader == q.reader && p.id == q.id &&
                    p.name == q.name && sameTimestamp(p.timestamp, q.timestamp));
        }
    }
}

// A file may announce tens of thousands of cards in a few bytes; reading such a table is linear
// and teaches the fuzzer nothing, but costs it seconds per input.
bool smallTables(const IniFile& ini) {
    int64_t entries = 0;
    for (int id = 1; id <= 255; ++id) {
        const QString section = unitSectionName(id);
        if (!ini.sectionExists(section))
            continue;
        entries += std::max(ini.readInteger(section, QStringLiteral("PocetKaret"), 0), 0);
        entries += std::max(ini.readInteger(section, QStringLiteral("PocetPristupu"), 0), 0);
    }
    return entries <= 2048;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterUnitTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    IniFile first;
    first.parse(text);
    for (const auto ending : {IniFile::LineEnding::CrLf, IniFile::LineEnding::Lf}) {
        const QByteArray saved = first.serialize(ending);
        IniFile second;
        second.parse(saved);
        requireSameIni(first, second);
        require(second.serialize(ending) == saved);
    }

    if (!smallTables(first))
        return 0;
    const UnitList list = unitListFromIni(first);
    const QByteArray saved = unitListToIni(list).serialize();
    IniFile savedIni;
    savedIni.parse(saved);
    const UnitList again = unitListFromIni(savedIni);
    requireSameUnits(list, again);
    require(unitListToIni(again).serialize() == saved);
    return 0;
}
