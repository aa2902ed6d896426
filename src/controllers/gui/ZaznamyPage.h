#pragma once

#include "controllers/AccessLogCsv.h"
#include "widgets/gui/DialogRunner.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QPushButton;
class QTableWidget;

namespace Ui {
class ZaznamyPage;
}

namespace vesk {

class UnitWindowHost;

// The "Záznamy" page of a controller window: the access log in `PristupSG` (version 1: "Datum",
// "Typ", "ID", "Jméno"; version 2 adds "Čtečka" and sorts by a click on a column title), read from
// the unit into its record ("Přečíst záznamy"), saved to and opened from the access-log CSV. The
// page belongs to whichever window embeds it; `selectedUnit` is that window's check of the unit.
class ZaznamyPage : public QWidget {
    Q_OBJECT

public:
    using SelectedUnit = std::function<std::optional<size_t>()>;
    ZaznamyPage(UnitWindowHost& host, ControllerVersion version, SelectedUnit selectedUnit,
                QWidget* parent = nullptr);
    ~ZaznamyPage() override;

    // The grid refilled from the unit record's log.
    void showUnit(size_t index);
    const std::vector<AccessRow>& rows() const { return rows_; }
    // Opens a log file with the dialog filter's way (1 and 4 replace the grid, 2 and 3 append).
    bool openFile(const QString& path, int filterIndex);
    bool saveFile(const QString& path);

    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *openDialog_; }
    QFileDialog& saveDialog() { return *saveDialog_; }
    QTableWidget& grid() const;
    QPushButton& readButton() const;
    QPushButton& openButton() const;
    QPushButton& saveButton() const;

public slots:
    void PrecistZaznamyBtnClick();
    void OpenClick();
    void SaveClick();

private:
    void fillGrid();
    void sortBy(int column);

    UnitWindowHost& host_;
    ControllerVersion version_;
    SelectedUnit selectedUnit_;
    std::unique_ptr<Ui::ZaznamyPage> ui_;
    std::vector<AccessRow> rows_;
    QFileDialog* openDialog_;
    QFileDialog* saveDialog_;
    DialogRunner runner_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};

} // namespace vesk
