// What a ".CodeTable" file holds: the raw table, the table's text form, or more than a table.

#include "base/CodeTableImport.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Since 7 and 256 share no factor, (7 i + 3) mod 256 puts every byte value in the table exactly
// once.
QByteArray rawTable() {
    QByteArray raw(256, 0);
    for (int i = 0; i < 256; ++i)
        raw[i] = static_cast<char>((7 * i + 3) % 256);
    return raw;
}

TEST(CodeTableFileForms, DecodedByContent) {
    const QByteArray raw = rawTable();
    // The text form is the 512 upper-case hex digits of the table.
    const QByteArray text = raw.toHex().toUpper();
    QByteArray notHex = text;
    // One G keeps the length at 512 but makes the file raw: it loads as a table from its first 256
    // bytes and counts as longer than one.
    notHex[100] = 'G';
    struct Case {
        const char* name;
        QByteArray file;
        CodeTableImport::Status status;
        bool fromText;
        bool longer;
    };
    const Case cases[] = {
        {"raw table", raw, CodeTableImport::Status::Loaded, false, false},
        {"text form", text, CodeTableImport::Status::Loaded, true, false},
        {"text form, CR LF", text + "\r\n", CodeTableImport::Status::Loaded, true, false},
        {"text form, lower case", raw.toHex() + "\n", CodeTableImport::Status::Loaded, true, false},
        {"512 characters, not all hexadecimal", notHex, CodeTableImport::Status::Loaded, false, true},
        {"one digit short", text.left(511), CodeTableImport::Status::Loaded, false, true},
        {"longer raw file", raw + QByteArray(44, '\0'), CodeTableImport::Status::Loaded, false, true},
        {"short file", raw.left(100), CodeTableImport::Status::TooShort, false, false},
        {"short text", text.left(200), CodeTableImport::Status::TooShort, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the whole file's size, which here is just the bytes passed.
        const CodeTableImport got = decodeCodeTableFile(c.file, c.file.size());
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.fromText, c.fromText);
        EXPECT_EQ(got.longerThanTable, c.longer);
        EXPECT_EQ(got.size, c.file.size());
        if (c.status != CodeTableImport::Status::Loaded)
            continue;
        // A text form must decode back to the table; any other loaded file gives its first 256
        // bytes.
        const QByteArray expected = c.fromText ? raw : c.file.left(256);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.table.data()), 256), expected);
        // A notice is produced exactly when the file is longer than a table.
        EXPECT_EQ(codeTableImportNotice(got, "t.CodeTable").isEmpty(), !c.longer);
    }
}

// Only the start of a large file is read; what lies beyond cannot make it text.
TEST(CodeTableFileForms, TextFormOnlyWhenTheWholeFileIsRead) {
    const QByteArray text = rawTable().toHex();
    // The bytes passed are a full text form, but the size says the file is 1 MiB, so they are
    // taken as the start of a raw file.
    const CodeTableImport got = decodeCodeTableFile(text, 1 << 20);
    EXPECT_FALSE(got.fromText);
    EXPECT_TRUE(got.longerThanTable);
}

} // namespace
} // namespace vesk
