/*
 * Runs the service window of one PN512 reader unit. When shown, it puts the unit into service mode
 * on the link thread. While the pins tab is current, a 300 ms timer then reads the pins into
 * lamps. When hidden, it asks the unit to restart if the link is ready. Button clicks go through
 * request(), which stops the poll, runs the send as a host operation and resumes the poll when it
 * completes. Each background result comes back through a shared_ptr slot and is applied only while
 * a QPointer shows the window still exists. The self-test posts its log lines to the GUI thread,
 * and clicking a log line opens the help page for its step.
 */
#include "readers/pn512/gui/TCteckaPN512ServisForm.h"

#include "link/AdapterKinds.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TCteckaPN512ServisForm.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

#include <memory>

namespace vesk {

namespace {
// Interval of the pin poll; startPollOnFirstTab starts the timer only while the window is visible
// and the pins tab is current.
constexpr int kPollMs = 300;
// Index of the pins tab in PageControl1; both the poll and ResetBtnClick depend on it.
constexpr int kPinsTab = 0;

// The log's five text formats: step titles, fatal errors, prompts and values, failures, passes.
QTextCharFormat logFormat(Pn512LogFormat f) {
    QTextCharFormat format;
    switch (f) {
    case Pn512LogFormat::Nazev: // fmtNazev
        format.setForeground(Qt::blue);
        format.setFontWeight(QFont::Bold);
        break;
    case Pn512LogFormat::Chyba: // fmtChyba
        format.setForeground(Qt::magenta);
        format.setFontItalic(true);
        break;
    case Pn512LogFormat::Info: // fmtInfo
        format.setForeground(Qt::black);
        break;
    case Pn512LogFormat::Selhalo: // fmtSelhalo
        format.setForeground(Qt::red);
        format.setFontWeight(QFont::Bold);
        break;
    case Pn512LogFormat::OK: // fmtOK
        // Passes are dark green (0,128,0), not the full green that Qt::green gives.
        format.setForeground(QColor(0, 128, 0));
        format.setFontWeight(QFont::Bold);
        break;
    }
    return format;
}

} // namespace

TCteckaPN512ServisForm::TCteckaPN512ServisForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TCteckaPN512ServisForm>()) {
    // setupUi has to run first, because every ui_ member used by the connects below is created
    // here.
    ui_->setupUi(this);
    setModal(true);
    // The timer is a child of the dialog, so it is deleted with it; it starts stopped and only
    // startPollOnFirstTab starts it.
    PollTimer = new QTimer(this);
    PollTimer->setObjectName(QStringLiteral("PollTimer"));
    PollTimer->setInterval(kPollMs);
    connect(PollTimer, &QTimer::timeout, this, &TCteckaPN512ServisForm::PollTimerTimer);
    connect(ui_->InitButton, &QPushButton::clicked, this, &TCteckaPN512ServisForm::InitButtonClick);
    connect(ui_->NastavButton, &QPushButton::clicked, this, &TCteckaPN512ServisForm::NastavButtonClick);
    connect(ui_->DeInitBtn, &QPushButton::clicked, this, &TCteckaPN512ServisForm::DeInitBtnClick);
    connect(ui_->BeepButton, &QPushButton::clicked, this, &TCteckaPN512ServisForm::BeepButtonClick);
    connect(ui_->TestBtn, &QPushButton::clicked, this, &TCteckaPN512ServisForm::TestBtnClick);
    connect(ui_->ResetBtn, &QPushButton::clicked, this, &TCteckaPN512ServisForm::ResetBtnClick);
    connect(ui_->HelpBtn, &QPushButton::clicked, this, &TCteckaPN512ServisForm::HelpBtnClick);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // A tab change re-enters service mode, which stops the poll and restarts it only on the pins
    // tab; hidden or off-screen windows send nothing.
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (isVisible() && !testAttribute(Qt::WA_DontShowOnScreen))
            enterUnit();
    });
    // Mouse releases go to the viewport, not to Vysledky itself; eventFilter turns a left click
    // there into VysledkyClick.
    ui_->Vysledky->viewport()->installEventFilter(this);
    // All thirteen pin lamps start dark until the first successful poll lights them.
    for (TLEDLabel* lamp :
         {ui_->RLED, ui_->GLED, ui_->PiezoLED, ui_->D1LED, ui_->ResetLED, ui_->SCLKLED, ui_->MOSILED,
          ui_->SSLED, ui_->MISOLL, ui_->IRQLL, ui_->BeepLL, ui_->PGCLL, ui_->PGDLL})
        lamp->setLit(false);
    // The status lamp starts lit, reading "OK".
    setStatus(true);
}

TCteckaPN512ServisForm::~TCteckaPN512ServisForm() = default;

void TCteckaPN512ServisForm::setUnitId(int id) {
    unitId_ = id;
}

