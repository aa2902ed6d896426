/*
 * Checks the display widgets: how the gauge turns a value into a percentage and a filled width,
 * and how it paints; the LED label's lamp colour and layout; the radio group's index, buttons and
 * signal; and the check group's 64-bit mask. The painting checks go through render, which paints a
 * widget into an image and then samples single pixels from it.
 */
#include "widgets/gui/TCheckGroup.h"
#include "widgets/gui/TGauge.h"
#include "widgets/gui/TLEDLabel.h"
#include "widgets/gui/TRadioGroup.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Resizes before painting so the widget lays itself out at the sampled size. The magenta fill
// keeps any unpainted pixel distinct from the colours being checked.
QImage render(QWidget& w, QSize size) {
    w.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

TEST(TGauge, ProportionWithinTheLimits) {
    TGauge gauge;
    // Worked case: 15 lies halfway from 10 to 20, so it gives 50 percent and 100 of 200 pixels.
    // Progress beyond either limit clamps (300 in 0..255 gives 100, -5 gives 0). An empty or
    // reversed range gives 0. In the last row the span is 2^32 - 1, which is more than an int
    // holds, yet 0 must still come out as 50.
    struct Case {
        int minimum, maximum, progress;
        int percent, filledOf200;
    } cases[] = {
        {0, 100, 50, 50, 100},
        {0, 255, 255, 100, 200},
        {0, 255, 300, 100, 200},
        {0, 255, -5, 0, 0},
        {10, 20, 15, 50, 100},
        {0, 0, 5, 0, 0},
        {5, 1, 3, 0, 0},
        {0, 2147483647, 2147483647, 100, 200},
        {-2147483647 - 1, 2147483647, 0, 50, 100},
    };
    // One gauge serves every row, so each row's setters run on top of the limits left by the row
    // before.
    for (const auto& c : cases) {
        gauge.setMinValue(c.minimum);
        gauge.setMaxValue(c.maximum);
        gauge.setProgress(c.progress);
        EXPECT_EQ(gauge.percentDone(), c.percent) << c.minimum << ".." << c.maximum << " at " << c.progress;
        EXPECT_EQ(gauge.filledWidth(200), c.filledOf200)
            << c.minimum << ".." << c.maximum << " at " << c.progress;
    }
}

TEST(TGauge, PaintsForeAndBackColours) {
    TGauge gauge;
    gauge.setForeColor(QColor(0, 255, 0));
    gauge.setBackColor(Qt::black);
    // Hides the caption so no text covers the sampled pixels.
    gauge.setTextVisible(false);
    gauge.setMaxValue(255);
    gauge.setProgress(128);
    // 128 of 255 is about half, so x = 20 lies well inside the filled part and x = 180 well inside
    // the empty part.
    const QImage image = render(gauge, {202, 20});
    EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(180, 10), QColor(Qt::black));
}

TEST(TLEDLabel, LampColourFollowsLit) {
    TLEDLabel led;
    led.setOnColor(Qt::red);
    led.setOffColor(Qt::darkGray);
    led.setCaption("OK");
    EXPECT_EQ(led.lampColour(), QColor(Qt::darkGray));
    led.setLit(true);
    EXPECT_EQ(led.lampColour(), QColor(Qt::red));
    const QSize size = led.sizeHint();
    led.setLabelPosition(TLEDLabel::Top);
    // With the caption above the lamp instead of beside it, the size hint must grow taller.
    EXPECT_GT(led.sizeHint().height(), size.height());

    led.setLabelPosition(TLEDLabel::Right);
    // Lit is set here through the Qt property system rather than the setter.
    led.setProperty("Lit", true);
    const QImage image = render(led, led.sizeHint());
    // The lamp sits at the left; its lower right part shows the plain colour.
    const int d = led.fontMetrics().height();
    const QColor lamp = image.pixelColor(1 + d * 2 / 3, image.height() / 2 + d / 5);
    // The red and green bounds allow for shading instead of requiring an exact colour.
    EXPECT_GT(lamp.red(), 200);
    EXPECT_LT(lamp.green(), 60);
}

TEST(TRadioGroup, IndexButtonsAndSignal) {
    TRadioGroup group;
    group.setItems({"Text", "Hex"});
    // A new group has no chosen item.
    EXPECT_EQ(group.itemIndex(), -1);
    std::vector<int> signalled;
    QObject::connect(&group, &TRadioGroup::itemIndexChanged, [&](int i) { signalled.push_back(i); });

    group.button(1)->click();
    EXPECT_EQ(group.itemIndex(), 1);
    group.setItemIndex(0);
    EXPECT_TRUE(group.button(0)->isChecked());
    EXPECT_FALSE(group.button(1)->isChecked());
    group.setItemIndex(7);
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_FALSE(group.button(0)->isChecked());
    // Both the click and each setItemIndex call emit. An index with no button (7) clears the
    // choice and emits -1.
    EXPECT_EQ(signalled, (std::vector<int>{1, 0, -1}));

    group.setItemIndex(1);
    group.setItems({"A"}); // the chosen item went away
    EXPECT_EQ(group.itemIndex(), -1);
    // QObject::setProperty returns true only for a declared property, so ItemIndex must be one.
    EXPECT_TRUE(group.setProperty("ItemIndex", 0));
    EXPECT_TRUE(group.button(0)->isChecked());
}

TEST(TCheckGroup, MaskOfSixtyFourItems) {
    TCheckGroup group;
    QStringList items;
    for (int i = 0; i < 66; ++i)
        items << QString::number(i);
    group.setItems(items);
    // Sets bits 0, 2 and 63. Items 64 and 65 lie beyond the 64-bit mask.
    const uint64_t mask = 0x8000000000000005ull;
    group.setMask(mask);
    EXPECT_TRUE(group.checked(0));
    EXPECT_FALSE(group.checked(1));
    EXPECT_TRUE(group.checked(2));
    EXPECT_TRUE(group.checked(63));
    EXPECT_FALSE(group.checked(64));
    group.setChecked(65, true); // no bit for it
    EXPECT_EQ(group.mask(), mask);
    EXPECT_EQ(group.property("Mask").toLongLong(), static_cast<qlonglong>(mask));

    std::vector<int> clicked;
    QObject::connect(&group, &TCheckGroup::itemClicked, [&](int i) { clicked.push_back(i); });
    group.box(1)->click();
    // The click sets bit 1 (value 2) and reports item 1 through itemClicked.
    EXPECT_EQ(group.mask(), mask | 2);
    EXPECT_EQ(clicked, std::vector<int>{1});

    group.setItems(items.mid(0, 3)); // states of the remaining items are kept
    // Only bits 0..2 remain: bits 0 and 2 from the mask plus bit 1 from the click give 0b111 = 7.
    EXPECT_EQ(group.mask(), 7u);
}

} // namespace
} // namespace vesk
