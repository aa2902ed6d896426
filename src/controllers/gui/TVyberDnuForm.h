#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;

namespace Ui {
class TVyberDnuForm;
}

namespace vesk {

// Day chooser: one box per weekday, Monday first.
class TVyberDnuForm : public QDialog {
    Q_OBJECT
public:
    explicit TVyberDnuForm(QWidget* parent = nullptr);
    ~TVyberDnuForm() override;

    // Shows the chooser modally with the days of `text` ticked (a day counts when its digit
    // occurs anywhere in it); on OK the chosen days as their text ("135"), nullopt on cancel.
    static std::optional<QString> chooseText(QWidget* parent, const QString& text);
    // The same for a day set (bit 0 = Monday .. bit 6 = Sunday).
    static std::optional<uint8_t> chooseDays(QWidget* parent, uint8_t days);

    void setDaysText(const QString& text);
    void setDays(uint8_t days);
    uint8_t days() const;

private:
    std::unique_ptr<Ui::TVyberDnuForm> ui_;
    std::array<QCheckBox*, 7> boxes_{};
};

} // namespace vesk
