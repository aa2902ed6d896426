#pragma once

#include "units/rt37/CteckaRT37.h"

#include <QString>

namespace vesk {

class UnitTypeRegistry;

// The RT37 reader's one registration: its settings record, unit-list keys and device operations.
void RegisterRt37(UnitTypeRegistry& registry);

// The unit-list keys of the record, in file order, with their defaults. V is IniKeyWriter or
// IniKeyReader; R is the record (const for writing).
template <class V, class R> void visitRt37Keys(V& v, R& r) {
    static const TCteckaRT37 d;
    v.integer(QStringLiteral("TargetID"), r.TargetID, d.TargetID);
    v.integer(QStringLiteral("CasZakmitu"), r.CasZakmitu, d.CasZakmitu);
    v.integer(QStringLiteral("Config1"), r.Config1, d.Config1);
    v.integer(QStringLiteral("AutoOpen"), r.AutoOpen, d.AutoOpen);
    v.integer(QStringLiteral("CasRele"), r.CasRele, d.CasRele);
    v.integer(QStringLiteral("sndAutoOpen"), r.sndAutoOpen, d.sndAutoOpen);
    v.integer(QStringLiteral("sndOpen"), r.sndOpen, d.sndOpen);
    v.integer(QStringLiteral("DefaultLED"), r.DefaultLED, d.DefaultLED);
}

} // namespace vesk
