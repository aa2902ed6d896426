/*
 * Builds one radio button per item in a grid and keeps the selection in index_; the buttons only
 * mirror it through showIndex. A click goes through setItemIndex just like a change by the
 * program, so itemIndexChanged fires only when the index really changes.
 */
#include "widgets/gui/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vesk {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { setItemIndex(id); });
}

void TRadioGroup::setItems(const QStringList& items) {
    items_ = items;
    // An index past the new list becomes none; otherwise the same index is kept, though it may now
    // name a different item.
    if (index_ >= items_.size())
        index_ = -1;
    rebuild();
}

void TRadioGroup::setColumns(int columns) {
    columns_ = qMax(1, columns);
    rebuild();
}

void TRadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= items_.size())
        index = -1;
    // A repeated index still refreshes the buttons but emits nothing.
    if (index == index_) {
        showIndex();
        return;
    }
    index_ = index;
    showIndex();
    emit itemIndexChanged(index_);
}

QRadioButton* TRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

void TRadioGroup::rebuild() {
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    // Items run down the columns, as in the classic radio group.
    const int rows = (static_cast<int>(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        b->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        group_->addButton(b, i);
        grid_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    showIndex();
}

void TRadioGroup::showIndex() {
    // An exclusive group cannot show "none"; drop exclusivity while everything is cleared.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == index_);
    group_->setExclusive(true);
}

} // namespace vesk
