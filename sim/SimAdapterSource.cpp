/*
 * Keeps the simulated adapters and opens transports onto them. add() appends, and an adapter's
 * index in adapters_ is the location that list() reports and open() parses back, so entries are
 * never removed or reordered. The devices stay owned here, so reopening an adapter reaches the
 * same endpoint state.
 */
#include "sim/SimAdapterSource.h"

#include "sim/Ardel2015UsbPort.h"
#include "sim/Configurator.h"
#include "sim/SimTransport.h"
#include "sim/UsbRfidReader.h"

namespace vesk::sim {

SimAdapterSource::SimAdapterSource(std::shared_ptr<Installation> installation, Clock& clock, QString name)
    : installation_(std::move(installation)), clock_(clock), name_(std::move(name)) {}

void SimAdapterSource::add(QString description, std::shared_ptr<SimEndpoint> device) {
    adapters_.push_back({std::move(description), std::move(device)});
}

void SimAdapterSource::addInstallationAdapters() {
    add(installation_->configurator.description, std::make_shared<Configurator>(installation_));
    if (installation_->rfidReader.present)
        add(installation_->rfidReader.description, std::make_shared<UsbRfidReader>(installation_));
}

void SimAdapterSource::addControllerUsbPorts() {
    for (Ardel2015Controller* controller : installation_->usbAttached)
        add(QString::fromLatin1(kArdel2015UsbDescription),
            std::make_shared<Ardel2015UsbPort>(
                std::shared_ptr<Ardel2015Controller>(installation_, controller)));
}

std::vector<AdapterInfo> SimAdapterSource::list() {
    std::vector<AdapterInfo> out;
    // Pulled adapters are skipped but keep their index, so the listed locations can have gaps,
    // e.g. "sim:demo/0" then "sim:demo/2".
    for (size_t i = 0; i < adapters_.size(); ++i)
        if (!adapters_[i].device->pulled) // an adapter pulled out is gone from the USB
            out.push_back({adapters_[i].description, true, QStringLiteral("sim:%1/%2").arg(name_).arg(i)});
    return out;
}

std::unique_ptr<Transport> SimAdapterSource::open(const AdapterInfo& adapter, FtStatus& status) {
    const QString prefix = QStringLiteral("sim:%1/").arg(name_);
    bool ok = false;
    // A location from another source or with a malformed index leaves ok false and gives
    // DeviceNotFound; a known but pulled adapter gives DeviceNotOpened.
    const int index =
        adapter.location.startsWith(prefix) ? adapter.location.mid(prefix.size()).toInt(&ok) : -1;
    if (!ok || index < 0 || static_cast<size_t>(index) >= adapters_.size()) {
        status = FtStatus::DeviceNotFound;
        return nullptr;
    }
    const auto& device = adapters_[static_cast<size_t>(index)].device;
    if (device->pulled) {
        status = FtStatus::DeviceNotOpened;
        return nullptr;
    }
    // Like a freshly opened USB device: nothing stale waits in the receive buffer.
    device->runUntil(clock_.nowMs());
    device->purgeOutput();
    device->opened(clock_.nowMs());
    status = FtStatus::Ok;
    return std::make_unique<SimTransport>(device, clock_);
}

std::shared_ptr<SimEndpoint> SimAdapterSource::device(const QString& description) const {
    // The first adapter with that description wins; nullptr if none matches.
    for (const Adapter& a : adapters_)
        if (a.description == description)
            return a.device;
    return nullptr;
}

} // namespace vesk::sim
