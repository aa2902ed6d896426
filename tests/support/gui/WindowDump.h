#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vesk::test {

struct WindowDumpOptions {
    // Controls whose text changes from build to build (version lines): their text shows as "*".
    QStringList variableTexts;
    // The window keeps its controls in settings files under their objectNames: mark the controls
    // whose values go into them ("file-key"), as the form routines decide.
    bool fileKeys = false;
};

// The window as designed, one line per named control in creation order, indented below the
// named control that holds it: objectName, class, then what the user reads and what limits the
// input (caption, tooltip, items, ranges, the widget package's own properties, the "tag" that
// keeps a control out of files). Actions, menus, timers and file dialogs of the window are
// listed too; other windows it owns have dumps of their own. Geometry and fonts are left out.
QString dumpWindow(QWidget& window, const WindowDumpOptions& options = {});

} // namespace vesk::test
