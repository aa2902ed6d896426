/*
 * Reads and writes an RFID reader over the bus, both for the settings window (ReadRfid, WriteRfid)
 * and for the unit list (WriteRfidFromList, ReadRfidIntoList). Each path checks the record or
 * adapter, logs in to get a ReaderAccess, and moves the images through ReadReaderImages or
 * WriteReaderImages in 32-byte blocks. The images are decoded or encoded with the RFID codec.
 * readImages and writeLoggedIn report failures as message texts, which the caller passes to
 * FinishReaderTransfer or shows itself.
 */
#include "readers/rfid/RfidOperations.h"

#include "base/KeptProgress.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderUnits.h"
#include "readers/rfid/RfidCodec.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "session/UnitIdChange.h"

#include <memory>

namespace vesk {

namespace {
constexpr int kBlock = 32;

ReaderImageRead imageRead(const ReaderAccess& access) {
    ReaderImageRead how;
    // An enciphered session reads 128 bytes, four whole blocks, instead of 115.
    how.eepromSize = static_cast<int>(access.enciphered() ? kRfidEncipheredEepromSize : kRfidEepromSize);
    how.eepromBlock = kBlock;
    how.flashSize = static_cast<int>(kRfidFlashSize);
    how.flashBlock = kBlock;
    how.eepromCaption = QStringLiteral("Čtu konfiguraci");
    how.flashCaption = QStringLiteral("Čtu šifrovací tabulku");
    return how;
}

TCteckaRFID* recordOf(UnitList& units, size_t index) {
    // Returns null for an index past the end or a unit of another type. Both write paths check
    // this before writeLoggedIn dereferences it.
    if (index >= units.size() || units[index].type != UnitRfidReader)
        return nullptr;
    return units[index].settingsAs<TCteckaRFID>();
}

// Reads and decodes both images of the logged-in unit; the message on failure.
std::optional<QString> readImages(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                  TCteckaRFID& record) {
    std::vector<uint8_t> eeprom, flash;
    const ReaderReadResult r = ReadReaderImages(ctx, unit, access, imageRead(access), eeprom, flash);
    switch (r) {
    case ReaderReadResult::Ok:
        break;
    case ReaderReadResult::EepromShort:
        return QStringLiteral("Chyba při načítání dat z EEPROM");
    case ReaderReadResult::FlashFailed:
        return QStringLiteral("Chyba při načítání šifrovací tabulky");
    default:
        return ReaderDecipherFailureText(r);
    }
    DecodeRfidImage(eeprom, flash, record);
    return std::nullopt;
}

// The write on a prepared and logged-in unit answering at oldId; the message on failure.
std::optional<QString> writeLoggedIn(DeviceContext& ctx, UnitList& units, size_t index, int oldId,
                                     const QString& password, ReaderAccess& access) {
    // Only reached after the caller's recordOf check succeeded, so the dereference has a record.
    TCteckaRFID& record = *recordOf(units, index);
    // The unit record owns the password and the name; the settings record holds copies.
    record.Heslo = units[index].password;
    record.Popis = units[index].name;
    const int newId = units[index].id;
    RfidImages images = EncodeRfidImage(record);
    // Byte 0 carries the ID from the list, which may differ from oldId, the ID the unit answers at
    // now.
    images.eeprom[0] = static_cast<uint8_t>(newId);
    ctx.ui.progress().setCaption(QStringLiteral("Zapisuji EEPROM"));
    ReaderImageWrite how;
    how.oldId = oldId;
    how.newId = newId;
    how.password = password; // the unit keeps it until the password block is in
    how.eeprom = images.eeprom;
    how.eepromBlock = kBlock;
    how.firstBlockAlone = true;
    how.encipheredEepromSize = kRfidEncipheredEepromSize;
    how.flash = images.flash;
    how.flashBlock = kBlock;
    how.flashAnswerCode = bus::cmd::kFlashWrite; // answered with code 14
    const ReaderWriteResult written = WriteReaderImages(ctx, access, how);
    if (!written.ok())
        return ReaderWriteFailureText(written);
    return std::nullopt;
}

} // namespace

ReaderAccess RfidLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors) {
    return LogInReader(ctx, unit, password, showErrors);
}

ReaderAccess LoginRfidReader(DeviceContext& ctx, int unit, QString& stored) {
    // The stored password is tried first without error messages. On refusal the user is prompted,
    // starting from the session's current password, and stored is updated only if that login
    // succeeds.
    const ReaderAccess access = RfidLogin(ctx, unit, stored, false);
    if (access.granted())
        return access;
    QString password = ctx.currentPassword;
    const ReaderAccess retried = LogInReaderWithPrompt(ctx, unit, password);
    if (retried.granted())
        stored = password;
    return retried;
}

