/*
 * Tests loading and saving unit lists through loadUnitList and saveUnitList, and at INI level
 * through readUnitSection, unitListFromIni and unitListToIni. Fixture files under unitlist/data
 * cover hand-made, complete, CR-only and non-UTF-8 lists; other tests build lists with
 * appendFoundUnit or write INI keys directly. Loads are checked to sort units by id, fill defaults
 * by type, keep unknown keys and cut counts to capacity. Saves are checked to round-trip byte for
 * byte, and failed loads and saves to leave the list unchanged. A ScriptedInteraction records
 * messages, questions and list changes, and gives scripted answers.
 */
#include "support/TestFiles.h"
#include "unitlist/UnitListFile.h"
#include "base/IniFile.h"
#include "base/Utf8KeepingBytes.h"
#include "cipher/FactorySettings.h"
#include "support/ScriptedInteraction.h"
#include "units/rt37/CteckaRT37.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// VESK_TEST_SOURCE_DIR must expand to a string literal, since it is joined to the path at compile
// time; fixtures are read in place from the source tree.
QString dataFile(const char* name) {
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/unitlist/data/") + QString::fromUtf8(name);
}

using test::FileBytes;

// Fails the test unless the load succeeds and reports exactly one list change; the interaction's
// messages are printed on failure to show why.
UnitList loadOrFail(const QString& path) {
    UnitList list;
    test::ScriptedInteraction ui;
    EXPECT_EQ(loadUnitList(list, path, ui), FileOutcome::Done) << ui.messageTexts().join("\n").toStdString();
    EXPECT_EQ(ui.unitListChanges, 1);
    return list;
}

// The ids in list order, used to check sorting and which units remain.
std::vector<int> ids(const UnitList& list) {
    std::vector<int> out;
    for (const TSeznamZarizeni& u : list)
        out.push_back(u.id);
    return out;
}

