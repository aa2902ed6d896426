#pragma once

#include "base/CodeTable.h"

#include <QString>

namespace vesk {

// Values the units are delivered with: the default password, the default code table and the
// default Bluetooth PIN. They are settings, not constants in the code: the program and the
// simulator read them from here, and a user file can override them (keys "DefaultPassword",
// "DefaultCodeTable" as 512 hexadecimal digits, "DefaultBTPin" in section [Factory] of
// $VESK_FACTORY_SETTINGS, else ~/.config/veskconf/factory.ini).
struct FactorySettings {
    QString password;
    CodeTable codeTable{};
    QString btPin;

    static FactorySettings builtIn();
    // Built-in values with the overrides of the given INI file applied.
    static FactorySettings fromFile(const QString& path);
    // The settings in effect for this process, loaded once.
    static const FactorySettings& current();
    static QString overridePath();
};

} // namespace vesk
