#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vesk {

// The text form of the byte order, in the window and in veskctl.

// The byte order as typed: up to 32 comma-separated signed bytes, position n taking the n-th field;
// an empty or missing field gives 0, further fields are ignored. Nothing for an empty text or a
// field that is no number from -128 to 127.
std::optional<OrderingTable> OrderingFromText(QStringView text);
// The 32 values as signed decimals joined by "," without blanks.
QString OrderingToText(const OrderingTable& ordering);
QString OrderingErrorText();

} // namespace vesk
