/*
 * Reads and writes a version 1 controller's settings and card table, choosing the configurator bus
 * or the controller's USB port by the open adapter. Bus paths first call GetRights (level 3 for
 * cards, 5 for settings) and also require the granted level, masked, to reach that value. When the
 * access level carries the enciphered bit, settings blocks and card records pass through the
 * context's code table and login key. USB paths try super mode first and then use the
 * config-block, stream and erase helpers. A successful write copies the written ID, description
 * and password onto the unit record, so the list matches the controller.
 */
#include "controllers/ardel1/ArdelV1Operations.h"

#include "base/Utf8KeepingBytes.h"
#include "cipher/Cipher.h"
#include "controllers/ArdelV1BlockStream.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "controllers/ArdelV1DoorCommand.h"
#include "controllers/ArdelV1Erase.h"
#include "controllers/ControllerAccess.h"
#include "controllers/ControllerCapacity.h"
#include "controllers/ControllerCodeTableOverBus.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "link/AdapterKinds.h"
#include "link/BusMessage.h"
#include "link/BusWaitHelpers.h"
#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr int kCardsLevel = 3;
constexpr int kFullLevel = 5;
constexpr int kEncipheredBit = 0x80;

// Bit 0x80 of the access level marks an enciphered link, separately from the level compared under
// the level mask.
bool enciphered(const DeviceContext& ctx) {
    return (ctx.accessLevel() & kEncipheredBit) != 0;
}

bool overUsb(const DeviceContext& ctx) {
    return ctx.link.adapterKind() == AdapterArdelV1Usb;
}

bool compatible(DeviceContext& ctx) {
    const int kind = ctx.link.adapterKind();
    if (kind == AdapterConfigurator || kind == AdapterArdelV1Usb)
        return true;
    ctx.ui.showWarning(QString::fromUtf8(kV1IncompatibleHardware));
    return false;
}

void caption(DeviceContext& ctx, const char* text) {
    ctx.ui.progress().setCaption(QString::fromUtf8(text));
}

// --- settings over the bus ------------------------------------------------------------------

