/*
 * Runs the device side of the reader-interface settings. Every path logs in through the readers'
 * login, directly or with a prompt, and then moves the 96-byte EEPROM and 256-byte FLASH images
 * through ReadReaderImages or WriteReaderImages and the codec. Reads decode into a separate record
 * and replace the caller's record only on success. Writes first fill in the bit rate and byte
 * order from the unit when the record does not know them. They then put the entry's ID into EEPROM
 * byte 0, write both images and restart the unit at that ID. Entries reached by index are checked
 * for type before their settings are used.
 */
#include "readers/readerinterface/ReaderInterfaceOperations.h"

#include "base/KeptProgress.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderUnits.h"
#include "readers/readerinterface/ReaderInterfaceCodec.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "session/UnitIdChange.h"

#include <memory>

namespace vesk {

namespace {

// The sizes come from the codec, so what is read matches what DecodeInterfaceImages accepts. Only
// the FLASH block size varies by caller: the window uses kWindowFlashBlock and the list reads use
// kListFlashBlock.
ReaderImageRead imageRead(int flashBlock) {
    ReaderImageRead how;
    how.eepromSize = static_cast<int>(kInterfaceEepromSize);
    how.eepromBlock = 8;
    how.flashSize = static_cast<int>(kInterfaceFlashSize);
    how.flashBlock = flashBlock;
    return how;
}
constexpr int kWindowFlashBlock = 16;
constexpr int kListFlashBlock = 8;

// The two image-read failures get messages of their own; every other result goes to the shared
// reader text.
QString readFailureText(ReaderReadResult r) {
    switch (r) {
    case ReaderReadResult::EepromShort:
        return QStringLiteral("Chyba při načítání dat z EEPROM");
    case ReaderReadResult::FlashFailed:
        return QStringLiteral("Chyba při načítání dat z FLASH");
    default:
        return ReaderDecipherFailureText(r);
    }
}

// Null when the index is out of range or the entry is not a reader interface. Both write paths
// check this before writeLoggedIn dereferences it.
TRozhraniCtecky* recordOf(UnitList& units, size_t index) {
    if (index >= units.size() || units[index].type != UnitReaderInterface)
        return nullptr;
    return units[index].settingsAs<TRozhraniCtecky>();
}

// Reads both images of the logged-in unit into `record`; the message on failure.
std::optional<QString> readImages(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                  const ReaderImageRead& how, TRozhraniCtecky& record) {
    std::vector<uint8_t> eeprom, flash;
    const ReaderReadResult r = ReadReaderImages(ctx, unit, access, how, eeprom, flash);
    if (r != ReaderReadResult::Ok)
        return readFailureText(r);
    DecodeInterfaceImages(record, eeprom, flash);
    return std::nullopt;
}

// A record loaded from a unit list knows neither the bit rate nor, perhaps, the byte order: they
// are taken from the unit before its image is written, so that a write never puts a default over
// the unit's own setting.
std::optional<QString> takeUnknownFromUnit(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                           TRozhraniCtecky& record) {
    // Nothing is read when both values are already known, as for a record just read from the unit.
    if (record.bitrateKnown && record.orderingKnown)
        return std::nullopt;
    // A scratch record receives the unit's images, so only the two unknown fields are copied. The
    // rest of `record` keeps the user's settings.
    TRozhraniCtecky onUnit;
    if (auto failed = readImages(ctx, unit, access, imageRead(kWindowFlashBlock), onUnit))
        return failed;
    if (!record.bitrateKnown)
        record.Bitrate = onUnit.Bitrate;
    if (!record.orderingKnown)
        record.Usporadani = onUnit.Usporadani;
    // Once both are marked known, a second write of the same record skips this read.
    record.bitrateKnown = record.orderingKnown = true;
    return std::nullopt;
}

struct WriteTarget {
    int oldId = 0;
    QString password; // logs the unit in at oldId (and at the new ID after the first block)
};

// The write itself, on a prepared and logged-in unit: the unknown values, the images with the
// entry's ID in EEPROM byte 0, the restart. The message on failure.
std::optional<QString> writeLoggedIn(DeviceContext& ctx, UnitList& units, size_t index,
                                     const WriteTarget& target, ReaderAccess access) {
    // Precondition: recordOf is non-null for this index, which both callers check first.
    TRozhraniCtecky& record = *recordOf(units, index);
    // The unit record owns the password and the name; the settings record holds copies.
    record.Heslo = units[index].password;
    record.Popis = units[index].name;
    // The read goes to oldId because the unit does not answer at its new ID until after the write
    // and restart.
    if (auto failed = takeUnknownFromUnit(ctx, target.oldId, access, record))
        return failed;
    const int newId = units[index].id;
    InterfaceImages images = EncodeInterfaceImages(record);
    // The encoder leaves byte 0 at 0, and the entry's current ID goes there. For example, with
    // oldId 5 and an entry ID of 9, the images are sent to unit 5 carrying 9, and the restart then
    // addresses 9.
    images.eeprom[0] = static_cast<uint8_t>(newId);
    ReaderImageWrite how;
    how.oldId = target.oldId;
    how.newId = newId;
    how.password = target.password;
    how.eeprom = images.eeprom;
    how.eepromBlock = 8;
    how.flash = images.flash;
    how.flashBlock = 16;
    how.flashAnswerCode = bus::answer::kAccepted;
    const ReaderWriteResult written = WriteReaderImages(ctx, access, how);
    if (!written.ok())
        return ReaderWriteFailureText(written);
    // The restart is addressed to newId, the ID just written into EEPROM byte 0.
    ctx.bus.RestartUnit(newId);
    return std::nullopt;
}
} // namespace

bool InterfaceLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors,
                    ReaderAccess* access) {
    // `access` is filled whenever it is given, even when the login is refused.
    const ReaderAccess granted = LogInReader(ctx, unit, password, showErrors);
    if (access)
        *access = granted;
    return granted.granted();
}

