#pragma once

#include <QString>

#include <vector>

namespace vesk {

// How a card grid shows a hardware identifier (the hex text stays the one the rows keep). The
// later forms are the version 2 controller's.
enum class CardIdForm { Hardware, TwoNumbers, Decimal };

// The identifier in a display form. Text too short or not hexadecimal for the form stays as it is,
// so nothing the user typed disappears from the grid.
QString ShowCardId(const QString& hexId, CardIdForm form);

// One radio item of the "Zobrazit jako" menu.
struct CardIdFormItem {
    CardIdForm form;
    const char* action; // objectName
    QString caption;
};
// The version 1 grid's forms, in menu order.
const std::vector<CardIdFormItem>& V1CardIdFormItems();

} // namespace vesk
