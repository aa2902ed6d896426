#include "controllers/ControllerCodeTable.h"
#include "cipher/ArdelFirmwareConstants.h"
#include "controllers/ArdelV1DoorCommand.h"
#include "link/Link.h"
#include "cipher/Cipher.h"
#include "cipher/CodeTableFile.h"
#include "support/ScriptedInteraction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace vesk {
namespace {

// Each entry is base plus its index, cut to 8 bits, so tableOf(3) starts 3, 4, 5. Different bases
// give different tables, which lets an equality check show which table ended up where.
CodeTable tableOf(uint8_t base) {
    CodeTable t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(base + i);
    return t;
}

// A controller behind the bus, as far as the code-table transfers see it.
struct FakeBus final : ControllerCodeTableBus {
    // getRights answers from the front of this queue. It pops only while more than one value is
    // left, so the last value answers every later call; for example, {3} answers 3 each time.
    std::deque<int> levels{5};
    bool enciphered = false;
    bool switchOffWorks = true;
    // 1 << 20 is above any transfer size these tests use, so by default every read and write is
    // delivered in full.
    int readLimit = 1 << 20;  // bytes a read delivers at most
    int writeLimit = 1 << 20; // bytes a write takes at most
    bool commitWorks = true;
    // 1024 bytes filled with 0xAB; the tests keep every address plus length inside this buffer.
    std::vector<uint8_t> memory = std::vector<uint8_t>(1024, 0xAB);
    QStringList log;

    int getRights(int level) override {
        log << QStringLiteral("rights %1").arg(level);
        // An empty queue answers level 5, the level every successful path here asks for.
        const int l = levels.empty() ? 5 : levels.front();
        if (levels.size() > 1)
            levels.pop_front();
        return l;
    }
    bool linkEnciphered() override { return enciphered; }
    bool switchOffEnciphering(bool readFirst) override {
        // The log tells the two variants apart, so a test can see whether the code asked to read
        // before switching off.
        log << (readFirst ? QStringLiteral("read+switch off") : QStringLiteral("switch off"));
        if (switchOffWorks)
            enciphered = false;
        return switchOffWorks;
    }
    int readMemory(uint32_t address, std::span<uint8_t> out) override {
        log << QStringLiteral("read %1+%2").arg(address).arg(out.size());
        // Delivers at most readLimit bytes and returns the count. A count below the requested size
        // is how a short read is simulated.
        const int n = std::min<int>(static_cast<int>(out.size()), readLimit);
        std::copy_n(memory.begin() + address, n, out.begin());
        return n;
    }
    int writeMemory(uint32_t address, std::span<const uint8_t> data) override {
        log << QStringLiteral("write %1+%2").arg(address).arg(data.size());
        const int n = std::min<int>(static_cast<int>(data.size()), writeLimit);
        std::copy_n(data.begin(), n, memory.begin() + address);
        return n;
    }
    bool commitFlash() override {
        log << QStringLiteral("commit");
        return commitWorks;
    }
    void endConfig() override { log << QStringLiteral("end"); }
};

TEST(ControllerCodeTable, FilesCreateOpenSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unit.CodeTable"));
    const CodeTable created = CreateControllerCodeTable();
    EXPECT_FALSE(SaveControllerCodeTable(QString(), created)); // no file chosen: no success
    ASSERT_TRUE(SaveControllerCodeTable(path, created));
    // Pre-filled with a known pattern, so the equality below shows that the open replaced the
    // contents.
    CodeTable opened = tableOf(0);
    ASSERT_TRUE(OpenControllerCodeTable(path, opened));
    EXPECT_EQ(opened, created);
}

TEST(ControllerCodeTable, V1ReadOnlyThroughTheConfigurator) {
    FakeBus bus;
    test::ScriptedInteraction ui;
    CodeTable table = tableOf(0);
    // A V1 controller behind the V1 USB adapter is refused before any bus call: the log stays
    // empty, the table is untouched, and each of the two calls shows the same message once.
    EXPECT_FALSE(ReadControllerCodeTable(bus, ui, ControllerVersion::V1, AdapterArdelV1Usb, false, table));
    EXPECT_FALSE(WriteV1ControllerCodeTable(bus, ui, AdapterArdelV1Usb, table));
    EXPECT_EQ(
        ui.messageTexts(),
        QStringList(2, QStringLiteral("Tato funkce je určena jen pro přístup pomocí konfigurátoru Vesk")));
    EXPECT_TRUE(bus.log.isEmpty());
    EXPECT_EQ(table, tableOf(0));
}

TEST(ControllerCodeTable, V1ReadSwitchesEncipheringOffOnYes) {
    const struct {
        const char* name;
        Answer answer;
        bool ok;
        QStringList log;
    } cases[] = {
        {"yes",
         Answer::Yes,
         true,
         {QStringLiteral("rights 5"), QStringLiteral("switch off"), QStringLiteral("rights 5"),
          QStringLiteral("read 0+256")}},
        {"no", Answer::No, false, {QStringLiteral("rights 5"), QStringLiteral("end")}},
    };
    // With Yes, the code switches enciphering off (without reading first), asks for rights again
    // and reads 256 bytes from address 0. With No, it only ends the configuration. In both cases
    // the question is asked exactly once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBus bus;
        bus.enciphered = true;
        const CodeTable inUnit = tableOf(7);
        // Puts tableOf(7) into the first 256 bytes of the fake memory, so a successful read must
        // return exactly that table.
        std::copy(inUnit.begin(), inUnit.end(), bus.memory.begin());
        test::ScriptedInteraction ui;
        ui.answers = {c.answer};
        CodeTable table{};
        EXPECT_EQ(ReadControllerCodeTable(bus, ui, ControllerVersion::V1, AdapterConfigurator, false, table),
                  c.ok);
        EXPECT_EQ(bus.log, c.log);
        EXPECT_EQ(ui.questions,
                  QStringList{QStringLiteral(
                      "Před čtením kódovací tabulky musíte zrušit kódování. Chcete toto provést")});
        // `table` starts zeroed, so it equals the unit's table only when the read went ahead.
        EXPECT_EQ(table == inUnit, c.ok);
    }
}

