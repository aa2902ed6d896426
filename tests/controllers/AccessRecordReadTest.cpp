/*
 * Reads and erases the access logs of the demo installation's simulated controllers, both over the
 * configurator bus and over the controllers' own USB adapters. Each test fills the simulated
 * record memory, lists the controller in ctx.units and compares the unit's records with
 * expectedLog, which decodes the same memory slot by slot. Injected faults, a stop request and an
 * erase key file test the read's recovery, its partial result and the erase over each link.
 */
#include "controllers/AccessRecordOperations.h"
#include "controllers/ControllerAccess.h"
#include "controllers/DirectLinkPaths.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "sim/AccessLogFill.h"
#include "sim/Ardel2015Controller.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/MaintenanceKey.h"
#include "support/DemoConfiguratorFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vesk {
namespace {

constexpr int kHlavniVstup = 1; // the demo's Ardel 2015 controller
constexpr int kSkladV1 = 2;     // the demo's version 1 controller

// What the program should show of a record memory: every slot that is not empty, in slot order.
std::vector<TPristup> expectedLog(ControllerVersion version, const sim::Bytes& memory) {
    // Steps one whole record at a time, so a trailing piece shorter than a record is ignored.
    // Slots that do not decode, such as erased ones, are skipped.
    std::vector<TPristup> out;
    for (size_t at = 0; at + kAccessRecordBytes <= memory.size(); at += kAccessRecordBytes)
        if (const auto p = DecodeAccessRecord(version, std::span(memory).subspan(at, kAccessRecordBytes)))
            out.push_back(*p);
    return out;
}

struct AccessRecordsOnDemo : test::DemoConfiguratorTest {
    sim::Ardel2015Controller& v2() {
        // simUnit returns the generic unit, and the cast reaches the Ardel 2015 model and its
        // record memory.
        auto* c = dynamic_cast<sim::Ardel2015Controller*>(&simUnit(kHlavniVstup));
        EXPECT_NE(c, nullptr);
        return *c;
    }
    sim::ArdelV1Controller& v1() {
        // The version 1 controller sits behind bus firmware, and its controller() holds the record
        // memory.
        auto* f = dynamic_cast<sim::ArdelV1BusFirmware*>(&simUnit(kSkladV1));
        EXPECT_NE(f, nullptr);
        return *f->controller();
    }
    void useAdapter(const char* item) {
        // Selects an adapter by its text in the device list, as choosing it in the list would.
        const auto i = ctx.devices.items().indexOf(QString::fromLatin1(item));
        ASSERT_GE(i, 0) << item;
        ctx.devices.DeviceSelectChange(static_cast<int>(i));
    }
    size_t listed(int id, int type) {
        // Appends the found unit and returns its index in ctx.units.
        ctx.units.appendFoundUnit(id, type);
        return ctx.units.size() - 1;
    }
    // A full ring, a few slotCount short of the end, whose oldest record sits in the middle.
    void fillV2(int memoryType) {
        v2().setMemoryType(memoryType);
        // The number of whole records the simulated memory holds.
        const int slotCount = static_cast<int>(v2().records().size() / kAccessRecordBytes);
        // memoryType + 7 seeds the fill differently for each memory size.
        sim::FillAccessLog(v2().records(), 2, slotCount - 3, slotCount / 2,
                           static_cast<uint32_t>(memoryType + 7));
    }
    std::string said() const { return ui.messageTexts().join(u'|').toStdString(); }
};

TEST_F(AccessRecordsOnDemo, EveryMemorySizeReadWholeOverTheUsbPort) {
    useAdapter("Pristupovy system v.2");
    const size_t index = listed(kHlavniVstup, UnitArdel2015);
    // MemSize is set to match the simulated memory type for each size. The three stale rows check
    // that a read replaces the list instead of appending to it.
    for (int memoryType : {0, 1, 2, 3}) {
        fillV2(memoryType);
        ctx.units[index].config.MemSize = memoryType;
        ctx.units[index].records.assign(3, TPristup{}); // a log read before goes
        ui.progress().show();
        ASSERT_TRUE(ReadAccessRecords(ctx, index, ControllerVersion::V2)) << memoryType << said();
        const auto expected = expectedLog(ControllerVersion::V2, v2().records());
        // The fill leaves three slots empty, so the log has three fewer rows than slots.
        EXPECT_EQ(expected.size(), v2().records().size() / kAccessRecordBytes - 3);
        EXPECT_EQ(ctx.units[index].records, expected) << memoryType;
    }
    // None of the four sizes raised a message.
    EXPECT_TRUE(ui.messages.empty()) << said();
}

TEST_F(AccessRecordsOnDemo, EncipheredBusReadSurvivesDroppedAndCorruptedAnswers) {
    const size_t index = listed(kHlavniVstup, UnitArdel2015);
    // Configuration over the bus allowed, the traffic enciphered, the read level open.
    v2().setConfig1(v2().config1() | sim::ardel2015::kRemoteConfig | sim::ardel2015::kCoded);
    v2().setRemoteAccess(1);
    fillV2(1);
    ctx.units[index].config.MemSize = 1;
    // The faults strike well inside the read, after the login's answers have come through.
    installation().faults.add({sim::FaultKind::DropAnswer, kHlavniVstup, 3, 150, 0, 40});
    installation().faults.add({sim::FaultKind::CorruptCheckByte, kHlavniVstup, 3, 150, 0, 900});
    installation().faults.add({sim::FaultKind::LateAnswer, kHlavniVstup, 2, 260, 0, 2000});
    ui.progress().show();
    ASSERT_TRUE(ReadAccessRecords(ctx, index, ControllerVersion::V2)) << said();
    EXPECT_EQ(ctx.units[index].records, expectedLog(ControllerVersion::V2, v2().records()));
    // Each kind of fault fired at least once, so the matching record list shows that the read
    // recovered from all three.
    for (sim::FaultKind k :
         {sim::FaultKind::DropAnswer, sim::FaultKind::CorruptCheckByte, sim::FaultKind::LateAnswer})
        EXPECT_GT(installation().faults.fired(k), 0) << sim::FaultPlan::name(k).toStdString();
}

TEST_F(AccessRecordsOnDemo, Version1LogOverTheBusAndTheUsbPort) {
    // Fills the version 1 memory with 1500 records. The log is read first with the adapter left as
    // it is, then over the version 1 USB adapter.
    sim::FillAccessLog(v1().records, 1, 1500, 1900, 3);
    const auto expected = expectedLog(ControllerVersion::V1, v1().records);
    ASSERT_EQ(expected.size(), 1500u);
    const size_t index = listed(kSkladV1, UnitArdelV1);
    ui.progress().show();
    ASSERT_TRUE(ReadAccessRecords(ctx, index, ControllerVersion::V1)) << said();
    EXPECT_EQ(ctx.units[index].records, expected);

    useAdapter("Pristupovy system v.1");
    // The version 1 port is unlocked before it is read.
    ASSERT_EQ(UnlockV1(ctx.link, QStringLiteral("tamprel")), V1Status::Done); // "Odemknout"
    // The list is cleared so the second comparison passes only if the USB read fills it.
    ctx.units[index].records.clear();
    ui.progress().show();
    ASSERT_TRUE(ReadAccessRecords(ctx, index, ControllerVersion::V1)) << said();
    EXPECT_EQ(ctx.units[index].records, expected);
}

TEST_F(AccessRecordsOnDemo, StopKeepsWhatWasRead) {
    useAdapter("Pristupovy system v.2");
    const size_t index = listed(kHlavniVstup, UnitArdel2015);
    fillV2(3);
    ctx.units[index].config.MemSize = 3;
    ui.progress().show();
    // The progress stub stops the read after 500 position updates. The read then reports failure
    // but keeps the rows read so far, which must be a non-empty strict prefix of the whole log.
    ui.progress_.stopAfterPositions(500);
    EXPECT_FALSE(ReadAccessRecords(ctx, index, ControllerVersion::V2));
    const auto all = expectedLog(ControllerVersion::V2, v2().records());
    const auto& got = ctx.units[index].records;
    ASSERT_GT(got.size(), 0u);
    ASSERT_LT(got.size(), all.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
}

TEST_F(AccessRecordsOnDemo, EraseEmptiesTheLogOverEveryLink) {
    // The maintenance key file is written into the working directory, which the test switches to a
    // temporary one. BackToDirectory restores the old directory even when an ASSERT ends the test
    // early.
    QTemporaryDir dir;
    struct BackToDirectory {
        QString path = QDir::currentPath();
        ~BackToDirectory() { QDir::setCurrent(path); }
    } back;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile key(dir.filePath(QStringLiteral("SuperMode.txt")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(v1().maintenanceKeyText().toUtf8() + "\r\n");
    key.close();
    struct Case {
        const char* adapter;
        int id;
        int type;
        ControllerVersion version;
    };
    for (const Case& c :
         {Case{"Vesk configurator v2", kSkladV1, UnitArdelV1, ControllerVersion::V1},
          Case{"Pristupovy system v.1", kSkladV1, UnitArdelV1, ControllerVersion::V1},
          Case{"Vesk configurator v2", kHlavniVstup, UnitArdel2015, ControllerVersion::V2},
          Case{"Pristupovy system v.2", kHlavniVstup, UnitArdel2015, ControllerVersion::V2}}) {
        useAdapter(c.adapter);
        // ctx.units is cleared so each row lists a single unit at a fresh index.
        ctx.units.clear();
        const size_t index = listed(c.id, c.type);
        sim::Bytes& memory = c.version == ControllerVersion::V1 ? v1().records : v2().records();
        if (c.version == ControllerVersion::V2) {
            fillV2(2);
            ctx.units[index].config.MemSize = 2;
        } else {
            sim::FillAccessLog(memory, 1, 300, 0, 5);
        }
        const int before = ui.progress_.positionsSet;
        ASSERT_TRUE(EraseAccessRecords(ctx, index, c.version)) << c.adapter << said();
        // An erased memory reads as 0xFF throughout, and the progress bar must have moved during
        // the erase.
        EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0xFF; }))
            << c.adapter;
        EXPECT_GT(ui.progress_.positionsSet, before) << c.adapter;
    }
}

} // namespace
} // namespace vesk
