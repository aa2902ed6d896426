#pragma once

#include <QString>

#include <cstdint>

namespace vesk {

// One access-log entry read from a controller.
struct TPristup {
    int32_t event = 0;
    int32_t cardType = 0; // version 2
    int32_t reader = 0;   // version 2
    double timestamp = 0; // days since 30 December 1899
    QString id;           // hexadecimal identifier
    QString name;         // name or text

    bool operator==(const TPristup&) const = default;
};

} // namespace vesk
