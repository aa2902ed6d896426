#include "app/DeviceOperations.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Unit types plug their device operations in before any device work can start.
    vesk::RegisterDeviceOperations();
    QLabel label(QStringLiteral("Ardel Vesk Reader"));
    label.show();
    return app.exec();
}
