/*
 * Drives the login, super mode, end-of-configuration and unit-preparation routines against a
 * scripted unit whose short and login messages are answered by a Controller model. Controller
 * answers command 5 with the level it offers, command 3 with its challenge, and command 26 with a
 * 16-byte block both in clear and enciphered under the challenge. It handles a 24-byte command-17
 * login by deciphering the 16 bytes it carries and comparing them with its zero-padded password.
 * Login's SetUp registers the unit as record 0, so tests pass index 0 and read that record back.
 * Tests change what the controller offers or holds, queue UI answers and password replies, and
 * check the resulting level, the messages sent and the raw frames on the wire.
 */
#include "support/ShellPeer.h"

#include "session/Login.h"
#include "shell/ShellOperations.h"
#include "cipher/SuperModeKey.h"
#include "link/UnitTypes.h"
#include "cipher/Cipher.h"
#include "cipher/DefaultCodeTable.h"
#include "controllers/ControllerAccess.h"
#include "session/PrepareUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Msg;
using test::UnitMsg;

constexpr uint8_t U = 5;

// A controller's side of the login: the level it grants on request, its challenge, the password
// and code table it holds, and the level a right password gives.
struct Controller {
    // Level sent back for a level request. Values with 0x80 set make the login verify the
    // controller instead of trusting the level at once.
    int offered = 5;
    // Level granted after a right password.
    int passwordLevel = 6;
    std::string password = "tamprel";
    CodeTable table = builtInDefaultCodeTable();
    // Sent in answer to command 3, and used as the cipher key for both the command-26 block and
    // the login response.
    LoginKey challenge{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    // When set, neither handler answers anything.
    bool silent = false;
    // Counts only well-formed login messages.
    int logins = 0;
    // Each deciphered login response, in the order received.
    std::vector<std::array<uint8_t, 16>> plainResponses;

    // Chooses the answer by the command byte, m[5]. Unknown commands get no answer.
    std::vector<Bytes> onShort(const Bytes& m) {
        if (silent)
            return {};
        switch (m[5]) {
        case 5:
            // {5, level} is the level answer.
            return {UnitMsg(3, U, {5, static_cast<uint8_t>(offered)})};
        case 3: {
            Bytes b{3, 3};
            b.insert(b.end(), challenge.begin(), challenge.end());
            return {UnitMsg(4, U, b)};
        }
        case 26: {
            // 16 bytes in clear, then the same enciphered with the login key.
            Bytes plain{'A', 'r', 'd', 'e', 'l', ' ', '2', '0', '1', '5', 0, 1, 2, 3, 4, 5};
            Bytes enc = plain;
            // Enciphered with the same step count the login uses.
            EncipherBlock(table, challenge, enc, kLoginSteps);
            Bytes b{26, 26};
            b.insert(b.end(), plain.begin(), plain.end());
            b.insert(b.end(), enc.begin(), enc.end());
            return {UnitMsg(4, U, b)};
        }
        default:
            return {};
        }
    }

    std::vector<Bytes> onLogin(const Bytes& m) {
        // Anything but a 24-byte command-17 message is ignored and not counted.
        if (silent || m.size() != 24 || m[5] != 17)
            return {};
        ++logins;
        std::array<uint8_t, 16> block{};
        // The 16 enciphered bytes sit at 7 to 22, after the 7-byte header; byte 23 is the check.
        std::copy(m.begin() + 7, m.begin() + 23, block.begin());
        DecipherBlock(table, challenge, block, kLoginSteps);
        plainResponses.push_back(block);
        std::array<uint8_t, 16> expected{};
        // A password longer than 16 is cut to 16 bytes; a shorter one is padded with zeros.
        std::copy_n(password.begin(), std::min<size_t>(password.size(), 16), expected.begin());
        if (block != expected)
            return {UnitMsg(3, U, {8, 0})};
        return {UnitMsg(3, U, {5, static_cast<uint8_t>(passwordLevel)})};
    }
};

struct Login : test::ShellFixture {
    test::ScriptedUnit unit;
    Controller controller;

