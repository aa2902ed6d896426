/*
 * Runs a firmware update for the adapter selected in the device list. It finds the matching device
 * and its HEX path, then closes the link and checks that a fresh catalog snapshot lines up with
 * the list. It switches the list timer off until it returns and reopens the adapter at its
 * bootloader's line settings. Then it branches to the controller or configurator path. Each path
 * asks first, loads and checks the whole HEX file before anything is sent, runs the bootloader
 * routine and reports success; the controller path also shows a text on the display first and
 * empties the unit list afterwards.
 */
#include "firmware/FirmwareUpdate.h"

#include "session/DeviceContext.h"
#include "firmware/FirmwareBootloaders.h"
#include "firmware/IntelHex.h"
#include "link/ArdelV1Protocol.h"
#include "link/AdapterKinds.h"
#include "link/ArdelDirectLink.h"

#include <QDir>
#include <QFileInfo>

namespace vesk {

namespace {

// Shown both when the selection matches no device and when the HEX file is missing.
const QString kNoFirmware = QStringLiteral(
    "V adresáři firmware musí být firmware pro vybranou jednotku.\r\nPropojte jednotku Ardel USB "
    "kabelem a vyberte ji v zařízení.");
// FirmwareDisplayText pads or cuts its text to this length.
constexpr int kDisplayLength = 16;

// Both configurator targets map to AdapterConfigurator; reopenForBootloader checks the result
// against the kind the description gives.
int kindFor(const FirmwareDevice& device) {
    switch (device.target) {
    case FirmwareTarget::ArdelV1:
        return AdapterArdelV1Usb;
    case FirmwareTarget::Ardel2015:
        return AdapterArdel2015Usb;
    default:
        return AdapterConfigurator;
    }
}

// The bootloaders' own line settings: 8N1 without flow control like every adapter.
LineSettings bootloaderLine(const FirmwareDevice& device) {
    // The second field is the reverse of LineSettingsForKind, which gives 100 to the Ardel kinds
    // and 1 to the others.
    return device.isController() ? LineSettings{115200, 1, 0} : LineSettings{57600, 100, 0};
}

// Closes the link and opens the selected adapter again for its bootloader, as choosing it
// would but without talking to the device. False (with the message shown) when the adapter is
// not the one the user chose any more or cannot be opened.
bool reopenForBootloader(DeviceContext& ctx, const FirmwareDevice& device) {
    Link& link = ctx.link;
    DeviceSelection& devices = ctx.devices;
    const QString selected = devices.selectedText();
    // The index points into the catalog snapshot that FirmwareBtnClick has just refreshed with
    // count().
    const int index = devices.selectedIndex();

    std::optional<QString> description = ctx.catalog.description(index);
    if (!description) {
        ctx.ui.showError(QStringLiteral("Chyba získávání popisu z USB, zkuste to znovu"));
        return false;
    }
    // If the snapshot entry at the selected index reads differently from the list text, the two
    // are out of step and nothing is opened.
    if (*description != selected) {
        ctx.ui.showError(QStringLiteral("Chybný popis:") + *description);
        return false;
    }
    const std::optional<QString> location = ctx.catalog.location(index);
    if (!location) {
        ctx.ui.showError(QStringLiteral("Chyba lokalizování USB, zkuste to znovu"));
        return false;
    }
    const QString ftdiError = QStringLiteral("Chyba při hledání zařízení FTDI");
    FtStatus status = FtStatus::Ok;
    std::unique_ptr<Transport> transport = ctx.catalog.open(*location, status);
    // The source's remark goes to the link trace whether or not the open succeeded.
    if (const QString note = ctx.catalog.takeOpenNote(); !note.isEmpty())
        link.traceNote(note);
    if (!transport) {
        link.setError(QStringLiteral("Open_USB_Device_By_Device_Location"), status);
        ctx.ui.showError(ftdiError);
        return false;
    }
    // The link owns the transport from here on, so the early returns below leave it attached.
    link.attach(std::move(transport));
    if (!link.configure(bootloaderLine(device))) {
        ctx.ui.showError(ftdiError);
        return false;
    }
    link.setAdapterKind(kindFor(device));
    // The kind comes from the target, so this catches a description of another kind. For example,
    // a description giving AdapterArdel2015Usb for an ArdelV1 device stops the update with the
    // FTDI error.
    if (AdapterKindForDescription(*description) != link.adapterKind()) {
        ctx.ui.showError(ftdiError);
        return false;
    }
    return true;
}

// The whole file is checked before the device hears anything; a bad one is reported.
std::optional<FirmwareImage> loadImage(DeviceContext& ctx, const FirmwareDevice& device,
                                       const QString& path) {
    // LoadHexFile fills the image only on success, so a failed load never hands back a partial
    // image.
    FirmwareImage image;
    if (const QString error = LoadHexFile(path, device.layout, image); !error.isEmpty()) {
        ctx.ui.showError(error);
        return std::nullopt;
    }
    return image;
}

void reportSuccess(DeviceContext& ctx) {
    ctx.ui.showInfo(kFirmwareUpdateDone + QStringLiteral("\r\n") + kFirmwareNotVerified);
}

FirmwareOutcome updateController(DeviceContext& ctx, const FirmwareDevice& device, const QString& path,
                                 const FirmwareRequest& request, const FirmwareUpdateHooks& hooks) {
    // A No here returns after the adapter was reopened but before the file is read or anything is
    // sent.
    if (request.confirm &&
        ctx.ui.ask(QStringLiteral("Opravdu provést update firmwaru přístupového systému?\r\nDojde k vymazání "
                                  "všech karet, zabezpečení i konfigurace!"),
                   Buttons::YesNo) != Answer::Yes)
        return FirmwareOutcome::Declined;

    const std::optional<FirmwareImage> image = loadImage(ctx, device, path);
    if (!image)
        return FirmwareOutcome::Failed;
    // Two-digit day, month, hour and minute with a four-digit year make 18 characters, so the cut
    // to 16 drops the minute.
    const QString text = FirmwareDisplayText(request.now.value_or(QDateTime::currentDateTime()));
    // Whether the display showed the text is not checked; the update goes on either way.
    if (device.target == FirmwareTarget::ArdelV1)
        ShowV1Text(ctx.link, text);
    else if (hooks.ardel2015ShowText)
        hooks.ardel2015ShowText(ctx, text);
    else
        ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelShowText(1, text);

    // Both routines return an empty string on success and the user message otherwise.
    const QString error = device.target == FirmwareTarget::ArdelV1
                              ? UpdateArdelV1(ctx.link, ctx.ui, *image)
                              : UpdateArdel2015(ctx.link, ctx.ui, *image);
    if (!error.isEmpty()) {
        ctx.ui.showError(error);
        return FirmwareOutcome::Failed;
    }
    reportSuccess(ctx);
    // The new firmware starts with empty memory: nothing listed is there any more.
    ctx.units.clear();
    ctx.unitListChanged();
    // The hook is optional; without it the unit windows are left as they are.
    if (hooks.hideUnitWindows)
        hooks.hideUnitWindows();
    return FirmwareOutcome::Done;
}

FirmwareOutcome updateConfigurator(DeviceContext& ctx, const FirmwareDevice& device, const QString& path,
                                   const FirmwareRequest& request) {
    if (request.confirm && ctx.ui.ask(QStringLiteral("Opravdu provést update firmwaru konfigurátoru Vesk?"),
                                      Buttons::YesNo) != Answer::Yes)
        return FirmwareOutcome::Declined;
    const std::optional<FirmwareImage> image = loadImage(ctx, device, path);
    if (!image)
        return FirmwareOutcome::Failed;
    // The device's expected identification is passed so the routine can compare it with the
    // bootloader's answer.
    const QString error = UpdateConfigurator(ctx.link, ctx.ui, *image, device.identification);
    if (!error.isEmpty()) {
        ctx.ui.showError(error);
        return FirmwareOutcome::Failed;
    }
    reportSuccess(ctx);
    return FirmwareOutcome::Done;
}

} // namespace

QString FirmwareDisplayText(const QDateTime& now) {
    const QString text = QStringLiteral("F %1.%2.%3 %4:%5")
                             .arg(now.date().day())
                             .arg(now.date().month())
                             .arg(now.date().year())
                             .arg(now.time().hour())
                             .arg(now.time().minute());
    // The third argument true makes leftJustified truncate as well as pad.
    return text.leftJustified(kDisplayLength, QLatin1Char(' '), true);
}

QString FirmwareHexPath(const FirmwareDevice& device, const QString& baseDir) {
    return QDir(baseDir).filePath(device.hexFile);
}

FirmwareOutcome FirmwareBtnClick(DeviceContext& ctx, const FirmwareRequest& request,
                                 const FirmwareUpdateHooks& hooks) {
    const FirmwareDevice* device = FirmwareDeviceForSelection(ctx.devices.selectedText());
    // An explicit hexPath wins, but a device matching the selection is still required below.
    const QString path = !request.hexPath.isEmpty() ? request.hexPath
                         : device                   ? FirmwareHexPath(*device, request.baseDir)
                                                    : QString();
    if (!device || !QFileInfo(path).isFile()) {
        ctx.ui.showError(kNoFirmware);
        return FirmwareOutcome::NotAvailable;
    }

    // The kind is cleared before closing, so a failure from here on leaves no adapter marked as
    // open.
    ctx.link.setAdapterKind(AdapterNone);
    ctx.link.close();
    // This text stays in place when the reopen below fails.
    ctx.devices.setInfoText(device->isController() ? QStringLiteral("Ardel USB nenalezen")
                                                   : QStringLiteral("Konfigurátor nenalezen"));
    // count() takes a new snapshot; if its size differs from the list's USB items, the selected
    // index would point at another adapter.
    if (ctx.catalog.count() != ctx.devices.usbItemCount()) {
        ctx.ui.showError(QStringLiteral("Probíhá vyčíslování USB, zkuste to znovu"));
        return FirmwareOutcome::Failed;
    }
    // The adapter list must not be rebuilt (and the link closed) under the bootloader.
    ctx.devices.setTimerEnabled(false);
    // Restores the timer on every return after this point, including failed reopens and updates.
    struct TimerBack {
        DeviceSelection& devices;
        ~TimerBack() { devices.setTimerEnabled(true); }
    } timerBack{ctx.devices};
    ctx.clock.sleepMs(50);
    if (!reopenForBootloader(ctx, *device))
        return FirmwareOutcome::Failed;

    // isController() decides the path; ArdelV1 versus Ardel2015 is chosen again inside
    // updateController.
    return device->isController() ? updateController(ctx, *device, path, request, hooks)
                                  : updateConfigurator(ctx, *device, path, request);
}

} // namespace vesk
