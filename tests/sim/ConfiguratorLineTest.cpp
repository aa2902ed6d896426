/*
 * Tests two configurator frames and the ini options behind them. The first is line measurement
 * [22, 2], whose reply holds three voltage bytes. The second is the comparator frame [18, 4, t,
 * d], whose result is read back with the settings frame [20, 4, 2, 1] and from
 * ConfiguratorSetup::setting. line() builds an Installation with given line voltages. parse()
 * feeds ini text through IniFile into Installation::fromIni, resolving file keys against dir and
 * reporting failures through error.
 */
#include "sim/SimHarness.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

using sim::Installation;

// When high is left empty, the 5 V case expects the second value to match the first (43, 43).
std::shared_ptr<Installation> line(double volts, std::optional<double> high = {}, double low = 0.3) {
    auto inst = std::make_shared<Installation>();
    inst->configurator.lineVolts = volts;
    inst->configurator.lineHighVolts = high;
    inst->configurator.lineLowVolts = low;
    return inst;
}

// Each value b stands for b × 30 ÷ 256 V: the nearest b to the voltage.
TEST(ConfiguratorLine, MeasurementReportsTheThreeValues) {
    // 40 V gives 40 × 256 ÷ 30 ≈ 341, more than a byte holds, so both values read 255. The default
    // low of 0.3 V is the trailing 3.
    const struct {
        const char* name;
        std::shared_ptr<Installation> inst;
        Bytes reply;
    } cases[] = {
        {"digital bus, 5 V", line(5.0), {16, 43, 43, 3}},             // 42.67, 0.3 V: 2.56
        {"12 V line", line(12.0, 11.5, 0.4), {16, 102, 98, 3}},       // 102.4, 98.13, 3.41
        {"dead line below 3 V", line(2.0, 0.0, 0.0), {16, 17, 0, 0}}, // 17.07
        {"beyond the scale", line(40.0), {16, 255, 255, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h(c.inst);
        EXPECT_EQ(h.exchange({22, 2}, 100), c.reply);
    }
}

TEST(ConfiguratorLine, ValuesChangeBetweenMeasurements) {
    SimHarness h(line(2.0));
    EXPECT_EQ(h.exchange({22, 2}, 100), (Bytes{16, 17, 17, 3}));
    h.installation->configurator.lineVolts = 24.0; // the bus supply comes up
    // 24 × 256 ÷ 30 = 204.8, which rounds to 205. The measurement reads lineVolts again on each
    // request.
    EXPECT_EQ(h.exchange({22, 2}, 100), (Bytes{16, 205, 205, 3}));
}

TEST(ConfiguratorLine, UnansweredMeasurements) {
    SimHarness h;
    // A positive count silences that many measurements and then answers again; −1 keeps every
    // measurement silent while other frames still work.
    h.installation->configurator.unansweredMeasurements = 2;
    EXPECT_TRUE(h.exchange({22, 2}, 100).empty());
    EXPECT_TRUE(h.exchange({22, 2}, 100).empty());
    EXPECT_EQ(h.exchange({22, 2}, 100), (Bytes{16, 43, 43, 3}));
    h.installation->configurator.unansweredMeasurements = -1;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(h.exchange({22, 2}, 100).empty());
    EXPECT_EQ(h.exchange({4, 2}), (Bytes{10, 24, 3, 12})); // the rest still works
}

// [18, 4, t, d]: threshold t × 5 ÷ 256 V kept as code c (c × 5 ÷ 32 V) in bits 0-4 of the
// setting byte, the divider in bits 5-6; bit 7 is not the comparator's.
TEST(ConfiguratorComparator, StoresCodeAndDividerInTheSettingByte) {
    // The code is t ÷ 8 (t × 5 ÷ 256 V × 32 ÷ 5). With t = 104 that is 13 = 0x0D; divider 1 in
    // bits 5-6 is 0x20, giving 0x2D. With t = 131, 16.375 rounds to 16 and divider 2 is 0x40,
    // giving 0x50. With t = 255, 31.875 rounds past the five bits and is held at 31 = 0x1F.
    const struct {
        const char* name;
        uint8_t before;
        uint8_t t, d;
        uint8_t after;
    } cases[] = {
        {"2.5 V, 100 %", 0x00, 128, 0, 0x10},
        {"2.03125 V, 50 %", 0x10, 104, 1, 0x2D},
        {"0 V, 25 %", 0x10, 0, 3, 0x60},
        {"bit 7 stays", 0x80, 104, 1, 0xAD},
        {"between codes: the nearest", 0x00, 131, 2, 0x50},
        {"top of the byte: the highest code", 0x00, 255, 0, 0x1F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        h.installation->configurator.setting = c.before;
        EXPECT_EQ(h.exchange({18, 4, c.t, c.d}, 50), Bytes{1});
        // The settings reply is 15, the address and count echoed, then the byte: [20, 4, 2, 1]
        // reads one byte at address 2.
        EXPECT_EQ(h.exchange({20, 4, 2, 1}), (Bytes{15, 2, 2, c.after}));
        EXPECT_EQ(h.installation->configurator.setting, c.after);
    }
}

TEST(ConfiguratorComparator, RefusedDividerChangesNothing) {
    SimHarness h;
    h.installation->configurator.setting = 0x2D;
    // Divider 4 does not fit bits 5-6: the frame gets no reply and the stored 0x2D is untouched.
    EXPECT_TRUE(h.exchange({18, 4, 128, 4}, 50).empty());
    EXPECT_EQ(h.exchange({20, 4, 2, 1}), (Bytes{15, 2, 2, 0x2D}));
}

// Returns null on failure, with error filled. dir is the base directory for relative file keys
// such as FlashFile.
std::unique_ptr<Installation> parse(const QByteArray& text, QString* error, const QString& dir = {}) {
    IniFile ini;
    ini.parse(text);
    return Installation::fromIni(ini, dir, error);
}

TEST(ConfiguratorOptions, LineAndBootloaderKeys) {
    QTemporaryDir dir;
    QFile bin(dir.filePath(QStringLiteral("old.bin")));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    // Two known bytes, so initialFlash can be compared exactly after FlashFile=old.bin is resolved
    // against dir.
    bin.write(QByteArray("\x12\x34", 2));
    bin.close();

    QString error;
    const auto inst = parse(R"(
[Configurator]
Hardware=1
LineVolts=12
LineHighVolts=11,5
LineLowVolts=0.4
LineNoAnswer=-1

[ConfiguratorBootloader]
Identification=Vesk configurator v.9
Answer=0x42
EraseMs=2000
FlashFile=old.bin
FirmwareAfterUpdate=20.5.2025
SilentBlock=3
PullAfterBlocks=7
StaysInBootloader=1
)",
                            &error, dir.path());
    ASSERT_TRUE(inst) << qPrintable(error);
    const sim::ConfiguratorSetup& c = inst->configurator;
    EXPECT_DOUBLE_EQ(c.lineVolts, 12.0);
    // LineHighVolts is written with a decimal comma (11,5) and LineLowVolts with a point; both
    // must parse.
    EXPECT_DOUBLE_EQ(c.lineHighVolts.value_or(0), 11.5);
    EXPECT_DOUBLE_EQ(c.lineLowVolts, 0.4);
    EXPECT_EQ(c.unansweredMeasurements, -1);
    ASSERT_TRUE(c.bootloader);
    const sim::BootloaderSetup& b = *c.bootloader;
    EXPECT_EQ(b.flashSize, 0x8000u); // hardware 1
    EXPECT_EQ(b.identification, QByteArray("Vesk configurator v.9"));
    EXPECT_EQ(b.answer, 0x42);
    EXPECT_EQ(b.eraseMs, 2000);
    EXPECT_EQ(b.initialFlash, (Bytes{0x12, 0x34}));
    // FirmwareAfterUpdate is read as day.month.year: 20.5.2025.
    EXPECT_EQ(b.firmwareAfterUpdate, QDate(2025, 5, 20));
    EXPECT_EQ(b.faults.silentBlock, 3);
    EXPECT_EQ(b.faults.pullAfterBlocks, 7);
    EXPECT_TRUE(b.faults.staysInBootloader);

    // Without a [ConfiguratorBootloader] section the optional bootloader stays empty.
    const auto plain = parse("[Configurator]\nHardware=1\n", &error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->configurator.bootloader); // the default for the hardware
}

TEST(ConfiguratorOptions, BadBootloaderValuesNameSectionAndKey) {
    // Each text has one bad value: 256 does not fit a byte, 30.2.2025 is no date, missing.bin is
    // not in the directory, and −2 is below the −1 that LineNoAnswer accepts.
    const std::pair<QByteArray, QString> cases[] = {
        {"[ConfiguratorBootloader]\nAnswer=256\n", QStringLiteral("[ConfiguratorBootloader] Answer")},
        {"[ConfiguratorBootloader]\nFirmwareAfterUpdate=30.2.2025\n",
         QStringLiteral("[ConfiguratorBootloader] FirmwareAfterUpdate")},
        {"[ConfiguratorBootloader]\nFlashFile=missing.bin\n",
         QStringLiteral("[ConfiguratorBootloader] FlashFile")},
        {"[Configurator]\nLineNoAnswer=-2\n", QStringLiteral("[Configurator] LineNoAnswer")},
    };
    for (const auto& [text, where] : cases) {
        QString error;
        EXPECT_FALSE(parse(text, &error, QDir::tempPath())) << text.constData();
        // The error text must begin with "[section] key" so the bad line can be found.
        EXPECT_TRUE(error.startsWith(where)) << qPrintable(error);
    }
}

} // namespace
} // namespace vesk::test