    // The scripted unit forwards its short and login messages to controller, and the record list
    // gets this unit at index 0.
    void SetUp() override {
        ShellFixture::SetUp();
        unit.id = U;
        unit.type = UnitArdel2015;
        unit.onShort = [this](const Bytes& m) { return controller.onShort(m); };
        unit.onLogin = [this](const Bytes& m) { return controller.onLogin(m); };
        attach(unit);
        ctx.units.appendFoundUnit(U, UnitArdel2015);
        ui.progress().show();
    }
    const TSeznamZarizeni& record() const { return ctx.units[0]; }
};

TEST_F(Login, LevelGrantedAtOnce) {
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ctx.accessLevel(), 5);
    EXPECT_EQ(DeviceContext::accessLevelText(ctx.accessLevel()), QStringLiteral("Přístup - úplný"));
    const auto asks = sentWithCommand(3, 5);
    ASSERT_EQ(asks.size(), 1u);
    // Exactly one level request is sent, asking for level 5. No login follows because 5 was
    // offered.
    EXPECT_EQ(asks[0], Msg({3, U, 255, 8, 5, 5, 5, 0}));
    // Configuration mode is entered before anything else.
    EXPECT_EQ(sent().front(), Msg({1, U, 255, 9, 0, 1, 0x55, 0xAA, 0}));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(controller.logins, 0);
    EXPECT_TRUE(ui.progress_.captions.contains(QStringLiteral("Získávám oprávnění")));
}

TEST_F(Login, FlaggedLevelIsVerifiedBeforeItIsTrusted) {
    // 0x85 is level 5 with the top bit set. The login verifies it with the challenge and the
    // command-26 block, not with a password.
    controller.offered = 0x85;
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ctx.accessLevel(), 0x85);
    EXPECT_EQ(sentWithCommand(3, 3).size(), 1u);
    EXPECT_EQ(sentWithCommand(3, 26).size(), 1u);
    EXPECT_EQ(controller.logins, 0);
    // The verified challenge becomes the session's login key.
    EXPECT_EQ(ctx.loginKey, controller.challenge);
}

TEST_F(Login, FailedVerificationFallsBackToThePasswordLogin) {
    controller.offered = 0x85;
    controller.table[0] ^= 0xFF; // the controller holds another code table
    ctx.options.stopOnError = false;
    EXPECT_FALSE(GetRights(ctx, 0, 5)); // and the password login cannot agree with it either
    EXPECT_EQ(controller.logins, 1);
    EXPECT_EQ(ctx.accessLevel(), 0);
    // With stopOnError off, the failed login brings up no password prompt.
    EXPECT_TRUE(ui.passwordRequests.empty());
}

TEST_F(Login, VersionOneVerifiesItsNameInEeprom) {
    unit.type = UnitArdelV1;
    ctx.units[0].type = UnitArdelV1;
    ctx.units[0].name = QStringLiteral("Sklad");
    // 0x86 on a version 1 unit is verified by reading 16 bytes at EEPROM address 32. They must
    // decipher to the record's name, zero-padded.
    controller.offered = 0x86;
    Bytes name{'S', 'k', 'l', 'a', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EncipherBlock(controller.table, controller.challenge, name, kThreePassSteps16);
    std::copy(name.begin(), name.end(), unit.eeprom.begin() + 32);
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    const auto reads = sentWithCommand(1, 4);
    ASSERT_EQ(reads.size(), 2u);
    // The 16 bytes are read as two 8-byte blocks, the first at address 32.
    EXPECT_EQ(reads[0], Msg({1, U, 255, 10, 0, 4, 32, 0, 8, 0}));

    // Another name: the verification fails, and so does the password login that follows.
    ctx.units[0].name = QStringLiteral("Vstup");
    controller.password = "jine";
    ctx.options.stopOnError = false;
    EXPECT_FALSE(GetRights(ctx, 0, 5));
}

TEST_F(Login, LowLevelLogsInWithTheEncipheredPassword) {
    controller.offered = 3;
    // The offered 3 is below the 5 asked for, so a password login follows, and the controller
    // grants its passwordLevel of 6.
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ctx.accessLevel(), 6);
    // [1, 28, 5, 2] + [4, U, 255, 24, 0, 17, 5, 16 bytes, check]
    const Bytes* frame = nullptr;
    // Finds the raw frame that carries the login: one that starts with 1 and whose message part,
    // from byte 4, starts with 4.
    for (const Bytes& f : wire->written)
        if (f.size() > 9 && f[0] == 1 && f[4] == 4)
            frame = &f;
    ASSERT_NE(frame, nullptr);
    // Four bytes come before the message; the message header names command 17.
    EXPECT_EQ(Bytes(frame->begin(), frame->begin() + 11), (Bytes{1, 28, 5, 2, 4, U, 255, 24, 0, 17, 5}));
    // The frame's last byte equals the check that Msg computes over the message part alone.
    EXPECT_EQ(frame->back(), Msg(Bytes(frame->begin() + 4, frame->end())).back());
    ASSERT_EQ(controller.plainResponses.size(), 1u);
    const std::array<uint8_t, 16> expected{'t', 'a', 'm', 'p', 'r', 'e', 'l'};
    // The deciphered response is the password padded with zeros.
    EXPECT_EQ(controller.plainResponses[0], expected);
}

