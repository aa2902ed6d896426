// A version 1 controller on its own USB port, answering every request with whatever the input
// says: the single requests, the card and record streams, the configuration block, the erasures
// and the unlock prompt, with the trace decoding every frame. Nothing may read outside a reply,
// hang, or report more than the controller can hold.
#include "FuzzPeer.h"

#include "controllers/ArdelV1BlockStream.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "controllers/ArdelV1Erase.h"
#include "link/ArdelV1Protocol.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace vesk;

void require(bool ok) {
    if (!ok)
        std::abort();
}

// A key file for the super-mode attempts, and a path where there is none.
struct KeyFiles {
    QTemporaryDir dir;
    QString present = dir.filePath(QStringLiteral("SuperMode.txt"));
    QString missing = dir.filePath(QStringLiteral("none.txt"));
    KeyFiles() {
        QFile f(present);
        if (!f.open(QIODevice::WriteOnly) || f.write("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n") <= 0)
            std::abort();
    }
};

const KeyFiles& keyFiles() {
    static const KeyFiles files;
    return files;
}

void singleRequests(Link& link) {
    if (const auto v = QueryV1Version(link))
        require(v->capacity >= 0 && v->capacity <= 65535 && !v->text().isEmpty());
    (void)ReadV1Clock(link);
    (void)SetV1Clock(link, V1ClockTime{2024, 2, 29, 23, 59, 58});
    if (const auto count = ReadV1CardCount(link))
        require(*count >= 0 && *count <= 65535);
    (void)ReadV1LastCard(link);
    (void)EndV1Config(link);
    (void)EnterV1SuperMode(link, MaintenanceKey{});
    (void)UnlockV1(link, QStringLiteral("heslo"));
    (void)ReadV1ConfigPiece(link, 8, 100);
    const std::array<uint8_t, 8> piece{};
    (void)WriteV1ConfigPiece(link, 8, piece);
    (void)WriteV1Card(link, V1Block{});
    (void)SetV1Proximity(link, 1, 2, 3, 4);
    (void)ReadV1Proximity(link);
    (void)RestartV1(link);
    (void)ShowV1Text(link, QStringLiteral("Zkouška"));
    (void)OpenV1Door(link);
}

void requireBlocks(const V1StreamResult& r, size_t most, bool cards) {
    require(r.blocks.size() <= most);
    for (const V1Block& b : r.blocks)
        require(b[0] != 255 || !cards);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t operation = data[1];
    const QString& keyPath = (operation & 0x80) ? keyFiles().missing : keyFiles().present;
    VirtualClock clock;
    fuzz::FuzzInteraction ui(data[0]); // outlives the link, whose transport holds its progress
    Link link(clock);
    link.attach(std::make_unique<fuzz::ReplyPerWriteTransport>(clock, std::span(data + 2, size - 2),
                                                               ui.fuzzProgress()));
    link.setAdapterKind(AdapterArdelV1Usb);
    link.configure(ArdelV1LineSettings());
    fuzz::DecodingTrace trace(link);
    link.setTrace(&trace);

    switch (operation & 7) {
    case 0:
        break;
    case 1: {
        const int capacity = (operation >> 3) & 15; // 0: as many as the table can hold
        TryV1SuperMode(link, keyPath);
        requireBlocks(ReadV1Cards(link, ui, capacity, capacity / 2), capacity > 0 ? size_t(capacity) : 65535,
                      true);
        break;
    }
    case 2:
        requireBlocks(ReadV1Records(link, ui), kV1RecordMemoryBytes / 32, false);
        break;
    case 3:
        if (const auto block = ReadV1ConfigBlock(link, ui, QStringLiteral("heslo")))
            (void)WriteV1ConfigBlock(link, ui, *block, keyPath);
        break;
    case 4:
        (void)EraseV1Cards(link, ui, (operation >> 3) * 64);
        break;
    case 5:
        (void)EraseV1Records(link, ui, keyPath);
        break;
    case 6: {
        QString password = QStringLiteral("heslo");
        (void)UnlockV1WithPrompt(link, ui, password);
        break;
    }
    case 7:
        (void)TryV1SuperMode(link, keyPath);
        break;
    }
    // Whatever input is left answers the single requests.
    singleRequests(link);
    link.setTrace(nullptr);
    return 0;
}
