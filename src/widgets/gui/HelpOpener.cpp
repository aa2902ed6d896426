/*
 * Resolves a help path against the working directory and hands the file to openUrl; an unresolved
 * path shows an error and returns false.
 */
#include "widgets/gui/HelpOpener.h"

#include "base/HelpPath.h"
#include "base/Interaction.h"
#include "widgets/gui/UrlOpener.h"

#include <QDir>
#include <QUrl>

namespace vesk {

bool openHelp(Interaction& ui, const QString& path) {
    const std::optional<QString> file = resolveHelpFile(path, QDir::currentPath());
    if (!file) {
        ui.showError(missingHelpText(path));
        return false;
    }
    return openUrl(QUrl::fromLocalFile(*file));
}

} // namespace vesk
