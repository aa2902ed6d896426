/*
 * Edits an eight-bit mask: the line edit holds the mask text, and the eight boxes repaint from it
 * whenever it changes. A box click flips its tagged bit in the parsed value and writes the new
 * text back, which repaints the boxes through textChanged. Each box's tag must be a bit number
 * from 0 to 7 so the shifts stay within the byte.
 */
#include "controllers/gui/TMaskaForm.h"

#include "controllers/ScheduleTexts.h"
#include "controllers/gui/BitPaintBox.h"
#include "ui_TMaskaForm.h"

// Resources of a static library are registered by hand; this cannot sit inside a namespace.
static void initControllerImages() {
    Q_INIT_RESOURCE(ControllerImages);
}

namespace vesk {

const QPixmap& TMaskaForm::image(int index) {
    // The images load once, on first use, after the resources have been registered.
    static const std::array<QPixmap, 2> images = [] {
        initControllerImages();
        return std::array<QPixmap, 2>{QPixmap(QStringLiteral(":/controllers/images/bit-clear.png")),
                                      QPixmap(QStringLiteral(":/controllers/images/bit-set.png"))};
    }();
    // Any nonzero index selects the set image.
    return images[index != 0 ? 1 : 0];
}

TMaskaForm::TMaskaForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TMaskaForm>()) {
    ui_->setupUi(this);
    boxes_ = {ui_->PaintBox1, ui_->PaintBox2, ui_->PaintBox3, ui_->PaintBox4,
              ui_->PaintBox5, ui_->PaintBox6, ui_->PaintBox7, ui_->PaintBox8};
    for (BitPaintBox* box : boxes_) {
        box->setImages(image(0), image(1));
        connect(box, &BitPaintBox::clicked, this, [this, box] { toggleBit(box->tag()); });
    }
    connect(ui_->MaskaEdit, &QLineEdit::textChanged, this, &TMaskaForm::showBits);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Paints the boxes for the edit's initial text before any change signal arrives.
    showBits();
}

TMaskaForm::~TMaskaForm() = default;

void TMaskaForm::setMaskText(const QString& text) {
    ui_->MaskaEdit->setText(text);
    showBits(); // also when the text is unchanged and textChanged stays silent
}

QString TMaskaForm::maskText() const {
    return ui_->MaskaEdit->text();
}

void TMaskaForm::toggleBit(int bit) {
    // Example: mask 0x05 with bit 2 gives 0x01.
    const uint8_t mask = maskOrZero(ui_->MaskaEdit->text()) ^ static_cast<uint8_t>(1u << bit);
    ui_->MaskaEdit->setText(vesk::maskText(mask));
}

void TMaskaForm::showBits() {
    const uint8_t mask = maskOrZero(ui_->MaskaEdit->text());
    for (BitPaintBox* box : boxes_)
        box->setBitSet(mask & (1u << box->tag()));
}

std::optional<QString> TMaskaForm::choose(QWidget* parent, const QString& text) {
    TMaskaForm form(parent);
    form.setMaskText(text);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.maskText();
}

} // namespace vesk
