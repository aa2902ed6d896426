/*
 * Renders a window as indented text so tests can compare a form's design line by line. dumpWindow
 * writes a header line for the window, then walk visits children in the order orderedChildren
 * gives and writes one line per named widget, action or timer through describe. Separate windows
 * are skipped, except file dialogs and menus. Unnamed or qt_-prefixed objects get no line, but
 * their children are still visited at the same depth, and composite controls are never entered.
 * When options.fileKeys is set, fileKeyedControls first saves each designer control into a scratch
 * IniFile and marks those that produced a key.
 */
#include "support/gui/WindowDump.h"

#include "base/IniFile.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/TCheckGroup.h"
#include "widgets/gui/TRadioGroup.h"

#include "support/ScriptedInteraction.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace vesk::test {

namespace {

// The backslash is escaped first so that the backslashes added for quotes and control characters
// are not doubled again; for example a"b followed by a newline becomes "a\"b\n".
QString quoted(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\t', QStringLiteral("\\t"));
    return u'"' + text + u'"';
}

// Joins a key and a value as name=value with no quoting of its own; callers quote the value when
// it is free text.
QString field(const char* name, const QString& value) {
    return QString::fromLatin1(name) + u'=' + value;
}

// Formats a list as ["a", "b"] with each item quoted; an empty list gives [].
QString listed(const QStringList& items) {
    QStringList parts;
    for (const QString& item : items)
        parts << quoted(item);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// Picks a fixed text form by the variant's type: strings are quoted, string lists bracketed,
// colours written as #AARRGGBB including alpha, and points as x,y; every other type falls back to
// QVariant::toString.
QString valueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return quoted(value.toString());
    case QMetaType::QStringList:
        return listed(value.toStringList());
    case QMetaType::QColor:
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    }
    default:
        return value.toString();
    }
}

// Objects that are unnamed or start with qt_ get no line of their own in walk, but walk still
// descends into them so their named children are listed.
bool isInternal(const QObject& o) {
    return o.objectName().isEmpty() || o.objectName().startsWith(QStringLiteral("qt_"));
}

// Controls made of parts Qt builds itself (editors, arrows, item buttons): shown as one.
bool isComposite(const QObject& o) {
    // walk never descends into these controls, so their inner parts never appear; the control's
    // own line carries what matters, such as a combo box's items.
    return qobject_cast<const QAbstractSpinBox*>(&o) || qobject_cast<const QComboBox*>(&o) ||
           qobject_cast<const QFileDialog*>(&o) || qobject_cast<const QMenu*>(&o) ||
           qobject_cast<const TRadioGroup*>(&o) || qobject_cast<const TCheckGroup*>(&o);
}

// Windows the window owns and lists as part of itself; every other window has a dump of its own.
bool listedWithOwner(const QWidget& w) {
    // walk skips every other child that is a window, together with all its descendants.
    return qobject_cast<const QFileDialog*>(&w) || qobject_cast<const QMenu*>(&w);
}

// Children in the order the user meets them: stacked pages in page order (showing a page raises
// it, which reorders the children), the rest in creation order.
QList<QObject*> orderedChildren(QObject& parent) {
    // Stack pages go first, by index, so the dump does not change when a test shows a different
    // page; the loop below then adds the remaining children and skips pages already taken.
    QList<QObject*> children;
    if (auto* stack = qobject_cast<QStackedWidget*>(&parent))
        for (int i = 0; i < stack->count(); ++i)
            children << stack->widget(i);
    for (QObject* o : parent.children())
        if (!children.contains(o))
            children << o;
    return children;
}

// The Q_PROPERTYs of the program's own widget classes that a form sets.
void addOwnProperties(const QObject& o, QStringList& fields) {
    // Climbs from the object's class through its base classes, keeps only classes whose name
    // starts with vesk::, and prepends each one so the chain runs base class first; Qt's own
    // classes contribute no properties.
    QList<const QMetaObject*> chain;
    for (const QMetaObject* m = o.metaObject(); m; m = m->superClass())
        if (QString::fromLatin1(m->className()).startsWith(QStringLiteral("vesk::")))
            chain.prepend(m);
    // propertyOffset..propertyCount covers only the properties each class declares itself, so an
    // inherited property is listed once, under the class that declares it.
    for (const QMetaObject* m : chain)
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
            const QMetaProperty p = m->property(i);
            // Read-only and non-stored properties are left out.
            if (p.isStored() && p.isWritable())
                fields << QString::fromLatin1(p.name()) + u'=' + valueText(p.read(&o));
        }
}

