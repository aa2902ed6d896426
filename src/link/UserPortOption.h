#pragma once

#include "link/SerialAdapterSources.h"

#include <QString>

namespace vesk {

// "PATH=DESCRIPTION" as the programs take it with --port: a serial port listed in the device
// list under the description of the adapter behind it ("/dev/pts/3=Vesk configurator v2").
// False, with `error` in words for the user, when either half is missing.
bool ParseUserPortOption(const QString& setup, UserPortSource::Port& port, QString& error);

} // namespace vesk
