/*
 * Opens the adapter chosen in the device list and confirms what it is. FindHardware refuses when
 * nothing openable is selected or the list no longer matches the catalog. It checks that the
 * catalog still describes the selected index as listed, opens it by location and applies the
 * kind's line settings. It then hands over to identification for that kind: a version query and
 * device-id setup for the configurator, the version hooks for Ardel ports, and nothing more for
 * the RFID reader. On failure the adapter kind stays at none.
 */
#include "base/Interaction.h"
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "link/DeviceSelection.h"

namespace vesk {

namespace {

// Packs a date into one comparable number; with month 1–12 and day 1–31 the order follows calendar
// order. For example, 5.12.2011 gives 2011*384 + 12*32 + 5 = 772613.
int dateValue(int year, int month, int day) {
    return year * 384 + month * 32 + day;
}

// The kind FindHardware opens a selected item as, or AdapterNone.
int kindToOpen(const QString& selected) {
    if (selected.startsWith(adapter::kConfiguratorPrefix))
        return AdapterConfigurator;
    if (selected.startsWith(adapter::kRfidReaderPrefix))
        return AdapterUsbRfidReader;
    if (selected == adapter::kArdelV1)
        return AdapterArdelV1Usb;
    if (selected == adapter::kArdel2015)
        return AdapterArdel2015Usb;
    return AdapterNone;
}

QString notFoundText(int kind) {
    switch (kind) {
    case AdapterConfigurator:
        return QStringLiteral("Konfigurátor nenalezen");
    case AdapterUsbRfidReader:
        return QStringLiteral("Čtečka nenalezena");
    default:
        return QStringLiteral("Ardel USB nenalezen");
    }
}

const QString kConfiguratorMissing =
    QStringLiteral("Chyba - USB Vesk konfigurátor nenalezen\r\nZkuste opojit a připojit zařízení.");
const QString kArdelMissing =
    QStringLiteral("Chyba - Přístupový systém nenalezen\r\nZkuste opojit a připojit "
                   "zařízení.\r\nNebo máte DIP spínač v poloze Vesk");

} // namespace

bool DeviceSelection::FindHardware() {
    // Set first, so every early return leaves this text unless a later step replaces it.
    setInfo(QStringLiteral("Hardware nenalezen"));
    link_.setAdapterKind(AdapterNone);
    openNote_.clear();
    const QString selected = selectedText();
    const int kind = kindToOpen(selected);
    if (kind == AdapterNone)
        return false;

    link_.close();
    setInfo(notFoundText(kind));
    // A count that differs from the listed USB items means the list is stale and selected_ may
    // point at another adapter.
    if (catalog_.count() != usbItemCount()) {
        ui_.showError(QStringLiteral("Probíhá vyčíslování USB, zkuste to znovu"));
        return false;
    }
    setTimerEnabled(false);
    link_.clock().sleepMs(50);
    // Turns the refresh timer back on along every return path from here on.
    struct TimerBack {
        DeviceSelection* self;
        ~TimerBack() { self->setTimerEnabled(true); }
    } timerBack{this};

    // Only the configurator and Ardel kinds get an error box; an RFID reader failure shows only
    // the not-found info text.
    auto missing = [&]() {
        if (kind == AdapterConfigurator)
            ui_.showError(kConfiguratorMissing);
        else if (kind == AdapterArdelV1Usb || kind == AdapterArdel2015Usb)
            ui_.showError(kArdelMissing);
        return false;
    };

    // The description must still be the one the user picked: indexes shift when adapters move.
    const std::optional<QString> description = catalog_.description(selected_);
    if (!description) {
        link_.setError(QStringLiteral("GetFTDeviceDescription"), FtStatus::DeviceNotOpened);
        return missing();
    }
    // The configurator is compared on its first 20 characters only; other kinds need the whole
    // description to match.
    const bool same =
        kind == AdapterConfigurator ? description->left(20) == selected.left(20) : *description == selected;
    if (!same)
        return missing();
    const std::optional<QString> location = catalog_.location(selected_);
    if (!location) {
        link_.setError(QStringLiteral("GetFTDeviceLocation"), FtStatus::DeviceNotFound);
        return missing();
    }
    FtStatus status = FtStatus::Ok;
    std::unique_ptr<Transport> transport = catalog_.open(*location, status);
    // Taken even when opening failed, so a remark from a failed attempt is still traced and kept
    // for openNote().
    openNote_ = catalog_.takeOpenNote();
    if (!openNote_.isEmpty())
        link_.traceNote(openNote_);
    if (!transport) {
        link_.setError(QStringLiteral("Open_USB_Device_By_Device_Location"), status);
        return missing();
    }
    link_.attach(std::move(transport));
    if (!link_.configure(LineSettingsForKind(kind)))
        return missing();

    switch (kind) {
    case AdapterConfigurator:
        return findConfigurator(selected);
    case AdapterUsbRfidReader:
        setInfo(QStringLiteral("FT reader OK"));
        link_.setAdapterKind(AdapterUsbRfidReader);
        return true;
    default:
        return findArdel(kind);
    }
}

bool DeviceSelection::findConfigurator(const QString& selected) {
    // [4, 2] -> reply 10: year-2000, month, day.
    const uint8_t versionRequest[] = {4, 2};
    link_.writeRaw(versionRequest);
    link_.clock().sleepMs(20);
    Reply r;
    bool answered = false;
    // Up to 100 polls, each waiting about 1 ms for data or pausing 1 ms, so the version reply gets
    // roughly 100 ms plus the time spent reading.
    for (int round = 0; round < 100 && !answered; ++round) {
        const int code = bus_.PrectiPrikaz(r);
        if (code == reply::kVersion)
            answered = true;
        else if (code < 0)
            link_.waitReadable(1);
        else
            link_.clock().sleepMs(1);
    }
    if (!answered) {
        setInfo(QStringLiteral("Konfigurátor: Chyba"));
        return false;
    }
    // Reply bytes 11, 12, 5 show "5.12.2011", which equals the limit below and so gives no
    // warning.
    const int year = r[0] + 2000;
    const int month = r[1];
    const int day = r[2];
    setInfo(QStringLiteral("Konfigurátor: Verze %1.%2.%3").arg(day).arg(month).arg(year));
    if (dateValue(year, month, day) < dateValue(2011, 12, 5))
        ui_.showWarning(
            QStringLiteral("Starý firmware v konfigurátoru Vesk. Komunikace bude padat.\r\nJe vyžadován "
                           "upgrade firmware konfigurátoru Vesk"));

    const uint8_t setId[] = {5, 3, 255};
    bus_.SendCommand(setId);
    // A failed send leaves the sticky link error set; that text is shown as it stands.
    if (!link_.error().isEmpty()) {
        ui_.showError(link_.error());
        return false;
    }
    if (!bus_.WaitReply(reply::kDevIdSet, 50, r)) {
        ui_.showError(QStringLiteral("Nemohu nastavit DevID"));
        return false;
    }
    if (selected == adapter::kConfiguratorV2 && hardware.configuratorV2Settings)
        hardware.configuratorV2Settings(bus_);

    const uint8_t reset[] = {0, 2};
    bus_.SendCommand(reset);
    link_.clock().sleepMs(50);
    // Reads whatever answers the reset; its result is not checked.
    bus_.PrectiPrikaz(r);
    link_.setAdapterKind(AdapterConfigurator);
    return true;
}

bool DeviceSelection::findArdel(int kind) {
    // The kind is set before the hook runs, and reset to none if no version comes back.
    link_.setAdapterKind(kind);
    const auto& ask = kind == AdapterArdelV1Usb ? hardware.ardelV1Version : hardware.ardel2015Version;
    const QString version = ask ? ask(link_) : QString();
    if (version.isEmpty()) {
        link_.close();
        link_.setAdapterKind(AdapterNone);
        ui_.showError(kArdelMissing);
        return false;
    }
    setInfo(QStringLiteral("Verze:") + version);
    if (kind == AdapterArdel2015Usb) {
        // Expects "d.m.y". For example, "1.2.2017" warns while "14.6.2018" does not; text that is
        // not three numbers gives no warning.
        const QStringList f = version.split(QLatin1Char('.'));
        bool okDay = false, okMonth = false, okYear = false;
        const int day = f.value(0).trimmed().toInt(&okDay);
        const int month = f.value(1).trimmed().toInt(&okMonth);
        const int year = f.value(2).trimmed().toInt(&okYear);
        if (f.size() == 3 && okDay && okMonth && okYear &&
            dateValue(year, month, day) < dateValue(2018, 6, 14))
            ui_.showWarning(
                QStringLiteral("Starý firmware v Ardel. Některé funkce nemusí být dostupné.\r\nJe vhodné "
                               "provést update firmware"));
    }
    return true;
}

} // namespace vesk
