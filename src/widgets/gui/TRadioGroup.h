#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace vesk {

// A framed group of radio buttons chosen by index, the control the settings files store as one
// integer (ItemIndex, -1 for none). Designer: promote a QGroupBox, header
// "widgets/gui/TRadioGroup.h", and set Items (string list), ItemIndex and Columns as dynamic
// properties. itemIndexChanged() fires for the user's clicks and for changes by the program;
// block the group's signals to change it quietly (as loading a settings file does).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(int Columns READ columns WRITE setColumns)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int itemIndex() const { return index_; }
    // An index outside the items selects nothing (-1).
    void setItemIndex(int index);
    int columns() const { return columns_; }
    void setColumns(int columns);

    QRadioButton* button(int index) const;

signals:
    void itemIndexChanged(int index);

private:
    void rebuild();
    void showIndex();

    QStringList items_;
    int index_ = -1;
    int columns_ = 1;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

} // namespace vesk
