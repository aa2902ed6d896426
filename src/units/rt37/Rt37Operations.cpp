#include "units/rt37/Rt37Operations.h"

#include "base/KeptProgress.h"
#include "link/AdapterKinds.h"
#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"
#include "session/UnitIdChange.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37Codec.h"

#include <memory>

namespace vesk {

namespace {
constexpr int kBlock = 8;
constexpr uint16_t kImageAddress = 0;

const QString kReadFailed = QStringLiteral("Chyba při načítání dat z EEPROM");
const QString kLostSelection =
    QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku");
const QString kWrongRecord = QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ");

// The block after the confirmed bytes was sent, but its acknowledgement never came: the unit may
// well hold it.
QString writeFailedText(int confirmed) {
    return QStringLiteral("Chyba při zápisu do EEPROM na adrese %1\r\nZápis nebyl potvrzen, není jisté, zda "
                          "jednotka data přijala.")
        .arg(confirmed);
}

// The RT37 record of a listed unit, or nullptr.
TCteckaRT37* recordOf(UnitList& units, size_t index) {
    if (index >= units.size() || units[index].type != UnitRT37)
        return nullptr;
    return units[index].settingsAs<TCteckaRT37>();
}

int readImage(DeviceContext& ctx, int unitId, Rt37Image& image) {
    return ReadEepromBlocks(ctx.bus, unitId, kImageAddress, image, kBlock);
}

// The nine bytes at EEPROM 0 of the unit answering at `answeringId`; byte 0 names the unit's ID
// after the write, and the second block already goes there.
int writeImage(DeviceContext& ctx, int answeringId, int newId, const TCteckaRT37& record) {
    const Rt37Image image = EncodeRt37Image(newId, record);
    return WriteEepromBlocks(ctx.bus, answeringId, kImageAddress, image, kBlock);
}
} // namespace

bool Rt37IdValid(int id) {
    return id >= kRt37MinId && id <= kRt37MaxId;
}

QString Rt37BadIdText() {
    return QStringLiteral("Chybně zadané ID (%1-%2)").arg(kRt37MinId).arg(kRt37MaxId);
}

std::optional<QString> Rt37SelectionCheck(const UnitList& units, std::optional<size_t> selected) {
    if (!selected || *selected >= units.size())
        return kLostSelection;
    return std::nullopt;
}

std::optional<QString> Rt37UnitCheck(const UnitList& units, std::optional<size_t> selected) {
    if (std::optional<QString> lost = Rt37SelectionCheck(units, selected))
        return lost;
    const TSeznamZarizeni& unit = units[*selected];
    if (unit.type != UnitRT37 || !unit.settingsAs<TCteckaRT37>())
        return kWrongRecord;
    return std::nullopt;
}

bool ReadRt37(DeviceContext& ctx, size_t index, TCteckaRT37& out) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (index >= ctx.units.size()) {
        ctx.ui.showError(kLostSelection);
        return false;
    }
    const int id = ctx.units[index].id;
    QString password = ctx.units[index].password;
    if (!PrepareUnit(ctx, id, UnitRT37, password))
        return false;
    ctx.units[index].password = password;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Čtu data"));
    Rt37Image image{};
    TCteckaRT37 read;
    const bool ok =
        readImage(ctx, id, image) == static_cast<int>(kRt37ImageSize) && DecodeRt37Image(image, read);
    progress.hide();
    if (!ok) {
        ctx.ui.showError(kReadFailed);
        return false;
    }
    out = read;
    return true;
}

namespace {
// Prepares the unit answering at oldId, writes the record's image with the unit record's ID and
// restarts the unit there. The window's write owns the progress window; in the write-all action a
// hidden progress window is the user's Stop, so what the preparation hides on a failure is shown
// again, with its second gauge.
bool writeRecord(DeviceContext& ctx, UnitList& units, size_t index, int oldId, bool inBatch) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    const TCteckaRT37* record = recordOf(units, index);
    if (!record) {
        ctx.ui.showError(kWrongRecord);
        return false;
    }
    Progress& progress = ctx.ui.progress();
    KeptProgress kept(progress);
    QString password = units[index].password;
    const bool prepared = PrepareUnit(ctx, oldId, UnitRT37, password);
    if (inBatch)
        kept.restore();
    if (!prepared)
        return false;
    units[index].password = password;
    if (!inBatch)
        progress.setCaption(QStringLiteral("Zapisuji zařízení"));
    if (!NewIdIsFree(ctx, units, index, oldId))
        return false;
    const int newId = units[index].id;
    const int confirmed = writeImage(ctx, oldId, newId, *record);
    if (!inBatch)
        progress.hide();
    if (confirmed != static_cast<int>(kRt37ImageSize)) {
        ctx.ui.showError(writeFailedText(confirmed));
        return false;
    }
    ctx.bus.RestartUnit(newId);
    return true;
}
} // namespace

bool WriteRt37(DeviceContext& ctx, size_t index, int oldId) {
    return writeRecord(ctx, ctx.units, index, oldId, false);
}

bool WriteRt37FromList(DeviceContext& ctx, UnitList& units, size_t index) {
    const int id = index < units.size() ? units[index].id : 0;
    return writeRecord(ctx, units, index, id, true);
}

bool ReadRt37IntoList(DeviceContext& ctx, UnitList& units, size_t index) {
    if (index >= units.size())
        return false;
    const int id = units[index].id;
    Rt37Image image{};
    auto read = std::make_unique<TCteckaRT37>();
    if (readImage(ctx, id, image) == static_cast<int>(kRt37ImageSize) && DecodeRt37Image(image, *read)) {
        units[index].settings = std::move(read);
        units[index].name = UnitTypeName(UnitRT37);
        return true;
    }
    ctx.ui.showError(kReadFailed);
    if (!units[index].settingsAs<TCteckaRT37>())
        units[index].settings = std::make_unique<TCteckaRT37>();
    return false;
}

} // namespace vesk