bool readSettingsOverBus(DeviceContext& ctx, size_t index) {
    // The loop exists only for the retry after a wrong-key check: each pass logs in again and
    // reads the whole block again.
    for (;;) {
        // A successful GetRights is not enough; the granted level itself must reach 5.
        if (!GetRights(ctx, index, kFullLevel) || (ctx.accessLevel() & bus::login::kLevelMask) < kFullLevel)
            return false;
        TSeznamZarizeni& unit = ctx.units[index];
        caption(ctx, "Čtu konfiguraci");
        V1SettingsBlock block{};
        // A read that returns fewer bytes than the block holds fails without asking the user.
        if (ReadEepromBlocks(ctx.bus, unit.id, 0, block, 8) < static_cast<int>(block.size()))
            return false;
        if (enciphered(ctx)) {
            // The block is deciphered in 16-byte pieces, each with the same key.
            for (size_t piece = 0; piece < block.size(); piece += 16)
                DecipherBlock(ctx.currentCodeTable, ctx.loginKey,
                              std::span<uint8_t>(block).subspan(piece, 16), kThreePassSteps16);
            // The description the record knows is the only plain text to tell a right key from a
            // wrong one.
            const QByteArray known = encodeUtf8KeepingBytes(unit.name).left(16);
            // Up to 16 bytes of the record's name, encoded as it is stored, must match block bytes
            // from offset 32.
            if (!std::equal(known.begin(), known.end(), block.begin() + 32,
                            [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
                if (ctx.ui.ask(QStringLiteral("Nepodařilo se přečíst konfiguraci. Opakovat?"),
                               Buttons::YesNo) == Answer::Yes)
                    continue;
                return false;
            }
        }
        // Numbers and password come from the block, but the description stays the record's own
        // name.
        DecodeV1SettingsNumbers(block, unit.config);
        unit.config.KHeslo = V1PasswordFromBusBlock(block);
        unit.password = unit.config.KHeslo;
        unit.config.KPopis = unit.name;
        return true;
    }
}

// One enciphered EEPROM write of bytes 0..7: [1, U, 255, 26, 0, 3, 0, 0, 16, block, c], the
// block being the eight bytes and their code-table entries, enciphered with the login key.
bool writeEncipheredSettings(DeviceContext& ctx, int unit, const V1SettingsBlock& settings) {
    std::array<uint8_t, 16> block{};
    for (int k = 0; k < 8; ++k) {
        block[k] = settings[k];
        // Each settings byte is followed, eight positions later, by its code-table entry;
        // settings[0] = 5 puts table[5] at block[8].
        block[8 + k] = ctx.currentCodeTable[settings[k]];
    }
    EncipherBlock(ctx.currentCodeTable, ctx.loginKey, block, kThreePassSteps16);
    std::vector<uint8_t> data{0, 0, 16};
    data.insert(data.end(), block.begin(), block.end());
    std::vector<uint8_t> body{bus::cmd::kEepromWrite};
    body.insert(body.end(), data.begin(), data.end());
    const std::vector<uint8_t> message =
        MakeBusMessage(bus::kTypeRequest, static_cast<uint8_t>(unit), bus::kPcAddress, 0, body);
    if (!ctx.bus.SendBusMessage(message, frame::kPlain))
        return false;
    Reply answer;
    return ctx.bus.WaitAnswer(bus::answer::kAccepted, unit, 280, answer, true);
}

// Rights are checked and warned about here, before the unit is put into configuration.
V1SettingsWrite writeSettingsOverBus(DeviceContext& ctx, size_t index) {
    if (!GetRights(ctx, index, kFullLevel) || (ctx.accessLevel() & bus::login::kLevelMask) < kFullLevel) {
        ctx.ui.showWarning(QStringLiteral("Nemáte dostatečné oprávnění"));
        return V1SettingsWrite::Failed;
    }
    TSeznamZarizeni& unit = ctx.units[index];
    caption(ctx, "Zapisuji konfiguraci");
    if (ctx.bus.EnterConfig(unit.id) != BusOk) {
        ctx.ui.showError(QStringLiteral("Chyba inicializace cílového zařízení"));
        return V1SettingsWrite::Failed;
    }
    const V1SettingsBlock block = EncodeV1Settings(unit.config);
    if (enciphered(ctx)) {
        // The enciphered path writes only bytes 0..7, so the record takes the new ID but keeps its
        // name and password; NumbersOnly lets the caller say so.
        if (!writeEncipheredSettings(ctx, unit.id, block)) {
            ctx.ui.showError(QStringLiteral("Chyba při zápisu konfigurace (doporučuji prohledat)"));
            return V1SettingsWrite::Failed;
        }
        unit.id = unit.config.DevID;
        return V1SettingsWrite::NumbersOnly;
    }
    // Bytes 8..47 go first and bytes 0..7 only when all 40 were written. The total must be 48, so
    // a short first write skips the second and fails.
    const int rest = WriteEepromBlocks(ctx.bus, unit.id, 8, std::span<const uint8_t>(block).subspan(8), 8);
    const int first =
        rest == 40 ? WriteEepromBlocks(ctx.bus, unit.id, 0, std::span<const uint8_t>(block).first(8), 8) : 0;
    if (rest + first != 48) {
        ctx.ui.showError(QStringLiteral("Došlo k chybě při zápisu konfigurace (doporučuji prohledat)"));
        return V1SettingsWrite::Failed;
    }
    // The record is updated only after all 48 bytes are written.
    unit.id = unit.config.DevID;
    unit.name = unit.config.KPopis;
    unit.password = unit.config.KHeslo;
    return V1SettingsWrite::Written;
}

// --- settings over USB ----------------------------------------------------------------------

bool readSettingsOverUsb(DeviceContext& ctx, size_t index) {
    TSeznamZarizeni& unit = ctx.units[index];
    TryV1SuperMode(ctx.link);
    // The record's current password is handed to the block read.
    const std::optional<V1ConfigBlock> block = ReadV1ConfigBlock(ctx.link, ctx.ui, unit.password);
    if (!block)
        return false;
    DecodeV1SettingsNumbers(*block, unit.config);
    // The unit ID, password and description are taken from the block that was read, replacing what
    // the record held.
    unit.id = (*block)[0];
    unit.password = V1PasswordFromUsbBlock(*block);
    unit.name = V1DescriptionFromBlock(*block);
    // What was read is what a later write must send back: a DevID of 0 or stale texts would
    // move the controller to ID 0 or change its password.
    unit.config.DevID = unit.id;
    unit.config.KHeslo = unit.password;
    unit.config.KPopis = unit.name;
    return true;
}

V1SettingsWrite writeSettingsOverUsb(DeviceContext& ctx, size_t index) {
    TSeznamZarizeni& unit = ctx.units[index];
    caption(ctx, "Zapisuji konfiguraci");
    if (!WriteV1ConfigBlock(ctx.link, ctx.ui, EncodeV1Settings(unit.config)))
        return V1SettingsWrite::Failed;
    unit.id = unit.config.DevID;
    unit.name = unit.config.KPopis;
    unit.password = unit.config.KHeslo;
    return V1SettingsWrite::Written;
}

// --- cards ----------------------------------------------------------------------------------

int cardCount(DeviceContext& ctx, size_t index, int capacity) {
    // Used only for progress and loop bounds. A reported count is clamped to
    // 0..kMaxControllerCards; without one, a positive capacity is used, and otherwise 3500.
    caption(ctx, "Zjišťuji počet karet");
    std::optional<int64_t> count;
    if (overUsb(ctx)) {
        if (const auto n = ReadV1CardCount(ctx.link))
            count = *n;
    } else if (const int64_t n = ctx.bus.ReadCardCount(ctx.units[index].id); n >= 0) {
        count = n;
    }
    if (count)
        return static_cast<int>(std::clamp<int64_t>(*count, 0, kMaxControllerCards));
    return capacity > 0 ? capacity : kV1UnknownCardCount;
}

bool readCardsOverBus(DeviceContext& ctx, size_t index) {
    if (!GetRights(ctx, index, kCardsLevel) || (ctx.accessLevel() & bus::login::kLevelMask) < kCardsLevel)
        return false;
    const int capacity = ctx.units[index].cardCapacity;
    const int count = cardCount(ctx, index, capacity);
    caption(ctx, "Čtu karty");
    Progress& progress = ctx.ui.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, count);
    progress.setPosition(gauge, 0);
    std::vector<TKarta>& cards = ctx.units[index].cards;
    cards.clear();
    // i advances only after a record is decoded, so a retried read asks for the same address
    // again.
    for (int i = 0; i < count;) {
        V1CardRecord r{};
        // Example: record 2 lies at 256 + 2 × 32 = 320.
        const uint32_t address = kV1CardTableAddress + static_cast<uint32_t>(i) * kV1CardRecordBytes;
        if (ReadMemory32(ctx.bus, ctx.units[index].id, address, r, 0, kV1CardRecordBytes, {}, false) <
            kV1CardRecordBytes) {
            // A failed read ends the whole read unless stopOnError is set. When it is set, rights
            // are obtained again and the same record is re-read.
            if (!ctx.options.stopOnError || !GetRights(ctx, index, kCardsLevel) ||
                (ctx.accessLevel() & bus::login::kLevelMask) < kCardsLevel)
                return false;
            continue;
        }
        // The type byte is enciphered too, so the end marker can only be tested after deciphering.
        if (enciphered(ctx))
            DecipherV1CardRecord(ctx.currentCodeTable, ctx.loginKey, r);
        // Reaching the end record is success, and the list holds every record before it.
        if (r[0] == kV1CardTableEnd)
            return true;
        cards.push_back(DecodeV1Card(r));
        progress.setPosition(gauge, ++i);
        // Closing the progress window stops the read with false, leaving the records decoded so
        // far in the list.
        if (!progress.shown())
            return false;
    }
    return true;
}

bool readCardsOverUsb(DeviceContext& ctx, size_t index) {
    TryV1SuperMode(ctx.link);
    const int capacity = ReadV1Capacity(ctx, index);
    const int count = cardCount(ctx, index, capacity);
    caption(ctx, "Čtu karty");
    const V1StreamResult got =
        ReadV1Cards(ctx.link, ctx.ui, capacity > 0 ? capacity : kMaxControllerCards, count);
    std::vector<TKarta>& cards = ctx.units[index].cards;
    cards.clear();
    for (const V1Block& b : got.blocks)
        cards.push_back(DecodeV1Card(b));
    // The list keeps whatever blocks arrived, even when the stream did not complete.
    return got.end == V1StreamEnd::Complete;
}

bool writeCardsOverBus(DeviceContext& ctx, size_t index) {
    const int id = ctx.units[index].id;
    // The table, end record included, is built from the record's cards before rights are
    // requested.
    std::vector<uint8_t> table = BuildV1CardTable(ctx.units[index].cards);
    if (!GetRights(ctx, index, kCardsLevel) || (ctx.accessLevel() & bus::login::kLevelMask) < kCardsLevel)
        return false;
    caption(ctx, "Zapisuji karty");
    // Every 32-byte record, the end record included, is enciphered in place before the write.
    if (enciphered(ctx))
        for (size_t at = 0; at < table.size(); at += kV1CardRecordBytes)
            EncipherV1CardRecord(
                ctx.currentCodeTable, ctx.loginKey,
                std::span<uint8_t, kV1CardRecordBytes>(table.data() + at, kV1CardRecordBytes));
    // Success needs every byte of the table written.
    return WriteFlash32(ctx.bus, id, kV1CardTableAddress, table) >= static_cast<int>(table.size());
}

bool writeCardsOverUsb(DeviceContext& ctx, size_t index, int capacity) {
    TryV1SuperMode(ctx.link);
    caption(ctx, "Příprava paměti čipu");
    // The table is erased before any card is written; an Ignored erase is accepted here, as well
    // as Done.
    const V1EraseResult erased = EraseV1Cards(ctx.link, ctx.ui, capacity);
    if (erased != V1EraseResult::Done && erased != V1EraseResult::Ignored)
        return false;
    caption(ctx, "Zápis karet");
    const std::vector<TKarta>& cards = ctx.units[index].cards;
    Progress& progress = ctx.ui.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, static_cast<int>(cards.size()));
    for (size_t i = 0; i < cards.size(); ++i) {
        if (WriteV1Card(ctx.link, EncodeV1Card(cards[i])) != V1Status::Done)
            return false;
        progress.setPosition(gauge, static_cast<int>(i) + 1);
        // The loop stops with false if the progress window is closed or the link is no longer
        // ready, leaving the cards written so far on the controller.
        if (!progress.shown() || !ctx.link.ready())
            return false;
    }
    return true;
}

