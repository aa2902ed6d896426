/*
 * Moves number fields between a unit record and the form's controls, which it finds by objectName
 * through findChild. applyFieldRange sets up the range edits. showFieldValue writes a stored value
 * into whichever control type it finds. takeFieldValue reads the value back, passing typed text
 * through parseShown. A control of another type, or one missing from the form, is passed over and
 * the stored value stays.
 */
#include "session/gui/FieldControls.h"

#include "base/Interaction.h"
#include "base/RangeValue.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRangeEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace vesk {

namespace {

QWidget* controlOf(QWidget& form, const QString& name) {
    // An empty name means the field has no control. findChild with an empty name would match any
    // child of that type, so null is returned instead.
    return name.isEmpty() ? nullptr : form.findChild<QWidget*>(name);
}

// The combo item that shows a stored value, -1 for none.
int itemOfValue(const FieldSpec& f, int32_t stored) {
    // Without codes the item index is the value itself, so stored 2 shows item 2. With codes {10,
    // 20, 30}, stored 20 shows item 1 and stored 25 gives -1.
    if (f.itemCodes.empty())
        return stored;
    for (size_t i = 0; i < f.itemCodes.size(); ++i)
        if (f.itemCodes[i] == stored)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void applyFieldRange(QWidget& form, const FieldSpec& f) {
    QWidget* control = controlOf(form, f.control);
    if (auto* edit = qobject_cast<TRangeEdit*>(control)) {
        edit->setHex(f.form == NumberForm::Hex);
        edit->setHexDigits(f.hexDigits);
        edit->setRange(f.min, f.max);
    } else if (auto* real = qobject_cast<TFloatRangeEdit*>(control)) {
        real->setDecimals(f.decimals);
        // The float edit gets its limits through unscaled() with the field's decimals. The stored
        // integer itself goes in through setIntValue.
        real->setRange(unscaled(f.min, f.decimals), unscaled(f.max, f.decimals));
    }
}

void showFieldValue(QWidget& form, const FieldSpec& f, int32_t stored) {
    // Each named check box shows its own mask. A field may also name a main control, which is
    // filled afterwards.
    for (const FieldBit& b : f.bits)
        if (auto* box = qobject_cast<QCheckBox*>(controlOf(form, b.control)))
            box->setChecked((stored & b.bit) != 0);
    QWidget* control = controlOf(form, f.control);
    if (auto* edit = qobject_cast<TRangeEdit*>(control)) {
        edit->setValue(stored);
    } else if (auto* real = qobject_cast<TFloatRangeEdit*>(control)) {
        real->setIntValue(stored);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int item = itemOfValue(f, stored);
        if (item >= 0 && item < combo->count()) {
            combo->setCurrentIndex(item);
        } else {
            // With no matching item the selection is cleared and the value is shown as text. Qt
            // displays that text only in an editable combo box.
            combo->setCurrentIndex(-1);
            combo->setEditText(shownText(f, stored));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(shownText(f, stored));
    }
}

std::optional<int32_t> takeFieldValue(QWidget& form, const FieldSpec& f, Interaction& ui, int32_t current) {
    // The value is rebuilt from the check boxes that exist, so bits not listed in f.bits come out
    // 0. If none of the boxes is found, the current value stays.
    if (!f.bits.empty()) {
        int32_t value = 0;
        bool any = false;
        for (const FieldBit& b : f.bits) {
            if (auto* box = qobject_cast<QCheckBox*>(controlOf(form, b.control))) {
                any = true;
                if (box->isChecked())
                    value |= b.bit;
            }
        }
        return any ? value : current;
    }
    QWidget* control = controlOf(form, f.control);
    if (!control)
        return current;
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An editable box keeps its index while the user types over the item; the text decides.
        const int index = combo->currentIndex();
        // With items "A" and "B", index 1 with the text "B" returns 1, or itemCodes[1] when codes
        // exist. If the user typed "7" over the item, the text goes to parseShown instead. An
        // index past the code list keeps the current value.
        if (index >= 0 && combo->itemText(index) == combo->currentText())
            return f.itemCodes.empty()                               ? index
                   : static_cast<size_t>(index) < f.itemCodes.size() ? f.itemCodes[static_cast<size_t>(index)]
                                                                     : current;
        text = combo->currentText();
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        text = line->text();
    } else {
        return current;
    }
    const FieldInput in = parseShown(f, text);
    // On a parse failure the message is shown and the control focused. The empty optional then
    // makes takeFields stop and leave the record as it was.
    if (!in.value) {
        ui.showError(in.error);
        FocusInvalidControl(*control);
    }
    return in.value;
}

} // namespace vesk