// ORs the bit of each checked box; for example, checking only LEDRCB and SCLKCB gives Pn512RedLed
// | Pn512Sclk.
uint8_t TCteckaPN512ServisForm::outputBits() const {
    const Ui::TCteckaPN512ServisForm& u = *ui_;
    const std::pair<QCheckBox*, uint8_t> boxes[] = {
        {u.LEDRCB, Pn512RedLed},    {u.LEDGCB, Pn512GreenLed}, {u.PiezoCB, Pn512Piezo}, {u.D1CB, Pn512D1},
        {u.NRSTCB, Pn512ChipReset}, {u.SCLKCB, Pn512Sclk},     {u.MOSICB, Pn512Mosi},   {u.SSCB, Pn512Ss}};
    uint8_t bits = 0;
    for (const auto& [box, bit] : boxes)
        if (box->isChecked())
            bits |= bit;
    return bits;
}

// The lamp is always lit; only its caption and colour tell OK (green) from Error (red).
void TCteckaPN512ServisForm::setStatus(bool ok) {
    ui_->StatusLED->setCaption(ok ? QStringLiteral("OK") : QStringLiteral("Error"));
    ui_->StatusLED->setOnColor(ok ? QColor(0, 255, 0) : QColor(255, 0, 0));
    ui_->StatusLED->setLit(true);
}

void TCteckaPN512ServisForm::showPins(const Pn512Pins& p) {
    Ui::TCteckaPN512ServisForm& u = *ui_;
    const std::pair<TLEDLabel*, uint8_t> outputs[] = {
        {u.RLED, Pn512RedLed},        {u.GLED, Pn512GreenLed}, {u.PiezoLED, Pn512Piezo}, {u.D1LED, Pn512D1},
        {u.ResetLED, Pn512ChipReset}, {u.SCLKLED, Pn512Sclk},  {u.MOSILED, Pn512Mosi},   {u.SSLED, Pn512Ss}};
    // A lamp is lit exactly when its bit is set in the byte that was read.
    for (const auto& [lamp, bit] : outputs)
        lamp->setLit((p.outputs & bit) != 0);
    const std::pair<TLEDLabel*, uint8_t> inputs[] = {{u.MISOLL, Pn512Miso},
                                                     {u.IRQLL, Pn512Irq},
                                                     {u.BeepLL, Pn512BeepIn},
                                                     {u.PGCLL, Pn512Pgc},
                                                     {u.PGDLL, Pn512Pgd}};
    for (const auto& [lamp, bit] : inputs)
        lamp->setLit((p.inputs & bit) != 0);
}

void TCteckaPN512ServisForm::startPollOnFirstTab() {
    if (isVisible() && ui_->PageControl1->currentIndex() == kPinsTab)
        PollTimer->start();
}

void TCteckaPN512ServisForm::enterUnit() {
    // Stopping first keeps ticks from starting reads while service mode is being entered; only the
    // completion restarts the poll.
    PollTimer->stop();
    // The work lambda runs on the link thread and the completion reads later, so both share this
    // heap flag.
    auto ok = std::make_shared<bool>(false);
    host_.runInBackground([unit = unitId_, ok](DeviceContext& ctx) { *ok = Pn512EnterService(ctx, unit); },
                          [this, ok, self = QPointer<TCteckaPN512ServisForm>(this)] {
                              // The dialog may be destroyed before the completion runs; the
                              // QPointer turns it into a no-op then.
                              if (!self)
                                  return;
                              setStatus(*ok);
                              startPollOnFirstTab();
                          });
}

void TCteckaPN512ServisForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
    // A window shown only for its picture talks to no unit.
    if (!testAttribute(Qt::WA_DontShowOnScreen))
        enterUnit();
}

void TCteckaPN512ServisForm::hideEvent(QHideEvent* event) {
    // The poll stops for every hide, including that of an off-screen window.
    PollTimer->stop();
    // The reader goes back to its work.
    if (!testAttribute(Qt::WA_DontShowOnScreen) && host_.context().link.ready())
        host_.runInBackground([unit = unitId_](DeviceContext& ctx) { ctx.bus.RestartUnit(unit); });
    QDialog::hideEvent(event);
}

void TCteckaPN512ServisForm::PollTimerTimer() {
    // A tick that arrives after the window was hidden is dropped.
    if (isVisible())
        pollPins();
}

void TCteckaPN512ServisForm::pollPins() {
    // Only one read may be in flight. A tick is skipped while the previous read has not completed,
    // and also while the host reports an operation running.
    if (polling_ || host_.operationRunning())
        return;
    DeviceContext& ctx = host_.context();
    // With the wrong adapter kind or a link that is not ready, the poll stops and the lamp shows
    // Error. Only enterUnit or a request's completion starts it again.
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui) || !ctx.link.ready()) {
        PollTimer->stop();
        setStatus(false);
        return;
    }
    polling_ = true;
    auto pins = std::make_shared<std::optional<Pn512Pins>>();
    host_.runInBackground(
        [unit = unitId_, pins](DeviceContext& c) {
            *pins = Pn512ReadPins(c, unit, kPn512PollWaitMs, false);
            // After a failed read the unit is put back into service mode, so a later tick can
            // succeed; this tick still reports Error.
            if (!*pins)
                Pn512EnterService(c, unit);
        },
        [this, pins, self = QPointer<TCteckaPN512ServisForm>(this)] {
            if (!self)
                return;
            polling_ = false;
            if (*pins)
                showPins(**pins);
            // On failure the lamps keep their last values and only the status lamp changes.
            setStatus(pins->has_value());
        });
}

