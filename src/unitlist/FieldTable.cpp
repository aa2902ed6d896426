/*
 * Converts between a field's stored integer and the text a window shows, or veskctl reads, using
 * the form, decimals and scale of its FieldSpec. boundText renders one stored number, and both
 * shownText and the range message are built on it. parseShown checks typed text against the bounds
 * in shown units and then turns it back into stored units. parseStored reads stored units
 * directly.
 */
#include "unitlist/FieldTable.h"

#include "base/FieldParsers.h"
#include "base/NumberText.h"
#include "base/RangeValue.h"

namespace vesk {

namespace {

// Hex form takes precedence over scale and decimals. The scale product is taken in 64 bits: stored
// 25 with scale 10 gives "250".
QString boundText(const FieldSpec& f, int32_t stored) {
    if (f.form == NumberForm::Hex)
        return formatRangeInt(stored, true, f.hexDigits);
    if (f.scale > 1)
        return QString::number(int64_t{stored} * f.scale);
    return f.decimals > 0 ? formatFixed(unscaled(stored, f.decimals), f.decimals) : QString::number(stored);
}

FieldInput refused(QString error) {
    return {std::nullopt, std::move(error)};
}

} // namespace

QString shownText(const FieldSpec& f, int32_t stored) {
    return boundText(f, stored);
}

QString shownRangeError(const FieldSpec& f) {
    if (!f.message.isEmpty())
        return f.message;
    return rangeErrorText(f.label, boundText(f, f.min), boundText(f, f.max));
}

FieldInput parseShown(const FieldSpec& f, QStringView text) {
    // Decimals apply only to the decimal form; a hex field with decimals falls through to the
    // integer path.
    if (f.decimals > 0 && f.form == NumberForm::Decimal) {
        // The bounds are compared as typed, as the edit colours them: 25.54 is above 25.5 although it
        // would round to it.
        const std::optional<double> v = parseRangeFloat(text);
        if (!v || *v < unscaled(f.min, f.decimals) || *v > unscaled(f.max, f.decimals))
            return refused(shownRangeError(f));
        // scaledInt turns the accepted typed value back into stored units.
        return {scaledInt(*v, f.decimals), {}};
    }
    const std::optional<int32_t> v = parseRangeInt(text, f.form == NumberForm::Hex);
    if (f.scale > 1) {
        // Bounds are compared in shown units and in 64 bits: with range 1..100 and scale 10, the
        // accepted input is 10..1000.
        if (!v || int64_t{*v} < int64_t{f.min} * f.scale || int64_t{*v} > int64_t{f.max} * f.scale)
            return refused(shownRangeError(f));
        // Integer division drops the remainder, so 255 is stored as 25.
        return {*v / f.scale, {}};
    }
    if (!v || *v < f.min || *v > f.max)
        return refused(shownRangeError(f));
    return {*v, {}};
}

FieldInput parseStored(const FieldSpec& f, QStringView text) {
    // parseNumber applies the stored range itself. The refusal names the key and the raw bounds,
    // never the label or the field's message.
    if (const std::optional<int64_t> v = parseNumber(text, f.min, f.max))
        return {static_cast<int32_t>(*v), {}};
    return refused(rangeErrorText(f.key, QString::number(f.min), QString::number(f.max)));
}

} // namespace vesk
