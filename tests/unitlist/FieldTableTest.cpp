/*
 * Tests FieldTable against a sample record that has the value shapes unit types use. One static
 * table, built once by chained calls, serves three tests. The first checks text as the window
 * shows and parses it: tenths, hexadecimal and each field's own error message. The second sets
 * stored values by key with range checks and looks fields up regardless of case. The third writes
 * and reads INI keys in table order, where missing or broken keys take the default record's
 * values. Calls such as control, decimals, hex and message shape the field added just before them.
 */
#include "unitlist/FieldTable.h"

#include "base/IniFile.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>

namespace vesk {
namespace {

// A record with the shapes the unit types have: plain numbers, tenths, a hexadecimal byte, flags,
// a relay pair in one byte (two nibbles, shown "A/B") and a six-digit code kept as bytes.
struct Sample {
    // 7 and 30 are the values that readKeys falls back to in FileKeysInTableOrderWithDefaults.
    int32_t target = 7;
    int32_t time = 30;
    int32_t led = 0;
    int32_t flags = 0;
    int32_t relays = 0;
    // A byte above 9 stands for no digit: codeText shows it as -, and the INI default is twelve F
    // digits.
    std::array<uint8_t, 6> code{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

// Digits 0..9 show as their character and any other byte as -; for example {1, 2, 255, 4, 5, 6}
// gives 12-456.
QString codeText(const Sample& r) {
    QString t;
    for (uint8_t d : r.code)
        t += d <= 9 ? QChar(u'0' + d) : QChar(u'-');
    return t;
}

// A function-local static is built once, on first use, so the references that field() returns stay
// valid for the whole run.
const FieldTable<Sample>& sampleTable() {
    static const FieldTable<Sample> table =
        FieldTable<Sample>()
            .number("Target", &Sample::target, 0, 255, "Oznamovat")
            .control("TargetEdit")
            .number("Time", &Sample::time, 0, 65535, "Čas relé")
            .decimals(1)
            .number("Led", &Sample::led, 0, 255, "Výchozí LED")
            .hex(2)
            .message("Chybně zadaná výchozí LED (0-255)")
            .flags("Flags", &Sample::flags, 0, 3, {{"ACB", 1}, {"BCB", 2}})
            .custom(
                "Relays", "Relé",
                [](const Sample& r) { return QStringLiteral("%1/%2").arg(r.relays & 15).arg(r.relays >> 4); },
                [](QStringView text, Sample& r) -> std::optional<QString> {
                    // Exactly two parts are needed; with any other count okA and okB stay false,
                    // so both 35 and 3/5/1 are refused, as is any part outside 0..8.
                    const auto parts = text.split(u'/');
                    bool okA = false, okB = false;
                    const int a = parts.size() == 2 ? parts[0].toInt(&okA) : 0;
                    const int b = parts.size() == 2 ? parts[1].toInt(&okB) : 0;
                    if (!okA || !okB || a < 0 || a > 8 || b < 0 || b > 8)
                        return QStringLiteral("Chyba - Relé (A/B, 0-8)");
                    // A goes in the low nibble and B in the high one: 3/5 stores 5*16+3 = 83
                    // (0x53), which the display lambda splits back into 3/5.
                    r.relays = b * 16 + a;
                    return std::nullopt;
                },
                [](IniKeyWriter& w, const Sample& r) { w.integer("Relays", r.relays, 0); },
                [](IniKeyReader& rd, Sample& r) { rd.integer("Relays", r.relays, 0); })
            .custom(
                "Code", "Kód", codeText,
                [](QStringView text, Sample& r) -> std::optional<QString> {
                    // The length is checked before any byte is written, so a refused text leaves
                    // the code unchanged; within six characters, a non-digit is stored as 255 and
                    // shows as -.
                    if (text.size() != 6)
                        return QStringLiteral("Kód musí mít 6 znaků");
                    for (int i = 0; i < 6; ++i)
                        r.code[i] = text[i].isDigit() ? static_cast<uint8_t>(text[i].digitValue()) : 255;
                    return std::nullopt;
                },
                [](IniKeyWriter& w, const Sample& r) { w.hex("Code", r.code, "FFFFFFFFFFFF"); },
                [](IniKeyReader& rd, Sample& r) { rd.hex("Code", r.code, "FFFFFFFFFFFF"); });
    return table;
}

// Looks a field up through the table's own find, naming the key in any failure message.
const Field<Sample>& field(const char* key) {
    const Field<Sample>* f = sampleTable().find(QString::fromUtf8(key));
    EXPECT_NE(f, nullptr) << key;
    return *f;
}

// Window form: Time keeps tenths, so 4.5 stores 45; Led takes hexadecimal, so 1F stores 31. Errors
// name the caption and the shown range, unless the field has its own message.
TEST(FieldTable, WindowTextFormsAndTheirMessages) {
    const struct {
        const char* key;
        const char* text;
        std::optional<int32_t> stored;
        const char* error;
    } cases[] = {
        {"Target", "255", 255, ""},
        {"Target", " 1 2 ", 12, ""}, // blanks group digits
        {"Target", "256", {}, "Chyba - Oznamovat (0-255)"},
        {"Target", "-1", {}, "Chyba - Oznamovat (0-255)"},
        {"Target", "x", {}, "Chyba - Oznamovat (0-255)"},
        {"Time", "4.5", 45, ""},
        {"Time", "6553.5", 65535, ""},
        {"Time", "0.25", 2, ""}, // a half goes to the even neighbour, as the edit rounds
        {"Time", "6553.51", {}, "Chyba - Čas relé (0.0-6553.5)"},
        {"Time", "4,5", {}, "Chyba - Čas relé (0.0-6553.5)"},
        {"Time", "-0.1", {}, "Chyba - Čas relé (0.0-6553.5)"},
        {"Led", "1F", 31, ""},
        {"Led", "ff", 255, ""},
        {"Led", "100", {}, "Chybně zadaná výchozí LED (0-255)"},
        {"Led", "1G", {}, "Chybně zadaná výchozí LED (0-255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // The cases expect no value exactly when an error text is expected.
        const FieldInput in = parseShown(field(c.key), QString::fromUtf8(c.text));
        EXPECT_EQ(in.value, c.stored);
        EXPECT_EQ(in.error, QString::fromUtf8(c.error));
    }
    // shownText reverses the parse: tenths always get one decimal, so 0 shows 0.0, and hex(2) pads
    // to two digits, so 5 shows 05.
    EXPECT_EQ(shownText(field("Time"), 45), "4.5");
    EXPECT_EQ(shownText(field("Time"), 0), "0.0");
    EXPECT_EQ(shownText(field("Led"), 31), "1F");
    EXPECT_EQ(shownText(field("Led"), 5), "05");
    EXPECT_EQ(shownText(field("Target"), 12), "12");
}

// Stored form: values are the raw stored integers, so Time takes 65535 and refuses 4.5, and errors
// name the key rather than the caption. The prefixed forms 0x1F and $FF are accepted, while a
// plain 1F is not.
TEST(FieldTable, StoredValuesAsVeskctlSetsThem) {
    const FieldTable<Sample>& t = sampleTable();
    Sample r;
    const struct {
        const char* key;
        const char* text;
        const char* error; // empty: accepted
    } cases[] = {
        {"Target", "010", ""},
        {"Target", "0x1F", ""},
        {"Target", "256", "Chyba - Target (0-255)"},
        {"Time", "65535", ""},
        {"Time", "4.5", "Chyba - Time (0-65535)"},
        {"Led", "$FF", ""},
        {"Led", "1F", "Chyba - Led (0-255)"},
        {"Flags", "3", ""},
        {"Flags", "4", "Chyba - Flags (0-3)"},
        {"Relays", "3/5", ""},
        {"Relays", "9/1", "Chyba - Relé (A/B, 0-8)"},
        {"Code", "12a456", ""},
        {"Code", "123", "Kód musí mít 6 znaků"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // The record is copied before each set so that a refused text can be shown to have stored
        // nothing.
        const Sample before = r;
        const std::optional<QString> refused = t.setStored(field(c.key), QString::fromUtf8(c.text), r);
        EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(c.error));
        if (refused) {
            EXPECT_EQ(t.storedText(field(c.key), r), t.storedText(field(c.key), before)); // nothing stored
        }
    }
    // Target ends at 31 from 0x1F, its last accepted text, and Led ends at 255 from $FF.
    EXPECT_EQ(t.storedText(field("Target"), r), "31");
    EXPECT_EQ(t.storedText(field("Led"), r), "255");
    EXPECT_EQ(t.storedText(field("Relays"), r), "3/5");
    EXPECT_EQ(r.relays, 0x53);
    EXPECT_EQ(t.storedText(field("Code"), r), "12-456");
    // The a in 12a456 was stored as 255 and shows as -.
    EXPECT_EQ(r.code[2], 255);
    // find ignores case and returns the table's own Field object, or null when no key matches.
    EXPECT_EQ(t.find(u"tArGeT"), &field("Target"));
    EXPECT_EQ(t.find(u"Barva"), nullptr);
    EXPECT_EQ(t.keys(), (QStringList{"Target", "Time", "Led", "Flags", "Relays", "Code"}));
}

// writeKeys writes one key per field in table order; relays 0x21 is written as 33, and the code as
// two hexadecimal digits per byte.
TEST(FieldTable, FileKeysInTableOrderWithDefaults) {
    const FieldTable<Sample>& t = sampleTable();
    Sample r;
    r.target = 1;
    r.time = 45;
    r.led = 31;
    r.flags = 2;
    r.relays = 0x21;
    r.code = {1, 2, 3, 4, 5, 6};
    IniFile ini;
    IniKeyWriter w(ini, "S");
    t.writeKeys(w, r);
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf),
              "[S]\nTarget=1\nTime=45\nLed=31\nFlags=2\nRelays=33\nCode=010203040506\n");

    Sample back;
    // Starting every value at -1 shows that each one came from the file.
    back.target = back.time = back.led = back.flags = back.relays = -1;
    IniKeyReader rd(ini, "S");
    t.readKeys(rd, back);
    EXPECT_EQ(t.storedText(field("Code"), back), "123456");
    EXPECT_EQ(back.relays, 0x21);
    EXPECT_EQ(back.led, 31);

    // Missing or broken keys take the default record's values.
    IniFile partial;
    // Time=abc is broken and Target, Flags, Relays and Code are missing, while Led=$1F is read as
    // 31, so the reader accepts the $ form.
    partial.parse("[S]\nTime=abc\nLed=$1F\n");
    Sample d;
    d.target = d.time = -1;
    IniKeyReader pr(partial, "S");
    t.readKeys(pr, d);
    // Target and Time were set to -1 before reading, so 7 and 30 show that the defaults come from
    // a default Sample, not from the record passed in.
    EXPECT_EQ(d.target, 7);
    EXPECT_EQ(d.time, 30);
    EXPECT_EQ(d.led, 31);
    EXPECT_EQ(t.storedText(field("Code"), d), "------");
}

} // namespace
} // namespace vesk
