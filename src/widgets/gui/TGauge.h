#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

namespace vesk {

// Horizontal bar filled in proportion to Progress between MinValue and MaxValue, optionally
// with the percentage as text. Designer: promote a QWidget, header "widgets/gui/TGauge.h".
class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Progress READ progress WRITE setProgress)
    Q_PROPERTY(int MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool TextVisible READ textVisible WRITE setTextVisible)
    Q_PROPERTY(QColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)

public:
    explicit TGauge(QWidget* parent = nullptr);

    int progress() const { return progress_; }
    void setProgress(int progress);
    int maxValue() const { return max_; }
    void setMaxValue(int maximum);
    int minValue() const { return min_; }
    void setMinValue(int minimum);
    bool textVisible() const { return textVisible_; }
    void setTextVisible(bool visible);
    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor& colour);
    QColor backColor() const { return back_; }
    void setBackColor(const QColor& colour);

    // 0..100; Progress outside the limits counts as the nearer limit, an empty range as 0.
    int percentDone() const;
    // The filled part of a bar of the given width in pixels.
    int filledWidth(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Progress within the limits, as a fraction numerator over (max - min); 64-bit because the
    // limits can span the whole int range.
    int64_t done() const;
    int64_t span() const;

    int progress_ = 0;
    int min_ = 0;
    int max_ = 100;
    bool textVisible_ = true;
    QColor fore_{Qt::black};
    QColor back_{Qt::white};
};

} // namespace vesk
