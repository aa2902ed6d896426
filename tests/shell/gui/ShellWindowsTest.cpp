/*
 * Tests the shell's Qt windows and the helpers behind them. Each window is dumped to text and
 * compared with its golden file. The other tests find controls by object name, click or fill them,
 * and check visibility, echo mode, the chosen file, the parsed code table, the links that were
 * opened, help lookup and PNG capture. Dialog runners stand in for modal execution so a test can
 * script each dialog it opens, and UrlRecorder stands in for the URL handler so no browser starts.
 * Process state that a test changes, such as the URL handler or the current directory, is put back
 * before the test ends.
 */
#include "base/ProgramVersion.h"
#include "shell/gui/TAboutForm.h"
#include "shell/gui/TAddForm.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/TGauge.h"
#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TVlastnostiForm.h"
#include "widgets/gui/UrlOpener.h"
#include "widgets/gui/WindowGrab.h"

#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Looks a widget up by object name. If it is missing, a non-fatal failure names it and the null
// pointer is returned unchanged, so callers that dereference the result at once depend on the name
// existing.
template <typename W> W* child(QWidget& window, const char* name) {
    W* w = window.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Records what would have been opened instead of starting a browser.
struct UrlRecorder {
    // Every URL passed to the handler while this recorder lives, in call order.
    QList<QUrl> opened;
    UrlHandler previous;
    // The installed handler appends the URL and reports success, so the code under test takes the
    // open as done. The replaced handler is kept so it can be put back.
    UrlRecorder() {
        previous = setUrlHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    // Puts back the earlier handler, so recorders nest and the global handler is only swapped for
    // one scope.
    ~UrlRecorder() { setUrlHandler(previous); }
};

// Byte i is (i * 7 + 3) mod 256. Byte 0 is 3, and byte 255 is 1788 mod 256 = 252, which is what
// the code table checks expect. The path is returned even when the open fails, and that failure is
// only recorded.
QString writeFile(const QTemporaryDir& dir, const QString& name, int size) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    f.write(data);
    return f.fileName();
}

// Captions, pictures, the file dialog and the gauges' design, one golden file per window.
TEST(ShellWindows, MatchTheirGoldenDumps) {
    TProgressForm progress;
    TVlastnostiForm credentials;
    TAboutForm about;
    TAddForm add;
    // Only VersionText is marked variable, because its text is programVersionLine() (checked in
    // the About test) rather than fixed design text.
    const struct {
        QWidget* window;
        const char* golden;
        QStringList variableTexts;
    } windows[] = {
        {&progress, "shell/gui/golden/TProgressForm.txt", {}},
        {&credentials, "shell/gui/golden/TVlastnostiForm.txt", {}},
        {&about, "shell/gui/golden/TAboutForm.txt", {"VersionText"}},
        {&add, "shell/gui/golden/TAddForm.txt", {}},
    };
    for (const auto& w : windows)
        EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(*w.window, {.variableTexts = w.variableTexts}),
                                            w.golden));
}

// The Stop button, closing the window and reject() must each hide the form and emit stopped
// exactly once, so three hides give three stops.
TEST(TProgressForm, StopClosingAndEscapeHideTheWindow) {
    TProgressForm form;
    int stops = 0;
    QObject::connect(&form, &TProgressForm::stopped, [&] { ++stops; });
    auto* stop = child<QPushButton>(form, "BitBtn1");
    form.show();
    stop->click();
    EXPECT_FALSE(form.isVisible());
    form.show();
    form.close(); // closing the window is a Stop as well
    EXPECT_FALSE(form.isVisible());
    form.show();
    // reject() is QDialog's Esc path. It is invoked as a slot so no key event is needed.
    QMetaObject::invokeMethod(&form, "reject"); // Esc
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stops, 3);
}

// prepare() takes the password and whether the code table controls show. Calling prepare() again
// brings back Password echo even after the checkbox turned it off, and the three code table
// controls follow the flag both ways.
TEST(TVlastnostiForm, PasswordEchoAndCodeTableControls) {
    TVlastnostiForm form;
    // The password is a secret: masked unless the user asks to see it.
    auto* heslo = child<QLineEdit>(form, "HesloEdit");
    form.prepare({QStringLiteral("tamprel"), true});
    EXPECT_EQ(heslo->text(), QStringLiteral("tamprel"));
    EXPECT_EQ(heslo->echoMode(), QLineEdit::Password);
    child<QCheckBox>(form, "ZobrazitHesloCB")->setChecked(true);
    EXPECT_EQ(heslo->echoMode(), QLineEdit::Normal);
    form.prepare({QString(), false});
    EXPECT_EQ(heslo->echoMode(), QLineEdit::Password);
    for (const char* name : {"STLabel", "CodeTableEdit", "SelectBtn"})
        EXPECT_TRUE(child<QWidget>(form, name)->isHidden()) << name;
    form.prepare({QString(), true});
    for (const char* name : {"STLabel", "CodeTableEdit", "SelectBtn"})
        EXPECT_FALSE(child<QWidget>(form, name)->isHidden()) << name;
}

