/*
 * Carries out the device transfers of the PN512 window and of the batch actions. Each entry point
 * prepares the unit and logs in, then reads the FLASH image through readImage or writes it through
 * writeLoggedIn, passing along the access (level and key) the login gave. A read decodes into a
 * separate record, so the caller's record changes only on success. A write first fills, from the
 * unit itself, the values the unit-list file cannot carry. It then encodes the image with the
 * list's ID and restarts the unit when that ID differs from the one it answers at.
 */
#include "readers/pn512/Pn512Operations.h"

#include "base/KeptProgress.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderUnits.h"
#include "readers/pn512/Pn512Codec.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "session/UnitIdChange.h"

#include <memory>

namespace vesk {

namespace {
constexpr int kBlock = 32;

// The image has no EEPROM part (size 0), only the FLASH part. Callers may add a progress caption
// to the settings returned.
ReaderImageRead imageRead() {
    ReaderImageRead how;
    how.eepromSize = 0;
    how.flashSize = static_cast<int>(kPn512FlashSize);
    how.flashBlock = kBlock;
    return how;
}

// Null when the index is past the list or the unit is not a PN512. Otherwise it returns the unit's
// settings viewed as a PN512 record.
TCteckaPN512* recordOf(UnitList& units, size_t index) {
    if (index >= units.size() || units[index].type != UnitPN512)
        return nullptr;
    return units[index].settingsAs<TCteckaPN512>();
}

// Reads and decodes the image of the logged-in unit; the message on failure.
std::optional<QString> readImage(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                 const ReaderImageRead& how, TCteckaPN512& record) {
    std::vector<uint8_t> eeprom, flash;
    const ReaderReadResult r = ReadReaderImages(ctx, unit, access, how, eeprom, flash);
    if (r == ReaderReadResult::FlashFailed)
        return QStringLiteral("Chyba při načítání dat z FLASH");
    // FlashFailed has its own message; every other failing result gets the shared decipher-failure
    // text.
    if (r != ReaderReadResult::Ok)
        return ReaderDecipherFailureText(r);
    // The decode runs only after a successful read, so a failed read leaves `record` as the caller
    // passed it.
    DecodePN512Image(record, flash);
    return std::nullopt;
}

// The values the unit-list file has no key for are taken from the unit before its image is
// written, so that a write never puts a default over the unit's own setting.
std::optional<QString> takeUnknownFromUnit(DeviceContext& ctx, int unit, const ReaderAccess& access,
                                           TCteckaPN512& record) {
    // When the record already knows these values, no extra image read is made.
    if (record.unitOnlyValuesKnown())
        return std::nullopt;
    // Reads into a separate default record, so only the unknown fields are copied and the rest of
    // `record` keeps the list's settings.
    TCteckaPN512 onUnit;
    if (auto failed = readImage(ctx, unit, access, imageRead(), onUnit))
        return failed;
    if (!record.zmenaLedKnown)
        record.ZmenaLED = onUnit.ZmenaLED;
    if (!record.autoOpenKnown)
        record.AutoOpen = onUnit.AutoOpen;
    // Only the last permission byte comes from the unit; the others stay as the file gave them.
    if (!record.povoleniTailKnown)
        record.O_Povoleni.back() = onUnit.O_Povoleni.back();
    // Marking all three flags known means a later write of the same record makes no extra read.
    record.zmenaLedKnown = record.autoOpenKnown = record.povoleniTailKnown = true;
    return std::nullopt;
}

// The write on a prepared and logged-in unit answering at oldId; the message on failure.
std::optional<QString> writeLoggedIn(DeviceContext& ctx, UnitList& units, size_t index, int oldId,
                                     ReaderAccess& access) {
    // Every caller has checked recordOf for this index before calling, so the record exists here.
    TCteckaPN512& record = *recordOf(units, index);
    // The unit record owns the password and the name; the settings record holds copies.
    record.Heslo = units[index].password;
    record.Popis = units[index].name;
    // Reads at oldId because the unit still answers there. This must come before the encode, so
    // that the image carries the unit's own values.
    if (auto failed = takeUnknownFromUnit(ctx, oldId, access, record))
        return failed;
    const int newId = units[index].id;
    const Pn512Flash image = EncodePN512Image(record, newId);
    ReaderImageWrite how;
    how.oldId = oldId;
    how.newId = oldId; // the reader takes a new ID from its image when it restarts
    how.flash = image;
    how.flashBlock = kBlock;
    how.flashAnswerCode = bus::cmd::kFlashWrite; // answered with code 14
    const ReaderWriteResult written = WriteReaderImages(ctx, access, how);
    if (!written.ok())
        return ReaderWriteFailureText(written);
    // Only a changed ID needs the restart. For example, with list ID 7 and oldId 5, the image says
    // 7 and is written at 5; after the restart the reader answers at 7.
    if (newId != oldId)
        ctx.bus.RestartUnit(oldId);
    return std::nullopt;
}
} // namespace

ReaderAccess PN512Login(DeviceContext& ctx, int unit, const QString& password, bool showErrors) {
    return LogInReader(ctx, unit, password, showErrors);
}

std::optional<QString> PN512UnitCheck(const UnitList& units, std::optional<size_t> selected) {
    return ReaderUnitCheck(units, selected, UnitPN512);
}

bool ReadPN512(DeviceContext& ctx, size_t index, const QString& password, TCteckaPN512& out,
               ReaderAccess* accessOut) {
    // Gives the ID to talk to, or nothing, in which case this call stops at once.
    const std::optional<int> unitId = PrepareReaderRead(ctx, index, UnitPN512);
    if (!unitId)
        return false;
    const int id = *unitId;
    const ReaderAccess access = PN512Login(ctx, id, password, true);
    // The access is handed out even when refused, so the caller can see the level (0).
    if (accessOut)
        *accessOut = access;
    if (!access.granted())
        return false;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Čtu data"));
    // Reads into a copy, so a failed transfer leaves `out` untouched.
    TCteckaPN512 read = out;
    if (!FinishReaderTransfer(ctx, readImage(ctx, id, access, imageRead(), read)))
        return false;
    out = read;
    return true;
}

bool WritePN512(DeviceContext& ctx, size_t index, int oldId, const QString& lastPassword,
                ReaderAccess* accessOut) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(ctx.units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // The unit is prepared at the ID it answers at now; the list may already hold a new one.
    QString prepared = ctx.units[index].password;
    if (!PrepareUnit(ctx, oldId, UnitPN512, prepared))
        return false;
    const QString typed = ctx.units[index].password;
    // The window's last successful password is tried first without messages. Only the fallback
    // with the record's password reports errors, so a refusal is shown once at most.
    ReaderAccess access = PN512Login(ctx, oldId, lastPassword, false);
    if (!access.granted())
        access = PN512Login(ctx, oldId, typed, true);
    if (accessOut)
        *accessOut = access;
    if (!access.granted())
        return false;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Zapisuji zařízení"));
    // The new ID is checked only after a granted login, with oldId as the unit's current address.
    if (!NewIdIsFree(ctx, ctx.units, index, oldId))
        return false;
    if (!FinishReaderTransfer(ctx, writeLoggedIn(ctx, ctx.units, index, oldId, access)))
        return false;
    return true;
}

bool WritePN512Unit(DeviceContext& ctx, UnitList& units, size_t index) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!recordOf(units, index)) {
        ctx.ui.showError(WrongRecordText());
        return false;
    }
    // KeptProgress keeps the progress state, so restore() can bring it back after the preparation
    // and after the login.
    KeptProgress kept(ctx.ui.progress());
    const int id = units[index].id;
    takeUnitCodeTable(units[index], ctx.currentCodeTable);
    QString password = units[index].password;
    const bool prepared = PrepareUnit(ctx, id, UnitPN512, password);
    kept.restore();
    if (!prepared)
        return false;
    // `password` is passed by reference, so it ends up holding whatever the prompt accepted.
    ReaderAccess access = LogInReaderWithPrompt(ctx, id, password);
    kept.restore();
    if (!access.granted())
        return false;
    // Here the list ID is both the old and the new address, so no restart follows the write.
    const std::optional<QString> failed = writeLoggedIn(ctx, units, index, id, access);
    if (failed) {
        ctx.ui.showError(*failed);
        return false;
    }
    return true;
}

