#pragma once

#include <QStyledItemDelegate>

namespace vesk {

class CardGridModel;

// Edits the cells of columns with a pick list in a combo box, the others in a line edit.
class CardGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CardGridDelegate(const CardGridModel& model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const CardGridModel& model_;
};

} // namespace vesk
