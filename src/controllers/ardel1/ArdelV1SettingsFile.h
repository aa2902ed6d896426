#pragma once

#include "controllers/ardel1/ArdelV1Settings.h"

#include <QString>

namespace vesk {

// The ".cfg" file of the controller window ("Konfigurace|*.cfg"): one section "Ardel" with the
// page's texts as typed and its check boxes. The backlight time and the master-mode time are not
// kept; the file's "ID" is written but never read back, so a file can serve every controller.
inline constexpr const char* kV1SettingsFileFilter = "Konfigurace (*.cfg)";
inline constexpr const char* kV1SettingsFileSuffix = "cfg";

// The file's bytes for the page's texts (CR LF lines, keys in the order the window writes them).
QByteArray V1SettingsFileText(const V1SettingsInput& page);
// The page after reading `text`: each key missing from it keeps the page's current value. An
// access-level key outside 0..3 ticks the remote-access box by its own rule but keeps the level.
V1SettingsInput V1SettingsFromFileText(const QByteArray& text, const V1SettingsInput& current);

// The same on disk. The file holds the password, so it is created readable by its owner only.
// False with `error` set when it cannot be written or read.
bool SaveV1SettingsFile(const QString& path, const V1SettingsInput& page, QString* error = nullptr);
bool LoadV1SettingsFile(const QString& path, V1SettingsInput& page, QString* error = nullptr);

} // namespace vesk