TEST_F(Login, LongPasswordIsCutToSixteenCharacters) {
    controller.offered = 3;
    controller.password = "0123456789ABCDEF";
    // The record password has 20 characters; only its first 16 are sent.
    ctx.units[0].password = QStringLiteral("0123456789ABCDEFGHIJ");
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    ASSERT_EQ(controller.plainResponses.size(), 1u);
    const std::array<uint8_t, 16> expected{'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    EXPECT_EQ(controller.plainResponses[0], expected);
}

TEST_F(Login, WrongPasswordBringsUpTheCredentialsWindow) {
    controller.offered = 3;
    controller.password = "jine";
    // The queued reply gives the password the controller holds.
    ui.passwords.push_back(PasswordReply{QStringLiteral("jine"), std::nullopt});
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    ASSERT_EQ(ui.passwordRequests.size(), 1u);
    EXPECT_TRUE(ui.passwordRequests[0].showCodeTable); // through the configurator
    EXPECT_EQ(record().password, QStringLiteral("jine"));
    EXPECT_EQ(ctx.currentPassword, QStringLiteral("jine"));
    // One login is refused, then one succeeds with the reply.
    EXPECT_EQ(controller.logins, 2);

    // Cancel gives up with no access.
    controller.password = "dalsi";
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ctx.accessLevel(), 0);
}

TEST_F(Login, PasswordLoginAtTheCardLevel) {
    // A request for level 3 answered by a login that grants 4 is a success.
    controller.offered = 1;
    controller.passwordLevel = 4;
    EXPECT_TRUE(GetRights(ctx, 0, 3));
    EXPECT_EQ(ctx.accessLevel(), 4);
    EXPECT_EQ(DeviceContext::accessLevelText(4), QStringLiteral("Přístup - karty"));
    // Below the level asked for it is not.
    ctx.options.stopOnError = false;
    // Level 4 is below 5, so this request fails.
    EXPECT_FALSE(GetRights(ctx, 0, 5));
}

TEST_F(Login, SilentControllerAsksOrGivesUpQuietly) {
    unit.dropAnswers = 1000;
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    // The unit never answers: one question is asked and the login fails.
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Zařízení 5 neodpovídá (0). Opakovat?")});

    ui.questions.clear();
    unit.dropAnswers = 0;
    // Configuration mode is answered, but the level requests are not.
    controller.silent = true;
    // With one Retry the question appears twice, and each attempt sends the level request
    // kQuerySends times.
    ui.answers = {Answer::Retry};
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ui.questions, (QStringList{QStringLiteral("Zařízení 5 neodpovídá(2). Opakovat?"),
                                         QStringLiteral("Zařízení 5 neodpovídá(2). Opakovat?")}));
    EXPECT_EQ(sentWithCommand(3, 5).size(), 2u * Bus::kQuerySends);

    ui.questions.clear();
    ctx.options.stopOnError = false;
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    // With stopOnError off, the same failure asks no question.
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(ctx.accessLevel(), 0);
}

TEST_F(Login, LostLevelAnswerIsAskedForAgainBeforeTheUserIs) {
    int asks = 0;
    // Withholds only the first level answer.
    unit.onShort = [&](const Bytes& m) {
        if (m[5] == 5 && ++asks == 1)
            return std::vector<Bytes>{};
        return controller.onShort(m);
    };
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_TRUE(ui.questions.isEmpty());
    // The level request is sent again and answered, and the user is asked nothing.
    EXPECT_EQ(sentWithCommand(3, 5).size(), 2u);
}