bool doorCommand(DeviceContext& ctx, size_t index, uint8_t argument) {
    V1DoorCommandOverBus bus(ctx.bus, ctx.units[index].id);
    return RunV1DoorCommand(bus, ctx.ui, ctx.link.adapterKind(), ctx.currentCodeTable, argument,
                            ctx.loginKey);
}

} // namespace

int ReadV1Capacity(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size())
        return 0;
    int capacity = 0;
    if (overUsb(ctx)) {
        if (const auto v = QueryV1Version(ctx.link))
            capacity = v->capacity;
    } else {
        // On the bus, capacity is the memory size in whole 32-byte records; for example, 32000
        // bytes gives 1000 records.
        capacity = static_cast<int>(ctx.bus.ReadMemorySize(ctx.units[index].id) / kV1CardRecordBytes);
    }
    capacity = std::min(capacity, kMaxControllerCards);
    // Only a positive result is stored, so a failed query keeps the record's earlier capacity.
    if (capacity > 0)
        ctx.units[index].cardCapacity = capacity;
    return capacity;
}

bool ReadV1Settings(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !compatible(ctx))
        return false;
    return overUsb(ctx) ? readSettingsOverUsb(ctx, index) : readSettingsOverBus(ctx, index);
}

V1SettingsWrite WriteV1Settings(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !compatible(ctx))
        return V1SettingsWrite::Failed;
    // A DevID of 0 means the settings were never loaded, so nothing is sent, and the unit is not
    // moved to ID 0.
    if (ctx.units[index].config.DevID == 0)
        return V1SettingsWrite::NotLoaded;
    return overUsb(ctx) ? writeSettingsOverUsb(ctx, index) : writeSettingsOverBus(ctx, index);
}

