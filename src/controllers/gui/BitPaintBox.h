#pragma once

#include <QPixmap>
#include <QWidget>

namespace vesk {

// One bit of a mask: paints the "set" or the "clear" image and reports clicks. Its tag is the
// bit it stands for.
class BitPaintBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit BitPaintBox(QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setImages(const QPixmap& clear, const QPixmap& set);
    void setBitSet(bool set);
    bool bitSet() const { return set_; }

    QSize sizeHint() const override { return {40, 40}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_ = 0;
    bool set_ = false;
    QPixmap clear_;
    QPixmap setImage_;
};

} // namespace vesk
