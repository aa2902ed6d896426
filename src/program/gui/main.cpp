/*
 * Starts the window program: it answers help without a display, then parses the remaining
 * arguments, registers the unit types, and either saves pictures or runs the event loop.
 */
#include "program/ProgramOptions.h"
#include "program/UnitTypeList.h"
#include "program/gui/Program.h"
#include "base/Clock.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // Help needs no display.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-h") == 0 || qstrcmp(argv[i], "--help") == 0) {
            QTextStream(stdout) << vesk::ProgramUsageText();
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veskconf"));

    // QApplication has taken its own options out of argv.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    vesk::ProgramOptions options;
    QString error;
    if (!vesk::ParseProgramOptions(args, options, error)) {
        QTextStream(stderr) << error << "\n\n" << vesk::ProgramUsageText();
        // Exit codes: 2 for a usage error; in picture mode, 1 when a picture cannot be saved and 0
        // otherwise.
        return 2;
    }

    // Registration comes before Program, which looks types up in the registry when filling
    // pictures and the add form.
    vesk::RegisterUnitTypes();
    vesk::Program program(options, vesk::SystemClock::instance());
    if (!options.screenshotsDir.isEmpty()) {
        QString failure;
        if (!program.takeScreenshots(options.screenshotsDir, &failure)) {
            QTextStream(stderr) << failure << '\n';
            return 1;
        }
        return 0;
    }
    return program.exec();
}
