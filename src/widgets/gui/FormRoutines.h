#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <span>

class QComboBox;
class QTabWidget;
class QWidget;

namespace vesk {

class IniFile;
class Interaction;
class TFloatRangeEdit;
class TRangeEdit;

// The routines with which the unit windows take their controls into a record, report the
// first bad value and keep their controls in a settings file. Every failing routine shows an
// error box through `ui` and then focuses the control (FocusInvalidControl), except
// ParseDigitString. They keep no state of their own and must run on the GUI thread.
//
// Text controls are QLineEdit (and the range edits), QComboBox, QPlainTextEdit and QTextEdit.

// true and the value when the edit IsOK; else "Chyba - label (min-max)".
bool CheckRangeEdit(Interaction& ui, TRangeEdit& edit, const QString& label, int32_t& value);
// value = the edit's IntValue; the bounds of the message in fixed notation with Decimals digits.
bool CheckFloatRangeEdit(Interaction& ui, TFloatRangeEdit& edit, const QString& label, int32_t& value);
// A chosen item gives its index (no range check); otherwise the typed text must be an integer
// within minimum..maximum.
bool ReadComboValue(Interaction& ui, QComboBox& combo, int32_t minimum, int32_t maximum, const QString& label,
                    int32_t& value);
// 0 <= value < item count selects that item; any other value is put into the text (editable
// combo boxes).
void SetComboValue(QComboBox& combo, int32_t value);
// On a tab sheet: bring the sheet (and any enclosing sheets) to the front and focus the control.
// Directly on the window: focus it. Anywhere else: nothing.
void FocusInvalidControl(QWidget& control);

// out.size() is N. See parseByteList for the rule.
bool ParseSignedByteList(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out);
bool ParseByteList(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out);
// buffer.size() is the capacity. See parseHexMessage.
bool ParseHexMessage(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> buffer);
// 0 done, 1 wrong length (message, no focus), 2 a character that is not a digit (no message).
int ParseDigitString(Interaction& ui, QWidget& edit, const QString& label, std::span<uint8_t> out);

// One control's value under its objectName. Controls whose dynamic property "tag" is -1000 are
// skipped. Strings: QLineEdit (range edits included), QComboBox (its text), QPlainTextEdit and
// QTextEdit (line breaks stored as blanks, an INI value holds one line); bool: QCheckBox;
// integer: TRadioGroup (ItemIndex), QSpinBox; floating point: QDoubleSpinBox; 64-bit mask:
// TCheckGroup. Labels, buttons other than check boxes, group boxes, tab widgets and their pages,
// tables, gauges, lamps and plain containers are ignored; any other class shows "Chyba
// programátora" and is skipped. Loading keeps the control as it is when the key is missing, and
// changes a radio group without firing its itemIndexChanged().
void SaveControlToIni(Interaction& ui, QWidget& control, IniFile& ini, const QString& section);
void LoadControlFromIni(Interaction& ui, QWidget& control, const IniFile& ini, const QString& section);

// Every control whose parent is a tab sheet, in creation order, under a section named by the
// sheet's caption. Controls inside a group box or panel on the sheet are not included.
void SaveFormToIni(Interaction& ui, QWidget& form, IniFile& ini);
void LoadFormFromIni(Interaction& ui, QWidget& form, const IniFile& ini);

// The controls a window was designed with, in creation order, without the widgets Qt creates
// inside composite controls (spin box editors, scroll bars, radio and check group items).
QList<QWidget*> designerControls(QWidget& form);
// The tab widget whose page `page` is, or nullptr.
QTabWidget* tabWidgetOfPage(QWidget* page);
// The text of a text control (see above); empty for other widgets.
QString controlText(const QWidget& control);

} // namespace vesk
