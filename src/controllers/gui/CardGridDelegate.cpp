/*
 * Gives columns that have a pick list a combo box editor and leaves every other column to the
 * default editor. It reads the column list through the model it holds by reference, so that model
 * must outlive the delegate. The column of each edited index must exist in that list, because
 * picks are looked up by column.
 */
#include "controllers/gui/CardGridDelegate.h"

#include "controllers/gui/CardGridModel.h"

#include <QComboBox>

#include <algorithm>

namespace vesk {

CardGridDelegate::CardGridDelegate(const CardGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget* CardGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const QStringList& picks = model_.columns()[static_cast<size_t>(index.column())].picks;
    if (picks.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->addItems(picks);
    return combo;
}

void CardGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text not in the list (read from a file) stays until the user picks another.
        const QString text = index.data(Qt::EditRole).toString();
        // Example: with picks A and B and cell text X, findText gives -1, X is inserted at 0, and
        // max(-1, 0) selects X.
        const int at = combo->findText(text);
        if (at < 0)
            combo->insertItem(0, text);
        combo->setCurrentIndex(std::max(at, 0));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CardGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The combo's current text is written back, so an inserted text the user left alone
        // returns unchanged.
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace vesk
