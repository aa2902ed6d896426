/*
 * Checks that traffic on the link is written to a trace file as hex lines with times and decoded
 * fields, and that password bytes are replaced with "**". The TraceTest fixture hangs a
 * LinkTraceFile on the fixture's link and reads the file back after bus calls. The TraceMasking
 * and TraceFormat tests call the trace functions directly. They check which byte ranges of each
 * message count as secret, how each wire kind masks them, and how short or cut messages are
 * described.
 */
#include "BusPeer.h"
#include "link/LinkTraceFile.h"
#include "link/TraceFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Msg;

// Returns the whole trace file as UTF-8 text so each test can search it for whole formatted lines.
QString readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Puts the trace file in a fresh temporary directory for each test. SetUp builds the trace only
// after BusFixture::SetUp, because it needs the fixture's link.
struct TraceTest : test::BusFixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<LinkTraceFile> trace;
    void SetUp() override {
        BusFixture::SetUp();
        path = dir.filePath(QStringLiteral("link.trace"));
        trace = std::make_unique<LinkTraceFile>(path, link);
        link.setTrace(trace.get());
    }
    // The link belongs to the base fixture and is destroyed after this fixture's members. If the
    // pointer were not cleared here, the link would outlive the LinkTraceFile it points to.
    void TearDown() override { link.setTrace(nullptr); }
};

