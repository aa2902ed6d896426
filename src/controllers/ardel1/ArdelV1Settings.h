#pragma once

#include "unitlist/FieldTable.h"
#include "unitlist/Konfigurace.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace vesk {

class UnitList;

using V1SettingsBlock = std::array<uint8_t, 48>;

// Config1 bits (the rest: bits 4..5 the remote-access level).
enum V1Config1Bit : int32_t {
    V1ReportId = 1 << 0,
    V1ReportName = 1 << 1,
    V1Coded = 1 << 2,
    V1OpenDoor = 1 << 3,
    V1RemoteAccess = 1 << 6,
    V1SensorInfo = 1 << 7,
};
inline constexpr int V1AccessShift = 4;
// Config2 bits.
enum V1Config2Bit : int32_t {
    V1SaveId = 1 << 0,
    V1SaveExternal = 1 << 1,
    V1ExitInsteadOfIButton = 1 << 2,
    V1ExitInsteadOfRfid = 1 << 3,
};

// The record of a controller whose settings were never read: the file defaults of the unit-list
// keys with the unit's ID.
TKonfigurace DefaultV1Settings(int unitId, const QString& description, const QString& password);

// The 48-byte block the write sends: bytes 0..12 the settings (low bytes), 13..15 zero, then the
// pending password and description, zero-padded to 16 bytes each.
V1SettingsBlock EncodeV1Settings(const TKonfigurace& k);
// Bytes 0..12 into the record (DevID .. MasterModeTimeout).
void DecodeV1SettingsNumbers(const V1SettingsBlock& block, TKonfigurace& k);
// The password of bytes 16..31 as the bus read takes it: only bytes above 31.
QString V1PasswordFromBusBlock(const V1SettingsBlock& block);
// The USB read's texts: bytes up to the first zero; a password whose first byte is 255 is none.
QString V1PasswordFromUsbBlock(const V1SettingsBlock& block);
QString V1DescriptionFromBlock(const V1SettingsBlock& block);

// veskctl's show and set: the numbers in stored units and the pending texts.
const FieldTable<TKonfigurace>& ArdelV1Fields();
// The checks that relate fields to each other (proximity levels), on a record set field by field.
std::optional<QString> CheckV1SettingsRecord(const TKonfigurace& k);

// What the "Konfigurace" page holds, as typed.
struct V1SettingsInput {
    QString devId, lockTime, report, undeletable, autoOpen, autoOpenSound, measuringTime, onLevel, offLevel,
        backlightTime, masterMode, password, description;
    bool reportId = false, reportName = false, coded = false, openDoor = false, remoteAccess = false,
         sensorInfo = false;
    int accessLevel = 0; // AccessSelect index 0..3
    bool saveId = false, saveExternal = false, exitInsteadOfIButton = false, exitInsteadOfRfid = false;
};
struct V1SettingsRefusal {
    QString control; // objectName of the edit to focus
    QString message;
};
// "Potvrdit modifikace": the checks in the page's order, the first failure refuses; otherwise
// `k` with the page stored into it (other fields of `k` are kept). `currentId` is the unit's ID,
// which may stay although it is listed.
std::variant<TKonfigurace, V1SettingsRefusal>
CheckV1Settings(const V1SettingsInput& in, const TKonfigurace& k, int currentId, const UnitList& units);
// The page's texts of a record (the inverse of CheckV1Settings).
V1SettingsInput V1SettingsTexts(const TKonfigurace& k, int unitId);

} // namespace vesk