std::optional<QString> RfidUnitCheck(const UnitList& units, std::optional<size_t> selected) {
    return ReaderUnitCheck(units, selected, UnitRfidReader);
}

bool ReadRfid(DeviceContext& ctx, size_t index, const QString& password, TCteckaRFID& out,
              ReaderAccess* accessOut) {
    const std::optional<int> unitId = PrepareReaderRead(ctx, index, UnitRfidReader);
    if (!unitId)
        return false;
    const int id = *unitId;
    const ReaderAccess access = RfidLogin(ctx, id, password, true);
    if (accessOut)
        *accessOut = access;
    if (!access.granted())
        return false;
    // Reading goes into a copy, so out keeps its values if reading or decoding fails.
    TCteckaRFID read = out;
    if (!FinishReaderTransfer(ctx, readImages(ctx, id, access, read)))
        return false;
    out = read;
    return true;
}

bool WriteRfid(DeviceContext& ctx, size_t index, int oldId, const QString& lastPassword,
               ReaderAccess* accessOut) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(ctx.units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // The unit is prepared at the ID it answers at now; the list may already hold a new one.
    QString prepared = ctx.units[index].password;
    if (!PrepareUnit(ctx, oldId, UnitRfidReader, prepared))
        return false;
    QString password = lastPassword;
    // The last used password is tried quietly first, then the list's password with errors shown.
    ReaderAccess access = RfidLogin(ctx, oldId, password, false);
    if (!access.granted()) {
        password = ctx.units[index].password;
        access = RfidLogin(ctx, oldId, password, true);
    }
    if (accessOut)
        *accessOut = access;
    if (!access.granted())
        return false;
    if (!NewIdIsFree(ctx, ctx.units, index, oldId))
        return false;
    const std::optional<QString> failed = writeLoggedIn(ctx, ctx.units, index, oldId, password, access);
    if (accessOut)
        *accessOut = access; // the write logs in again at a new ID
    return FinishReaderTransfer(ctx, failed);
}

bool WriteRfidFromList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // keeper.restore() is called after preparing and after logging in, each time before that
    // step's result is checked.
    KeptProgress keeper(ctx.ui.progress());
    const int id = units[index].id;
    takeUnitCodeTable(units[index], ctx.currentCodeTable);
    QString password = units[index].password;
    const bool prepared = PrepareUnit(ctx, id, UnitRfidReader, password);
    keeper.restore();
    if (!prepared)
        return false;
    ReaderAccess access = LoginRfidReader(ctx, id, password);
    keeper.restore();
    if (!access.granted())
        return false;
    if (const std::optional<QString> failed = writeLoggedIn(ctx, units, index, id, password, access)) {
        ctx.ui.showError(*failed);
        return false;
    }
    return true;
}

bool ReadRfidIntoList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (index >= units.size())
        return false;
    const int id = units[index].id;
    // A fresh record is seeded with the session's code table, which stays if the FLASH image is
    // shorter than 256 bytes.
    auto record = std::make_unique<TCteckaRFID>();
    record->CodeTable = ctx.currentCodeTable;
    // On failure the unit keeps its settings if they are already RFID settings, otherwise it gets
    // a default record; the lambda always returns false.
    auto keepRecord = [&] {
        if (!units[index].settingsAs<TCteckaRFID>())
            units[index].settings = std::make_unique<TCteckaRFID>();
        return false;
    };
    QString password = ctx.currentPassword;
    const ReaderAccess access = LogInReaderWithPrompt(ctx, id, password);
    if (!access.granted())
        return keepRecord();
    // The accepted password is stored in the list even if the image read below fails.
    units[index].password = password;
    if (const std::optional<QString> failed = readImages(ctx, id, access, *record)) {
        ctx.ui.showError(*failed);
        return keepRecord();
    }
    units[index].codeTable = record->CodeTable;
    // On success the unit's password becomes the one read from the EEPROM image, replacing the
    // login password.
    units[index].password = record->Heslo;
    units[index].settings = std::move(record);
    return true;
}

// Delegates to the readers' shared routine, passing the RFID type.
bool ClearRfidAccess(DeviceContext& ctx, size_t index) {
    return ClearReaderAccess(ctx, index, UnitRfidReader);
}

} // namespace vesk
