#pragma once

#include <QDialog>
#include <QPixmap>

#include <array>
#include <memory>
#include <optional>

namespace Ui {
class TMaskaForm;
}

namespace vesk {

class BitPaintBox;

// Mask editor: eight boxes, bit 7 on the left, mirror the hex value in MaskaEdit; clicking a
// box toggles its bit.
class TMaskaForm : public QDialog {
    Q_OBJECT
public:
    explicit TMaskaForm(QWidget* parent = nullptr);
    ~TMaskaForm() override;

    // Shows the editor modally with `text` in MaskaEdit; on OK the edit's text, nullopt on cancel.
    static std::optional<QString> choose(QWidget* parent, const QString& text);

    void setMaskText(const QString& text);
    QString maskText() const;

    // Images of the dialog's image list: 0 bit clear, 1 bit set.
    static const QPixmap& image(int index);

private:
    void toggleBit(int bit);
    void showBits();

    std::unique_ptr<Ui::TMaskaForm> ui_;
    std::array<BitPaintBox*, 8> boxes_{};
};

} // namespace vesk
