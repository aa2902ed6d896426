/*
 * Moves values between designer controls and the rest of the program. It offers range checks and
 * parsers that report a bad entry and focus its control, and it saves and loads whole windows to
 * INI files. designerControls collects the named controls in a stable order, and kindOf sorts each
 * one into a stored kind or one kept out of files. SaveControlToIni and LoadControlFromIni then
 * write or read one key per control, named after the control's object name. SaveFormToIni and
 * LoadFormFromIni use each tab sheet's caption as the section, so only controls placed directly on
 * a sheet are stored by them.
 */
#include "widgets/gui/FormRoutines.h"

#include "base/IniFile.h"
#include "base/Interaction.h"
#include "base/FieldParsers.h"
#include "widgets/gui/TCheckGroup.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TGauge.h"
#include "widgets/gui/TLEDLabel.h"
#include "widgets/gui/TRadioGroup.h"
#include "widgets/gui/TRangeEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

namespace vesk {

namespace {

// A control whose "tag" property holds this value is left out of files without any message.
constexpr int skipTag = -1000;
const QString programmerErrorTitle = QStringLiteral("Chyba programátora");

// Each failed check shows its message first, then brings the control into view and gives it focus.
void fail(Interaction& ui, QWidget& control, const QString& text) {
    ui.showError(text);
    FocusInvalidControl(control);
}

bool skippedByTag(const QWidget& control) {
    bool ok = false;
    // A missing or non-numeric tag sets ok to false, so only a real tag of this value skips the
    // control.
    const int tag = control.property("tag").toInt(&ok);
    return ok && tag == skipTag;
}

enum class ControlKind { Text, Bool, RadioGroup, CheckGroup, Integer, Float, Ignored, Unknown };

// The order of the tests matters. A QCheckBox is also a QAbstractButton, so it must return Bool
// before the ignored-controls test could drop it; likewise, loose radio buttons are reported
// before that test.
ControlKind kindOf(QWidget& w) {
    if (qobject_cast<QLineEdit*>(&w) || qobject_cast<QComboBox*>(&w) || qobject_cast<QPlainTextEdit*>(&w) ||
        qobject_cast<QTextEdit*>(&w))
        return ControlKind::Text;
    if (qobject_cast<QCheckBox*>(&w))
        return ControlKind::Bool;
    if (qobject_cast<TRadioGroup*>(&w))
        return ControlKind::RadioGroup;
    if (qobject_cast<TCheckGroup*>(&w))
        return ControlKind::CheckGroup;
    if (qobject_cast<QSpinBox*>(&w))
        return ControlKind::Integer;
    if (qobject_cast<QDoubleSpinBox*>(&w))
        return ControlKind::Float;
    if (qobject_cast<QRadioButton*>(&w))
        return ControlKind::Unknown; // a loose radio button has a value the files cannot keep
    // Controls that hold nothing worth keeping in a settings file.
    if (qobject_cast<QLabel*>(&w) || qobject_cast<QAbstractButton*>(&w) || qobject_cast<QGroupBox*>(&w) ||
        qobject_cast<QTabWidget*>(&w) || qobject_cast<QTableView*>(&w) || qobject_cast<QDialog*>(&w) ||
        qobject_cast<QDialogButtonBox*>(&w) || qobject_cast<QMenu*>(&w) || qobject_cast<QProgressBar*>(&w) ||
        qobject_cast<TGauge*>(&w) || qobject_cast<TLEDLabel*>(&w) || tabWidgetOfPage(&w))
        return ControlKind::Ignored;
    // Plain containers and lines that only arrange the window.
    const QMetaObject* meta = w.metaObject();
    // Only widgets of exactly these classes count as containers. A subclass that is not recognised
    // falls through to Unknown and is reported.
    if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
        meta == &QStackedWidget::staticMetaObject)
        return ControlKind::Ignored;
    return ControlKind::Unknown;
}

QString singleLine(QString text) {
    // CRLF is replaced first, so it becomes one space instead of two; a stored value always fits
    // on one line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

void loadComboText(QComboBox& combo, const QString& text) {
    // Only an exact, case-sensitive match selects an item. An editable combo shows unmatched text
    // with no item selected, while a non-editable one keeps its current choice.
    const int index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo.setCurrentIndex(index);
    } else if (combo.isEditable()) {
        combo.setCurrentIndex(-1);
        combo.setEditText(text);
    }
}

QWidget* tabSheetParent(QWidget& control) {
    QWidget* parent = control.parentWidget();
    // Only a direct child of a tab page counts. A control inside a group box on a sheet has no
    // sheet parent, so the form-level save and load skip it.
    return tabWidgetOfPage(parent) ? parent : nullptr;
}

QString sheetCaption(QWidget& sheet) {
    QTabWidget* tabs = tabWidgetOfPage(&sheet);
    // Requires a tab page, as tabSheetParent ensures; for any other widget, tabs would be null.
    return tabs->tabText(tabs->indexOf(&sheet));
}

// A widget Qt made itself, not one placed in the window by its designer: Designer names every
// widget, Qt leaves its own unnamed or names them "qt_...".
bool isInternal(const QWidget& w) {
    const QString name = w.objectName();
    return name.isEmpty() || name.startsWith(QStringLiteral("qt_"));
}

// Composite controls whose children are parts of the control itself.
bool isComposite(const QWidget& w) {
    return qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const TRadioGroup*>(&w) || qobject_cast<const TCheckGroup*>(&w);
}

// Depth first in creation order. Stacked pages (tab sheets) are taken in page order: showing a
// page raises it, which reorders the children lists.
void collectControls(QWidget& parent, QList<QWidget*>& out) {
    QList<QWidget*> children;
    // For a stacked widget, such as the one inside a tab widget, the pages come first in page
    // order. children() then adds the remaining widgets, and contains() keeps the pages from
    // appearing twice.
    if (auto* stack = qobject_cast<QStackedWidget*>(&parent))
        for (int i = 0; i < stack->count(); ++i)
            children << stack->widget(i);
    // Separate windows among the children are left out, such as the file dialogs that have the
    // form as parent.
    for (QObject* o : parent.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !children.contains(w) && !w->isWindow())
            children << w;
    for (QWidget* w : children) {
        // An internal widget is not listed, yet it is still searched, because designer controls
        // can sit inside Qt's own containers, such as a tab widget's stack.
        if (!isInternal(*w))
            out << w;
        // Composite controls are listed themselves, but their inner parts are not.
        if (!isComposite(*w))
            collectControls(*w, out);
    }
}

} // namespace

