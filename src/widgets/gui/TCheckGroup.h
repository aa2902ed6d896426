#pragma once

#include <QGroupBox>
#include <QStringList>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGridLayout;

namespace vesk {

// A framed group of check boxes, stored by the settings files as one 64-bit mask (bit i = item
// i). Designer: promote a QGroupBox, header "widgets/gui/TCheckGroup.h", with Items and Columns
// as dynamic properties.
class TCheckGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(int Columns READ columns WRITE setColumns)
    Q_PROPERTY(qlonglong Mask READ maskValue WRITE setMaskValue DESIGNABLE false STORED false)

public:
    static constexpr int maxItems = 64;

    explicit TCheckGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    // Check states are kept for the items that remain.
    void setItems(const QStringList& items);
    int columns() const { return columns_; }
    void setColumns(int columns);

    bool checked(int index) const;
    void setChecked(int index, bool checked);
    // Items beyond the 64th have no bit.
    uint64_t mask() const;
    void setMask(uint64_t mask);
    qlonglong maskValue() const { return static_cast<qlonglong>(mask()); }
    void setMaskValue(qlonglong mask) { setMask(static_cast<uint64_t>(mask)); }

    QCheckBox* box(int index) const;

signals:
    void itemClicked(int index);

private:
    void rebuild();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

} // namespace vesk
