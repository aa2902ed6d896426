/*
 * Checks the two range edits only through their public interface, by setting text, values or
 * settings and reading back the base colour, the OK flag and the parsed value. Three colours show
 * the state: normal for a number inside the range, the range colour for a number outside it, and
 * the error colour for text that does not parse. The float edit also turns its value into a scaled
 * integer that depends on its decimal count. Some tests set Qt properties by name, as a Designer
 * form would.
 */
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRangeEdit.h"

#include "support/QtPrint.h"

#include <QLocale>
#include <QMetaProperty>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The expected error and out-of-range backgrounds, which DefaultsAndPropertiesForForms also checks
// as the edit's defaults.
const QColor errColour(0xFF, 0xB9, 0xB9);
const QColor rangeColour(0xFF, 0xFF, 0x88);

// The Base palette role is the one the edits recolour, so it stands for their visible state.
QColor background(const QLineEdit& edit) {
    return edit.palette().color(QPalette::Base);
}

TEST(TRangeEdit, ColourValueAndIsOKFollowTheText) {
    TRangeEdit edit;
    const QColor normal = edit.normalColor();
    edit.setRange(0, 255);
    struct Case {
        const char* text;
        bool hex;
        QColor colour;
        bool ok;
        int32_t value;
    } cases[] = {
        {"", false, errColour, false, 0},        {"200", false, normal, true, 200},
        {"300", false, rangeColour, false, 300}, {"-1", false, rangeColour, false, -1},
        {"2 55", false, normal, true, 255},      {"1F", false, errColour, false, 0},
        {"1 F", true, normal, true, 31},         {"1FF", true, rangeColour, false, 511},
        {"xyz", true, errColour, false, 0},
    };
    // One edit is reused for every row, so each row also checks that new text or a new hex setting
    // fully replaces the last colour and value. "2 55" reads as 255, so spaces are skipped, and
    // "1FF" in hex is 511: above 255, yet value still reports it.
    for (const auto& c : cases) {
        edit.setHex(c.hex);
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(background(edit), c.colour) << c.text;
        EXPECT_EQ(edit.isOK(), c.ok) << c.text;
        EXPECT_EQ(edit.value(), c.value) << c.text;
    }
}

// Nothing here sets new text, so each colour change must come from the setter alone.
TEST(TRangeEdit, RecolouredWhenRangeColoursOrHexChange) {
    TRangeEdit edit;
    edit.setText("1F");
    EXPECT_EQ(background(edit), errColour);
    edit.setHex(true);
    EXPECT_EQ(background(edit), edit.normalColor());
    // 0x1F is 31, which is above 30, so the range colour shows.
    edit.setMaxRange(30);
    EXPECT_EQ(background(edit), rangeColour);
    edit.setRangeColor(Qt::cyan);
    EXPECT_EQ(background(edit), QColor(Qt::cyan));
    // 31 is back in range, so the new normal colour is the one shown.
    edit.setMaxRange(31);
    edit.setNormalColor(Qt::white);
    EXPECT_EQ(background(edit), QColor(Qt::white));
}

TEST(TRangeEdit, ChangedComesAfterTheColour) {
    TRangeEdit edit;
    edit.setRange(0, 10);
    std::vector<QColor> seen;
    // The slot records the background at the moment of the signal, so the expected list proves
    // changed is sent only after recolouring.
    QObject::connect(&edit, &TRangeEdit::changed, [&] { seen.push_back(background(edit)); });
    edit.setText("5");
    edit.setText("50");
    edit.setText("x");
    EXPECT_EQ(seen, (std::vector<QColor>{edit.normalColor(), rangeColour, errColour}));
}