TEST_F(Login, UnitThatWantsAPasswordGetsTheRecordsOne) {
    // The scripted unit requires a password for configuration mode; the record's password matches
    // it.
    unit.needsPassword = true;
    unit.password = "heslo1";
    ctx.units[0].password = QStringLiteral("heslo1");
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_TRUE(ui.passwordRequests.empty());

    unit.loggedIn = false;
    ctx.units[0].password = QStringLiteral("spatne");
    // A wrong record password brings up one prompt. Configuration mode then fails with the message
    // below.
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    ASSERT_EQ(ui.passwordRequests.size(), 1u);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při inicializaci konfiguračního režimu")});
}

TEST_F(Login, PasswordAndCodeTableExchange) {
    // An empty record password takes the current one; an all-zero record table takes the current.
    ctx.units[0].password.clear();
    ctx.units[0].codeTable.fill(0);
    ctx.currentPassword = QStringLiteral("tamprel");
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_EQ(record().password, QStringLiteral("tamprel"));
    // The record also takes the current code table.
    EXPECT_EQ(record().codeTable, ctx.currentCodeTable);

    // A record's own table becomes the current one.
    ctx.units[0].codeTable[7] ^= 1;
    ctx.units[0].password = QStringLiteral("vlastni");
    EXPECT_TRUE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ctx.currentCodeTable, record().codeTable);
    EXPECT_EQ(ctx.currentPassword, QStringLiteral("vlastni"));
}

// --- The readers' login -----------------------------------------------------------------------

TEST_F(Login, ReaderLoginGrantsTheUnitsLevel) {
    // The same scripted unit acts as a reader, and its login answers are replaced below.
    unit.type = UnitRfidReader;
    controller.passwordLevel = 2;
    controller.password = "tamprel";
    LoginKey key{};
    QString used;
    // The reader pads with random bytes: it compares only the password's own characters.
    unit.onLogin = [&](const Bytes& m) {
        std::array<uint8_t, 16> block{};
        std::copy(m.begin() + 7, m.begin() + 23, block.begin());
        DecipherBlock(controller.table, controller.challenge, block, kLoginSteps);
        const bool ok = std::equal(controller.password.begin(), controller.password.end(), block.begin());
        // {5, 2} grants level 2; {8, 0} refuses.
        return std::vector<Bytes>{ok ? UnitMsg(3, U, {5, 2}) : UnitMsg(3, U, {8, 0})};
    };
    // Returns the granted level and fills in both the key and the password it used.
    EXPECT_EQ(ReaderLogin(ctx, U, QStringLiteral("tamprel"), true, &key, &used), 2);
    EXPECT_EQ(key, controller.challenge);
    EXPECT_EQ(used, QStringLiteral("tamprel"));
    const auto logins = sentWithCommand(4, 17);
    ASSERT_EQ(logins.size(), 1u);
    // sentWithCommand's first argument matches byte 0, which is 4 for the login, not the 1 of the
    // other requests.
    EXPECT_EQ(Bytes(logins[0].begin(), logins[0].begin() + 7), (Bytes{4, U, 255, 24, 0, 17, 5}));

    EXPECT_EQ(ReaderLogin(ctx, U, QStringLiteral("spatne"), true), 0);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Přístup zamítnut")});

    ui.messages.clear();
    controller.silent = true;
    // The reader stays silent, so the challenge never arrives. The error is shown and the gauge is
    // hidden again.
    EXPECT_EQ(ReaderLogin(ctx, U, QStringLiteral("tamprel"), true), 0);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při inicializaci náhodného čísla")});
    EXPECT_FALSE(ui.progress_.shown());
}

// --- Super mode -------------------------------------------------------------------------------