void TCteckaPN512ServisForm::request(std::function<bool(DeviceContext&, int)> send) {
    PollTimer->stop();
    DeviceContext& ctx = host_.context();
    // With the wrong adapter kind nothing is sent, and the poll stays stopped because it was
    // stopped above.
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return;
    // The status lamp is left as it was; the completion only resumes the poll.
    host_.runOperation(
        this, [unit = unitId_, send = std::move(send)](DeviceContext& c) { send(c, unit); },
        [this, self = QPointer<TCteckaPN512ServisForm>(this)] {
            if (self)
                startPollOnFirstTab();
        });
}

void TCteckaPN512ServisForm::InitButtonClick() {
    request([](DeviceContext& c, int unit) { return Pn512ManualPins(c, unit, true, kPn512ButtonWaitMs); });
}

void TCteckaPN512ServisForm::NastavButtonClick() {
    // The bits are read from the check boxes at click time on the GUI thread, so the link thread
    // never touches the widgets.
    request([bits = outputBits()](DeviceContext& c, int unit) {
        return Pn512SetOutputs(c, unit, bits, kPn512ButtonWaitMs);
    });
}

void TCteckaPN512ServisForm::DeInitBtnClick() {
    request([](DeviceContext& c, int unit) { return Pn512ManualPins(c, unit, false, kPn512ButtonWaitMs); });
}

void TCteckaPN512ServisForm::BeepButtonClick() {
    request([](DeviceContext& c, int unit) { return Pn512Beep(c, unit, 40, 200, kPn512ButtonWaitMs); });
}

void TCteckaPN512ServisForm::ResetBtnClick() {
    PollTimer->stop();
    auto ok = std::make_shared<bool>(false);
    host_.runOperation(
        this, [unit = unitId_, ok](DeviceContext& c) { *ok = Pn512RestartService(c, unit); },
        [this, ok, self = QPointer<TCteckaPN512ServisForm>(this)] {
            if (!self)
                return;
            setStatus(*ok);
            // If this switches tabs, the currentChanged handler also runs enterUnit.
            ui_->PageControl1->setCurrentIndex(kPinsTab);
            startPollOnFirstTab();
        });
}

void TCteckaPN512ServisForm::appendLog(const QString& text, Pn512LogFormat format) {
    // Text goes at the end of the document in the step's format, without starting a line;
    // newLogLine does that.
    QTextCursor cursor(ui_->Vysledky->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, logFormat(format));
}

void TCteckaPN512ServisForm::newLogLine() {
    QTextCursor cursor(ui_->Vysledky->document());
    cursor.movePosition(QTextCursor::End);
    if (!ui_->Vysledky->document()->isEmpty())
        cursor.insertBlock();
}

QStringList TCteckaPN512ServisForm::resultLines() const {
    return ui_->Vysledky->toPlainText().split(u'\n');
}

void TCteckaPN512ServisForm::TestBtnClick() {
    PollTimer->stop();
    // Clearing first makes VysledkyClick's line indices refer to this run only.
    ui_->Vysledky->clear();
    QPointer<TCteckaPN512ServisForm> self(this);
    // The test runs on the link thread; its lines are written here as they come.
    auto log = std::make_shared<Pn512TestLog>();
    // These callbacks are called on the link thread. invokeMethod on qApp queues each lambda to
    // the GUI thread, where self is checked before the log is touched.
    log->append = [self](const QString& text, Pn512LogFormat f) {
        QMetaObject::invokeMethod(qApp, [self, text, f] {
            if (self)
                self->appendLog(text, f);
        });
    };
    log->newLine = [self] {
        QMetaObject::invokeMethod(qApp, [self] {
            if (self)
                self->newLogLine();
        });
    };
    log->beep = [] { QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }); };
    // No completion is passed, so after the test the poll stays stopped until a tab change or
    // another request restarts it.
    host_.runOperation(this, [unit = unitId_, log](DeviceContext& c) { RunPn512SelfTest(c, unit, *log); });
}

void TCteckaPN512ServisForm::HelpBtnClick() {
    const QTabWidget& tabs = *ui_->PageControl1;
    // The help page is named after the current tab; a tab titled "Test" would open
    // "CteckaPN512/Servis/Test.html".
    openHelp(host_.interaction(), QStringLiteral("CteckaPN512/Servis/") + tabs.tabText(tabs.currentIndex()) +
                                      QStringLiteral(".html"));
}

void TCteckaPN512ServisForm::VysledkyClick(int line) {
    // value() gives an empty QString for a line past the end, such as a click below the log; an
    // empty step opens no help.
    const QString step = Pn512ResultStep(resultLines().value(line));
    if (!step.isEmpty())
        openHelp(host_.interaction(), QStringLiteral("CteckaPN512/Servis/") + step + QStringLiteral(".html"));
}

bool TCteckaPN512ServisForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Vysledky->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QTextCursor at =
            ui_->Vysledky->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint());
        VysledkyClick(at.blockNumber());
    }
    // The click is not consumed, so the viewport still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace vesk