TEST_F(TraceTest, FramesAndRepliesAreTimeStampedAndDecoded) {
    // Frames that start with 1 are answered with {4} after 3 ms. Frames that start with 2 get the
    // carried unit reply after 1 ms. Its data bytes 60, 0 are what QueryUnitType returns, and the
    // trace shows them as data=[3C 00].
    wire->onWrite = [this](const Bytes& f) {
        if (f[0] == 1)
            wire->deliverAfter(3, {4});
        if (f[0] == 2)
            wire->deliverAfter(1, test::Carried(Msg({7, 255, 5, 9, 0, 10, 60, 0, 0})));
    };
    EXPECT_EQ(bus.QueryUnitType(5), 60);
    const QString text = readAll(path);
    // A sent frame is logged as its time in milliseconds, padded to eight places, followed by its
    // bytes in upper-case hex. Both frames here are logged at 0 ms.
    EXPECT_TRUE(text.contains(QStringLiteral("       0 ms > 01 0B 05 07 01 05 FF 07 00 09 15")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("frame X=7 bus type=1 dst=5 src=255 N=7 seq=0 cmd=9 data=[] check=15")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("reply 5 bus type=7 dst=255 src=5 N=9 seq=0 cmd=10 data=[3C 00]")));
    EXPECT_TRUE(text.contains(QStringLiteral("       0 ms > 02 02")));
    // The trace must not be readable by group or others, so both permission bits must be clear.
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// Logs in once in binary mode and once in text mode. The password must not appear either as spaced
// hex or as the run-together hex of text mode. The masked form and the text prefix must still show
// up.
TEST_F(TraceTest, PasswordsNeverReachTheFile) {
    bus.LoginUnit(5, "tajneheslo");
    link.setMode(LinkMode::Text);
    bus.LoginUnit(5, "tajneheslo");
    const QString text = readAll(path);
    EXPECT_FALSE(text.contains(QStringLiteral("74 61 6A"))); // "taj"
    EXPECT_FALSE(text.contains(QStringLiteral("74616A")));
    EXPECT_TRUE(text.contains(QStringLiteral("55 AA ** ** **")));
    EXPECT_TRUE(text.contains(QStringLiteral("Message:01")));
}

// The secret range is a half-open index pair [first, second) into the message. The pair {0, 0}
// means nothing is secret.
struct MaskCase {
    const char* name;
    Bytes message;
    std::pair<size_t, size_t> secret;
};

TEST(TraceMasking, SecretRangesOfMessages) {
    // In the login cases the range starts at index 8, just past the bytes 0x55 0xAA at 6 and 7,
    // and runs to the end of the message, so the check byte is included. With an empty password
    // only the zero and the check byte remain, giving {8, 10}.
    const MaskCase cases[] = {
        {"login", Msg({1, 5, 255, 13, 0, 1, 0x55, 0xAA, 'a', 'b', 'c', 0, 0}), {8, 13}},
        {"empty password", Msg({1, 5, 255, 10, 0, 1, 0x55, 0xAA, 0, 0}), {8, 10}},
        {"enter config", Msg({1, 5, 255, 9, 0, 1, 0x55, 0xAA, 0}), {0, 0}},
        {"login answer", Msg({4, 5, 255, 12, 0, 17, 5, 1, 2, 3, 4, 0}), {6, 12}},
        {"reader login", Msg({4, 5, 255, 10, 0, 25, 5, 9, 9, 0}), {6, 10}},
        {"chip command", Msg({4, 5, 255, 10, 0, 45, 5, 9, 9, 0}), {0, 0}},
        {"read", Msg({1, 5, 255, 7, 0, 9, 0}), {0, 0}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace::SecretRange(c.message), c.secret);
    }
}

// Messages whose data hold secrets at some addresses and not at others: the bytes in the secret
// areas are masked (with the check byte), the rest stays readable.
TEST(TraceMasking, MemoryTransfersAtSecretAddresses) {
    // Eight bytes of 0x5A stand out in the hex, so the test can see whether the data was shown or
    // masked.
    const Bytes fill(8, 0x5A);
    // Appends the data, then a zero byte for the check, then writes the total length into byte 3.
    // For example, an 11-byte head plus 8 data bytes plus 1 check byte gives 20.
    auto with = [](Bytes head, const Bytes& data) {
        head.insert(head.end(), data.begin(), data.end());
        head.push_back(0);
        head[3] = static_cast<uint8_t>(head.size());
        return Msg(head);
    };
    const struct {
        const char* name;
        Bytes message;
        std::vector<std::pair<size_t, size_t>> secret;
    } cases[] = {
        {"code table written to a controller",
         with({1, 5, 255, 0, 0, 26, 0x00, 0, 0, 0, 8}, fill),
         {{11, 19}, {19, 20}}},
        {"settings read with the password at 276",
         with({7, 255, 5, 0, 0, 27, 0x10, 1, 0, 0, 8}, fill),
         {{15, 19}, {19, 20}}},
        {"cards at 1024", with({7, 255, 5, 0, 0, 27, 0x00, 4, 0, 0, 8}, fill), {}},
        {"reader's code table in FLASH", with({7, 255, 5, 0, 0, 15, 0xF8, 0, 8}, fill), {{9, 17}, {17, 18}}},
        {"reader settings after the code table", with({7, 255, 5, 0, 0, 15, 0x00, 1, 8}, fill), {}},
        {"EEPROM password of a version 1 controller",
         with({1, 5, 255, 0, 0, 3, 12, 0, 8}, fill),
         {{13, 17}, {17, 18}}},
        {"EEPROM settings before it", with({7, 255, 5, 0, 0, 4, 0, 0, 8}, fill), {}},
        {"challenge", with({4, 255, 5, 0, 0, 9, 3}, fill), {{7, 15}, {15, 16}}},
        {"cipher check", with({4, 255, 5, 0, 0, 9, 26}, fill), {{7, 15}, {15, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace::SecretRanges(c.message), c.secret);
        // Each masked byte prints as one "**". So the number of "**" must equal the summed widths
        // of the ranges, for example (19 - 11) + (20 - 19) = 9.
        qsizetype maskedBytes = 0;
        for (const auto& [from, to] : c.secret)
            maskedBytes += static_cast<qsizetype>(to - from);
        EXPECT_EQ(trace::DescribeReceived(c.message, trace::Wire::BusMessage).count(QStringLiteral("**")),
                  maskedBytes);
        // With Masking::Nothing the same message must show all eight fill bytes in the clear.
        EXPECT_TRUE(trace::DescribeReceived(c.message, trace::Wire::BusMessage, {}, trace::Masking::Nothing)
                        .contains(QStringLiteral("5A 5A 5A 5A 5A 5A 5A 5A")));
    }
}

// On this wire, what counts as secret depends on what is sent and what was asked. A write with 16
// in its second byte is masked, but a write with 0 there is not. A received piece is masked only
// when the request given alongside it is askPassword.
TEST(TraceMasking, ArdelV1PasswordPiecesAndUnlock) {
    const Bytes unlock{21, 't', 'a', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(trace::DescribeSent(unlock, trace::Wire::ArdelV1).contains(QStringLiteral("74")));
    const Bytes writePassword{20, 16, 't', 'a', 'm', 'p', 'r', 'e', 'l', 0};
    EXPECT_EQ(trace::DescribeSent(writePassword, trace::Wire::ArdelV1),
              QStringLiteral("14 10 ** ** ** ** ** ** ** **"));
    const Bytes writeTimes{20, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(trace::DescribeSent(writeTimes, trace::Wire::ArdelV1),
              QStringLiteral("14 00 01 02 03 04 05 06 07 08"));
    const Bytes piece{19, 't', 'a', 'm', 'p', 'r', 'e', 'l', 0, 0x33};
    const Bytes askPassword{19, 24};
    const Bytes askTimes{19, 0};
    EXPECT_EQ(trace::DescribeReceived(piece, trace::Wire::ArdelV1, askPassword),
              QStringLiteral("13 ** ** ** ** ** ** ** ** **"));
    EXPECT_TRUE(
        trace::DescribeReceived(piece, trace::Wire::ArdelV1, askTimes).contains(QStringLiteral("74")));
    EXPECT_TRUE(trace::DescribeReceived(piece, trace::Wire::ArdelV1, askPassword, trace::Masking::Nothing)
                    .contains(QStringLiteral("74")));
}

TEST(TraceMasking, EveryWireMasksItsSecrets) {
    // When the first byte is 12, every byte after it is masked, including the final 0x88.
    const Bytes superMode{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x88};
    EXPECT_EQ(trace::DescribeSent(superMode, trace::Wire::ArdelV1),
              QStringLiteral("0C ** ** ** ** ** ** ** ** ** ** ** ** ** ** ** ** **"));
    const Bytes other{7, 0x07};
    EXPECT_EQ(trace::DescribeSent(other, trace::Wire::ArdelV1), QStringLiteral("07 07"));

    const Bytes login = Msg({4, 1, 255, 9, 0, 17, 5, 0x42, 0});
    EXPECT_TRUE(trace::DescribeSent(login, trace::Wire::BusMessage)
                    .startsWith(QStringLiteral("04 01 FF 09 00 11 ** ** **")));
    // On the text wire each hex digit of a secret byte becomes one '*'. Here the six digits
    // "0542AB" after command 0x11 are masked, which matches the login-answer range that starts at
    // index 6.
    const char text[] = "Message:0401FF0900110542AB\r\n";
    const QString shown = trace::DescribeSent(Bytes(text, text + sizeof text - 1), trace::Wire::Text);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Message:0401FF090011******"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("42")));
}

// The wire format follows the adapter kind first. Text mode only matters for the configurator, and
// a Bluetooth adapter gives Text even in binary mode.
TEST(TraceFormat, WireFollowsAdapterKindAndMode) {
    EXPECT_EQ(trace::WireFor(AdapterNone, LinkMode::Binary), trace::Wire::Configurator);
    EXPECT_EQ(trace::WireFor(AdapterUsbRfidReader, LinkMode::Binary), trace::Wire::Configurator);
    EXPECT_EQ(trace::WireFor(AdapterConfigurator, LinkMode::Text), trace::Wire::Text);
    EXPECT_EQ(trace::WireFor(AdapterArdelV1Usb, LinkMode::Binary), trace::Wire::ArdelV1);
    EXPECT_EQ(trace::WireFor(AdapterArdel2015Usb, LinkMode::Binary), trace::Wire::BusMessage);
    EXPECT_EQ(trace::WireFor(AdapterBluetooth, LinkMode::Binary), trace::Wire::Text);
}

TEST(TraceFormat, TruncatedMessagesAreDescribedWithoutReadingPastThem) {
    // N claims 200 bytes but only 7 arrived. The description lists the data it has and says how
    // many bytes are present, instead of reading past the buffer.
    const Bytes cut{7, 255, 5, 200, 0, 10, 1};
    EXPECT_EQ(trace::DescribeBusMessage(cut),
              QStringLiteral("type=7 dst=255 src=5 N=200 seq=0 cmd=10 data=[01] (7 bytes present)"));
    // Fewer bytes than the fields need give only a short note with the count.
    EXPECT_EQ(trace::DescribeBusMessage(Bytes{1, 2}), QStringLiteral("short message (2 bytes)"));
}

} // namespace
} // namespace vesk