TEST(TRangeEdit, WritingValue) {
    TRangeEdit edit;
    edit.setValue(-42);
    EXPECT_EQ(edit.text(), QStringLiteral("-42"));
    edit.setHex(true);
    edit.setValue(10);
    EXPECT_EQ(edit.text(), QStringLiteral("0A"));
    edit.setHexDigits(4);
    edit.setValue(0x1F);
    EXPECT_EQ(edit.text(), QStringLiteral("001F"));
    // -1 is shown as its 32-bit two's complement, wider than HexDigits, and still reads back as
    // -1.
    edit.setValue(-1);
    EXPECT_EQ(edit.text(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(edit.value(), -1);
}

TEST(TRangeEdit, DefaultsAndPropertiesForForms) {
    TRangeEdit edit;
    // The default minimum is -2147483647, one above the lowest int32_t.
    EXPECT_EQ(edit.minRange(), -2147483647);
    EXPECT_EQ(edit.maxRange(), 2147483647);
    EXPECT_EQ(edit.errColor(), errColour);
    EXPECT_EQ(edit.rangeColor(), rangeColour);
    EXPECT_FALSE(edit.isHex());
    EXPECT_EQ(edit.hexDigits(), 2);

    // What a Designer form does with the dynamic properties of a promoted edit.
    EXPECT_TRUE(edit.setProperty("MinRange", 1));
    EXPECT_TRUE(edit.setProperty("MaxRange", 254));
    EXPECT_TRUE(edit.setProperty("IsHex", true));
    EXPECT_TRUE(edit.setProperty("HexDigits", 2));
    EXPECT_TRUE(edit.setProperty("Value", 254));
    EXPECT_EQ(edit.text(), QStringLiteral("FE"));
    EXPECT_TRUE(edit.property("IsOK").toBool());
    EXPECT_FALSE(edit.setProperty("IsOK", false)); // computed, read-only
    const QMetaObject* meta = edit.metaObject();
    // Value is marked as not stored in the meta-object, unlike a plain setting.
    EXPECT_FALSE(meta->property(meta->indexOfProperty("Value")).isStored());
}

TEST(TFloatRangeEdit, PointOnlyAndIntValue) {
    // The decimal comma of the user's locale must not change what the edit accepts.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    TFloatRangeEdit edit;
    edit.setRange(0, 25.5);
    struct Case {
        const char* text;
        QColor colour;
        double value;
        int32_t intValue;
    } cases[] = {
        {"2,5", errColour, 0, 0},
        {"2.5", edit.normalColor(), 2.5, 25},
        {"0.25", edit.normalColor(), 0.25, 2},
        {"0.35", edit.normalColor(), 0.35, 4},
        {"25.6", rangeColour, 25.6, 256},
        {" 1 2.5", edit.normalColor(), 12.5, 125},
    };
    // With one decimal, intValue is the value in tenths as a whole number; the 0.25 and 0.35 rows
    // pin down how halves round, and 25.6 still gives 256 though out of range.
    for (const auto& c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(background(edit), c.colour) << c.text;
        EXPECT_DOUBLE_EQ(edit.value(), c.value) << c.text;
        EXPECT_EQ(edit.intValue(), c.intValue) << c.text;
    }
    // Restores the C locale so later tests do not parse with a decimal comma.
    QLocale::setDefault(QLocale::c());
}

TEST(TFloatRangeEdit, WritingAndChangingDecimals) {
    TFloatRangeEdit edit;
    EXPECT_EQ(edit.decimals(), 1);
    EXPECT_EQ(edit.minRange(), -1000);
    EXPECT_EQ(edit.maxRange(), 1000);
    // At one decimal, 255 tenths is 25.5.
    edit.setIntValue(255);
    EXPECT_EQ(edit.text(), QStringLiteral("25.5"));
    edit.setValue(3);
    EXPECT_EQ(edit.text(), QStringLiteral("3.0"));
    edit.setDecimals(2);
    EXPECT_EQ(edit.text(), QStringLiteral("3.00"));
    EXPECT_EQ(edit.intValue(), 300);
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("3"));

    edit.setText("abc");
    edit.setDecimals(1);
    EXPECT_EQ(edit.text(), QStringLiteral("abc")); // a text that is no number is left for the user

    EXPECT_TRUE(edit.setProperty("Decimals", 2));
    // Decimals is set first, so 1234 means hundredths, giving 12.34.
    EXPECT_TRUE(edit.setProperty("IntValue", 1234));
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));
    EXPECT_DOUBLE_EQ(edit.property("Value").toDouble(), 12.34);
}

} // namespace
} // namespace vesk
