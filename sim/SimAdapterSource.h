#pragma once

#include "link/Adapters.h"
#include "base/Clock.h"
#include "sim/Installation.h"
#include "sim/SimEndpoint.h"

#include <memory>
#include <vector>

namespace vesk::sim {

// Simulated adapters for the device list: each is a description string and the device behind
// it. The devices and the installation they share live as long as the source, so closing and
// reopening an adapter keeps every unit's memory.
class SimAdapterSource final : public AdapterSource {
public:
    SimAdapterSource(std::shared_ptr<Installation> installation, Clock& clock,
                     QString name = QStringLiteral("demo"));

    // Adds an adapter; it lists in the order added, located as "sim:<name>/<index>".
    void add(QString description, std::shared_ptr<SimEndpoint> device);
    // The configurator and, when present, the USB RFID reader of the installation.
    void addInstallationAdapters();
    // The USB ports of the installation's Ardel 2015 controllers that are plugged in.
    void addControllerUsbPorts();

    std::vector<AdapterInfo> list() override;
    std::unique_ptr<Transport> open(const AdapterInfo& adapter, FtStatus& status) override;

    Installation& installation() { return *installation_; }
    std::shared_ptr<SimEndpoint> device(const QString& description) const;

private:
    struct Adapter {
        QString description;
        std::shared_ptr<SimEndpoint> device;
    };
    std::shared_ptr<Installation> installation_;
    Clock& clock_;
    QString name_;
    std::vector<Adapter> adapters_;
};

} // namespace vesk::sim