TEST(TVlastnostiForm, SelectBtnPutsTheChosenFileIntoTheEdit) {
    QTemporaryDir dir;
    const QString file = writeFile(dir, "vchod.CodeTable", 256);
    TVlastnostiForm form;
    // The runner stands in for showing the file dialog. It checks that a QFileDialog was opened,
    // selects the temporary file and accepts, so the edit must end up with that exact path.
    form.setDialogRunner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(file);
        QMetaObject::invokeMethod(files, "accept");
    });
    child<QPushButton>(form, "SelectBtn")->click();
    EXPECT_EQ(child<QLineEdit>(form, "CodeTableEdit")->text(), file);

    child<QLineEdit>(form, "CodeTableEdit")->setText("beze změny");
    // A rejected dialog must leave the edit's earlier text untouched.
    form.setDialogRunner([](QDialog& dialog) { dialog.reject(); });
    child<QPushButton>(form, "SelectBtn")->click();
    EXPECT_EQ(child<QLineEdit>(form, "CodeTableEdit")->text(), QStringLiteral("beze změny"));
}

// Each case fills the password form through the runner and checks the reply and how many message
// boxes appeared. A file of at least 256 bytes gives a table of its first 256 bytes, and a longer
// file also gives a warning. A shorter file gives a message but no table, while a missing file or
// hidden controls give neither. Cancel gives no reply at all.
TEST(GuiInteraction, PasswordPromptAndCodeTableFiles) {
    QTemporaryDir dir;
    const QString longer = writeFile(dir, "dlouha.CodeTable", 300);
    const QString shorter = writeFile(dir, "kratka.CodeTable", 255);

    struct Case {
        const char* name;
        bool showCodeTable;
        QString path;
        bool ok;
        bool expectTable;
        bool expectMessage;
    } cases[] = {
        {"empty path changes only the password", true, QString(), true, false, false},
        {"300 bytes give their first 256, with a warning", true, longer, true, true, true},
        {"missing file is silently ignored", true, dir.filePath("chybi.CodeTable"), true, false, false},
        {"short file is reported, password still taken", true, shorter, true, false, true},
        {"hidden controls never load a table", false, longer, true, false, false},
        {"cancel", true, longer, false, false, false},
    };
    for (const auto& c : cases) {
        // A fresh interaction object and box list for each case, so runners and messages do not
        // carry over between cases.
        GuiInteraction gui;
        std::vector<QString> boxes;
        // The runner sees both the password form and any message box. Boxes are recorded and
        // accepted, and anything else is taken to be the password form.
        gui.setDialogRunner([&](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                boxes.push_back(box->text());
                box->accept();
                return;
            }
            auto& form = static_cast<TVlastnostiForm&>(dialog);
            EXPECT_EQ(form.codeTableVisible(), c.showCodeTable) << c.name;
            form.findChild<QLineEdit*>("HesloEdit")->setText("nove heslo");
            form.findChild<QLineEdit*>("CodeTableEdit")->setText(c.path);
            form.findChild<QPushButton*>(c.ok ? "OKBtn" : "CancelBtn")->click();
        });
        const std::optional<PasswordReply> reply =
            gui.askPassword({QStringLiteral("tamprel"), c.showCodeTable});
        EXPECT_EQ(reply.has_value(), c.ok) << c.name;
        if (reply) {
            EXPECT_EQ(reply->password, QStringLiteral("nove heslo")) << c.name;
            EXPECT_EQ(reply->codeTable.has_value(), c.expectTable) << c.name;
            if (reply->codeTable) {
                // With writeFile's pattern, entry 0 is 3 and entry 255 is 252, which shows the
                // table is the file's first 256 bytes in order.
                EXPECT_EQ((*reply->codeTable)[0], 3);
                EXPECT_EQ((*reply->codeTable)[255], static_cast<uint8_t>(255 * 7 + 3));
            }
        }
        EXPECT_EQ(boxes.size(), c.expectMessage ? 1u : 0u) << c.name;
        if (c.expectMessage) {
            // The message must name the file it is about.
            EXPECT_TRUE(boxes[0].contains(c.path)) << boxes[0].toStdString();
        }
    }
}

TEST(TAboutForm, VersionLinksAndHover) {
    TAboutForm form;
    EXPECT_EQ(child<QLabel>(form, "VersionText")->text(), programVersionLine());

    UrlRecorder urls;
    QLabel* url = child<QLabel>(form, "URLLabel");
    QLabel* mail = child<QLabel>(form, "MailLabel");
    // Both links must show a pointing hand. A left-button release inside each label opens the URL
    // label's own text, then a mailto address for the mail label, in that order.
    for (QLabel* link : {url, mail}) {
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(link, &release);
    }
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl(url->text()), QUrl("mailto:vyvoj@example.org")}));

    // Read before hovering so the Leave check can compare against the original colour.
    const QColor normal = url->palette().color(QPalette::WindowText);
    // Enter underlines the label and turns its text blue, and Leave undoes both.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(url, &enter);
    EXPECT_TRUE(url->font().underline());
    EXPECT_EQ(url->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(url, &leave);
    EXPECT_FALSE(url->font().underline());
    EXPECT_EQ(url->palette().color(QPalette::WindowText), normal);

    auto* close = child<QPushButton>(form, "BitBtn1");
    form.show();
    close->click();
    EXPECT_FALSE(form.isVisible());
}

