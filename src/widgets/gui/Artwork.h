#pragma once

#include <QPixmap>
#include <QSize>

namespace vesk {

// The pictures of the shell's small windows, painted rather than shipped as image files.
QPixmap credentialsPicture(int size); // a card and a key
QPixmap programLogo(int size);        // a door with a reader
QPixmap makerMark(QSize size);        // the maker's mark, transparent background

} // namespace vesk