struct SuperMode : Login {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    void SetUp() override {
        Login::SetUp();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }
    // Writes a 16-number key line, ended by CRLF.
    void keyFile() {
        QFile f(QStringLiteral("SuperMode.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n");
    }
};

TEST_F(SuperMode, WithoutTheKeyFileNothingIsSent) {
    ctx.setAccessLevel(5);
    EXPECT_FALSE(EnterSuperMode(ctx, 0));
    // Without a key file nothing reaches the bus and the level stays as it was.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ctx.accessLevel(), 5);
}

TEST_F(SuperMode, VersionOneTakesTheKeyItself) {
    keyFile();
    unit.type = UnitArdelV1;
    ctx.units[0].type = UnitArdelV1;
    // Grants 90 to any login message.
    unit.onLogin = [](const Bytes&) { return std::vector<Bytes>{UnitMsg(3, U, {5, 90})}; };
    EXPECT_TRUE(EnterSuperMode(ctx, 0));
    EXPECT_EQ(ctx.accessLevel(), 90);
    EXPECT_EQ(DeviceContext::accessLevelText(90), QStringLiteral("Přístup - SM"));
    // A version 1 unit gets the key's 16 bytes in clear, as a command-17 login frame after the
    // four-byte prefix.
    Bytes expected{1, 28, 5, 2, 4, U, 255, 24, 0,  17, 5,  1,  2,  3,
                   4, 5,  6, 7, 8, 9, 10,  11, 12, 13, 14, 15, 16, 0};
    // The check byte is the one Msg computes over the message part.
    expected.back() = Msg(Bytes(expected.begin() + 4, expected.end())).back();
    EXPECT_NE(std::find(wire->written.begin(), wire->written.end(), expected), wire->written.end());
}

TEST_F(SuperMode, OthersAnswerTheChallenge) {
    keyFile();
    Bytes request;
    unit.onLogin = [&](const Bytes& m) {
        request = m;
        return std::vector<Bytes>{UnitMsg(3, U, {5, 90})};
    };
    EXPECT_TRUE(EnterSuperMode(ctx, 0));
    // Other units get a 32-byte command-25 message. It holds the 16 bytes of
    // SuperModeChallengeResponse over the key and the challenge, then 8 zeros, then the check.
    ASSERT_EQ(request.size(), 32u);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 7), (Bytes{4, U, 255, 32, 0, 25, 5}));
    MaintenanceKey key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto response = SuperModeChallengeResponse(key, controller.challenge);
    EXPECT_EQ(Bytes(request.begin() + 7, request.begin() + 23), Bytes(response.begin(), response.end()));
    EXPECT_EQ(Bytes(request.begin() + 23, request.begin() + 31), Bytes(8, 0));
    EXPECT_EQ(ctx.accessLevel(), 90);

    // Refused: false, level unchanged.
    ctx.setAccessLevel(3);
    // An answer that grants 6 instead of 90 counts as a refusal.
    unit.onLogin = [](const Bytes&) { return std::vector<Bytes>{UnitMsg(3, U, {5, 6})}; };
    EXPECT_FALSE(EnterSuperMode(ctx, 0));
    EXPECT_EQ(ctx.accessLevel(), 3);
}

// --- End of configuration ---------------------------------------------------------------------

TEST_F(Login, EndConfigurationWithAnEmptyListOnlyResetsTheLevel) {
    // With no units nothing is sent.
    ctx.units.clear();
    ctx.setAccessLevel(6);
    EndConfigAllUnits(ctx);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ctx.accessLevel(), 0);
    // The UI is told of the new level 0.
    EXPECT_EQ(ui.accessLevels.back(), 0);
}

TEST_F(Login, EndConfigurationTellsEachTypeItsWay) {
    test::ScriptedUnit iface, bt, rt37;
    iface.id = 7;
    bt.id = 9;
    rt37.id = 14;
    attach(iface);
    attach(bt);
    attach(rt37);
    // The controller stays silent, yet its message is still sent and the run still ends done.
    unit.onShort = [](const Bytes&) { return std::vector<Bytes>{}; };
    ctx.units.appendFoundUnit(7, UnitReaderInterface);
    ctx.units.appendFoundUnit(9, UnitBluetoothReader);
    ctx.units.appendFoundUnit(14, UnitRT37);
    const bool done = EndConfigAllUnits(ctx);
    EXPECT_EQ(sent().size(), 3u);
    // The controller gets a level request for 0 (byte 6).
    EXPECT_EQ(sent()[0], Msg({3, U, 255, 8, 5, 5, 0, 0}));
    // The reader interface gets command 11 and the Bluetooth reader command 2. The RT37 gets
    // nothing, hence three messages in all.
    EXPECT_EQ(sent()[1], Msg({1, 7, 255, 7, 0, 11, 0}));
    EXPECT_EQ(sent()[2], Msg({1, 9, 255, 7, 0, 2, 0}));
    EXPECT_TRUE(done);

    // A Bluetooth reader that does not answer: Yes repeats, No goes on.
    bt.dropAnswers = 1000;
    // Yes repeats the Bluetooth reader's command, which fails again. No then moves on, and the
    // result is false.
    ui.answers = {Answer::Yes, Answer::No};
    const bool doneWithoutReader = EndConfigAllUnits(ctx);
    EXPECT_EQ(ui.questions.size(), 2);
    EXPECT_EQ(ui.questions[0],
              QStringLiteral("Chyba příkazu ukončení konfigurace pro zařízení ID=9.\r\nOpakovat?"));
    EXPECT_FALSE(doneWithoutReader);
}

