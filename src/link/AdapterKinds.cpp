/*
 * Tells adapter kinds apart by their USB description, gives each kind its line settings and checks
 * a selected kind against the kinds an action accepts. It also explains a mismatch to the user.
 */
#include "link/AdapterKinds.h"

#include "base/Interaction.h"
#include "link/Link.h"

namespace vesk {

int AdapterKindForDescription(const QString& description) {
    // The configurator and RFID checks match on a prefix, so "Vesk configurator v2" counts as a
    // configurator. The Ardel checks need exact text, so "Pristupovy system v.3" gives
    // AdapterNone.
    if (description.startsWith(adapter::kConfiguratorPrefix))
        return AdapterConfigurator;
    if (description == adapter::kArdelV1)
        return AdapterArdelV1Usb;
    if (description == adapter::kArdel2015)
        return AdapterArdel2015Usb;
    if (description.startsWith(adapter::kRfidReaderPrefix))
        return AdapterUsbRfidReader;
    return AdapterNone;
}

LineSettings LineSettingsForKind(int kind) {
    switch (kind) {
    case AdapterArdelV1Usb:
    case AdapterArdel2015Usb:
        // The RFID reader runs at 9600; every other kind, AdapterNone included, falls to 57600.
        return {115200, 100, 0};
    case AdapterUsbRfidReader:
        return {9600, 1, 0};
    default:
        return {57600, 1, 0};
    }
}

bool RequireAdapter(int adapterKind, int mask, Interaction& ui) {
    // With no hardware selected the check fails silently.
    if (adapterKind == AdapterNone)
        return false;
    // The test is bitwise, so a mask can accept several kinds at once.
    if ((adapterKind & mask) != 0)
        return true;
    // Only the masks 1 and 2 have their own message; any other mask gets the general one.
    if (mask == 1)
        ui.showError(
            QStringLiteral("Vybraný hardware není konfigurátor Vesk.\r\nVyberte konfigurátor Vesk."));
    else if (mask == 2)
        ui.showError(QStringLiteral("Vybraný hardware není RFID čtečka.\r\nVyberte RFID čtečku."));
    else
        ui.showError(
            QStringLiteral("Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware."));
    return false;
}

QString LinkFailureText() {
    return QStringLiteral("Chyba při práci s konfiguračním zařízením\r\nZařízení může být "
                          "nepřipojeno\r\nZkuste prohledat USB zařízení");
}

} // namespace vesk
