#pragma once

#include <QString>

namespace vesk {

class Interaction;

// Opens a help document named relative to the working directory ("Help\ArdelReader.pdf",
// "CteckaBT/Servis/Stav.html", ...) with the desktop's handler. A missing document is
// reported as "Není soubor s nápovědou:" + path. Returns whether the document was handed over.
bool openHelp(Interaction& ui, const QString& path);

} // namespace vesk
