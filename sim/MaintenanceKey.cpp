#include "sim/MaintenanceKey.h"

#include <QStringList>

namespace vesk::sim {

QString maintenanceKeyLine(const SimMaintenanceKey& key) {
    QStringList fields;
    for (uint8_t b : key)
        fields << QString::number(b);
    return fields.join(QLatin1Char(','));
}

} // namespace vesk::sim