// Runs from a temporary current directory that holds one help document. Backslash and slash forms
// both open it, so two URLs are recorded. A missing file and a path reaching outside with ".."
// both return false and show a message, with the path's separators turned into slashes.
TEST(HelpOpener, OpensExistingDocumentsOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Help2015"));
    writeFile(dir, "Help2015/Karty.html", 10);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    UrlRecorder urls;
    test::ScriptedInteraction ui;
    EXPECT_TRUE(openHelp(ui, "Help2015\\Karty.html"));
    EXPECT_TRUE(openHelp(ui, "Help2015/Karty.html"));
    EXPECT_FALSE(openHelp(ui, "Help2015\\Servis.html"));
    EXPECT_FALSE(openHelp(ui, "..\\Help2015\\Karty.html"));
    // Restored before the later assertions, so a failure there cannot leave the process in the
    // temporary directory.
    QDir::setCurrent(previous);

    // Paths are compared after canonicalisation, so the match holds even if the temporary
    // directory is reached through a symbolic link.
    const QUrl expected = QUrl::fromLocalFile(QDir(dir.path()).canonicalPath() + "/Help2015/Karty.html");
    ASSERT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(QDir(urls.opened[0].toLocalFile()).canonicalPath(),
              QDir(expected.toLocalFile()).canonicalPath());
    EXPECT_EQ(ui.messageTexts(), (QStringList{"Není soubor s nápovědou:Help2015/Servis.html",
                                              "Není soubor s nápovědou:../Help2015/Karty.html"}));
}

// Checks that every document the windows refer to exists in the build tree, and is skipped when no
// help directory was laid out there.
TEST(HelpOpener, DocumentsNamedByTheWindowsAreBesideTheProgram) {
    // The build lays the documents out beside veskconf (src/ of the build tree).
    const QDir programDir(QCoreApplication::applicationDirPath() + "/../src");
    if (!programDir.exists("Help"))
        GTEST_SKIP() << "no help documents at " << programDir.path().toStdString();
    for (const char* path :
         {"Help\\ArdelReader.pdf", "Help/Changelog.html", "Help\\Prikazy.html", "Help\\Konfigurace.html",
          "Help\\Karty.html", "Help2015\\Prikazy.html", "Help2015\\Karty.html",
          "RozhraniCtecky/RozhraniCtecky.html", "RozhraniCtecky/Servis.html", "CteckaPN512/Konfigurace.html",
          "CteckaPN512/Pruvodce/Typ čipu.html", "CteckaRFID/Otevírání.html", "CteckaBT/Připojení.html",
          "ZL9/Základní.html", "Devices/Čtečka RT37.htm"}) {
        QString p = QString::fromUtf8(path);
        // Window paths may use backslashes, so they are normalised before the lookup.
        p.replace(u'\\', u'/');
        EXPECT_TRUE(programDir.exists(p)) << path;
    }
    QFile pdf(programDir.filePath("Help/ArdelReader.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A real PDF header and an end-of-file marker, ignoring trailing whitespace, show the file is
    // a complete PDF rather than a placeholder.
    EXPECT_TRUE(bytes.startsWith("%PDF-1."));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

TEST(WindowGrab, ShellWindowsToPng) {
    QTemporaryDir temporary;
    // Images go to VESK_SCREENSHOT_DIR when it is set, and otherwise to a temporary directory that
    // is removed at the end.
    const QString directory = qEnvironmentVariable("VESK_SCREENSHOT_DIR", temporary.path());

    TProgressForm progress;
    progress.gauge(Gauge::Main)->setProgress(96);
    TVlastnostiForm credentials;
    credentials.prepare({QStringLiteral("tamprel"), true});
    TAboutForm about;
    QString error;
    ASSERT_TRUE(grabWindowsToPng({&progress, &credentials, &about}, directory, &error))
        << error.toStdString();
    // Each file is named after its window. It must load as an image larger than 200 × 60 pixels,
    // which shows the window was actually rendered.
    for (const char* name : {"TProgressForm", "TVlastnostiForm", "TAboutForm"}) {
        const QImage image(QDir(directory).filePath(QString::fromUtf8(name) + ".png"));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 200) << name;
        EXPECT_GT(image.height(), 60) << name;
    }

    QWidget unnamed;
    // A widget with no object name cannot be saved this way.
    EXPECT_FALSE(grabWindowToPng(unnamed, directory, &error));
}

} // namespace
} // namespace vesk
