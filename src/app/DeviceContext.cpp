/*
 * Wires together what one device conversation uses: the link on the given clock, the bus over the
 * link, and the device layer over both. The password and code table start from the factory
 * settings. The constructor also gives the device layer a way to read a version 1 controller's
 * version, and the destructor closes the link and detaches its trace.
 */
#include "app/DeviceContext.h"

#include "app/FactorySettings.h"
#include "controllers/ArdelV1Protocol.h"

namespace vesk {

DeviceContext::DeviceContext(Clock& c, Interaction& i)
    : clock(c), ui(i), link(c), bus(link, i), devices(link, bus, catalog, i),
      currentPassword(FactorySettings::current().password),
      currentCodeTable(FactorySettings::current().codeTable) {
    // A v1 controller's USB port is identified with the v1 version command.
    devices.hardware.ardelV1Version = [](Link& l) {
        // An empty text means the controller gave no version answer.
        const auto version = QueryV1Version(l);
        return version ? version->text() : QString();
    };
}

DeviceContext::~DeviceContext() {
    link.close();
    link.setTrace(nullptr);
}

void DeviceContext::setAccessLevel(int level) {
    accessLevel_ = level;
    ui.accessLevelChanged(level);
}

// Bit 7 is masked off before matching, so 0x85 reads as 5, full access. Levels pair up as 1–2, 3–4
// and 5–6, 90 stands alone, and any other value is unknown.
QString DeviceContext::accessLevelText(int level) {
    switch (level & 0x7F) {
    case 0:
        return QStringLiteral("Přístup - žádný");
    case 1:
    case 2:
        return QStringLiteral("Přístup - čtení");
    case 3:
    case 4:
        return QStringLiteral("Přístup - karty");
    case 5:
    case 6:
        return QStringLiteral("Přístup - úplný");
    case 90:
        return QStringLiteral("Přístup - SM");
    default:
        return QStringLiteral("Přístup - neznámý");
    }
}

} // namespace vesk