std::optional<QString> InterfaceUnitCheck(const UnitList& units, std::optional<size_t> selected) {
    return ReaderUnitCheck(units, selected, UnitReaderInterface);
}

bool ReadInterface(DeviceContext& ctx, size_t index, const QString& password, TRozhraniCtecky& out) {
    const std::optional<int> unitId = PrepareReaderRead(ctx, index, UnitReaderInterface);
    if (!unitId)
        return false;
    const int id = *unitId;
    ReaderAccess access;
    if (!InterfaceLogin(ctx, id, password, true, &access))
        return false;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Čtu data"));
    // The work is done on a copy, so `out` is left unchanged if the read or FinishReaderTransfer
    // fails.
    TRozhraniCtecky read = out;
    if (!FinishReaderTransfer(ctx, readImages(ctx, id, access, imageRead(kWindowFlashBlock), read)))
        return false;
    out = read;
    return true;
}

bool WriteInterface(DeviceContext& ctx, size_t index, int oldId, const QString& oldPassword) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(ctx.units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    WriteTarget target{oldId, oldPassword};
    if (!PrepareUnit(ctx, oldId, UnitReaderInterface, target.password))
        return false;
    // The unit still has the password it was prepared with; the window's own text is the one to
    // try when that login is refused (a unit changed by someone else).
    const QString typed = ctx.units[index].password;
    ReaderAccess access;
    if (!InterfaceLogin(ctx, oldId, target.password, false, &access)) {
        if (!InterfaceLogin(ctx, oldId, typed, true, &access))
            return false;
        target.password = typed;
    }
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Zapisuji zařízení"));
    // Checked after login and before any image is written, so a clash leaves the unit unchanged.
    if (!NewIdIsFree(ctx, ctx.units, index, oldId))
        return false;
    if (!FinishReaderTransfer(ctx, writeLoggedIn(ctx, ctx.units, index, target, access)))
        return false;
    return true;
}

bool WriteInterfaceUnit(DeviceContext& ctx, UnitList& units, size_t index) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // PrepareUnit and the login prompt may show their own progress; each kept.restore() puts the
    // batch's progress display back.
    KeptProgress kept(ctx.ui.progress());
    const int id = units[index].id;
    takeUnitCodeTable(units[index], ctx.currentCodeTable);
    WriteTarget target{id, units[index].password};
    const bool prepared = PrepareUnit(ctx, id, UnitReaderInterface, target.password);
    kept.restore();
    if (!prepared)
        return false;
    const ReaderAccess access = LogInReaderWithPrompt(ctx, id, target.password);
    kept.restore();
    if (!access.granted())
        return false;
    // No NewIdIsFree check is made here: target.oldId and the entry's ID are the same value, so
    // the unit keeps its address.
    const std::optional<QString> failed = writeLoggedIn(ctx, units, index, target, access);
    if (failed) {
        ctx.ui.showError(*failed);
        return false;
    }
    return true;
}

bool ReadInterfaceIntoList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (index >= units.size())
        return false;
    TSeznamZarizeni& unit = units[index];
    const int id = unit.id;
    // The new record starts with the session's code table and the entry's name. Only a successful
    // read installs it as the entry's settings.
    auto record = std::make_unique<TRozhraniCtecky>();
    record->CodeTable = ctx.currentCodeTable;
    record->Popis = unit.name;
    // On failure the entry keeps its existing reader-interface record, or gets a default one when
    // it has none of that type. It returns false so each failure path can simply return its
    // result.
    auto keepRecord = [&] {
        if (!units[index].settingsAs<TRozhraniCtecky>())
            units[index].settings = std::make_unique<TRozhraniCtecky>();
        return false;
    };
    QString password = ctx.currentPassword;
    const ReaderAccess access = LogInReaderWithPrompt(ctx, id, password);
    if (!access.granted())
        return keepRecord();
    // The password that got the login is stored before the read, so it stays on the entry even if
    // the read then fails.
    units[index].password = password;
    ReaderImageRead how = imageRead(kListFlashBlock);
    how.eepromCaption = QStringLiteral("Čtu EEPROM");
    how.flashCaption = QStringLiteral("Čtu FLASH");
    if (const std::optional<QString> failed = readImages(ctx, id, access, how, *record)) {
        ctx.ui.showError(*failed);
        return keepRecord();
    }
    units[index].codeTable = record->CodeTable;
    // Heslo decoded from the unit's image replaces the login password stored just above.
    units[index].password = record->Heslo;
    units[index].settings = std::move(record);
    return true;
}

bool ClearInterfaceAccess(DeviceContext& ctx, size_t index) {
    return ClearReaderAccess(ctx, index, UnitReaderInterface);
}

bool ResetInterface(DeviceContext& ctx, int unit) {
    // The unit must be in configuration mode before the restart is tried; each step reports its
    // own message.
    if (ctx.bus.EnterConfig(unit) != BusOk) {
        ctx.ui.showError(QStringLiteral("Chyba při inicializaci"));
        return false;
    }
    if (!ctx.bus.RestartUnit(unit)) {
        ctx.ui.showError(QStringLiteral("Chyba při resetu"));
        return false;
    }
    return true;
}

} // namespace vesk
