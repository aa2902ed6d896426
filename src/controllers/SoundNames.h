#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// Sounds the units play, by number (the list position is the number stored in the settings).
inline constexpr int kSoundNameCount = 25;
QStringList soundNames();

// A sound field's text as the installer leaves it in the chooser: one of the names gives its
// position, otherwise a decimal number is taken as it stands.
std::optional<int> soundNumberFromText(const QString& text);

} // namespace vesk
