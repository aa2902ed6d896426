/*
 * Drives three modal choosers: a day picker, a one-byte hex mask editor with a box per bit, and a
 * sound picker with an audio preview. The choosers run as a user would use them. whenModal queues
 * an action on a zero-delay timer, and that action finds the active modal dialog once the static
 * choose call has started its event loop. click then sends a press and release straight to a
 * widget. Each chooser is checked against a golden dump, and text and state are converted both
 * ways. The preview's samples, stream opening and errors are observed through the fake PortAudio
 * interface.
 */
#include "controllers/gui/BitPaintBox.h"
#include "controllers/gui/TMaskaForm.h"
#include "controllers/gui/TVyberDnuForm.h"
#include "controllers/gui/TVyberZvukuForm.h"

#include "support/FakePortAudio.h"
#include "support/GoldenFile.h"
#include "support/ScriptedInteraction.h"
#include "support/gui/WindowDump.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

template <typename T> T* child(QWidget& parent, const char* name) {
    // Records a non-fatal failure naming the widget when it is missing, and returns the pointer
    // either way.
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void click(QWidget* widget) {
    // A check box reacts on its indicator and caption only, which start at its left edge.
    QPointF centre = QRectF(widget->rect()).center();
    // x = 6 lands on the check box indicator.
    if (qobject_cast<QCheckBox*>(widget))
        centre.setX(6);
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, without the event queue, so the widget's reaction has happened
    // by the time click returns.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Acts on the modal dialog once its event loop runs, as the user would.
void whenModal(std::function<void(QWidget&)> act) {
    // The timer fires only when an event loop runs, so whenModal must be called before the choose
    // call that opens the dialog. A failed ASSERT only leaves this lambda.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(*modal);
    });
}

// Set VESK_SCREENSHOT_DIR to look at the windows as the offscreen platform draws them.
void grab(QWidget& window, const char* name) {
    const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    // Without the variable, nothing is saved.
    if (dir.isEmpty())
        return;
    // The window is sized to its layout before grabbing, so the image shows it at its preferred
    // size.
    window.adjustSize();
    window.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// --- day chooser ---

// Captions, the mask's bit boxes and the sound names, one golden file per chooser.
TEST(Choosers, MatchTheirGoldenDumps) {
    TVyberDnuForm days;
    TMaskaForm mask;
    // The fake is reset before its api is taken, so the sound chooser starts with a fresh fake.
    test::FakePortAudio::reset();
    const PortAudioApi api = test::FakePortAudio::api();
    test::ScriptedInteraction interaction;
    TVyberZvukuForm sounds(&api, &interaction);
    const struct {
        QWidget* window;
        const char* golden;
    } windows[] = {
        {&days, "controllers/gui/golden/TVyberDnuForm.txt"},
        {&mask, "controllers/gui/golden/TMaskaForm.txt"},
        {&sounds, "controllers/gui/golden/TVyberZvukuForm.txt"},
    };
    for (const auto& w : windows)
        EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(*w.window), w.golden));
}

TEST(TVyberDnuForm, TicksTheDaysOfTheTextAndReturnsTheChosenSet) {
    TVyberDnuForm form;
    const struct {
        const char* text;
        uint8_t days;
    } cases[] = {{"7", 0x40}, {"135", 0x15}, {"", 0}, {"1234567", 0x7F}, {"x2;9 6", 0x22}};
    for (const auto& c : cases) {
        form.setDaysText(QString::fromLatin1(c.text));
        EXPECT_EQ(form.days(), c.days) << c.text;
        // CheckBox7 must mirror bit 0x40 after each text.
        EXPECT_EQ(child<QCheckBox>(form, "CheckBox7")->isChecked(), (c.days & 0x40) != 0) << c.text;
    }
    grab(form, "TVyberDnuForm");
}

TEST(TVyberDnuForm, ChooseReturnsTextOnOkAndNothingOnCancel) {
    whenModal([](QWidget& dialog) {
        EXPECT_TRUE(child<QCheckBox>(dialog, "CheckBox7")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "CheckBox1")->isChecked());
        click(child<QPushButton>(dialog, "BitBtn1"));
    });
    // With OK, the text comes back unchanged.
    EXPECT_EQ(TVyberDnuForm::chooseText(nullptr, QStringLiteral("7")), QStringLiteral("7"));

    whenModal([](QWidget& dialog) {
        click(child<QCheckBox>(dialog, "CheckBox2"));
        click(child<QCheckBox>(dialog, "CheckBox5"));
        click(child<QCheckBox>(dialog, "CheckBox1")); // was set: clears
        click(child<QPushButton>(dialog, "BitBtn1"));
    });
    // The result lists the ticked days in ascending order: 1 is cleared and 2 and 5 are added to
    // "13".
    EXPECT_EQ(TVyberDnuForm::chooseText(nullptr, QStringLiteral("13")), QStringLiteral("235"));

    whenModal([](QWidget& dialog) {
        click(child<QCheckBox>(dialog, "CheckBox4"));
        click(child<QPushButton>(dialog, "BitBtn2"));
    });
    // Cancel gives nothing, even after a box was changed.
    EXPECT_EQ(TVyberDnuForm::chooseDays(nullptr, 0x01), std::nullopt);
}

