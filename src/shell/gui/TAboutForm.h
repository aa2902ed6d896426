#pragma once

#include <QDialog>

#include <memory>

class QLabel;

namespace Ui {
class TAboutForm;
}

namespace vesk {

// What the program is, its version and build date, and links to its maker.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    Ui::TAboutForm* ui() const { return ui_.get(); }

public slots:
    void URLLabelClick();
    void MailLabelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHover(QLabel& link, bool hover);

    std::unique_ptr<Ui::TAboutForm> ui_;
};

} // namespace vesk