// --- Preparing a unit -------------------------------------------------------------------------

struct Prepare : test::ShellFixture {
    test::ScriptedUnit unit;
    void SetUp() override {
        ShellFixture::SetUp();
        // The unit being prepared is ID 14.
        unit.id = 14;
        attach(unit);
    }
};

TEST_F(Prepare, ChecksTypeAndEntersConfiguration) {
    QString password = QStringLiteral("tamprel");
    EXPECT_TRUE(PrepareUnit(ctx, 14, UnitRT37, password));
    EXPECT_TRUE(ui.progress_.shown());
    EXPECT_TRUE(ui.messages.empty());
    // The type query, command 9, comes before configuration mode.
    EXPECT_EQ(sent()[0], Msg({1, 14, 255, 7, 0, 9, 0}));
    EXPECT_EQ(sent()[1], Msg({1, 14, 255, 9, 0, 1, 0x55, 0xAA, 0}));
    EXPECT_TRUE(wrote({0, 2}) && wrote({5, 3, 255}));
}

TEST_F(Prepare, FailuresAreReportedNotPrepared) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"wrong type", [&] { unit.type = UnitRfidReader; }, "Zařízení není typ Čtečka RT37. DType=003C"},
        {"silent", [&] { unit.dropAnswers = Bus::kQuerySends; }, "Zařízení s číslem 14 neodpovídá"},
        // The type query is answered, configuration mode is not.
        {"silent in configuration",
         [&] {
             // Drops only configuration-mode requests (command 1), so the type query is still
             // answered.
             peer->onMessage = [this, inner = peer->onMessage](const Bytes& m) {
                 if (m[5] != 1)
                     inner(m);
             };
         },
         "Zařízení s číslem 14 neodpovídá"},
    };
    // Each case expects failure, exactly one message and a hidden gauge. The unit type is reset
    // after each case, and the last case's handler stays in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        c.arrange();
        QString password = QStringLiteral("tamprel");
        EXPECT_FALSE(PrepareUnit(ctx, 14, UnitRT37, password));
        EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(ui.progress_.shown());
        unit.type = UnitRT37;
    }
}

TEST_F(Prepare, PasswordPromptUntilTheUnitTakesOne) {
    // The unit accepts only its own password. The first queued reply is wrong and the second is
    // right.
    unit.needsPassword = true;
    unit.password = "kancl2024";
    ui.passwords.push_back(PasswordReply{QStringLiteral("spatne"), std::nullopt});
    ui.passwords.push_back(PasswordReply{QStringLiteral("kancl2024"), std::nullopt});
    QString password = QStringLiteral("tamprel");
    EXPECT_TRUE(PrepareUnit(ctx, 14, UnitRT37, password));
    // The password argument is updated to the accepted one.
    EXPECT_EQ(password, QStringLiteral("kancl2024"));
    EXPECT_EQ(ui.passwordRequests.size(), 2u);
    // Preparing a unit prompts without the code table, unlike the configurator login.
    EXPECT_FALSE(ui.passwordRequests[0].showCodeTable);

    // With no replies left, preparation fails with the configuration-mode error.
    unit.loggedIn = false;
    password = QStringLiteral("tamprel");
    EXPECT_FALSE(PrepareUnit(ctx, 14, UnitRT37, password));
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Chyba při inicializaci konfiguračního režimu"));
}

} // namespace
} // namespace vesk
