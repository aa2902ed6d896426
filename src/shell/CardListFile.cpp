/*
 * Saves and loads the selected controller's card list through its UnitTypeEntry callbacks. Both
 * functions first go through cardFileEntry. It shows a message and yields Cancelled when nothing
 * is selected, when the unit is not a controller, or when the type lacks either callback. In those
 * cases no file is opened.
 */
#include "shell/CardListFile.h"

#include "base/Interaction.h"
#include "unitlist/UnitList.h"
#include "unitlist/UnitTypeRegistry.h"

#include <QFile>
#include <QSaveFile>

namespace vesk {

namespace {

// The selected unit's entry when it is a controller with a card file; otherwise the user is told.
const UnitTypeEntry* cardFileEntry(const UnitList& units, std::optional<size_t> selected, Interaction& ui) {
    if (!selected || *selected >= units.size()) {
        ui.showWarning(QStringLiteral("Vyberte v seznamu řadič, jehož seznam karet se má použít."));
        return nullptr;
    }
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(units[*selected].type);
    if (!entry || !entry->isController()) {
        ui.showWarning(QStringLiteral("Vybraná jednotka není řadič, seznam karet nemá."));
        return nullptr;
    }
    // Both callbacks are required for either action, so saving and loading are offered or refused
    // together.
    if (!entry->cardListFile || !entry->readCardListFile) {
        ui.showInfo(QStringLiteral("Seznam karet tohoto řadiče zatím nelze uložit ani načíst ze souboru."));
        return nullptr;
    }
    return entry;
}

} // namespace

FileOutcome SaveControllerCardList(const UnitList& units, std::optional<size_t> selected, const QString& path,
                                   Interaction& ui) {
    const UnitTypeEntry* entry = cardFileEntry(units, selected, ui);
    if (!entry)
        return FileOutcome::Cancelled;
    // QSaveFile writes to a temporary file and replaces path only on commit(). A failed open,
    // write or commit therefore leaves any existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry->cardListFile(units[*selected])) < 0 ||
        !file.commit()) {
        ui.showError(QStringLiteral("Soubor %1 nelze uložit").arg(path));
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

FileOutcome LoadControllerCardList(UnitList& units, std::optional<size_t> selected, const QString& path,
                                   Interaction& ui) {
    const UnitTypeEntry* entry = cardFileEntry(units, selected, ui);
    if (!entry)
        return FileOutcome::Cancelled;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui.showError(QStringLiteral("Soubor %1 nelze otevřít").arg(path));
        return FileOutcome::Failed;
    }
    // The reader gets the whole file at once. It returns an empty string on success, and otherwise
    // the text to show the user.
    if (const QString refused = entry->readCardListFile(units[*selected], file.readAll());
        !refused.isEmpty()) {
        ui.showError(refused);
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

} // namespace vesk
