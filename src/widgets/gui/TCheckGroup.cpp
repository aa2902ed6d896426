/*
 * Builds one check box per item in a grid, filling each column top to bottom, and forwards clicks
 * as item indexes. Changing Items or Columns deletes and recreates every box, and new boxes start
 * unchecked. Both setters therefore read the mask first and apply it afterwards, and bits for
 * items that no longer exist are dropped.
 */
#include "widgets/gui/TCheckGroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>

namespace vesk {

TCheckGroup::TCheckGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    // Non-exclusive, so any number of boxes can be checked at once.
    group_->setExclusive(false);
    connect(group_, &QButtonGroup::idClicked, this, &TCheckGroup::itemClicked);
}

void TCheckGroup::setItems(const QStringList& items) {
    const uint64_t keep = mask();
    items_ = items;
    rebuild();
    setMask(keep);
}

void TCheckGroup::setColumns(int columns) {
    const uint64_t keep = mask();
    columns_ = qMax(1, columns);
    rebuild();
    setMask(keep);
}

QCheckBox* TCheckGroup::box(int index) const {
    return qobject_cast<QCheckBox*>(group_->button(index));
}

bool TCheckGroup::checked(int index) const {
    const QCheckBox* b = box(index);
    return b && b->isChecked();
}

void TCheckGroup::setChecked(int index, bool checked) {
    if (QCheckBox* b = box(index))
        b->setChecked(checked);
}

uint64_t TCheckGroup::mask() const {
    uint64_t m = 0;
    // Stops at 64 items, because shifting a 64-bit value by 64 or more is undefined.
    for (int i = 0; i < qMin<int>(static_cast<int>(items_.size()), maxItems); ++i)
        if (checked(i))
            m |= uint64_t{1} << i;
    return m;
}

void TCheckGroup::setMask(uint64_t mask) {
    for (int i = 0; i < qMin<int>(static_cast<int>(items_.size()), maxItems); ++i)
        setChecked(i, (mask >> i) & 1);
}

void TCheckGroup::rebuild() {
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    // Rows are rounded up. For example, 5 items in 2 columns give 3 rows, so item 3 goes to row 0,
    // column 1.
    const int rows = (static_cast<int>(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QCheckBox(items_[i], this);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        group_->addButton(b, i);
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
}

} // namespace vesk