QTabWidget* tabWidgetOfPage(QWidget* page) {
    if (!page)
        return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack)
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    // The page must really be one of the tab widget's pages, not just some other child of its
    // stack.
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

QString controlText(const QWidget& control) {
    QWidget& w = const_cast<QWidget&>(control);
    if (auto* e = qobject_cast<QLineEdit*>(&w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(&w))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(&w))
        return m->toPlainText();
    if (auto* m = qobject_cast<QTextEdit*>(&w))
        return m->toPlainText();
    // Controls that have no text, such as check boxes, give an empty string.
    return {};
}

QList<QWidget*> designerControls(QWidget& form) {
    QList<QWidget*> out;
    collectControls(form, out);
    return out;
}

bool CheckRangeEdit(Interaction& ui, TRangeEdit& edit, const QString& label, int32_t& value) {
    // The message names the edit's own range limits.
    if (!edit.isOK()) {
        fail(ui, edit,
             rangeErrorText(label, QString::number(edit.minRange()), QString::number(edit.maxRange())));
        return false;
    }
    value = edit.value();
    return true;
}

bool CheckFloatRangeEdit(Interaction& ui, TFloatRangeEdit& edit, const QString& label, int32_t& value) {
    if (!edit.isOK()) {
        fail(ui, edit,
             rangeErrorText(label, formatFixed(edit.minRange(), edit.decimals()),
                            formatFixed(edit.maxRange(), edit.decimals())));
        return false;
    }
    // The limits in the message use the edit's decimals, but the value handed back is intValue,
    // not the displayed number.
    value = edit.intValue();
    return true;
}

