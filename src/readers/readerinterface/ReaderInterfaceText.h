#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vesk {

// Text rules of the reader-interface window that its range edits do not cover.

// A time typed in seconds ("2.5") as tenths of a second, rounded half to even; nothing when the
// text is no number. The range is the caller's.
std::optional<int32_t> TenthsFromText(QStringView text);
// "Chyba - Čas relé (0.1-25.5)": the bounds in seconds.
QString TenthsRangeErrorText(const QString& label, int32_t minimum, int32_t maximum);

// The byte order as typed: up to 32 comma-separated signed bytes, position n taking the n-th field;
// an empty or missing field gives 0, further fields are ignored. Nothing for an empty text or a
// field that is no number from -128 to 127.
std::optional<OrderingTable> OrderingFromText(QStringView text);
// The 32 values as signed decimals joined by "," without blanks.
QString OrderingToText(const OrderingTable& ordering);
QString OrderingErrorText();

} // namespace vesk
