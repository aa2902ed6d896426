/*
 * Implements the Bluetooth stack over QtBluetooth: radio check, classic inquiry, serial-port
 * channel lookup and RFCOMM connect. Inquiry and lookup each build their agents on a fresh thread
 * through runOnOwnThread. They block in a local event loop that quits on finish, error, cancel or
 * a timer. connectRfcomm checks the address and the radio, asks serialPortChannel for the
 * advertised channel and falls back to the caller's, then hands off to RfcommTransport. Without
 * QtBluetooth the factory returns nullptr, so no stack exists.
 */
#include "link/QtBluetoothStack.h"

#include "link/BTSerialPortBinding.h"
#include "link/BluetoothAddress.h"
#include "link/DeviceInq.h"
#include "link/RfcommTransport.h"
#include "link/SystemBluetooth.h"

#ifdef VESK_HAVE_QTBLUETOOTH
#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothServiceDiscoveryAgent>
#include <QBluetoothServiceInfo>
#include <QBluetoothUuid>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#endif

#include <memory>

namespace vesk {

// Each part is masked to its field before shifting, so stray high bits cannot spill into a
// neighbour. For example, service 0x5A, major 0x01 and minor 0x03 give 0x5A010C, and a major of
// 0x25 is cut to 0x05.
int ClassOfDeviceFromParts(int serviceClasses, int majorClass, int minorClass) {
    return ((serviceClasses & 0xFF) << 16) | ((majorClass & 0x1F) << 8) | ((minorClass & 0x3F) << 2);
}

#ifdef VESK_HAVE_QTBLUETOOTH

namespace {

constexpr int kMaxNameLength = 247;

// Runs work on a thread of its own and waits for it. The work builds its QtBluetooth objects
// there and spins a local event loop until they are done.
template <typename F> void runOnOwnThread(F work) {
    // wait() blocks the caller until the work returns, so references captured by the work stay
    // valid. The thread object is destroyed only after it has finished.
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    thread->wait();
}

BtDevice deviceFrom(const QBluetoothDeviceInfo& info, QBluetoothLocalDevice& local,
                    const QList<QBluetoothAddress>& connected) {
    BtDevice d;
    d.address = FormatBluetoothAddress(info.address().toUInt64());
    d.name = info.name().left(kMaxNameLength);
    d.classOfDevice =
        ClassOfDeviceFromParts(static_cast<int>(info.serviceClasses().toInt()),
                               static_cast<int>(info.majorDeviceClass()), info.minorDeviceClass());
    d.remembered = info.isCached();
    d.authenticated =
        local.isValid() && local.pairingStatus(info.address()) != QBluetoothLocalDevice::Unpaired;
    d.connected = connected.contains(info.address());
    // Every device is reported on channel 1; the service lookup in connectRfcomm may override this
    // at connect time.
    d.channel = 1;
    return d;
}

} // namespace

QtBluetoothStack::QtBluetoothStack(QString radioClassDir) : radioClassDir_(std::move(radioClassDir)) {}

bool QtBluetoothStack::radioPresent() {
#ifdef __linux__
    if (QDir(radioClassDir_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        return false;
#endif
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

std::vector<BtDevice> QtBluetoothStack::inquiry(QString& error) {
    error.clear();
    std::vector<BtDevice> devices;
    if (!radioPresent()) {
        error = TDeviceINQ::kNoRadioText;
        return devices;
    }
    // The lambda fills devices and error by reference; runOnOwnThread waits, so both are complete
    // before the return below.
    runOnOwnThread([&] {
        QBluetoothLocalDevice local;
        const QList<QBluetoothAddress> connected =
            local.isValid() ? local.connectedDevices() : QList<QBluetoothAddress>{};
        QBluetoothDeviceDiscoveryAgent agent;
        agent.setLowEnergyDiscoveryTimeout(kInquiryMs);
        QEventLoop loop;
        bool failed = false;
        // Handlers first: without a usable adapter the agent reports its error inside start().
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &loop, [&] {
            failed = true;
            loop.quit();
        });
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::finished, &loop, &QEventLoop::quit);
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::canceled, &loop, &QEventLoop::quit);
        // BlueZ keeps discovering until told to stop: one standard inquiry's time.
        QTimer::singleShot(kInquiryMs, &loop, &QEventLoop::quit);
        agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
        // The loop is skipped when start() already failed or finished synchronously. Otherwise it
        // runs until finish, error, cancel or the kInquiryMs timer.
        if (agent.isActive() && !failed)
            loop.exec();
        // After the timer quits the loop the agent is still active, and stopping it ends discovery
        // before the agent is destroyed.
        if (agent.isActive())
            agent.stop();
        // Devices found before an error are still returned.
        for (const QBluetoothDeviceInfo& info : agent.discoveredDevices())
            devices.push_back(deviceFrom(info, local, connected));
        // An error is reported only when nothing was found; an empty error string from the agent
        // falls back to the no-radio text.
        if (failed && devices.empty())
            error = agent.errorString().isEmpty() ? TDeviceINQ::kNoRadioText : agent.errorString();
    });
    return devices;
}

std::optional<int> QtBluetoothStack::serialPortChannel(const QString& address) {
    std::optional<int> channel;
    runOnOwnThread([&] {
        QBluetoothServiceDiscoveryAgent agent;
        // An address the agent rejects leaves channel empty, so connectRfcomm falls back to its
        // caller's channel.
        if (!agent.setRemoteAddress(QBluetoothAddress(address)))
            return;
        agent.setUuidFilter(QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        QEventLoop loop;
        QObject::connect(&agent, &QBluetoothServiceDiscoveryAgent::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(&agent, &QBluetoothServiceDiscoveryAgent::finished, &loop, &QEventLoop::quit);
        QObject::connect(&agent, &QBluetoothServiceDiscoveryAgent::canceled, &loop, &QEventLoop::quit);
        QObject::connect(&agent, &QBluetoothServiceDiscoveryAgent::serviceDiscovered, &loop,
                         [&](const QBluetoothServiceInfo& info) {
                             // Only RFCOMM records with a positive channel count, and the first
                             // one ends the wait early.
                             if (info.socketProtocol() == QBluetoothServiceInfo::RfcommProtocol &&
                                 info.serverChannel() > 0) {
                                 channel = info.serverChannel();
                                 loop.quit();
                             }
                         });
        // Caps the lookup at kServiceLookupMs even when the agent never signals.
        QTimer::singleShot(kServiceLookupMs, &loop, &QEventLoop::quit);
        agent.start(QBluetoothServiceDiscoveryAgent::MinimalDiscovery);
        // No loop is run if a channel already arrived during start() or the agent is no longer
        // active.
        if (agent.isActive() && !channel)
            loop.exec();
        if (agent.isActive())
            agent.stop();
    });
    return channel;
}

std::unique_ptr<Transport> QtBluetoothStack::connectRfcomm(const QString& address, int channel,
                                                           QString& error) {
    error.clear();
    // An unparsable address fails with the connect text and a missing radio with the create text,
    // both before any lookup.
    const auto device = ParseBluetoothAddress(address);
    if (!device) {
        error = BTSerialPortBinding::kCannotConnect;
        return nullptr;
    }
    if (!radioPresent()) {
        error = BTSerialPortBinding::kCannotCreate;
        return nullptr;
    }
    // The lookup gets the address reformatted from its parsed value. With no serial-port record,
    // the caller's channel is used: channel 1 passed in and no record gives port 1.
    const int port = serialPortChannel(FormatBluetoothAddress(*device)).value_or(channel);
    return RfcommTransport::connectTo(*device, port, kConnectMs, error);
}

std::unique_ptr<BluetoothStack> MakeSystemBluetoothStack(const QString& sysRoot) {
    // The radio directory sits under the given sysfs root, so "/sys" gives "/sys/class/bluetooth".
    return std::make_unique<QtBluetoothStack>(sysRoot + QStringLiteral("/class/bluetooth"));
}

#else

std::unique_ptr<BluetoothStack> MakeSystemBluetoothStack(const QString&) {
    return nullptr;
}

#endif

} // namespace vesk