QString V1SettingsWriteNote(V1SettingsWrite outcome) {
    switch (outcome) {
    case V1SettingsWrite::NumbersOnly:
        return QStringLiteral(
            "Konfigurace byla zapsána bez hesla a popisu: heslo a popis nelze přes šifrované "
            "spojení změnit.");
    case V1SettingsWrite::NotLoaded:
        return QStringLiteral("Nic nebylo zapsáno: konfigurace nebyla načtena ani potvrzena.");
    default:
        return {};
    }
}

bool ReadV1Cards(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !compatible(ctx))
        return false;
    caption(ctx, "Přečíst karty");
    // On the bus, the stored capacity is refreshed first so cardCount can fall back on it; the USB
    // path reads its own capacity.
    if (!overUsb(ctx))
        ReadV1Capacity(ctx, index);
    return overUsb(ctx) ? readCardsOverUsb(ctx, index) : readCardsOverBus(ctx, index);
}

bool WriteV1Cards(DeviceContext& ctx, size_t index, bool openDoor) {
    if (index >= ctx.units.size() || !compatible(ctx))
        return false;
    const int capacity = ReadV1Capacity(ctx, index);
    // If the capacity query fails it returns 0, and then any non-empty list is refused as too
    // large.
    if (static_cast<int64_t>(ctx.units[index].cards.size()) > capacity) {
        ctx.ui.showError(QStringLiteral("Příliš mnoho karet, nevejdou se do paměti"));
        return false;
    }
    if (const auto problem = CheckV1Cards(ctx.units[index].cards)) {
        ctx.ui.showError(problem->message);
        return false;
    }
    // Door commands run only on the bus, before and after the write, and the second one runs even
    // when the write failed.
    const bool door = openDoor && !overUsb(ctx);
    if (door)
        doorCommand(ctx, index, 1);
    const bool ok = overUsb(ctx) ? writeCardsOverUsb(ctx, index, capacity) : writeCardsOverBus(ctx, index);
    if (door)
        doorCommand(ctx, index, 8);
    if (!ok)
        ctx.ui.showError(QStringLiteral("Chyba při zápisu karet"));
    return ok;
}

} // namespace vesk