// A hand-written file with gaps: units come back sorted by id, absent keys take factory or type
// defaults, and broken values keep their defaults.
TEST(UnitListFile, HandMadeFileLoadsSortedWithDefaults) {
    const UnitList list = loadOrFail(dataFile("handwritten.seznam"));
    ASSERT_EQ(ids(list), (std::vector<int>{3, 9, 60}));

    const TSeznamZarizeni& ardel = list[0];
    EXPECT_EQ(ardel.type, UnitArdelV1);
    EXPECT_EQ(ardel.name, "Vrata");
    EXPECT_EQ(ardel.password, "tajne");
    CodeTable table{1, 2, 3, 4, 5};
    EXPECT_EQ(ardel.codeTable, table);
    const TKonfigurace& k = ardel.config;
    EXPECT_EQ(k.DevID, 3);
    EXPECT_EQ(k.CasZamku, 30); // "x" is no number
    EXPECT_EQ(k.Config1, 16);
    EXPECT_EQ(k.Config2, 3);
    EXPECT_EQ(k.KPopis, "Vrata");
    EXPECT_EQ(k.KHeslo, "tajne");
    EXPECT_EQ(k.BTPin, FactorySettings::current().btPin);
    EXPECT_EQ(k.Hlasitost, 255);
    EXPECT_EQ(k.OpenFrom, 1440);
    EXPECT_EQ(k.OpenDays, 127);
    EXPECT_EQ(k.OpenByteID, 6);
    EXPECT_EQ(k.Usporadani1, (std::array<int8_t, 8>{3, 2, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(k.Usporadani2, (std::array<int8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(k.ZpravaOtevreni[0], 0x10);
    EXPECT_EQ(k.OTZarizeni, (std::array<uint8_t, 8>{0x00, 0xFF, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(ardel.cards.size(), 2u);
    // The card list has the file's count, and the second card equals a default TKarta.
    EXPECT_EQ(ardel.cards[0], (TKarta{1, 0, 0, 0, 0, {}, "0102030405", "Novák"}));
    EXPECT_EQ(ardel.cards[1], TKarta{});
    ASSERT_EQ(ardel.records.size(), 1u);
    EXPECT_DOUBLE_EQ(ardel.records[0].timestamp, 45000.25); // decimal comma
    EXPECT_EQ(ardel.records[0].event, 14);

    const TSeznamZarizeni& rt37 = list[1];
    EXPECT_EQ(rt37.type, UnitRT37);
    EXPECT_EQ(rt37.name, "Čtečka u vchodu");
    EXPECT_TRUE(rt37.password.isEmpty());
    EXPECT_EQ(rt37.codeTable, CodeTable{});
    // settingsAs gives null unless the settings are of the requested type; here the RT37 record
    // equals the defaults apart from the two keys the file sets.
    ASSERT_NE(rt37.settingsAs<TCteckaRT37>(), nullptr);
    TCteckaRT37 expected;
    expected.TargetID = 12;
    expected.sndOpen = 9;
    EXPECT_EQ(*rt37.settingsAs<TCteckaRT37>(), expected);

    // A reader whose own keys hold name and password gets the type's ones.
    EXPECT_EQ(list[2].name, "Čtečka RFID");
    EXPECT_EQ(list[2].password, FactorySettings::current().password);
}

// Only Typ is written, so name and password come from the type alone: the three listed reader
// types get a name and the factory password, the others get empty ones.
TEST(UnitListFile, MissingNameAndPasswordDefaultByType) {
    struct Case {
        int type;
        const char* name;
        bool factoryPassword;
    } cases[] = {
        {UnitPN512, "Čtečka PN512", true},
        {UnitRfidReader, "Čtečka RFID", true},
        {UnitZL9, "ZL9", true},
        {UnitRT37, "", false},
        {UnitArdel2015, "", false},
        {UnitReaderInterface, "", false},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeInteger("Zarizeni 4", "Typ", c.type);
        const TSeznamZarizeni u = readUnitSection(ini, 4);
        EXPECT_EQ(u.name, QString::fromUtf8(c.name)) << c.type;
        EXPECT_EQ(u.password, c.factoryPassword ? FactorySettings::current().password : QString()) << c.type;
    }
}

TEST(UnitListFile, EveryTypeRoundTripsByteForByte) {
    if (QLocale::system().decimalPoint() != QStringLiteral("."))
        GTEST_SKIP() << "the fixture's dates use a decimal point";
    const QString golden = dataFile("all-types.seznam");
    const UnitList list = loadOrFail(golden);
    ASSERT_EQ(ids(list), (std::vector<int>{2, 5, 9, 12}));

    // Ardel 2015: groups, cards with their time windows, records, pending ID.
    const TSeznamZarizeni& v2 = list[1];
    EXPECT_EQ(v2.btAddress, "00:1A:7D:DA:71:13");
    EXPECT_EQ(v2.config.DevID, 7);
    EXPECT_EQ(v2.config.Skupina, (std::array<int32_t, 4>{6000, 6001, 0, 5940}));
    EXPECT_EQ(v2.config.SkupinaOd, (std::array<int32_t, 4>{480, 0, 0, 600}));
    EXPECT_EQ(v2.config.SkupinaDo, (std::array<int32_t, 4>{1020, 1440, 0, 630}));
    ASSERT_EQ(v2.cards.size(), 2u);
    EXPECT_EQ(v2.cards[0], (TKarta{0, 1, 480, 960, 31, {}, "04A1B2C3", "Anna"}));
    EXPECT_EQ(v2.cards[1], (TKarta{1, 32, 65534, 65534, 127, {}, "0102030405", "Správce"}));
    ASSERT_EQ(v2.records.size(), 2u);
    EXPECT_DOUBLE_EQ(v2.records[1].timestamp, 45100.75);
    EXPECT_EQ(v2.config.OTZarizeni[0], 0xFF);
    EXPECT_EQ(v2.config.Usporadani1[4], -1);

    const TCteckaRT37* rt37 = list[2].settingsAs<TCteckaRT37>();
    ASSERT_NE(rt37, nullptr);
    EXPECT_EQ(rt37->Config1, Rt37AIsInput | Rt37AutoOpenA | Rt37GlobalCard);
    EXPECT_EQ(rt37->DefaultLED, 31);
    EXPECT_TRUE(list[3].cards.empty());

    // Saving the loaded list must reproduce the fixture byte for byte, so key order, number
    // formats and line endings all have to match.
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.seznam");
    test::ScriptedInteraction ui;
    ASSERT_EQ(saveUnitList(list, copy, ui), FileOutcome::Done);
    EXPECT_EQ(FileBytes(copy), FileBytes(golden));
}

// Keys the program does not know are kept per unit in file order; sndOpen is a known RT37 key
// (Typ=47) and is not kept, while Popis is read as the type-5 unit's name.
TEST(UnitListFile, UnknownKeysAreKeptAfterTheProgramsOwn) {
    IniFile ini;
    ini.parse(
        "[Zarizeni 9]\nTyp=47\nPoznamka=u dveří\nsndOpen=5\n\n[Zarizeni 12]\nTyp=5\nKanal=3\nPopis=Relé\n");
    const UnitList list = unitListFromIni(ini);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].keptKeys, (std::vector<std::pair<QString, QString>>{{"Poznamka", "u dveří"}}));
    EXPECT_EQ(list[1].keptKeys, (std::vector<std::pair<QString, QString>>{{"Kanal", "3"}}));

    IniFile saved = unitListToIni(list);
    EXPECT_EQ(saved.keys("Zarizeni 9").last(), "Poznamka");
    EXPECT_EQ(saved.readInteger("Zarizeni 9", "sndOpen", 0), 5);
    // The program's own keys come first and the kept keys after them.
    EXPECT_EQ(saved.keys("Zarizeni 12"), QStringList({"Typ", "Popis", "Heslo", "CodeTable", "Kanal"}));

    // A kept key never overrides what the program now writes itself.
    UnitList edited = list;
    // This kept sndOpen=77, added after the load, clashes with a key the program writes, and the
    // saved file still holds the program's 5.
    edited[0].keptKeys.emplace_back("sndOpen", "77");
    EXPECT_EQ(unitListToIni(edited).readInteger("Zarizeni 9", "sndOpen", 0), 5);
}

// Every key of the input, including reader keys such as Oznamovat and KeyNo, must come back with
// the same text after a load and a save; the saved file may hold extra keys.
TEST(UnitListFile, ReaderSectionLosesNoKeyThroughSaveAndLoad) {
    IniFile ini;
    ini.parse("[Zarizeni 57]\nTyp=57\nPopis=Recepce\nHeslo=abc\nOznamovat=5\nHlasitost=200\nKeyNo=3\n\n"
              "[Zarizeni 61]\nTyp=61\nOznamovat=9\nCasRele1=45\n");
    const IniFile saved = unitListToIni(unitListFromIni(ini));
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            EXPECT_EQ(saved.readString(section, key, "<missing>"), ini.readString(section, key))
                << section.toStdString() << " " << key.toStdString();
}

TEST(UnitListFile, BuiltListSurvivesSaveAndLoad) {
    UnitList found;
    // v1, v2 and rt37 are copies, so edits made here reach only the list built below, not found.
    TSeznamZarizeni v1 = found.appendFoundUnit(30, UnitArdelV1);
    v1.config.DevID = 31;
    v1.config.KPopis = "Nové = jméno";
    v1.cards.push_back({9, 0, 0, 0, 0, {}, "0A0B0C0D0E0F", "Přístup"});
    v1.records.push_back({15, 0, 0, 45123.123456789, "", "Firmware"});
    TSeznamZarizeni v2 = found.appendFoundUnit(10, UnitArdel2015);
    v2.btAddress = "00:11:22:33:44:55";
    v2.config.Usporadani2 = {-128, 127, 0, 1, 2, 3, 4, 5};
    v2.config.ZpravaZavreni[15] = 0xA5;
    v2.config.Skupina = {1, 2, 3, 4};
    v2.cards.push_back({5, 52, 0, 1439, 0x7F, {}, "ABCDEF", "Wiegand"});
    TSeznamZarizeni rt37 = found.appendFoundUnit(47, UnitRT37);
    // settings holds the type-specific record; unit 48 is appended without one and still loads
    // back as a default TCteckaRT37.
    rt37.settings = std::make_unique<TCteckaRT37>();
    rt37.settingsAs<TCteckaRT37>()->CasRele = 255;

    UnitList list;
    list.append(v1);
    list.append(v2);
    list.append(rt37);
    list.appendFoundUnit(48, UnitRT37); // found, never read: saved with the record's defaults

    const IniFile first = unitListToIni(list);
    const UnitList back = unitListFromIni(first);
    // The load sorts by id, so 30, 10, 47, 48 come back as 10, 30, 47, 48.
    ASSERT_EQ(ids(back), (std::vector<int>{10, 30, 47, 48}));
    EXPECT_EQ(back[0].btAddress, v2.btAddress);
    EXPECT_EQ(back[0].config.Usporadani2, v2.config.Usporadani2);
    EXPECT_EQ(back[0].config.ZpravaZavreni, v2.config.ZpravaZavreni);
    EXPECT_EQ(back[0].config.Skupina, v2.config.Skupina);
    EXPECT_EQ(back[0].cards, v2.cards);
    EXPECT_EQ(back[1].config.DevID, 31);
    EXPECT_EQ(back[1].config.KPopis, "Nové = jméno");
    EXPECT_EQ(back[1].cards, v1.cards);
    ASSERT_EQ(back[1].records.size(), 1u);
    // Exact equality: the timestamp must keep all its digits through the text form.
    EXPECT_EQ(back[1].records[0].timestamp, 45123.123456789);
    EXPECT_EQ(back[1].records[0].name, "Firmware");
    // No code table was set on the found unit, and after loading it equals the factory table.
    EXPECT_EQ(back[1].codeTable, FactorySettings::current().codeTable);
    EXPECT_EQ(back[2].settingsAs<TCteckaRT37>()->CasRele, 255);
    EXPECT_EQ(*back[3].settingsAs<TCteckaRT37>(), TCteckaRT37{});
    for (const TSeznamZarizeni& u : back)
        EXPECT_TRUE(u.keptKeys.empty()) << u.id;

    // Sorted by the load, so the second save is compared with a sorted first one.
    EXPECT_EQ(unitListToIni(unitListFromIni(unitListToIni(back))).serialize(),
              unitListToIni(back).serialize());
}

// PocetKaret and PocetPristupu set the list sizes; a negative count gives 0 and counts are cut per
// type, so Ardel V1 keeps 2048 of 5000 records and Ardel 2015 keeps at most 65535 cards and 16384
// records.
TEST(UnitListFile, CountsFromTheFileAreCutToControllerCapacity) {
    struct Case {
        int type;
        const char* cards;
        const char* records;
        size_t expectedCards;
        size_t expectedRecords;
    } cases[] = {
        {UnitArdelV1, "3", "5000", 3, 2048},
        {UnitArdel2015, "-4", "5000", 0, 5000},
        {UnitArdel2015, "99999999", "99999999", 65535, 16384},
        {UnitRT37, "2", "1", 2, 1},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeInteger("Zarizeni 1", "Typ", c.type);
        ini.writeString("Zarizeni 1", "PocetKaret", QString::fromUtf8(c.cards));
        ini.writeString("Zarizeni 1", "PocetPristupu", QString::fromUtf8(c.records));
        const TSeznamZarizeni u = readUnitSection(ini, 1);
        EXPECT_EQ(u.cards.size(), c.expectedCards) << c.type << " " << c.cards;
        EXPECT_EQ(u.records.size(), c.expectedRecords) << c.type << " " << c.records;
    }
}

// Ids 4 and 7 repeat and are named together in one question. No cancels the save without creating
// the file; Yes saves, and after loading, only the first unit of each id remains.
TEST(UnitListFile, DuplicateIdsAreNamedBeforeSaving) {
    UnitList list;
    list.appendFoundUnit(4, UnitRT37).name = "první";
    list.appendFoundUnit(7, UnitArdelV1);
    list.appendFoundUnit(4, UnitArdelV1).name = "druhá";
    list.appendFoundUnit(7, UnitRT37);
    list.appendFoundUnit(9, UnitRT37);
    QTemporaryDir dir;
    const QString path = dir.filePath("dup.seznam");

    test::ScriptedInteraction ui;
    ui.answers = {Answer::No};
    EXPECT_EQ(saveUnitList(list, path, ui), FileOutcome::Cancelled);
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].contains("4, 7")) << ui.questions[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    ui.answers = {Answer::Yes};
    EXPECT_EQ(saveUnitList(list, path, ui), FileOutcome::Done);
    const UnitList back = loadOrFail(path);
    ASSERT_EQ(ids(back), (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(back[0].name, "první");
    EXPECT_EQ(back[0].type, UnitRT37); // not merged with the second unit 4
    // Nothing from the second unit 4 came back as kept keys.
    EXPECT_TRUE(back[0].keptKeys.empty());
    EXPECT_EQ(back[1].type, UnitArdelV1);
}

// The old file was readable by group and others; after saving, those bits are cleared, the old
// content is fully replaced, and lines end in CRLF.
TEST(UnitListFile, SavedFileIsPrivateAndReplacesTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.seznam");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Zarizeni 100]\r\nTyp=39\r\n");
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    }
    UnitList list;
    list.appendFoundUnit(5, UnitRT37);
    test::ScriptedInteraction ui;
    ASSERT_EQ(saveUnitList(list, path, ui), FileOutcome::Done);
    // Replacing an existing file asks no question.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QByteArray bytes = FileBytes(path);
    EXPECT_TRUE(bytes.startsWith("[Zarizeni 5]\r\nTyp=47\r\n"));
    EXPECT_FALSE(bytes.contains("Zarizeni 100"));
    EXPECT_FALSE(bytes.contains("\n\n"));
}

// A save into a missing directory, a load of a missing file and a load of a directory each fail
// with one error message, and the list is neither changed nor reported as changed.
TEST(UnitListFile, FailuresAreReportedAndChangeNothing) {
    QTemporaryDir dir;
    UnitList list;
    list.appendFoundUnit(5, UnitRT37);

    test::ScriptedInteraction ui;
    EXPECT_EQ(saveUnitList(list, dir.filePath("missing/dir/a.seznam"), ui), FileOutcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);

    EXPECT_EQ(loadUnitList(list, dir.filePath("none.seznam"), ui), FileOutcome::Failed);
    EXPECT_EQ(loadUnitList(list, dir.path(), ui), FileOutcome::Failed);
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.unitListChanges, 0);
    EXPECT_EQ(ids(list), (std::vector<int>{5}));
}

TEST(UnitListFile, FilesThatAreNoUnitListAreRefusedAndTheListStays) {
    QTemporaryDir dir;
    const QString tooLarge = dir.filePath("velky.seznam");
    {
        QFile f(tooLarge); // sparse: no disk is written
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over kMaxUnitListFileBytes.
        ASSERT_TRUE(f.resize(kMaxUnitListFileBytes + 1));
    }
    const QString empty = dir.filePath("prazdny.seznam");
    // An empty file is refused as a list with no units.
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        const char* says;
    } cases[] = {
        {dataFile("garbage.seznam"), "není textový soubor"},
        {dataFile("no-units.seznam"), "neobsahuje žádnou jednotku"},
        {empty, "neobsahuje žádnou jednotku"},
        {tooLarge, "je příliš velký"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        UnitList list;
        list.appendFoundUnit(5, UnitRT37).name = "stávající";
        test::ScriptedInteraction ui;
        EXPECT_EQ(loadUnitList(list, c.path, ui), FileOutcome::Failed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
        // Each message names both the reason and the file's path.
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromUtf8(c.says)))
            << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains(c.path));
        EXPECT_EQ(ui.unitListChanges, 0);
        // The list keeps its single unit and its name.
        ASSERT_EQ(ids(list), (std::vector<int>{5}));
        EXPECT_EQ(list[0].name, "stávající");
    }
}

// A CR alone ends a line, so the key that follows it is read on its own line and not taken into
// the previous value.
TEST(UnitListFile, CrAloneEndsLinesSoNoKeyIsSwallowed) {
    const UnitList list = loadOrFail(dataFile("cr-only.seznam"));
    ASSERT_EQ(ids(list), (std::vector<int>{14, 15}));
    EXPECT_EQ(list[0].name, "Vchod");
    EXPECT_EQ(list[0].password, "tajne");
    EXPECT_EQ(list[1].name, "Dvorek");
}

// Each fixture is loaded and saved, then that file is loaded and saved again, and the two saves
// must be equal, so the first save already gives the file its final form; defaultAnswer Yes
// accepts any question a save asks.
TEST(UnitListFile, SavingALoadedFileAndLoadingItAgainChangesNothing) {
    for (const char* fixture :
         {"nul-in-key.seznam", "latin2.seznam", "handwritten.seznam", "cr-only.seznam"}) {
        SCOPED_TRACE(fixture);
        QTemporaryDir dir;
        test::ScriptedInteraction ui;
        ui.defaultAnswer = Answer::Yes;
        const QString first = dir.filePath("1.seznam");
        const QString second = dir.filePath("2.seznam");
        const UnitList loaded = loadOrFail(dataFile(fixture));
        ASSERT_EQ(saveUnitList(loaded, first, ui), FileOutcome::Done);
        ASSERT_EQ(saveUnitList(loadOrFail(first), second, ui), FileOutcome::Done);
        EXPECT_EQ(FileBytes(second), FileBytes(first));
    }
    // The key read is the key written: the unit is an RT37 reader from the first load on.
    const UnitList list = loadOrFail(dataFile("nul-in-key.seznam"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, UnitRT37);
    EXPECT_EQ(list[0].name, "Vchod");
    EXPECT_TRUE(list[0].keptKeys.empty());
}

// Bytes that are not valid UTF-8 are kept unchanged through load and save, and a single warning
// names every unit and key that held them.
TEST(UnitListFile, BytesThatAreNotUtf8AreKeptAndNamedOnce) {
    UnitList list;
    test::ScriptedInteraction ui;
    ASSERT_EQ(loadUnitList(list, dataFile("latin2.seznam"), ui), FileOutcome::Done);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
    const QString& notice = ui.messages[0].text;
    EXPECT_TRUE(notice.contains("jednotka 14: Heslo")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("jednotka 20: Popis")) << notice.toStdString();
    ASSERT_EQ(ids(list), (std::vector<int>{14, 20}));
    // encodeUtf8KeepingBytes gives back the password's original bytes from the loaded text.
    EXPECT_EQ(encodeUtf8KeepingBytes(list[0].password), QByteArray("t\xE1mprel\xC8"));

    QTemporaryDir dir;
    const QString saved = dir.filePath("ulozeny.seznam");
    ASSERT_EQ(saveUnitList(list, saved, ui), FileOutcome::Done);
    const QByteArray bytes = FileBytes(saved);
    EXPECT_TRUE(bytes.contains("\r\nHeslo=t\xE1mprel\xC8\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nPopis=Br\xE1na\r\n"));
    // KHeslo is plain ASCII and is written unchanged next to the kept bytes.
    EXPECT_TRUE(bytes.contains("\r\nKHeslo=tajne\r\n"));

    // Messages are cleared so that the next load's notices are seen on their own.
    ui.messages.clear();
    loadUnitList(list, dataFile("handwritten.seznam"), ui);
    EXPECT_TRUE(ui.messages.empty()) << "a file in UTF-8 raises no notice";
}

} // namespace
} // namespace vesk