void addWidgetFields(QWidget& w, const WindowDumpOptions& options, QStringList& fields) {
    // Controls named in variableTexts show * in place of their text so the dump stays equal across
    // builds; only the fields built with this lambda are masked, while tooltips and titles are
    // still quoted in full.
    const bool variable = options.variableTexts.contains(w.objectName());
    auto text = [variable](const QString& t) { return variable ? QStringLiteral("*") : quoted(t); };

    // Only the first branch that matches adds kind-specific fields; the group box title, own
    // properties, tip, hidden, disabled and tag below are checked for every widget.
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        fields << field("text", text(button->text()));
        if (button->isCheckable())
            fields << (button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        if (auto* push = qobject_cast<QPushButton*>(&w); push && push->isDefault())
            fields << QStringLiteral("default");
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
        // A label showing a pixmap is marked picture in place of its text.
        if (!label->pixmap().isNull())
            fields << QStringLiteral("picture");
        else
            fields << field("text", text(label->text()));
        if (label->buddy())
            fields << field("buddy", label->buddy()->objectName());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        // An empty line edit adds no text field.
        if (!edit->text().isEmpty())
            fields << field("text", text(edit->text()));
        if (edit->echoMode() == QLineEdit::Password)
            fields << QStringLiteral("password");
        if (edit->isReadOnly())
            fields << QStringLiteral("read-only");
        // 32767 is QLineEdit's default maximum length, so only a limit the form sets is listed.
        if (edit->maxLength() != 32767)
            fields << QStringLiteral("maxLength=%1").arg(edit->maxLength());
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // current is the index, which is -1 when the combo box has no current item.
        fields << field("items", listed(items)) << QStringLiteral("current=%1").arg(combo->currentIndex());
        if (combo->isEditable())
            fields << QStringLiteral("editable");
    } else if (auto* spin = qobject_cast<QSpinBox*>(&w)) {
        // QString::arg without %L ignores the locale, so ranges and values read the same on every
        // system.
        fields << QStringLiteral("range=%1..%2 step=%3 value=%4")
                      .arg(spin->minimum())
                      .arg(spin->maximum())
                      .arg(spin->singleStep())
                      .arg(spin->value());
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&w)) {
        fields << QStringLiteral("range=%1..%2 step=%3 decimals=%4 value=%5")
                      .arg(spin->minimum())
                      .arg(spin->maximum())
                      .arg(spin->singleStep())
                      .arg(spin->decimals())
                      .arg(spin->value());
        if (!spin->suffix().isEmpty())
            fields << field("suffix", quoted(spin->suffix()));
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(&w)) {
        fields << QStringLiteral("range=%1..%2 value=%3")
                      .arg(slider->minimum())
                      .arg(slider->maximum())
                      .arg(slider->value());
    } else if (auto* bar = qobject_cast<QProgressBar*>(&w)) {
        fields << QStringLiteral("range=%1..%2").arg(bar->minimum()).arg(bar->maximum());
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        fields << field("tabs", listed(captions));
    } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
        // An empty list widget adds no items field.
        if (list->count() > 0) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            fields << field("items", listed(items));
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&w)) {
        if (plain->isReadOnly())
            fields << QStringLiteral("read-only");
    } else if (auto* rich = qobject_cast<QTextEdit*>(&w)) {
        if (rich->isReadOnly())
            fields << QStringLiteral("read-only");
    } else if (auto* files = qobject_cast<QFileDialog*>(&w)) {
        fields << (files->acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("open")
                                                                  : QStringLiteral("save"))
               << field("filters", listed(files->nameFilters()));
        if (!files->defaultSuffix().isEmpty())
            fields << field("suffix", quoted(files->defaultSuffix()));
        if (files->fileMode() == QFileDialog::ExistingFile)
            fields << QStringLiteral("existing");
    } else if (auto* menu = qobject_cast<QMenu*>(&w)) {
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        fields << field("title", quoted(menu->title()))
               << field("items", u'[' + items.join(QStringLiteral(", ")) + u']');
    }
    // Checked outside the chain above, after the kind-specific fields.
    if (auto* group = qobject_cast<QGroupBox*>(&w); group && !group->title().isEmpty())
        fields << field("title", quoted(group->title()));
    addOwnProperties(w, fields);
    if (!w.toolTip().isEmpty())
        fields << field("tip", quoted(w.toolTip()));
    // A child of a window that has never been shown also reports isHidden; requiring
    // WA_WState_ExplicitShowHide limits the mark to widgets that were explicitly hidden, and the
    // check leaves windows out.
    if (w.isHidden() && w.testAttribute(Qt::WA_WState_ExplicitShowHide) && !w.isWindow())
        fields << QStringLiteral("hidden");
    if (w.testAttribute(Qt::WA_Disabled))
        fields << QStringLiteral("disabled");
    // tag is listed here only as a dynamic property; a class that declares tag as a Q_PROPERTY is
    // handled by addOwnProperties instead.
    const QVariant tag = w.property("tag");
    if (tag.isValid() && w.metaObject()->indexOfProperty("tag") < 0) // a form's dynamic property
        fields << field("tag", tag.toString());
}

