/*
 * Maps a weekday bit set onto seven check boxes and back. Static helpers run the dialog modally
 * and return the result either as bits or as day text.
 */
#include "controllers/gui/TVyberDnuForm.h"

#include "controllers/ScheduleTexts.h"
#include "ui_TVyberDnuForm.h"

namespace vesk {

TVyberDnuForm::TVyberDnuForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TVyberDnuForm>()) {
    ui_->setupUi(this);
    boxes_ = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4,
              ui_->CheckBox5, ui_->CheckBox6, ui_->CheckBox7};
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TVyberDnuForm::~TVyberDnuForm() = default;

void TVyberDnuForm::setDaysText(const QString& text) {
    setDays(parseDaysAnywhere(text));
}

void TVyberDnuForm::setDays(uint8_t days) {
    // Box i stands for bit i, so days 0x05 ticks the first and third boxes.
    for (size_t day = 0; day < boxes_.size(); ++day)
        boxes_[day]->setChecked(days & (1u << day));
}

uint8_t TVyberDnuForm::days() const {
    // Only bits 0 to 6 can come back; bit 7 of a set passed in is dropped.
    uint8_t days = 0;
    for (size_t day = 0; day < boxes_.size(); ++day) {
        if (boxes_[day]->isChecked())
            days |= static_cast<uint8_t>(1u << day);
    }
    return days;
}

std::optional<uint8_t> TVyberDnuForm::chooseDays(QWidget* parent, uint8_t days) {
    TVyberDnuForm form(parent);
    form.setDays(days);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.days();
}

std::optional<QString> TVyberDnuForm::chooseText(QWidget* parent, const QString& text) {
    // The text goes through parseDaysAnywhere before the dialog and through dayText after it, so
    // the result is rebuilt rather than the typed text.
    const auto days = chooseDays(parent, parseDaysAnywhere(text));
    if (!days)
        return std::nullopt;
    return dayText(*days);
}

} // namespace vesk
