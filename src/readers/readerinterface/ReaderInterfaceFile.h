#pragma once

#include <QString>

#include <span>

namespace vesk {

// The ".RozhraniCtecky" settings file: one section "RozhraniCtecky" holding the window's controls
// as shown (texts, combo boxes by their displayed text, check boxes as booleans), then "CodeTable"
// (the current code table as 512 hexadecimal digits). It holds the unit's password and code table:
// it is written readable by its owner only.
inline const QString kInterfaceFileSection = QStringLiteral("RozhraniCtecky");
inline const QString kInterfaceFileCodeTableKey = QStringLiteral("CodeTable");

struct InterfaceFileKey {
    const char* key;
    const char* control; // objectName of the window's control
};

// In the order they are written.
std::span<const InterfaceFileKey> InterfaceFileTextKeys();
std::span<const InterfaceFileKey> InterfaceFileFlagKeys();

} // namespace vesk
