#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TKartaForm;
}

namespace vesk {

// The identifier the card dialog accepts for the type at `position` of its list (card types at
// even positions, iButton types at odd ones): after runs of blanks are reduced, exactly 10 hex
// digits for a card, 12 for an iButton.
bool V1DialogIdValid(int position, const QString& id);

// "Vlastnosti karty": the type and identifier of one card. OK is enabled only for a valid entry.
class TKartaForm : public QDialog {
    Q_OBJECT

public:
    explicit TKartaForm(QWidget* parent = nullptr);
    ~TKartaForm() override;

    // Presets the dialog; a type outside the list leaves the first one.
    void setCard(const QString& typeName, const QString& id);
    QString typeName() const;
    // The identifier with runs of blanks reduced.
    QString id() const;

    Ui::TKartaForm* ui() const { return ui_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOk();

    std::unique_ptr<Ui::TKartaForm> ui_;
};

} // namespace vesk