TEST(ControllerCodeTable, ReadFailures) {
    FakeBus bus;
    // The first read delivers 128 of its 256 bytes, so the error names address 128, where the data
    // stopped. The configuration is still ended, and the caller's table stays as it was.
    bus.readLimit = 128;
    test::ScriptedInteraction ui;
    CodeTable table = tableOf(0);
    EXPECT_FALSE(ReadControllerCodeTable(bus, ui, ControllerVersion::V2, AdapterArdel2015Usb, true, table));
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Čtení šifrovací tabulky selhalo na adrese 128")});
    EXPECT_EQ(bus.log.back(), QStringLiteral("end"));
    EXPECT_EQ(table, tableOf(0));

    FakeBus low;
    // Level 3 is below the 5 requested: one rights call, then end, with no read attempted.
    low.levels = {3};
    EXPECT_FALSE(ReadControllerCodeTable(low, ui, ControllerVersion::V1, AdapterConfigurator, false, table));
    EXPECT_EQ(low.log, (QStringList{QStringLiteral("rights 5"), QStringLiteral("end")}));

    // Inside "read all": the short read is offered again.
    FakeBus flaky;
    // Reads stop at 100 bytes. The first Retry repeats the question and the Abort ends it, which
    // gives two questions.
    flaky.readLimit = 100;
    ui.answers = {Answer::Retry, Answer::Abort};
    EXPECT_FALSE(ReadV1CodeTableForReadAll(flaky, ui, table));
    EXPECT_EQ(ui.questions.size(), 2);
    EXPECT_EQ(ui.questions[0], QStringLiteral("Čtení kódovací tabulky selhalo na adrese 100. Opakovat?"));
}