bool ReadComboValue(Interaction& ui, QComboBox& combo, int32_t minimum, int32_t maximum, const QString& label,
                    int32_t& value) {
    // In an editable combo box the index stays on the last chosen item while the user types
    // something else; only an index whose text is still shown counts as chosen.
    const int index = combo.currentIndex();
    // An item's index is its value, so item 0 gives 0, and items must be listed in value order.
    // Typed text must parse and fall within the limits; for example, "7" with limits 0..10 gives
    // 7.
    if (index >= 0 && combo.itemText(index) == combo.currentText()) {
        value = index;
        return true;
    }
    const std::optional<int32_t> typed = parseRangeInt(combo.currentText(), false);
    if (!typed || *typed < minimum || *typed > maximum) {
        fail(ui, combo, rangeErrorText(label, QString::number(minimum), QString::number(maximum)));
        return false;
    }
    value = *typed;
    return true;
}

void SetComboValue(QComboBox& combo, int32_t value) {
    // The inverse of ReadComboValue. A value with a matching item selects that item; any other
    // value is shown as text, so 7 in a three-item combo shows "7" with no item selected.
    if (value >= 0 && value < combo.count()) {
        combo.setCurrentIndex(value);
        return;
    }
    combo.setCurrentIndex(-1);
    combo.setEditText(QString::number(value));
}

