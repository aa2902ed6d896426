#pragma once

#include "link/Adapters.h"

#include <QString>

#include <vector>

namespace vesk {

// FTDI adapters bound to the kernel's ftdi_sio driver: /dev/ttyUSBn whose USB parent has vendor
// 0403. The description is the USB product string, read from sysfs.
class FtdiTtyAdapterSource final : public AdapterSource {
public:
    explicit FtdiTtyAdapterSource(QString sysRoot = QStringLiteral("/sys"),
                                  QString devRoot = QStringLiteral("/dev"));
    std::vector<AdapterInfo> list() override;
    std::unique_ptr<Transport> open(const AdapterInfo& adapter, FtStatus& status) override;
    QString takeOpenNote() override;

private:
    QString sysRoot_;
    QString devRoot_;
    QString note_;
};

// Serial ports named by the user (`--port PATH=DESCRIPTION`): the description decides the
// adapter kind, so a pty served by the simulator or a non-FTDI cable works like the real thing.
class UserPortSource final : public AdapterSource {
public:
    struct Port {
        QString path;
        QString description;
    };
    explicit UserPortSource(std::vector<Port> ports, QString sysRoot = QStringLiteral("/sys"));
    std::vector<AdapterInfo> list() override;
    std::unique_ptr<Transport> open(const AdapterInfo& adapter, FtStatus& status) override;
    QString takeOpenNote() override;

private:
    std::vector<Port> ports_;
    QString sysRoot_;
    QString note_;
};

// "serial:PATH" locations.
QString SerialLocation(const QString& path);
bool SerialPathOf(const QString& location, QString& path);

} // namespace vesk
