/*
 * Reads and writes a ZL9's two memory images over the bus, for both the unit window and the main
 * window's batch actions. Reads log in, fetch the EEPROM and FLASH images with ReadReaderImages
 * and decode them into a TZL9 copy that replaces the caller's record only on success. Writes check
 * the adapter and the record, prepare and log in to the unit at its old ID, encode the EEPROM with
 * the new ID in byte 0, send both images with WriteReaderImages and restart the unit at the new
 * ID. The unit record in UnitList is the source of the password and name on a write and receives
 * the code table and password after a read.
 */
#include "readers/zl9/Zl9Operations.h"

#include "base/KeptProgress.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderUnits.h"
#include "readers/zl9/Zl9Codec.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "session/UnitIdChange.h"

#include <memory>

namespace vesk {

namespace {
// Both images move in 32-byte blocks, in either direction.
constexpr int kBlock = 32;

// Enciphered transfers need the padded 192-byte EEPROM size, because only whole blocks are sent;
// 192 is six blocks, while 168 bytes is not a multiple of 32.
ReaderImageRead imageRead(const ReaderAccess& access) {
    ReaderImageRead how;
    // Enciphered, the EEPROM travels as whole 32-byte blocks.
    how.eepromSize = static_cast<int>(access.enciphered() ? kZl9EncipheredEepromSize : kZl9EepromSize);
    how.eepromBlock = kBlock;
    how.flashSize = static_cast<int>(kZl9FlashSize);
    how.flashBlock = kBlock;
    how.eepromCaption = QStringLiteral("Čtu konfiguraci");
    how.flashCaption = QStringLiteral("Čtu šifrovací tabulku");
    return how;
}

// The two failures specific to reading get their own text; every other result, the deciphering
// failures among them, is worded by ReaderDecipherFailureText.
QString readFailureText(ReaderReadResult r) {
    switch (r) {
    case ReaderReadResult::EepromShort:
        return QStringLiteral("Chyba při načítání dat z EEPROM");
    case ReaderReadResult::FlashFailed:
        return QStringLiteral("Chyba při načítání šifrovací tabulky");
    default:
        return ReaderDecipherFailureText(r);
    }
}

// Returns null for an index past the end or for a unit of another type; the write paths check this
// before writeLoggedIn dereferences it.
TZL9* recordOf(UnitList& units, size_t index) {
    if (index >= units.size() || units[index].type != UnitZL9)
        return nullptr;
    return units[index].settingsAs<TZL9>();
}

std::optional<QString> readImages(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                  const ReaderImageRead& how, TZL9& record) {
    std::vector<uint8_t> eeprom, flash;
    const ReaderReadResult r = ReadReaderImages(ctx, unit, access, how, eeprom, flash);
    if (r != ReaderReadResult::Ok)
        return readFailureText(r);
    // A transfer that succeeded but gave too few EEPROM bytes for decoding is reported with the
    // same text as a short EEPROM read.
    if (!DecodeZl9Image(eeprom, flash, record))
        return readFailureText(ReaderReadResult::EepromShort);
    return std::nullopt;
}

// The old ID and password are the ones the unit still answers to before the restart.
struct WriteTarget {
    int oldId = 0;
    QString password; // logs the unit in at oldId (and at the new ID after the first block)
};

// The write on a prepared and logged-in unit: both images with the entry's ID in EEPROM byte 0,
// then the restart. The message on failure.
std::optional<QString> writeLoggedIn(DeviceContext& ctx, UnitList& units, size_t index,
                                     const WriteTarget& target, ReaderAccess access) {
    // The null check on recordOf has already been done by both callers.
    TZL9& record = *recordOf(units, index);
    // The unit record owns the password and the name; the settings record holds copies.
    record.Heslo = units[index].password;
    record.Popis = units[index].name;
    const int newId = units[index].id;
    // The new ID goes into byte 0, so after the restart the unit answers at newId.
    const std::vector<uint8_t> eeprom = EncodeZl9Image(newId, record, access.enciphered());
    ReaderImageWrite how;
    how.oldId = target.oldId;
    how.newId = newId;
    how.password = target.password;
    how.eeprom = eeprom;
    how.eepromBlock = kBlock;
    how.flash = record.CodeTable;
    how.flashBlock = kBlock;
    how.flashAnswerCode = bus::cmd::kFlashWrite; // answered with code 14
    const ReaderWriteResult written = WriteReaderImages(ctx, access, how);
    if (!written.ok())
        return ReaderWriteFailureText(written);
    // Addressed at newId, the ID that has just been written into EEPROM byte 0.
    ctx.bus.RestartUnit(newId);
    return std::nullopt;
}
} // namespace

ReaderAccess LoginZl9Unit(DeviceContext& ctx, int unit, QString& password) {
    return LogInReaderWithPrompt(ctx, unit, password);
}

std::optional<QString> Zl9UnitCheck(const UnitList& units, std::optional<size_t> selected) {
    return ReaderUnitCheck(units, selected, UnitZL9);
}

// Reading goes into a copy of out, so a failed transfer or decode leaves the caller's record
// unchanged.
bool ReadZl9(DeviceContext& ctx, size_t index, const QString& password, TZL9& out, ReaderAccess* accessOut) {
    const std::optional<int> unitId = PrepareReaderRead(ctx, index, UnitZL9);
    if (!unitId)
        return false;
    const int id = *unitId;
    // accessOut receives the login result even when it was refused, so the window can see why.
    const ReaderAccess access = LogInReader(ctx, id, password, true);
    if (accessOut)
        *accessOut = access;
    if (!access.granted())
        return false;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Čtu data"));
    TZL9 read = out;
    if (!FinishReaderTransfer(ctx, readImages(ctx, id, access, imageRead(access), read)))
        return false;
    out = read;
    return true;
}

// The adapter and the record are checked before anything is sent to the bus.
bool WriteZl9(DeviceContext& ctx, size_t index, int oldId, const QString& oldPassword) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(ctx.units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    WriteTarget target{oldId, oldPassword};
    if (!PrepareUnit(ctx, oldId, UnitZL9, target.password))
        return false;
    // The unit still has the password it was prepared with; the window's own text is the one to
    // try when that login is refused (a unit changed by someone else).
    const QString typed = ctx.units[index].password;
    // oldPassword is tried first. If it is refused, the window's typed password is tried, and on
    // success it replaces target.password so that writeLoggedIn logs in with it.
    ReaderAccess access = LogInReader(ctx, oldId, target.password, false);
    if (!access.granted()) {
        access = LogInReader(ctx, oldId, typed, true);
        if (!access.granted())
            return false;
        target.password = typed;
    }
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Zapisuji zařízení"));
    // A new ID that another unit already answers at stops the write here, before any byte is
    // written.
    if (!NewIdIsFree(ctx, ctx.units, index, oldId))
        return false;
    if (!FinishReaderTransfer(ctx, writeLoggedIn(ctx, ctx.units, index, target, access)))
        return false;
    return true;
}

// Unlike WriteZl9, this version has no typed-password fallback: the login prompt of LoginZl9Unit
// handles refusals, and failures show their own message.
bool WriteZl9FromList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // The batch's progress state is captured here and put back after the prepare step and after
    // the login, since both of them may change the progress display.
    KeptProgress kept(ctx.ui.progress());
    const int id = units[index].id;
    // Takes the unit's code table into ctx.currentCodeTable before any bus work starts.
    takeUnitCodeTable(units[index], ctx.currentCodeTable);
    WriteTarget target{id, units[index].password};
    const bool prepared = PrepareUnit(ctx, id, UnitZL9, target.password);
    kept.restore();
    if (!prepared)
        return false;
    const ReaderAccess access = LoginZl9Unit(ctx, id, target.password);
    kept.restore();
    if (!access.granted())
        return false;
    const std::optional<QString> failed = writeLoggedIn(ctx, units, index, target, access);
    if (failed) {
        ctx.ui.showError(*failed);
        return false;
    }
    return true;
}

// A fresh record is filled, so a failed read never leaves a half-decoded record in the list.
bool ReadZl9IntoList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (index >= units.size())
        return false;
    const int id = units[index].id;
    auto record = std::make_unique<TZL9>();
    // Makes sure the unit still has a TZL9 record (a default one when it had none) and returns
    // false, so that each failure path can simply return keepRecord().
    auto keepRecord = [&] {
        if (!units[index].settingsAs<TZL9>())
            units[index].settings = std::make_unique<TZL9>();
        return false;
    };
    QString password = ctx.currentPassword;
    const ReaderAccess access = LoginZl9Unit(ctx, id, password);
    if (!access.granted())
        return keepRecord();
    // Stores the password the login accepted. It is replaced by the decoded Heslo once the read
    // succeeds.
    units[index].password = password;
    const ReaderImageRead how = imageRead(access);
    if (const std::optional<QString> failed = readImages(ctx, id, access, how, *record)) {
        ctx.ui.showError(*failed);
        return keepRecord();
    }
    // The code table and password are copied into the unit record before the settings record is
    // moved into it, because after the move record is empty.
    units[index].codeTable = record->CodeTable;
    units[index].password = record->Heslo;
    units[index].settings = std::move(record);
    return true;
}

} // namespace vesk