// --- mask editor ---

TEST(TMaskaForm, BoxesMirrorTheEditBitSevenFirst) {
    TMaskaForm form;
    ASSERT_FALSE(TMaskaForm::image(0).isNull());
    ASSERT_FALSE(TMaskaForm::image(1).isNull());
    auto boxState = [&form] {
        QString bits;
        // PaintBox1..8 map to bits 7..0, so the result reads like the binary of the hex text.
        for (int i = 1; i <= 8; ++i)
            bits +=
                child<BitPaintBox>(form, ("PaintBox" + std::to_string(i)).c_str())->bitSet() ? u'1' : u'0';
        return bits;
    };
    const struct {
        const char* text;
        const char* bits;
    } cases[] = {{"F0", "11110000"}, {"01", "00000001"},  {"a5", "10100101"}, {"xyz", "00000000"},
                 {"", "00000000"},   {"1FF", "00000000"}, {"FF", "11111111"}};
    for (const auto& c : cases) {
        child<QLineEdit>(form, "MaskaEdit")->setText(QString::fromLatin1(c.text)); // as typed
        EXPECT_EQ(boxState(), QString::fromLatin1(c.bits)) << c.text;
    }
}

TEST(TMaskaForm, ClickingABoxTogglesItsBit) {
    TMaskaForm form;
    form.setMaskText(QStringLiteral("F0"));
    form.show();
    auto* bit0 = child<BitPaintBox>(form, "PaintBox8");
    click(bit0);
    // PaintBox8 is bit 0, so F0 becomes F1, written as two uppercase digits.
    EXPECT_EQ(form.maskText(), QStringLiteral("F1"));
    EXPECT_TRUE(bit0->bitSet());
    grab(form, "TMaskaForm");
    click(bit0);
    EXPECT_EQ(form.maskText(), QStringLiteral("F0"));
    EXPECT_FALSE(bit0->bitSet());

    form.setMaskText(QStringLiteral("nonsense"));
    click(child<BitPaintBox>(form, "PaintBox1"));
    // Unreadable text counts as 0. PaintBox1 sets bit 7 (80), then PaintBox4 adds bit 4 (0x80 |
    // 0x10 = 90).
    EXPECT_EQ(form.maskText(), QStringLiteral("80"));
    click(child<BitPaintBox>(form, "PaintBox4"));
    EXPECT_EQ(form.maskText(), QStringLiteral("90"));
}

TEST(TMaskaForm, ChooseCopiesTheTextInAndOut) {
    whenModal([](QWidget& dialog) {
        // The dialog shows the text as given, lowercase included.
        EXPECT_EQ(child<QLineEdit>(dialog, "MaskaEdit")->text(), QStringLiteral("0f"));
        click(child<BitPaintBox>(dialog, "PaintBox1"));
        click(child<QPushButton>(dialog, "BitBtn1"));
    });
    // 0x0F with bit 7 set gives 8F.
    EXPECT_EQ(TMaskaForm::choose(nullptr, QStringLiteral("0f")), QStringLiteral("8F"));

    whenModal([](QWidget& dialog) {
        click(child<BitPaintBox>(dialog, "PaintBox1"));
        click(child<QPushButton>(dialog, "BitBtn2"));
    });
    EXPECT_EQ(TMaskaForm::choose(nullptr, QStringLiteral("00")), std::nullopt);
}

// --- sound chooser ---

class SoundChooser : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the fake is reset before api is read from
    // it.
    test::FakePortAudio& pa = test::FakePortAudio::reset();
    PortAudioApi api = test::FakePortAudio::api();
    test::ScriptedInteraction interaction;
};

TEST_F(SoundChooser, ListsTheNamesAndTakesNamesOrTypedNumbers) {
    TVyberZvukuForm form(&api, &interaction);
    auto* box = child<QComboBox>(form, "VyberZvukuCB");
    // A number that has a name shows the name; one without a name, such as 30, shows its digits.
    form.setSound(7);
    EXPECT_EQ(box->currentText(), QStringLiteral("Zámek"));
    EXPECT_EQ(form.sound(), 7);
    form.setSound(30);
    EXPECT_EQ(box->currentText(), QStringLiteral("30"));
    EXPECT_EQ(form.sound(), 30);
    box->setEditText(QStringLiteral("Siréna"));
    // A typed name maps back to its number, and text that is neither a name nor a number gives
    // nothing.
    EXPECT_EQ(form.sound(), 14);
    box->setEditText(QStringLiteral("hlasitě"));
    EXPECT_EQ(form.sound(), std::nullopt);
    grab(form, "TVyberZvukuForm");
}