// Builds one line: objectName, class name, then the kind-specific fields, all joined with single
// spaces; file-key comes last, for the controls that fileKeyedControls found.
QString describe(QObject& o, const WindowDumpOptions& options, const QSet<QObject*>& keyed) {
    QStringList fields{o.objectName(), QString::fromLatin1(o.metaObject()->className())};
    if (auto* w = qobject_cast<QWidget*>(&o)) {
        addWidgetFields(*w, options, fields);
    } else if (auto* action = qobject_cast<QAction*>(&o)) {
        fields << field("text", quoted(action->text()));
        // PortableText names keys the same way whatever the system language is.
        if (!action->shortcut().isEmpty())
            fields << field("shortcut", action->shortcut().toString(QKeySequence::PortableText));
        if (action->isCheckable())
            fields << (action->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    } else if (auto* timer = qobject_cast<QTimer*>(&o)) {
        fields << QStringLiteral("interval=%1").arg(timer->interval());
        if (timer->isSingleShot())
            fields << QStringLiteral("single-shot");
    }
    if (keyed.contains(&o))
        fields << QStringLiteral("file-key");
    return fields.join(u' ');
}

// depth counts listed lines, not objects: an unlisted child passes its depth on unchanged, so its
// named descendants are indented directly under the nearest listed ancestor; a named button inside
// an unnamed widget under a named group box sits one level below the box.
void walk(QObject& parent, int depth, const WindowDumpOptions& options, const QSet<QObject*>& keyed,
          QStringList& lines) {
    for (QObject* child : orderedChildren(parent)) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A child window is skipped together with all its descendants.
        if (widget && widget->isWindow() && !listedWithOwner(*widget))
            continue;
        // Only widgets, actions and timers get lines; other objects such as layouts are neither
        // listed nor entered.
        const bool shown =
            !isInternal(*child) && (widget || qobject_cast<QAction*>(child) || qobject_cast<QTimer*>(child));
        if (shown)
            lines << QString(depth * 2, u' ') + describe(*child, options, keyed);
        // walk descends only through widgets, so children of actions and timers are never visited.
        if (widget && !isComposite(*widget))
            walk(*child, shown ? depth + 1 : depth, options, keyed, lines);
    }
}

// The controls whose values the form routines store in a settings file under their objectName.
QSet<QObject*> fileKeyedControls(QWidget& window) {
    // A control counts as file-keyed when saving it alone into a fresh IniFile leaves a value
    // under its objectName; the section name only has to match between the save and the check.
    QSet<QObject*> keyed;
    const QString section = QStringLiteral("dump");
    for (QWidget* control : designerControls(window)) {
        ScriptedInteraction quiet;
        IniFile ini;
        SaveControlToIni(quiet, *control, ini, section);
        if (ini.valueExists(section, control->objectName()))
            keyed.insert(control);
    }
    return keyed;
}

} // namespace

QString dumpWindow(QWidget& window, const WindowDumpOptions& options) {
    const QSet<QObject*> keyed = options.fileKeys ? fileKeyedControls(window) : QSet<QObject*>{};
    QStringList fields{window.objectName(), QString::fromLatin1(window.metaObject()->className()),
                       field("title", quoted(window.windowTitle()))};
    // designPosition is read by name, so it is shown whether the window declares it or sets it as
    // a dynamic property; a window without it gets no field.
    const QVariant design = window.property("designPosition");
    if (design.isValid())
        fields << field("designPosition", valueText(design));
    if (window.windowFlags() & Qt::FramelessWindowHint)
        fields << QStringLiteral("frameless");
    QStringList lines{fields.join(u' ')};
    // Children start at depth 1, indented two spaces under the header line, and the result always
    // ends with a newline.
    walk(window, 1, options, keyed, lines);
    return lines.join(u'\n') + u'\n';
}

} // namespace vesk::test
