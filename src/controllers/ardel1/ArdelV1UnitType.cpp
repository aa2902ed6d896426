/*
 * Hooks the version 1 controller into the unit-type registry. readPart and writePart route each
 * unit part to the matching V1 read or write, and two lambdas convert a unit's card list to and
 * from its card-list file.
 */
#include "controllers/ardel1/ArdelV1UnitType.h"

#include "controllers/AccessRecordOperations.h"
#include "controllers/ControllerCodeTable.h"
#include "controllers/ControllerCodeTableOverBus.h"
#include "controllers/ardel1/ArdelV1CardList.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

namespace {

// Returns whether the part was read. The code table is read only through the configurator adapter;
// any other adapter returns false for it.
bool readPart(DeviceContext& ctx, UnitList&, size_t index, UnitPart part) {
    switch (part) {
    case UnitPart::Config:
        return ReadV1Settings(ctx, index);
    case UnitPart::Cards:
        return ReadV1Cards(ctx, index);
    case UnitPart::CodeTable: {
        if (ctx.link.adapterKind() != AdapterConfigurator)
            return false;
        ControllerCodeTableOverBus bus(ctx, index);
        // The table read over the bus is stored straight into the unit's own codeTable.
        return ReadV1CodeTableForReadAll(bus, ctx.ui, ctx.units[index].codeTable);
    }
    case UnitPart::Records:
        return ReadAccessRecords(ctx, index, ControllerVersion::V1);
    }
    return false;
}

// Only configuration and cards can be written; the code table and the records fall to the default
// case and return false.
bool writePart(DeviceContext& ctx, UnitList&, size_t index, UnitPart part) {
    switch (part) {
    case UnitPart::Config: {
        const V1SettingsWrite outcome = WriteV1Settings(ctx, index);
        // Any note about the write is shown with the unit's ID, yet only a Failed outcome counts
        // as a failure, so a write that came with a note still counts as done.
        if (const QString note = V1SettingsWriteNote(outcome); !note.isEmpty())
            ctx.ui.showWarning(QStringLiteral("Zařízení %1: %2").arg(ctx.units[index].id).arg(note));
        return outcome != V1SettingsWrite::Failed;
    }
    case UnitPart::Cards:
        return WriteV1Cards(ctx, index);
    default:
        return false;
    }
}

} // namespace

void RegisterArdelV1(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitArdelV1);
    entry.readPart = readPart;
    entry.writePart = writePart;
    // The file converters work on the unit's cards alone, so they need no device context.
    entry.cardListFile = [](const TSeznamZarizeni& unit) { return V1CardListFile(unit.cards); };
    entry.readCardListFile = [](TSeznamZarizeni& unit, const QByteArray& file) {
        return ReadV1CardListFile(file, unit.cards);
    };
}

} // namespace vesk
