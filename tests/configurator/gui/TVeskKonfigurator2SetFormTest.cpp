/*
 * Drives the configurator settings window against a DeviceContext whose catalog lists one fake
 * adapter and whose link runs over a ScriptedTransport with a ScriptedConfigurator. Controls finds
 * the window's widgets by object name, and the fixture selects an adapter by its description. The
 * tests press buttons and check the fields, the dialog result and the frames the configurator
 * received. Other tests check which link work passes through the function set with setLinkRunner,
 * including an opening check run from another thread.
 */
#include "configurator/gui/TVeskKonfigurator2SetForm.h"
#include "session/DeviceContext.h"
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"

#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/ScriptedConfigurator.h"
#include "support/ScriptedInteraction.h"
#include "support/gui/WindowDump.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vesk {
namespace {

using namespace test;

// The window's controls, by the names the form gives them.
struct Controls {
    // Each pointer is null if the form has no child of that type and name.
    explicit Controls(QWidget& f)
        : RefEdit(f.findChild<QDoubleSpinBox*>(QStringLiteral("RefEdit"))),
          DelickaCB(f.findChild<QComboBox*>(QStringLiteral("DelickaCB"))),
          RychleCB(f.findChild<QComboBox*>(QStringLiteral("RychleCB"))),
          BitBtn1(f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))),
          BitBtn2(f.findChild<QPushButton*>(QStringLiteral("BitBtn2"))),
          BitBtn3(f.findChild<QPushButton*>(QStringLiteral("BitBtn3"))) {}
    QDoubleSpinBox* RefEdit;
    QComboBox* DelickaCB;
    QComboBox* RychleCB;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};

// Lists one adapter with the given description, or none while present is false. Opening it always
// fails with DeviceNotOpened, so traffic goes only through the transport that SetUp attaches to
// the link.
class OneAdapter final : public AdapterSource {
public:
    QString description;
    bool present = true;
    std::vector<AdapterInfo> list() override {
        if (!present)
            return {};
        return {{description, true, QStringLiteral("test:0")}};
    }
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        status = FtStatus::DeviceNotOpened;
        return nullptr;
    }
};

// Member order matters here: ctx is built before the form that takes it, and the form is built
// before w looks up its children.
struct ConfiguratorWindowTest : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    OneAdapter* adapter = nullptr;
    ScriptedTransport* wire = nullptr;
    std::optional<ScriptedConfigurator> configurator;
    TVeskKonfigurator2SetForm form{ctx};
    Controls w{form};

    void SetUp() override {
        auto a = std::make_unique<OneAdapter>();
        adapter = a.get();
        ctx.catalog.addSource(std::move(a));
        ctx.devices.setSettlingWait(false);
        select("Vesk configurator v2");
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        ctx.link.attach(std::move(t));
        ctx.link.setAdapterKind(AdapterConfigurator);
        configurator.emplace(*wire);
    }
    void select(const char* description) {
        // The list is rebuilt when the number of adapters changes.
        adapter->present = false;
        // The first tick sees no adapter and the second sees the new description;
        // setSelectedIndex(0) then picks the only entry.
        ctx.devices.DeviceListTimerTimer();
        adapter->present = true;
        adapter->description = QString::fromUtf8(description);
        ctx.devices.DeviceListTimerTimer();
        ctx.devices.setSelectedIndex(0);
    }
};

// Captions, the threshold's range and step, the dividers and quick choices, the design position.
TEST_F(ConfiguratorWindowTest, MatchesItsGoldenDump) {
    EXPECT_TRUE(matchesGoldenFile(dumpWindow(form), "configurator/gui/golden/TVeskKonfigurator2SetForm.txt"));
}

TEST_F(ConfiguratorWindowTest, QuickChoiceFillsThresholdAndDivider) {
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to reach the
    // form's handler.
    w.RychleCB->setCurrentIndex(1);
    emit w.RychleCB->activated(1);
    EXPECT_EQ(w.RefEdit->value(), 2.03125);
    EXPECT_EQ(w.DelickaCB->currentIndex(), 1);
    w.RefEdit->setValue(3.0);
    // -1 is the index a combo box reports when nothing is selected.
    form.RychleCBChange(-1);
    EXPECT_EQ(w.RefEdit->value(), 3.0) << "no selection changes nothing";
}