TEST_F(SoundChooser, PreviewPlaysTheMelodyOfTheNumber) {
    TVyberZvukuForm form(&api, &interaction);
    auto* box = child<QComboBox>(form, "VyberZvukuCB");
    auto* play = child<QPushButton>(form, "PlayBtn");
    ASSERT_TRUE(play->isEnabled());

    form.setSound(5); // Pípnutí: (16, 10), once
    click(play);
    ASSERT_TRUE(form.previewPlaying());
    // All of the melody fits in 2205 samples, so the pull returns paComplete and the preview then
    // reports it has stopped. The samples are a square wave at ±8192.
    auto pulled = pa.pull(2205);
    EXPECT_EQ(pulled.result, paComplete);
    EXPECT_EQ(pulled.samples[0], 8192);
    EXPECT_EQ(pulled.samples[3], -8192); // half-period of note 16 is 3 samples
    EXPECT_FALSE(form.previewPlaying());

    const struct {
        QString text;
    } silent[] = {{QStringLiteral("Není")}, {QStringLiteral("200")}, {QStringLiteral("ticho")}};
    // None of these texts opens a stream or starts a preview.
    for (const auto& c : silent) {
        const int opens = pa.openCalls;
        box->setEditText(c.text);
        click(play);
        EXPECT_EQ(pa.openCalls, opens) << c.text.toStdString();
        EXPECT_FALSE(form.previewPlaying()) << c.text.toStdString();
    }
    // The silent cases raise no message.
    EXPECT_TRUE(interaction.messages.empty());
}

TEST_F(SoundChooser, RepeatingMelodyPlaysUntilTheChooserCloses) {
    TVyberZvukuForm form(&api, &interaction);
    form.show();
    form.setSound(24); // Havárie repeats
    click(child<QPushButton>(form, "PlayBtn"));
    // 20 pulls of 4096 samples each all continue, so the melody keeps looping until close() shuts
    // the stream.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(pa.pull(4096).result, paContinue);
    EXPECT_TRUE(pa.streamOpen);
    form.close();
    EXPECT_FALSE(pa.streamOpen);
    EXPECT_FALSE(form.previewPlaying());
}

TEST_F(SoundChooser, NoneStopsWhatWasPlaying) {
    TVyberZvukuForm form(&api, &interaction);
    form.setSound(7);
    click(child<QPushButton>(form, "PlayBtn"));
    ASSERT_TRUE(pa.streamOpen);
    // Choosing 0 and pressing play closes the stream that was already playing.
    form.setSound(0);
    click(child<QPushButton>(form, "PlayBtn"));
    EXPECT_FALSE(pa.streamOpen);
}

TEST_F(SoundChooser, DeviceErrorIsShown) {
    // The open result is set before the form is built, so the preview's open fails. The message
    // appends the error text to the fixed prefix.
    pa.openResult = paDeviceUnavailable;
    TVyberZvukuForm form(&api, &interaction);
    form.setSound(4);
    click(child<QPushButton>(form, "PlayBtn"));
    EXPECT_EQ(interaction.messageTexts(),
              QStringList{QStringLiteral("Chyba při otevření zvukového zařízení: Device unavailable")});
    EXPECT_FALSE(form.previewPlaying());
}

TEST_F(SoundChooser, WithoutAudioPreviewIsOff) {
    // With no audio API, the play button is disabled.
    TVyberZvukuForm form(nullptr, &interaction);
    EXPECT_FALSE(child<QPushButton>(form, "PlayBtn")->isEnabled());
}

TEST_F(SoundChooser, ChooseOpensAtTheFieldAndReturnsTheNumber) {
    QWidget window;
    window.resize(400, 300);
    window.move(100, 100);
    QLineEdit field(&window);
    field.move(50, 60);
    window.show();
    const QPoint fieldCorner = field.mapToGlobal(QPoint(0, 0));

    // Clears the audio that the static choose call uses, so no preview can sound during these
    // dialogs.
    TVyberZvukuForm::setAudio(nullptr, nullptr);
    whenModal([fieldCorner](QWidget& dialog) {
        // The dialog opens at the field's top-left corner in global coordinates.
        EXPECT_EQ(dialog.pos(), fieldCorner);
        EXPECT_EQ(child<QComboBox>(dialog, "VyberZvukuCB")->currentText(), QStringLiteral("Ano"));
        child<QComboBox>(dialog, "VyberZvukuCB")->setCurrentIndex(22);
        click(child<QPushButton>(dialog, "BitBtn1"));
    });
    // The chosen combo index comes back as the sound number.
    EXPECT_EQ(TVyberZvukuForm::choose(&field, 10), 22);

    whenModal([](QWidget& dialog) {
        auto* box = child<QComboBox>(dialog, "VyberZvukuCB");
        box->setEditText(QStringLiteral("hlasitě"));
        // OK with text that is not a number keeps the dialog open until valid text is entered.
        click(child<QPushButton>(dialog, "BitBtn1")); // no number: stays open
        EXPECT_TRUE(dialog.isVisible());
        box->setEditText(QStringLiteral("27"));
        click(child<QPushButton>(dialog, "BitBtn1"));
    });
    EXPECT_EQ(TVyberZvukuForm::choose(&field, 3), 27);

    whenModal([](QWidget& dialog) { click(child<QPushButton>(dialog, "BitBtn2")); });
    EXPECT_EQ(TVyberZvukuForm::choose(&field, 3), std::nullopt);
}

} // namespace
} // namespace vesk
