#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

// A card list as the grid shows it: type name, hardware identifier, owner.
struct CardRow {
    QString type;
    QString id;
    QString name;
    bool operator==(const CardRow&) const = default;
};

// The lines of one section of a controller CSV file ("[Seznam karet]" or "[Zaznamy]"): a
// byte-order mark is removed from any line, a line beginning with "[" ends the current section.
QStringList CsvSectionLines(const QByteArray& file, const QString& section);
// Fields of a line split at every ";" (empty fields count).
QStringList CsvFields(const QString& line);

// The version 1 card list file: BOM + "[Seznam karet]", "Typ;ID;Jméno majitele", one line per
// row, CR LF line ends.
QByteArray WriteV1CardListCsv(const std::vector<CardRow>& rows);

// The four ways of the open dialog's filters.
enum class CardImportMode {
    Load,         // "Načíst soubor": the list is emptied first
    AddKeep,      // "Přidat soubor (ponechat původní)"
    AddOverwrite, // "Přidat soubor (přepsat novými)"
    Import2011,   // "Importovat soubor verze 2011": the list is emptied first
};
struct CardImportResult {
    int added = 0;
    int replaced = 0;
    int skipped = 0;
    int refused = 0; // identifiers that cannot be a card's (not hex pairs, longer than 30 digits)
};
// Applies the file to `rows`. Lines whose identifier cannot be stored are left out and counted.
CardImportResult ImportV1CardListCsv(const QByteArray& file, CardImportMode mode, std::vector<CardRow>& rows);

// The card mode of a filter index of the open dialog (1-based, as the dialog counts).
CardImportMode CardImportModeOfFilter(int filterIndex);

} // namespace vesk