bool ReadPN512IntoList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (index >= units.size())
        return false;
    const int id = units[index].id;
    // A fresh record, so a failed read cannot damage the unit's current settings.
    auto record = std::make_unique<TCteckaPN512>();
    // Every failure path returns through this. The unit keeps its existing record, or gets a
    // default PN512 record when settingsAs finds none.
    auto keepRecord = [&] {
        if (!units[index].settingsAs<TCteckaPN512>())
            units[index].settings = std::make_unique<TCteckaPN512>();
        return false;
    };
    QString password = ctx.currentPassword;
    const ReaderAccess access = LogInReaderWithPrompt(ctx, id, password);
    if (!access.granted())
        return keepRecord();
    // The accepted password is stored before the read, so it stays in the unit record even when
    // the read fails.
    units[index].password = password;
    ReaderImageRead how = imageRead();
    how.flashCaption = QStringLiteral("Čtu FLASH");
    if (const std::optional<QString> failed = readImage(ctx, id, access, how, *record)) {
        ctx.ui.showError(*failed);
        return keepRecord();
    }
    units[index].codeTable = record->CodeTable;
    // On success, the password decoded from the image replaces the one used to log in.
    units[index].password = record->Heslo;
    // The unit takes ownership of the new record, and its previous settings record is released.
    units[index].settings = std::move(record);
    return true;
}

} // namespace vesk
