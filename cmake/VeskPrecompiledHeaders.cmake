# Precompiled headers: the Qt, standard-library and test headers that most files include are
# parsed once per kind of target instead of once per file. Core targets get Qt Core and the
# standard library only, so the layer rule holds inside the precompiled header too: core code
# never sees Qt Widgets.
#
# A target reuses the header of another target only when both compile with the same definitions
# and options (GCC ignores a header built otherwise); the pairs are below. With ccache, hits need
# the sloppiness set in the top-level CMakeLists.txt.
option(VESK_PRECOMPILED_HEADERS "Precompile the common Qt, standard-library and test headers" ON)

set(VESK_PCH_CORE
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString> <QStringList>
    <algorithm> <array> <cstddef> <cstdint> <deque> <functional> <map> <memory> <optional> <span> <string>
    <vector>)
set(VESK_PCH_GUI
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFileDialog> <QGroupBox> <QHBoxLayout>
    <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMessageBox> <QPainter> <QPixmap> <QPointer>
    <QPushButton> <QTimer> <QThread> <QVBoxLayout> <QWidget>)
set(VESK_PCH_TEST <gmock/gmock.h> <gtest/gtest.h>)

# vesk_precompile(<target> <header list>...): the target builds its own precompiled header.
function(vesk_precompile target)
    if(VESK_PRECOMPILED_HEADERS)
        set(headers)
        foreach(list IN LISTS ARGN)
            list(APPEND headers ${${list}})
        endforeach()
        target_precompile_headers(${target} PRIVATE ${headers})
    endif()
endfunction()

# vesk_reuse_precompiled(<target> <from>): the target uses the header <from> built.
function(vesk_reuse_precompiled target from)
    if(VESK_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