TEST(ControllerCodeTable, V1Write) {
    FakeBus bus;
    bus.enciphered = true;
    test::ScriptedInteraction ui;
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(WriteV1ControllerCodeTable(bus, ui, AdapterConfigurator, tableOf(3)));
    // Unlike the V1 read, the write switches off with the read-first variant, asks for rights
    // again, writes all 256 bytes at 0 and ends the configuration.
    EXPECT_EQ(bus.log, (QStringList{QStringLiteral("rights 5"), QStringLiteral("read+switch off"),
                                    QStringLiteral("rights 5"), QStringLiteral("write 0+256"),
                                    QStringLiteral("end")}));
    EXPECT_TRUE(std::equal(bus.memory.begin(), bus.memory.begin() + 256, tableOf(3).begin()));

    FakeBus shortWrite;
    // Only 200 of the 256 bytes are taken, which the write reports as an error.
    shortWrite.writeLimit = 200;
    EXPECT_FALSE(WriteV1ControllerCodeTable(shortWrite, ui, AdapterConfigurator, tableOf(3)));
    EXPECT_EQ(ui.messageTexts().back(),
              QStringLiteral("Chyba při zápisu kódovací tabulky, opakujte ještě jednou"));

    FakeBus noRights;
    // Level 4 is still below the 5 needed for writing.
    noRights.levels = {4};
    EXPECT_FALSE(WriteV1ControllerCodeTable(noRights, ui, AdapterConfigurator, tableOf(3)));
    EXPECT_EQ(ui.messageTexts().back(), QStringLiteral("Nemáte oprávnění"));
}

TEST(ControllerCodeTable, V2PageWriteKeepsTheRestOfThePage) {
    // The table shares its page with data that must survive. On the bus path the code reads bytes
    // 256 to 511 and writes 512. On the direct link it reads 256 to 1023 and writes all 1024. Both
    // paths then commit.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct link" : "bus");
        FakeBus bus;
        for (size_t i = 256; i < bus.memory.size(); ++i)
            bus.memory[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> before = bus.memory;
        test::ScriptedInteraction ui;
        ASSERT_TRUE(WriteV2ControllerCodeTable(bus, ui, direct, tableOf(9)));
        const QString read = direct ? QStringLiteral("read 256+768") : QStringLiteral("read 256+256");
        const QString write = direct ? QStringLiteral("write 0+1024") : QStringLiteral("write 0+512");
        EXPECT_EQ(bus.log, (QStringList{QStringLiteral("rights 5"), read, write, QStringLiteral("commit")}));
        EXPECT_TRUE(std::equal(bus.memory.begin(), bus.memory.begin() + 256, tableOf(9).begin()));
        EXPECT_TRUE(std::equal(bus.memory.begin() + 256, bus.memory.end(), before.begin() + 256));
        EXPECT_EQ(ui.progress_.captions, (QStringList{QStringLiteral("Čtu konfiguraci"),
                                                      QStringLiteral("Zapisuji šifrovací tabulku")}));
    }
}

// Each broken step has its own message. Read, write and commit failures are numbered 1, 2 and 3 in
// that order, and missing rights get a separate text.
TEST(ControllerCodeTable, V2WriteFailures) {
    const struct {
        const char* name;
        void (*breakIt)(FakeBus&);
        const char* message;
    } cases[] = {
        {"no rights", [](FakeBus& b) { b.levels = {3}; }, "Nemáte oprávnění pro zápis karet"},
        {"read", [](FakeBus& b) { b.readLimit = 10; }, "Zápis šifrovací tabulky selhal (1)"},
        {"write", [](FakeBus& b) { b.writeLimit = 10; }, "Zápis šifrovací tabulky selhal (2)"},
        {"commit", [](FakeBus& b) { b.commitWorks = false; }, "Zápis šifrovací tabulky selhal (3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bus and a fresh ui per case, so exactly one message is expected each time.
        FakeBus bus;
        c.breakIt(bus);
        test::ScriptedInteraction ui;
        EXPECT_FALSE(WriteV2ControllerCodeTable(bus, ui, false, tableOf(1)));
        EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(c.message)});
    }
}

