/*
 * Builds the RT37 field table once and hands the same table to every caller. Rt37Codec maps image
 * bytes 1..8 to the fields in this table's order, and DecodeRt37Image refuses any image unless the
 * table holds exactly eight fields, so adding or reordering a field changes the EEPROM layout.
 */
#include "units/rt37/Rt37Fields.h"

namespace vesk {

const FieldTable<TCteckaRT37>& Rt37Fields() {
    using R = TCteckaRT37;
    // A function-local static: the chain runs only on the first call.
    static const FieldTable<R> table =
        FieldTable<R>()
            .number(QStringLiteral("TargetID"), &R::TargetID, 0, 255, QStringLiteral("Oznamovat"))
            .control(QStringLiteral("TargetIDEdit"))
            .number(QStringLiteral("CasZakmitu"), &R::CasZakmitu, 1, 255,
                    QStringLiteral("Čas zákmitů vstupů"))
            .control(QStringLiteral("CasZakmituEdit"))
            .flags(QStringLiteral("Config1"), &R::Config1, 0, 31,
                   {{QStringLiteral("AjeVstupCB"), Rt37AIsInput},
                    {QStringLiteral("BjeVstupCB"), Rt37BIsInput},
                    {QStringLiteral("AutoOpenACB"), Rt37AutoOpenA},
                    {QStringLiteral("AutoOpenBCB"), Rt37AutoOpenB},
                    {QStringLiteral("GlobalniKartaCB"), Rt37GlobalCard}})
            .number(QStringLiteral("AutoOpen"), &R::AutoOpen, 0, 255, QStringLiteral("Automatické otevření"))
            .decimals(1)
            .control(QStringLiteral("AutoOpenEdit"))
            .number(QStringLiteral("CasRele"), &R::CasRele, 0, 255, QStringLiteral("Čas relé"))
            .decimals(1)
            .control(QStringLiteral("CasReleEdit"))
            .number(QStringLiteral("sndAutoOpen"), &R::sndAutoOpen, 0, 255,
                    QStringLiteral("Zvuk auto otevření"))
            .control(QStringLiteral("sndAutoOpenEdit"))
            .number(QStringLiteral("sndOpen"), &R::sndOpen, 0, 255, QStringLiteral("Zvuk otevření"))
            .control(QStringLiteral("sndOpenEdit"))
            // Items 0..7 are the LED masks; any other byte is typed as two hexadecimal digits.
            .number(QStringLiteral("DefaultLED"), &R::DefaultLED, 0, 255, QStringLiteral("Výchozí LED"))
            .hex(2)
            .message(QStringLiteral("Chybně zadaná výchozí LED (0-255)"))
            .control(QStringLiteral("DefaultLEDCB"));
    // Callers get a reference to the static table, which lives until program exit.
    return table;
}

} // namespace vesk
