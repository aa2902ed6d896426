#pragma once

#include "controllers/ControllerCodeTable.h"
#include "unitlist/Pristup.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace vesk {

// Both controller versions log into a ring of 32-byte records; byte 0 = 255 marks an empty slot.
inline constexpr int kAccessRecordBytes = 32;
inline constexpr uint8_t kEmptyAccessRecord = 255;

// The decoded entry, or nothing for an empty slot (byte 0 = 255) or a short buffer.
std::optional<TPristup> DecodeV1AccessRecord(std::span<const uint8_t> record);
std::optional<TPristup> DecodeV2AccessRecord(std::span<const uint8_t> record);
std::optional<TPristup> DecodeAccessRecord(ControllerVersion version, std::span<const uint8_t> record);

// Event names: "Karta", "Master karta", ... (version 1); "Uživatel", "Master", ... (version 2);
// other codes "? (" + two upper-case hex digits + ")".
QString V1AccessEventName(int code);
QString V2AccessEventName(int code);
// A version 2 base name read back: the code, or 255 for anything else.
int V2AccessEventCode(const QString& name);
// Version 2 grid text: events 0, 1, 5, 7 and 9 add a blank and the card-type name.
QString V2AccessEventText(int event, int cardType);
QString AccessEventText(ControllerVersion version, const TPristup& p);

// How many identifier bytes a version 2 record shows for a card type.
int V2AccessRecordIdBytes(int cardType);

// A time stamp (days since 30.12.1899) of a controller's date; the year is kept as stored
// (0..99), which the date text widens again. Fields outside their range give nothing.
std::optional<double> AccessTimestamp(int year, int month, int day, int hour, int minute, int second);
// "d.m.yyyy h:mm" (the year rule: below 10 "200" + year, 10..99 "20" + year, else as is);
// version 2 adds ":ss".
QString AccessDateText(double timestamp, bool withSeconds);

} // namespace vesk
