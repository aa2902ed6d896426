#pragma once

#include "base/CodeTableImport.h"
#include "base/Interaction.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <memory>

class QFileDialog;

namespace Ui {
class TVlastnostiForm;
}

namespace vesk {

// Credentials window: the password and, when asked for, a code-table file. It only collects
// them; whoever showed it takes password() and codeTableImport() after OK (GuiInteraction's
// askPassword does, and reports a code-table file that could not be used).
class TVlastnostiForm : public QDialog {
    Q_OBJECT

public:
    explicit TVlastnostiForm(QWidget* parent = nullptr);
    ~TVlastnostiForm() override;

    // Before showing: the password shown initially (masked) and whether the code-table
    // controls (STLabel, CodeTableEdit, SelectBtn) are visible. The code-table path is kept from
    // the last time.
    void prepare(const PasswordRequest& request);
    void setCodeTableVisible(bool visible);
    bool codeTableVisible() const;

    // After OK.
    QString password() const { return password_; }
    QString codeTablePath() const { return codeTablePath_; }
    // NoFile when the code-table controls were hidden: a path the user cannot see is not used.
    const CodeTableImport& codeTableImport() const { return import_; }

    // Runs the file dialog of SelectBtn (tests answer it).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog* openDialog() const { return OpenDialog1; }
    Ui::TVlastnostiForm* ui() const { return ui_.get(); }

public slots:
    void SelectBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TVlastnostiForm> ui_;
    QFileDialog* OpenDialog1;
    DialogRunner runner_;
    QString password_;
    QString codeTablePath_;
    CodeTableImport import_;
};

} // namespace vesk