struct FakeDoorBus final : V1DoorCommandBus {
    // Popped one per key request; an empty queue answers Ok.
    std::deque<KeyReply> keyReplies;
    // Popped one per status wait. std::nullopt stands for no status arriving, and an empty queue
    // answers 1.
    std::deque<std::optional<uint8_t>> statuses;
    LoginKey key{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::vector<uint8_t>> sent;

    KeyReply requestFreshKey(LoginKey& out) override {
        const KeyReply r = keyReplies.empty() ? KeyReply::Ok : keyReplies.front();
        if (!keyReplies.empty())
            keyReplies.pop_front();
        // Bumped on every request, failed ones included, so each key handed out differs from the
        // one before. After five requests, key[0] is 6.
        key[0]++;
        out = key;
        return r;
    }
    bool sendCommand(std::span<const uint8_t> data) override {
        sent.emplace_back(data.begin(), data.end());
        return true;
    }
    std::optional<uint8_t> awaitCommandStatus() override {
        const auto s = statuses.empty() ? std::optional<uint8_t>(1) : statuses.front();
        if (!statuses.empty())
            statuses.pop_front();
        return s;
    }
};

TEST(DoorCommand, BlockCarriesTagAndArgument) {
    const CodeTable t = tableOf(0x31);
    const LoginKey key{9, 8, 7, 6, 5, 4, 3, 2};
    // The same table, key and argument are used twice, so the block is built twice from identical
    // inputs.
    const auto a = BuildV1DoorCommandBlock(t, key, firmware::kV1DoorHoldOpen);
    const auto b = BuildV1DoorCommandBlock(t, key, firmware::kV1DoorHoldOpen);
    EXPECT_NE(a, b); // fresh filler bytes each time
    auto plain = a;
    // After deciphering with the same table and key, the block starts with the command tag. Byte 9
    // carries the argument, checked here against 1, and byte 10 is 0.
    DecipherBlock(t, key, plain, 160);
    EXPECT_TRUE(
        std::equal(firmware::kV1DoorCommandTag.begin(), firmware::kV1DoorCommandTag.end(), plain.begin()));
    EXPECT_EQ(plain[9], 1);
    EXPECT_EQ(plain[10], 0);
    const auto data = V1DoorCommandData(a);
    // The data sent on the wire is a leading byte, pinned here to 17, followed by the 16-byte
    // block unchanged.
    EXPECT_EQ(data[0], 17);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), data.begin() + 1));
}

TEST(DoorCommand, QuestionsAndRetries) {
    const CodeTable t = tableOf(0);
    FakeDoorBus bus;
    // Trace: NoAnswer gives question 1, and BadAnswer gives question 2. The third key is Ok and is
    // sent, but no status arrives, giving question 3. The fourth key is Ok and is sent, but status
    // 0 gives question 4, the rights text. The fifth key is Ok, is sent, and status 1 succeeds.
    // That makes three sends, five key requests and four Retry answers.
    bus.keyReplies = {V1DoorCommandBus::KeyReply::NoAnswer, V1DoorCommandBus::KeyReply::BadAnswer,
                      V1DoorCommandBus::KeyReply::Ok, V1DoorCommandBus::KeyReply::Ok,
                      V1DoorCommandBus::KeyReply::Ok};
    bus.statuses = {std::nullopt, 0, 1};
    test::ScriptedInteraction ui;
    ui.answers = {Answer::Retry, Answer::Retry, Answer::Retry, Answer::Retry};
    LoginKey loginKey{};
    EXPECT_TRUE(RunV1DoorCommand(bus, ui, AdapterConfigurator, t, firmware::kV1DoorRelease, loginKey));
    EXPECT_EQ(ui.questions, (QStringList{QStringLiteral("Zařízení neodpovídá (OpenExt 1). Opakovat?"),
                                         QStringLiteral("Zařízení neodpovídá (OpenExt 2). Opakovat?"),
                                         QStringLiteral("Zařízení neodpovídá (OpenExt 3). Opakovat?"),
                                         QStringLiteral("Nemáte oprávnění (OpenExt 4). Opakovat?")}));
    EXPECT_EQ(loginKey, bus.key); // the last fresh key is the login key now
    ASSERT_EQ(bus.sent.size(), 3u);
    std::array<uint8_t, 16> last{};
    // Skips the leading byte, then deciphers the last 16 bytes with the login key it now holds.
    std::copy(bus.sent.back().begin() + 1, bus.sent.back().end(), last.begin());
    DecipherBlock(t, loginKey, last, 160);
    EXPECT_EQ(last[9], firmware::kV1DoorRelease);

    FakeDoorBus refused;
    refused.statuses = {0};
    ui.answers = {Answer::Abort};
    // Status 0 followed by Abort fails. This uses up the only queued status, so a later status
    // wait would answer 1.
    EXPECT_FALSE(RunV1DoorCommand(refused, ui, AdapterConfigurator, t, 1, loginKey));
    // A status of 1 would now succeed, so this failure comes from the V1 USB adapter kind alone.
    EXPECT_FALSE(RunV1DoorCommand(refused, ui, AdapterArdelV1Usb, t, 1, loginKey)); // only on the bus
}

} // namespace
} // namespace vesk
