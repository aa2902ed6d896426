#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace vesk {

// Runs a modal dialog to its end. The program runs dialog.exec(); tests put in a runner that
// inspects the dialog and answers it (clicks a button, fills an edit, calls done()).
using DialogRunner = std::function<void(QDialog& dialog)>;

DialogRunner execDialogRunner();

// Windows that must stay usable while the window that owns them is disabled (the progress
// window and the boxes of an operation that runs while its window is disabled). Qt disables
// child windows with their parent; this undoes that for `window` whenever it happens.
void keepEnabledWhileOwnerDisabled(QWidget& window);

} // namespace vesk