TEST_F(ConfiguratorWindowTest, OkWritesAndClosesButStaysOpenWhenTheWriteFails) {
    const struct {
        const char* name;
        double volts;
        int divider;
        bool answers;
        bool closes;
        std::vector<Bytes> sent;
    } cases[] = {
        {"digital", 2.5, 0, true, true, {{18, 4, 128, 0}}},
        {"high line", 2.03125, 1, true, true, {{18, 4, 104, 1}}},
        {"no reply", 2.5, 0, false, false, {{18, 4, 128, 0}}},
        {"5 V and more", 6.0, 0, true, false, {}},
    };
    // Each row starts with a fresh configurator, a Rejected result and a shown form, so the
    // closing and the acceptance come from that click alone. A 6 V threshold is refused before any
    // frame is sent, and an unanswered write leaves the window open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configurator.emplace(*wire);
        configurator->answersComparator = c.answers;
        w.RefEdit->setValue(c.volts);
        w.DelickaCB->setCurrentIndex(c.divider);
        form.setResult(QDialog::Rejected);
        form.show();
        w.BitBtn1->click();
        EXPECT_EQ(!form.isVisible(), c.closes);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.closes);
        EXPECT_EQ(configurator->comparator, c.sent);
        form.hide();
    }
    // Messages gather over all the rows: only the unanswered write and the 6 V row add one each,
    // in row order.
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{"Chyba při nastavení", "Chyba - Komparační napětí [V] (0-4,98)"}));
}

TEST_F(ConfiguratorWindowTest, AutosetProposesFromTheLine) {
    // A line byte of 102 (about 11.95 V) gives the high-line proposal, which fills the threshold,
    // the divider and the quick choice.
    configurator->lines = {102};
    w.BitBtn3->click();
    EXPECT_EQ(w.RefEdit->value(), 2.03125);
    EXPECT_EQ(w.DelickaCB->currentIndex(), 1);
    EXPECT_EQ(w.RychleCB->currentIndex(), 1);
    EXPECT_TRUE(configurator->comparator.empty()) << "Autoset only proposes";
}

TEST_F(ConfiguratorWindowTest, LinkWorkGoesThroughTheRunner) {
    int runs = 0;
    // The runner counts each piece of link work and runs it at once; Autoset and OK each hand over
    // one piece.
    form.setLinkRunner([&](const std::function<void()>& work) {
        ++runs;
        work();
    });
    w.BitBtn3->click();
    w.BitBtn1->click();
    EXPECT_EQ(runs, 2);
}

TEST_F(ConfiguratorWindowTest, HardwareSettingsButtonShowsTheCurrentSetting) {
    configurator->setting = 0x2D;
    bool timerWasOff = false;
    // The show callback runs with the device list timer stopped and the current setting loaded.
    // BitBtn2 closes the window without a write, and the timer is running again afterwards.
    NastaveniHWBtnClick(ctx, form, [&](QDialog& d) {
        EXPECT_EQ(&d, &form);
        timerWasOff = !ctx.devices.timerEnabled();
        EXPECT_EQ(w.RefEdit->value(), 2.03125);
        EXPECT_EQ(w.DelickaCB->currentIndex(), 1);
        w.BitBtn2->click();
    });
    EXPECT_TRUE(timerWasOff);
    EXPECT_TRUE(ctx.devices.timerEnabled());
    EXPECT_TRUE(configurator->comparator.empty());

    int shown = 0;
    // Neither a v1 adapter nor an unanswered settings read gets the window shown.
    select("Vesk configurator v1");
    NastaveniHWBtnClick(ctx, form, [&](QDialog&) { ++shown; });
    select("Vesk configurator v2");
    configurator->answersSettings = false;
    NastaveniHWBtnClick(ctx, form, [&](QDialog&) { ++shown; });
    EXPECT_EQ(shown, 0);
}

TEST_F(ConfiguratorWindowTest, OpeningCheckShowsTheWindowOnTheGuiThread) {
    configurator->setting = 0x10;
    configurator->lines = {102};
    std::atomic<int> runs = 0;
    int outerRuns = 0;
    QThread* windowThread = nullptr;
    // The main window's runner hands work to the link thread: here that thread waits for the
    // window, so the window must not use it.
    form.setLinkRunner([&](const std::function<void()>& work) {
        ++outerRuns;
        work();
    });
    // The offer wraps the form with a show callback that accepts the proposal through BitBtn1.
    const ConfiguratorWindowOffer offer = ConfiguratorWindowOfferFor(form, [&](QDialog&) {
        ++runs;
        windowThread = QThread::currentThread();
        EXPECT_EQ(w.RefEdit->value(), 2.03125) << "the proposal is shown";
        EXPECT_EQ(w.RychleCB->currentIndex(), 1);
        w.BitBtn1->click();
    });
    InstallConfiguratorV2Check(ctx, offer);

    std::atomic<bool> done = false;
    // configuratorV2Settings runs on its own thread, as the link thread would. The test thread
    // keeps processing events so the window can be shown on the form's thread while the other
    // thread waits for it.
    std::thread linkThread([&] {
        ctx.devices.hardware.configuratorV2Settings(ctx.bus);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    linkThread.join();

    // The window was shown once on the form's thread, and its write went out without the form's
    // runner. The frame is the high-line proposal written by OK.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(windowThread, form.thread());
    EXPECT_EQ(outerRuns, 0);
    EXPECT_EQ(configurator->comparator, (std::vector<Bytes>{{18, 4, 104, 1}}));
    w.BitBtn3->click();
    EXPECT_EQ(outerRuns, 1) << "the main window's runner is back";
}

} // namespace
} // namespace vesk