void FocusInvalidControl(QWidget& control) {
    QWidget* parent = control.parentWidget();
    if (!parent)
        return;
    // For a control on a tab sheet, every enclosing sheet up the chain is made current, so the
    // control is visible before it gets focus.
    if (tabWidgetOfPage(parent)) {
        // Sheets of tab widgets that sit on other sheets are brought forward too, or the
        // control would stay hidden.
        for (QWidget* page = parent; page; page = page->parentWidget())
            if (QTabWidget* tabs = tabWidgetOfPage(page))
                tabs->setCurrentWidget(page);
        control.setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* window = control.window();
    const auto* mainWindow = qobject_cast<QMainWindow*>(window);
    // Outside tab sheets, focus goes only to controls placed directly on the window or on a main
    // window's central widget. A control nested in another container does not get focus.
    if (parent == window || (mainWindow && parent == mainWindow->centralWidget()))
        control.setFocus(Qt::OtherFocusReason);
}

bool ParseSignedByteList(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out) {
    // Both byte-list checks use the same parse; they differ only in the message, which names the
    // expected count.
    if (parseByteList(controlText(edit), out))
        return true;
    fail(ui, edit, signedByteListErrorText(label, static_cast<int>(out.size())));
    return false;
}

bool ParseByteList(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out) {
    if (parseByteList(controlText(edit), out))
        return true;
    fail(ui, edit, byteListErrorText(label, static_cast<int>(out.size())));
    return false;
}

bool ParseHexMessage(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> buffer) {
    const HexMessageResult result = parseHexMessage(controlText(edit), buffer);
    if (result == HexMessageResult::Ok)
        return true;
    fail(ui, edit, hexMessageErrorText(label, result));
    return false;
}

int ParseDigitString(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out) {
    const DigitStringResult result = parseDigitString(controlText(edit), out);
    // Only a wrong length is reported here. The caller gets the raw result as an int and handles
    // the other outcomes itself.
    if (result == DigitStringResult::BadLength)
        ui.showError(digitStringErrorText(label, static_cast<int>(out.size())));
    return static_cast<int>(result);
}

namespace {
// The kind under which a control goes into a file; Ignored for controls kept out of files and,
// after telling the programmer, for those that cannot be stored.
ControlKind storedKind(Interaction& ui, QWidget& control, const QString& errorText) {
    // Tag-skipped controls are checked first, so they never trigger the programmer message,
    // whatever their kind.
    if (skippedByTag(control))
        return ControlKind::Ignored;
    const ControlKind kind = kindOf(control);
    if (kind == ControlKind::Ignored)
        return kind;
    // A control of unknown kind or without a name cannot be given a key. The programmer is shown
    // its name, and the control is skipped, so the file still gets all the other controls.
    if (kind == ControlKind::Unknown || control.objectName().isEmpty()) {
        ui.showError(errorText + control.objectName(), programmerErrorTitle);
        return ControlKind::Ignored;
    }
    return kind;
}
} // namespace

void SaveControlToIni(Interaction& ui, QWidget& control, IniFile& ini, const QString& section) {
    const ControlKind kind = storedKind(ui, control, QStringLiteral("Neuložena položka:"));
    if (kind == ControlKind::Ignored)
        return;
    const QString key = control.objectName();
    QWidget* w = &control;
    switch (kind) {
    case ControlKind::Text:
        // Text is flattened to one line before writing, so a multi-line edit loses its line breaks
        // in the file.
        ini.writeString(section, key, singleLine(controlText(control)));
        break;
    case ControlKind::Bool:
        ini.writeBool(section, key, static_cast<QCheckBox*>(w)->isChecked());
        break;
    case ControlKind::RadioGroup:
        ini.writeInteger(section, key, static_cast<TRadioGroup*>(w)->itemIndex());
        break;
    case ControlKind::CheckGroup:
        // The mask is stored as int64; on load, the same cast back to uint64 returns the bits
        // unchanged, including the top bit.
        ini.writeInt64(section, key, static_cast<int64_t>(static_cast<TCheckGroup*>(w)->mask()));
        break;
    case ControlKind::Integer:
        ini.writeInteger(section, key, static_cast<QSpinBox*>(w)->value());
        break;
    case ControlKind::Float:
        ini.writeFloat(section, key, static_cast<QDoubleSpinBox*>(w)->value());
        break;
    case ControlKind::Ignored:
    case ControlKind::Unknown:
        break;
    }
}

void LoadControlFromIni(Interaction& ui, QWidget& control, const IniFile& ini, const QString& section) {
    const ControlKind kind = storedKind(ui, control, QStringLiteral("Nenačtena položka:"));
    if (kind == ControlKind::Ignored)
        return;
    const QString key = control.objectName();
    // A missing key leaves the control as it is.
    if (!ini.valueExists(section, key))
        return;
    QWidget* w = &control;
    switch (kind) {
    case ControlKind::Text:
        // The Text kind covers four classes, so each is tried in turn; a combo box goes through
        // loadComboText.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(ini.readString(section, key));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            loadComboText(*c, ini.readString(section, key));
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(ini.readString(section, key));
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setPlainText(ini.readString(section, key));
        break;
    case ControlKind::Bool: {
        auto* c = static_cast<QCheckBox*>(w);
        c->setChecked(ini.readBool(section, key, c->isChecked()));
        break;
    }
    case ControlKind::RadioGroup: {
        auto* g = static_cast<TRadioGroup*>(w);
        const QSignalBlocker quiet(g); // its click handler must not act on a half-loaded window
        g->setItemIndex(ini.readInteger(section, key, g->itemIndex()));
        break;
    }
    case ControlKind::CheckGroup: {
        auto* g = static_cast<TCheckGroup*>(w);
        g->setMask(static_cast<uint64_t>(ini.readInt64(section, key, static_cast<int64_t>(g->mask()))));
        break;
    }
    case ControlKind::Integer: {
        auto* s = static_cast<QSpinBox*>(w);
        s->setValue(ini.readInteger(section, key, s->value()));
        break;
    }
    case ControlKind::Float: {
        auto* s = static_cast<QDoubleSpinBox*>(w);
        s->setValue(ini.readFloat(section, key, s->value()));
        break;
    }
    case ControlKind::Ignored:
    case ControlKind::Unknown:
        break;
    }
}

void SaveFormToIni(Interaction& ui, QWidget& form, IniFile& ini) {
    // Controls not placed directly on a tab sheet are neither saved nor loaded by the form-level
    // functions.
    for (QWidget* w : designerControls(form))
        if (QWidget* sheet = tabSheetParent(*w))
            SaveControlToIni(ui, *w, ini, sheetCaption(*sheet));
}

void LoadFormFromIni(Interaction& ui, QWidget& form, const IniFile& ini) {
    // Walks the same controls, in the same order and with the same sections, as SaveFormToIni, so
    // a file saved from a window loads back into it.
    for (QWidget* w : designerControls(form))
        if (QWidget* sheet = tabSheetParent(*w))
            LoadControlFromIni(ui, *w, ini, sheetCaption(*sheet));
}

} // namespace vesk
