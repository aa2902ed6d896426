/*
 * Declares the lamp-and-caption widget. Each Designer property maps onto one private field, and
 * lampColour picks on_ or off_ by lit_. minimumSizeHint returns sizeHint, so layouts never squeeze
 * the widget below the room its lamp and caption need.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace vesk {

// A round lamp in OnColor (Lit) or OffColor with a caption beside it. Designer: promote a
// QWidget, header "widgets/gui/TLEDLabel.h".
class TLEDLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Lit READ lit WRITE setLit)
    Q_PROPERTY(QColor OnColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor OffColor READ offColor WRITE setOffColor)
    Q_PROPERTY(LabelPosition LabelPosition READ labelPosition WRITE setLabelPosition)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    // Where the caption stands relative to the lamp.
    enum LabelPosition { Left, Right, Top, Bottom };
    // Registers the enum with the meta-object system, so a form can set LabelPosition by its
    // enumerator name.
    Q_ENUM(LabelPosition)

    explicit TLEDLabel(QWidget* parent = nullptr);

    bool lit() const { return lit_; }
    void setLit(bool lit);
    QColor onColor() const { return on_; }
    void setOnColor(const QColor& colour);
    QColor offColor() const { return off_; }
    void setOffColor(const QColor& colour);
    LabelPosition labelPosition() const { return position_; }
    void setLabelPosition(LabelPosition position);
    bool transparent() const { return transparent_; }
    void setTransparent(bool transparent);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QColor lampColour() const { return lit_ ? on_ : off_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lampDiameter() const;
    void relayout();

    bool lit_ = false;
    QColor on_{0x00, 0xFF, 0x00};
    QColor off_{0x00, 0x60, 0x00};
    LabelPosition position_ = Right;
    // transparent_ starts true while autoFillBackground is left untouched until setTransparent
    // runs; a QWidget does not auto-fill by default, so the two agree.
    bool transparent_ = true;
    QString caption_;
};

} // namespace vesk
