#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAddForm;
}

namespace vesk {

// Adding a unit by hand: its ID (the smallest free one proposed), its name and its type. The
// dialog only collects them; the main window adds the unit after OK (UnitList::addByHand, which
// adds nothing for a bad or taken ID).
class TAddForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddForm(QWidget* parent = nullptr);
    ~TAddForm() override;

    // Before showing: the proposed ID (0 when every ID is taken), an empty name, the type items
    // with the first one chosen.
    void prepare(int proposedId, const QStringList& typeItems);

    QString idText() const;
    QString name() const;
    int typeIndex() const;

    Ui::TAddForm* ui() const { return ui_.get(); }

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TAddForm> ui_;
};

} // namespace vesk
