/*
 * Drives the shell paths that work over a direct link against scripted Ardel 2015 controllers.
 * These paths are login, super mode, the step-by-step USB search, the Bluetooth search, ending the
 * configuration, card reads, picking the adapter by firmware version, and write-all. A
 * `Controller` answers each framed request as set by its fields, and it records everything it
 * heard so the test can inspect the exact bytes. The fixture joins a scripted transport and an
 * ArdelScriptedPeer to a shared Controller. WorkingDirectory moves the working directory so that a
 * test controls whether a key file is present. Ardel2015Parts swaps the type-50 registry routines
 * in and restores them afterwards.
 */
#include "controllers/DirectLinkPaths.h"
#include "session/DeviceContext.h"
#include "unitlist/UnitTypeRegistry.h"
#include "cipher/SuperModeKey.h"
#include "link/AdapterKinds.h"
#include "link/BusPeer.h"
#include "cipher/Cipher.h"
#include "support/ArdelScriptedPeer.h"
#include "support/ScriptedBluetooth.h"
#include "support/ScriptedInteraction.h"
#include "support/ScriptedTransport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace vesk {
namespace {

using test::ArdelScriptedPeer;
using test::Bytes;

// Appends the low byte of the sum of all bytes. For {3,7,255,8,0,5,0} the sum is 278, so 22 is
// appended.
Bytes withCheck(std::vector<uint8_t> m) {
    m.push_back(static_cast<uint8_t>(std::accumulate(m.begin(), m.end(), 0)));
    return m;
}

// A scripted Ardel 2015 controller on a direct link: what it answers to each request the shell
// paths make, with the outcome as plain fields the test sets.
struct Controller {
    // Sent back as the sender in every reply, whatever the request was addressed to.
    int id = 7;
    QString name = QStringLiteral("Vstup");
    int type = 50;
    QByteArray password = "tajne";
    int levelBeforeLogin = 3;
    int levelAfterLogin = 5;
    // The level currently reported. A matching password raises it to levelAfterLogin and leaves it
    // there until a test resets it.
    int level = 3;
    uint32_t memorySize = 65536;
    LoginKey challenge = {1, 2, 3, 4, 5, 6, 7, 8};
    std::optional<std::array<uint8_t, 16>> superModeResponse; // what grants super mode
    bool answerConfig = true;
    bool answerLevel = true;
    bool answerVersion = true;
    uint8_t versionDay = 1, versionMonth = 5, versionYear = 24;
    // Every message received, in order, including those that got no reply.
    std::vector<Bytes> heard;

    std::vector<Bytes> operator()(const Bytes& m) {
        heard.push_back(m);
        const auto id8 = static_cast<uint8_t>(id);
        // The acknowledgement is type 2 and carries the request's first byte and its last (check)
        // byte.
        auto ack = ArdelScriptedPeer::message(2, id8, {m[0], m.back()});
        // Byte 0 selects the message type and byte 5 the command. Type-3 requests always get the
        // acknowledgement, and some also get a reply.
        if (m[0] == 3) {
            // With answerLevel false, the level request gets only the acknowledgement, so the
            // level is never answered.
            if (m[5] == 5 && answerLevel)
                return {ack, ArdelScriptedPeer::message(3, id8, {5, static_cast<uint8_t>(level)})};
            if (m[5] == 3) {
                std::vector<uint8_t> body{0, 3};
                body.insert(body.end(), challenge.begin(), challenge.end());
                return {ack, ArdelScriptedPeer::message(4, id8, body)};
            }
            if (m[5] == 11) {
                std::vector<uint8_t> body{11};
                // Memory size, least significant byte first; 65536 goes out as 0, 0, 1, 0.
                for (int i = 0; i < 4; ++i)
                    body.push_back(static_cast<uint8_t>(memorySize >> (8 * i)));
                return {ack, ArdelScriptedPeer::message(13, id8, body)};
            }
            return {ack};
        }
        if (m[0] == 4 && m[5] == 17) {
            // The 16-byte payload that follows byte 6 of the request.
            const Bytes sent(m.begin() + 7, m.begin() + 23);
            // The super-mode answer reports level 90 without changing `level`.
            if (superModeResponse && std::equal(sent.begin(), sent.end(), superModeResponse->begin()))
                return {ack, ArdelScriptedPeer::message(3, id8, {5, 90})};
            // The expected payload is the password followed by zeros up to 16 bytes; any mismatch
            // answers {8, 0}.
            Bytes expected(16, 0);
            std::copy(password.begin(), password.end(), expected.begin());
            if (sent == expected) {
                level = levelAfterLogin;
                return {ack, ArdelScriptedPeer::message(3, id8, {5, static_cast<uint8_t>(level)})};
            }
            return {ack, ArdelScriptedPeer::message(3, id8, {8, 0})};
        }
        // Apart from the cases above, only type-1 requests get an answer; for example, a type-4
        // request with another command goes unanswered.
        if (m[0] != 1)
            return {};
        switch (m[5]) {
        case 1:
            // Type-1 requests get a single answer with no separate acknowledgement; answerConfig
            // false makes command 1 go silent.
            return answerConfig ? std::vector<Bytes>{ArdelScriptedPeer::answer(id8, 7)}
                                : std::vector<Bytes>{};
        case 20:
            if (!answerVersion)
                return {};
            // The version reply body is 2, year, month, day.
            return {ArdelScriptedPeer::answer(id8, 21, {2, versionYear, versionMonth, versionDay})};
        case 28: {
            const QByteArray latin = name.toLatin1();
            // The name is sent as one length byte followed by its Latin-1 bytes.
            std::vector<uint8_t> data{static_cast<uint8_t>(latin.size())};
            data.insert(data.end(), latin.begin(), latin.end());
            return {ArdelScriptedPeer::answer(id8, 28, data)};
        }
        case 9:
            // The type goes out as two bytes, least significant first.
            return {ArdelScriptedPeer::answer(id8, 10,
                                              {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)})};
        default:
            return {ArdelScriptedPeer::answer(id8, 7)};
        }
    }

    // Messages of a kind the controller heard.
    std::vector<Bytes> heardOf(uint8_t messageType, uint8_t command) const {
        return test::withCommand(heard, messageType, command);
    }
};

// "SuperMode.txt" lives in the working directory: each test that needs one gets a directory.
class WorkingDirectory {
public:
    // Switches into a fresh temporary directory and, if asked, writes the 16-number key file
    // there.
    explicit WorkingDirectory(bool withKey) : previous_(QDir::currentPath()) {
        QDir::setCurrent(dir_.path());
        if (withKey) {
            QFile f(QStringLiteral("SuperMode.txt"));
            f.open(QIODevice::WriteOnly);
            f.write("11,22,33,44,55,66,77,88,99,110,121,132,143,154,165,176\r\n");
        }
    }
    // Runs before dir_ is destroyed, so the process leaves the directory before it is removed.
    ~WorkingDirectory() { QDir::setCurrent(previous_); }
    static MaintenanceKey key() {
        // Parses the same numbers the file holds, so a response computed in the test matches the
        // one the code under test derives from the file.
        return *ParseSuperModeKey("11,22,33,44,55,66,77,88,99,110,121,132,143,154,165,176");
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The controller type's part routines, as the Ardel 2015 window plugs them in, for one test.
class Ardel2015Parts {
public:
    // Keeps a reference to the registry entry for type 50 and saves both of its routines.
    Ardel2015Parts()
        : entry_(*UnitTypeRegistry::instance().find(50)), read_(entry_.readPart), write_(entry_.writePart) {}
    // Puts the saved routines back, so the lambdas plugged in by one test, which capture its
    // locals, do not stay in the shared registry.
    ~Ardel2015Parts() {
        entry_.readPart = read_;
        entry_.writePart = write_;
    }
    void plug(UnitPartOperation read, UnitPartOperation write) {
        entry_.readPart = std::move(read);
        entry_.writePart = std::move(write);
    }

private:
    UnitTypeEntry& entry_;
    UnitPartOperation read_;
    UnitPartOperation write_;
};

struct DirectPathsTest : ::testing::Test {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    // Shared, because the peer's respond lambda keeps its own copy of the pointer.
    std::shared_ptr<Controller> controller = std::make_shared<Controller>();
    std::unique_ptr<ArdelScriptedPeer> peer;
    // Not owning: the transport belongs to ctx.link once it is attached.
    test::ScriptedTransport* usb = nullptr;

    // The controller on its USB port, listed as record 0.
    void openUsb() {
        auto t = std::make_unique<test::ScriptedTransport>(clock);
        usb = t.get();
        ctx.link.attach(std::move(t));
        ctx.link.setAdapterKind(AdapterArdel2015Usb);
        peer = std::make_unique<ArdelScriptedPeer>(*usb, ArdelScriptedPeer::Wire::Raw);
        auto c = controller;
        peer->respond = [c](const Bytes& m) { return (*c)(m); };
    }
    size_t listController(QString password = {}) {
        // Lists the scripted controller's ID with type 50 and returns the new record's index.
        TSeznamZarizeni& unit = ctx.units.appendFoundUnit(controller->id, 50);
        unit.password = password;
        return ctx.units.size() - 1;
    }
};

// --- Login -----------------------------------------------------------------------------------------

TEST_F(DirectPathsTest, LevelGrantedAtOnceNeedsNoPassword) {
    openUsb();
    controller->level = 5;
    const size_t i = listController();
    // The level is already 5, so login only asks for the configuration and the level, and sends no
    // password message.
    EXPECT_TRUE(GetRightsDirect(ctx, i, 5));
    EXPECT_EQ(ctx.accessLevel(), 5);
    EXPECT_EQ(controller->heard[0], withCheck({1, 7, 255, 9, 0, 1, 0x55, 0xAA}));
    EXPECT_EQ(controller->heard[1], withCheck({3, 7, 255, 8, 0, 5, 5}));
    EXPECT_TRUE(controller->heardOf(4, 17).empty());
    EXPECT_EQ(ui.progress_.captions, QStringList{"Získávám oprávnění"});
}

TEST_F(DirectPathsTest, TooLowALevelSendsThePasswordAsItIs) {
    openUsb();
    const size_t i = listController(QStringLiteral("tajne"));
    // An all-zero code table counts as empty; the test expects the current table to be copied into
    // it after login.
    ctx.units[i].codeTable.fill(0);
    EXPECT_TRUE(GetRightsDirect(ctx, i, 5));
    EXPECT_EQ(ctx.accessLevel(), 5);
    ASSERT_EQ(controller->heardOf(4, 17).size(), 1u);
    // The password request carries 5 at byte 6, then the password padded with zeros to 16 bytes,
    // then the check byte.
    EXPECT_EQ(controller->heardOf(4, 17)[0],
              withCheck({4, 7, 255, 24, 0, 17, 5, 't', 'a', 'j', 'n', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The record's password became the current one; its empty code table took the current.
    EXPECT_EQ(ctx.currentPassword, "tajne");
    EXPECT_EQ(ctx.units[i].codeTable, ctx.currentCodeTable);
    EXPECT_TRUE(ui.passwordRequests.empty());
}

TEST_F(DirectPathsTest, LongPasswordsAreCutToSixteenBytes) {
    openUsb();
    controller->password = "0123456789ABCDEF";
    // Twenty characters, of which only the first sixteen match the controller's password, so the
    // login succeeds only if the code cuts it.
    const size_t i = listController(QStringLiteral("0123456789ABCDEFGHIJ"));
    EXPECT_TRUE(GetRightsDirect(ctx, i, 5));
}

TEST_F(DirectPathsTest, RefusedPasswordAsksForAnotherWithoutTheCodeTable) {
    openUsb();
    // "spatne" is refused. The password window opens once, showing the old password and no code
    // table. The reply "tajne" then succeeds, for two password messages in all.
    const size_t i = listController(QStringLiteral("spatne"));
    ui.passwords.push_back(PasswordReply{QStringLiteral("tajne"), std::nullopt});
    EXPECT_TRUE(GetRightsDirect(ctx, i, 5));
    ASSERT_EQ(ui.passwordRequests.size(), 1u);
    EXPECT_FALSE(ui.passwordRequests[0].showCodeTable);
    EXPECT_EQ(ui.passwordRequests[0].password, "spatne");
    EXPECT_EQ(ctx.currentPassword, "tajne");
    EXPECT_EQ(controller->heardOf(4, 17).size(), 2u);

    // Cancelling the window ends the login with no access.
    controller->level = 3;
    ctx.units[i].password = QStringLiteral("spatne");
    EXPECT_FALSE(GetRightsDirect(ctx, i, 5));
    EXPECT_EQ(ctx.accessLevel(), 0);
    EXPECT_EQ(ui.accessLevels.back(), 0);
}

TEST_F(DirectPathsTest, UnansweredStepsAskWhenStopOnErrorIsOn) {
    openUsb();
    const size_t i = listController();
    controller->answerConfig = false;

    // With stopOnError off, a missing configuration answer fails at once, with no question, and
    // the progress window is hidden.
    ctx.options.stopOnError = false;
    ui.progress().show();
    EXPECT_FALSE(GetRightsDirect(ctx, i, 5));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(ui.progress().shown());

    ctx.options.stopOnError = true;
    // Retry repeats the step-0 question and Abort ends the login. A missing level answer then
    // fails at step 2.
    ui.answers = {Answer::Retry, Answer::Abort};
    EXPECT_FALSE(GetRightsDirect(ctx, i, 5));
    EXPECT_EQ(ui.questions,
              (QStringList{"Zařízení 7 neodpovídá (0). Opakovat?", "Zařízení 7 neodpovídá (0). Opakovat?"}));

    controller->answerConfig = true;
    controller->answerLevel = false;
    ui.questions.clear();
    ui.answers = {Answer::Abort};
    EXPECT_FALSE(GetRightsDirect(ctx, i, 5));
    EXPECT_EQ(ui.questions, QStringList{"Zařízení 7 neodpovídá(2). Opakovat?"});
}

TEST_F(DirectPathsTest, ClosedUsbLinkIsOpenedAgainFirst) {
    // The adapter kind is set but no transport is attached. The login fails, hides the progress
    // window and turns the device timer back on.
    ctx.link.setAdapterKind(AdapterArdel2015Usb);
    listController();
    ui.progress().show();
    EXPECT_FALSE(GetRightsDirect(ctx, 0, 5));
    EXPECT_FALSE(ui.progress().shown());
    EXPECT_TRUE(ctx.devices.timerEnabled());
}

// --- Super mode -------------------------------------------------------------------------------------

TEST_F(DirectPathsTest, SuperModeAnswersTheChallengeWithTheMaintenanceKey) {
    WorkingDirectory here(true);
    openUsb();
    // Computed from the same key and challenge, so only the correct answer reaches level 90.
    controller->superModeResponse =
        SuperModeChallengeResponse(WorkingDirectory::key(), controller->challenge);
    const size_t i = listController();
    EXPECT_TRUE(EnterSuperModeDirect(ctx, i));
    EXPECT_EQ(ctx.accessLevel(), 90);
    EXPECT_EQ(ctx.loginKey, controller->challenge);
    // The challenge is asked for with type 3, command 3; the 24-byte answer carries 5 at byte 6.
    EXPECT_EQ(controller->heardOf(3, 3)[0], withCheck({3, 7, 255, 8, 0, 3, 0}));
    const Bytes response = controller->heardOf(4, 17)[0];
    EXPECT_EQ(response.size(), 24u);
    EXPECT_EQ(response[6], 5);
    // The test expects the transport to be purged at least once during super mode.
    EXPECT_GT(usb->purges, 0);
}

TEST_F(DirectPathsTest, SuperModeWithoutTheKeyFileSendsNothing) {
    // Without the key file, super mode sends nothing and leaves the access level at 3.
    WorkingDirectory here(false);
    openUsb();
    ctx.setAccessLevel(3);
    EXPECT_FALSE(EnterSuperModeDirect(ctx, listController()));
    EXPECT_TRUE(controller->heard.empty());
    EXPECT_EQ(ctx.accessLevel(), 3);
}

// --- Step-by-step search on the USB port --------------------------------------------------------

TEST_F(DirectPathsTest, UsbSearchListsTheOneController) {
    WorkingDirectory here(false);
    openUsb();
    int configReads = 0;
    Ardel2015Parts parts;
    // Only a read routine is plugged in. It checks that it is asked for record 0's configuration,
    // and since the counter goes up before the test, it always reports success.
    parts.plug(
        [&](DeviceContext&, UnitList&, size_t index, UnitPart part) {
            EXPECT_EQ(index, 0u);
            EXPECT_EQ(part, UnitPart::Config);
            return ++configReads > 0;
        },
        {});
    const bool done = StepSearchArdel2015Usb(ctx);
    ASSERT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(ctx.units[0].id, 7);
    EXPECT_EQ(ctx.units[0].type, 50);
    EXPECT_EQ(ctx.units[0].name, "Vstup");
    EXPECT_EQ(ctx.units[0].btAddress, "");
    // The card capacity is expected as 2048 for this scripted controller.
    EXPECT_EQ(ctx.units[0].cardCapacity, 2048);
    EXPECT_EQ(configReads, 1);
    EXPECT_TRUE(done);
    EXPECT_EQ(ui.progress_.captions.front(), "Prohledávám systém");
    // The ID is not known when the name is asked: the request goes to 1.
    EXPECT_EQ(controller->heardOf(1, 28)[0][1], 1);
}

TEST_F(DirectPathsTest, UsbSearchWithoutAnswersUsesIdOne) {
    WorkingDirectory here(false);
    openUsb();
    // No reply to anything: a record with ID 1 is still listed, the description step reports a
    // failure, and the search is not done.
    peer->respond = nullptr;
    const bool done = StepSearchArdel2015Usb(ctx);
    ASSERT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(ctx.units[0].id, 1);
    EXPECT_FALSE(done);
    EXPECT_EQ(ui.messageTexts().front(), "Zjištění popisu selhalo");
    // Without the controller type's routines the configuration is reported as not available.
    EXPECT_EQ(ui.messageTexts().back(),
              "Zařízení 1: čtení konfigurace zatím není k dispozici, nebylo načteno.");
}

// --- Bluetooth search -------------------------------------------------------------------------------

struct BluetoothSearchTest : DirectPathsTest {
    test::ScriptedBluetooth stack{clock};
    std::map<QString, std::shared_ptr<Controller>> controllers;
    std::vector<std::unique_ptr<ArdelScriptedPeer>> peers;

    void SetUp() override {
        // Each connection gets a text-wire peer. An address with no scripted controller gets a
        // peer without respond, so it stays silent.
        stack.onConnect = [this](const QString& address, test::ScriptedTransport& socket) {
            auto it = controllers.find(address);
            auto p = std::make_unique<ArdelScriptedPeer>(socket, ArdelScriptedPeer::Wire::Text);
            if (it != controllers.end()) {
                auto c = it->second;
                p->respond = [c](const Bytes& m) { return (*c)(m); };
            }
            // Kept here so that every peer lives as long as its socket.
            peers.push_back(std::move(p));
        };
        ctx.setBluetoothStack(&stack);
        ctx.link.setAdapterKind(AdapterBluetooth);
    }
    std::shared_ptr<Controller> addController(const char* address, int id, const char* name) {
        auto c = std::make_shared<Controller>();
        c->id = id;
        c->name = QString::fromLatin1(name);
        controllers[QString::fromLatin1(address)] = c;
        stack.devices.push_back(test::ScriptedBluetooth::device(address, name, 0x001F00));
        return c;
    }
};

TEST_F(BluetoothSearchTest, ListsTheControllersFoundByRadio) {
    WorkingDirectory here(false);
    addController("00:1A:7D:DA:71:13", 5, "Vchod");
    // The phone, the type-39 "Sklad" and the two refused devices are not listed, so only "Vchod"
    // remains.
    stack.devices.push_back(test::ScriptedBluetooth::device("00:11:22:33:44:55", "Telefon", 0x5A020C));
    addController("00:1A:7D:DA:71:14", 6, "Sklad")->type = 39;
    stack.devices.push_back(test::ScriptedBluetooth::device("00:1A:7D:DA:71:15", "Mimo dosah", 0x1F00));
    stack.refuse["00:1A:7D:DA:71:15"] = "Cannot connect";
    stack.devices.push_back(test::ScriptedBluetooth::device("00:1A:7D:DA:71:16", "Rozbity", 0x1F00));
    stack.refuse["00:1A:7D:DA:71:16"] = "Cannot create socket";

    const bool done = BluetoothSearch(ctx);
    ASSERT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(ctx.units[0].id, 5);
    EXPECT_EQ(ctx.units[0].type, 50);
    EXPECT_EQ(ctx.units[0].name, "Vchod");
    EXPECT_EQ(ctx.units[0].btAddress, "00:1A:7D:DA:71:13");
    EXPECT_EQ(ctx.units[0].config.DevID, 5);

    // The telephone is never connected; every controller-class device is, on channel 1.
    QStringList tried;
    // Each connect records its address and channel; the test expects every one on channel 1.
    for (const auto& [address, channel] : stack.connects) {
        tried << address;
        EXPECT_EQ(channel, 1);
    }
    EXPECT_EQ(tried, (QStringList{"00:1A:7D:DA:71:13", "00:1A:7D:DA:71:14", "00:1A:7D:DA:71:15",
                                  "00:1A:7D:DA:71:16"}));
    // "Cannot connect" is what a device out of reach says; anything else is shown.
    EXPECT_TRUE(ui.messageTexts().contains("Cannot create socket"));
    EXPECT_FALSE(ui.messageTexts().contains("Cannot connect"));
    EXPECT_TRUE(ui.progress_.captions.contains("Čtu zařízení bluetooth 00:1A:7D:DA:71:13"));
    EXPECT_FALSE(ui.progress().shown());
    EXPECT_FALSE(ctx.link.isOpen());
    EXPECT_TRUE(ctx.devices.timerEnabled());
    EXPECT_TRUE(done);
}

TEST_F(BluetoothSearchTest, SuperModeOnlyAfterTheUserAgreed) {
    WorkingDirectory here(true);
    auto c = addController("00:1A:7D:DA:71:13", 5, "Vchod");
    c->superModeResponse = SuperModeChallengeResponse(WorkingDirectory::key(), c->challenge);

    // No skips the challenge, but the controller is still listed. A second search answered Yes
    // asks again, sends the challenge and reaches level 90.
    ui.answers = {Answer::No};
    BluetoothSearch(ctx);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.questions[0].contains("00:1A:7D:DA:71:13 Vchod"));
    EXPECT_TRUE(c->heardOf(3, 3).empty());
    EXPECT_EQ(ctx.units.size(), 1u);
    EXPECT_NE(ctx.accessLevel(), 90);

    ui.answers = {Answer::Yes};
    BluetoothSearch(ctx);
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(c->heardOf(3, 3).size(), 1u);
    EXPECT_EQ(ctx.accessLevel(), 90);
}

TEST_F(BluetoothSearchTest, NoRadioOrAFailedInquiry) {
    // Without a radio there is no inquiry, and only the info text changes.
    stack.radio = false;
    BluetoothSearch(ctx);
    EXPECT_EQ(ctx.devices.infoText(), "Hardware nenalezen");
    EXPECT_EQ(stack.inquiries, 0);

    stack.radio = true;
    // A failed inquiry shows its error text, empties the list that was already filled and reports
    // the search as not done.
    stack.inquiryError = QStringLiteral("Bluetooth je vypnutý");
    ctx.units.appendFoundUnit(3, 50);
    const bool done = BluetoothSearch(ctx);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Bluetooth je vypnutý"});
    EXPECT_TRUE(ctx.units.empty());
    EXPECT_FALSE(done);
}

TEST_F(BluetoothSearchTest, ModuleThatWakesSlowlyGetsTwentyVersionRequests) {
    WorkingDirectory here(false);
    auto c = addController("00:1A:7D:DA:71:13", 5, "Vchod");
    c->answerVersion = false;
    // With options.config off and no version answer, the search sends exactly 20 version requests
    // and still lists the controller.
    ctx.options.config = false;
    BluetoothSearch(ctx);
    EXPECT_EQ(c->heardOf(1, 20).size(), 20u);
    EXPECT_EQ(ctx.units.size(), 1u); // the ID and name still decide
}

// --- End of configuration and writing ---------------------------------------------------------------

TEST_F(BluetoothSearchTest, EndConfigurationVisitsEveryListedController) {
    WorkingDirectory here(false);
    auto a = addController("00:1A:7D:DA:71:13", 5, "Vchod");
    auto b = addController("00:1A:7D:DA:71:14", 6, "Sklad");
    ctx.options.config = false;
    BluetoothSearch(ctx);
    ASSERT_EQ(ctx.units.size(), 2u);
    // An address the radio never reported gives the "not found" message during ending.
    ctx.units.appendFoundUnit(9, 50).btAddress = QStringLiteral("00:00:00:00:00:09"); // not found by radio
    ctx.setAccessLevel(5);

    EndConfigAllUnitsDirect(ctx);
    // Each controller hears type 3, command 5 with argument 0, addressed to its own ID. Afterwards
    // the selection rests on record 1, the access level is 0 and the link is closed.
    EXPECT_EQ(a->heardOf(3, 5).back(), withCheck({3, 5, 255, 8, 0, 5, 0}));
    EXPECT_EQ(b->heardOf(3, 5).back(), withCheck({3, 6, 255, 8, 0, 5, 0}));
    EXPECT_EQ(ui.messageTexts().back(), "Zařízení nenalezeno");
    EXPECT_EQ(ctx.selectedUnit, 1u);
    EXPECT_EQ(ctx.accessLevel(), 0);
    EXPECT_FALSE(ctx.link.isOpen());
}

TEST_F(BluetoothSearchTest, OpeningAListedControllerConnectsToIt) {
    WorkingDirectory here(false);
    addController("00:1A:7D:DA:71:13", 5, "Vchod");
    ctx.options.config = false;
    BluetoothSearch(ctx);
    ASSERT_EQ(ctx.units.size(), 1u);
    // A type-39 record: connecting to it fails, closes the link and opens no socket.
    ctx.units.appendFoundUnit(2, 39);
    const size_t connectsBefore = stack.connects.size();

    EXPECT_TRUE(ConnectUnitBluetooth(ctx, 0));
    EXPECT_TRUE(ctx.bluetooth.connected());
    EXPECT_EQ(stack.connects.size(), connectsBefore + 1);
    // Another type only closes the socket.
    EXPECT_FALSE(ConnectUnitBluetooth(ctx, 1));
    EXPECT_FALSE(ctx.link.isOpen());
    EXPECT_EQ(stack.connects.size(), connectsBefore + 1);
    // A controller the last inquiry did not report.
    ctx.units[0].btAddress = QStringLiteral("00:1A:7D:DA:71:99");
    EXPECT_FALSE(ConnectUnitBluetooth(ctx, 0));
    EXPECT_EQ(ui.messageTexts().back(), "Zařízení nenalezeno");
}

TEST_F(DirectPathsTest, EndConfigurationOnTheUsbPortUsesTheSelectedController) {
    openUsb();
    listController();
    // Record 1 (ID 8) is selected, so the only message goes to ID 8, even though the scripted
    // controller answers as 7.
    ctx.units.appendFoundUnit(8, 50);
    ctx.selectedUnit = 1;
    EndConfigAllUnitsDirect(ctx);
    EXPECT_EQ(controller->heard, std::vector<Bytes>{withCheck({3, 8, 255, 8, 0, 5, 0})});
    EXPECT_EQ(ctx.accessLevel(), 0);

    // With an empty list only the access label is reset.
    ctx.units.clear();
    controller->heard.clear();
    ctx.setAccessLevel(5);
    EndConfigAllUnitsDirect(ctx);
    EXPECT_TRUE(controller->heard.empty());
    EXPECT_EQ(ctx.accessLevel(), 0);
}

TEST_F(DirectPathsTest, CardsThroughTheConfigurator) {
    auto t = std::make_unique<test::ScriptedTransport>(clock);
    test::ConfiguratorPeer configurator(*t, clock);
    ctx.link.attach(std::move(t));
    ctx.link.setAdapterKind(AdapterConfigurator);
    const size_t i = listController();
    std::vector<uint32_t> asked;
    bool silent = false;
    // Answers only command-27 requests of at least 12 bytes. The address comes from bytes 6 and 7,
    // least significant first. Each reply holds 32 bytes: 0xFF for address 1056 and 0x11
    // otherwise.
    configurator.onMessage = [&](const Bytes& m) {
        if (m.size() < 12 || m[5] != 27 || silent)
            return;
        const uint32_t address = m[6] | m[7] << 8;
        asked.push_back(address);
        std::vector<uint8_t> body{27, m[6], m[7], m[8], m[9], 32};
        body.resize(body.size() + 32, address == 1024 + 32 ? 0xFF : 0x11);
        configurator.unitSends(ArdelScriptedPeer::message(7, 7, body));
    };
    ui.progress().show();
    const ArdelSlotRead read = ReadArdel2015Cards(ctx, i, 3);
    // Three slots of 32 bytes from 1024. The 0xFF slot at 1056 is left out, which leaves two
    // entries, the second being slot 2 at 1088.
    EXPECT_EQ(asked, (std::vector<uint32_t>{1024, 1056, 1088}));
    EXPECT_EQ(read.status, 3);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[1].index, 2);
    EXPECT_EQ(read.entries[1].bytes, Bytes(32, 0x11));

    // A controller that stops answering ends the read; without StopCB nobody logs in again.
    silent = true;
    ctx.options.stopOnError = false;
    // With no replies, the read returns status 0 and asks nothing, neither a retry question nor a
    // password.
    EXPECT_EQ(ReadArdel2015Cards(ctx, i, 3).status, 0);
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.passwordRequests.empty());
}

// The Ardel 2015 USB port as the only adapter, so that "open again" finds it.
struct UsbPortSource final : AdapterSource {
    VirtualClock& clock;
    std::shared_ptr<Controller> controller;
    std::vector<std::unique_ptr<ArdelScriptedPeer>> peers;
    // Holds the clock and controller so that each open can build a new transport and peer.
    UsbPortSource(VirtualClock& c, std::shared_ptr<Controller> ctl) : clock(c), controller(std::move(ctl)) {}
    // A single adapter entry, so that selecting index 0 always opens this port.
    std::vector<AdapterInfo> list() override {
        return {{QStringLiteral("Pristupovy system v.2"), true, QStringLiteral("test:0")}};
    }
    // Each open builds a fresh transport and peer joined to the same controller and reports Ok;
    // `peers` therefore counts the opens.
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        auto t = std::make_unique<test::ScriptedTransport>(clock);
        auto p = std::make_unique<ArdelScriptedPeer>(*t, ArdelScriptedPeer::Wire::Raw);
        auto c = controller;
        p->respond = [c](const Bytes& m) { return (*c)(m); };
        peers.push_back(std::move(p));
        status = FtStatus::Ok;
        return t;
    }
};

TEST_F(DirectPathsTest, UsbPortIsIdentifiedByTheControllersVersion) {
    auto source = std::make_unique<UsbPortSource>(clock, controller);
    UsbPortSource* port = source.get();
    ctx.catalog.addSource(std::move(source));
    ctx.devices.setSettlingWait(false);
    ctx.devices.DeviceListTimerTimer();
    const struct {
        uint8_t day, month, year;
        bool oldFirmware;
    } cases[] = {{14, 6, 18, false}, {13, 6, 18, true}, {1, 1, 19, false}, {31, 12, 17, true}};
    for (const auto& c : cases) {
        ui.messages.clear();
        controller->versionDay = c.day;
        controller->versionMonth = c.month;
        controller->versionYear = c.year;
        ctx.devices.DeviceSelectChange(0);
        EXPECT_EQ(ctx.link.adapterKind(), AdapterArdel2015Usb);
        EXPECT_EQ(ctx.devices.infoText(),
                  QStringLiteral("Verze:%1.%2.%3").arg(c.day).arg(c.month).arg(2000 + c.year));
        EXPECT_EQ(ui.messageTexts().size(), c.oldFirmware ? 1 : 0) << int(c.day);
        if (c.oldFirmware) {
            EXPECT_TRUE(ui.messageTexts()[0].startsWith("Starý firmware v Ardel."));
        }
    }
    // Each of the four selections opened the port again.
    EXPECT_EQ(port->peers.size(), 4u);

    // A port whose controller does not answer is closed again.
    controller->answerVersion = false;
    ui.messages.clear();
    ctx.devices.DeviceSelectChange(0);
    EXPECT_EQ(ctx.link.adapterKind(), AdapterNone);
    EXPECT_FALSE(ctx.link.isOpen());
    EXPECT_TRUE(ui.messageTexts()[0].startsWith("Chyba - Přístupový systém nenalezen"));
}

TEST_F(DirectPathsTest, WriteAllWritesTheSelectedControllerWithRetries) {
    ctx.catalog.addSource(std::make_unique<UsbPortSource>(clock, controller));
    ctx.devices.setSettlingWait(false);
    ctx.devices.DeviceListTimerTimer();
    ctx.devices.DeviceSelectChange(0);
    ASSERT_EQ(ctx.link.adapterKind(), AdapterArdel2015Usb);
    EXPECT_EQ(ctx.devices.infoText(), "Verze:1.5.2024");
    listController();

    std::vector<QString> calls;
    int configTries = 0;
    Ardel2015Parts parts;
    // Card writes succeed. The config write fails while configTries is at most 1, so on the first
    // run it fails once and then passes after Yes. autoEnd then sends the end message to ID 7.
    parts.plug({}, [&](DeviceContext&, UnitList&, size_t, UnitPart part) {
        if (part == UnitPart::Cards) {
            calls.push_back("cards");
            return true;
        }
        calls.push_back("config");
        return ++configTries > 1;
    });
    ctx.options.autoEnd = true;
    ui.answers = {Answer::Yes};
    controller->heard.clear();
    const bool done = WriteAllUnitsArdel2015Usb(ctx);
    EXPECT_EQ(calls, (std::vector<QString>{"config", "config", "cards"}));
    EXPECT_EQ(ui.questions, QStringList{"Chyba při zápisu konfigurace. Opakovat?"});
    EXPECT_EQ(controller->heardOf(3, 5).back(), withCheck({3, 7, 255, 8, 0, 5, 0}));
    EXPECT_TRUE(done);

    // No goes on with the cards, but the write did not succeed.
    calls.clear();
    // At -10, every config attempt in the runs below fails. No skips the retry and goes on to the
    // cards, but the run reports failure; Abort stops before the cards.
    configTries = -10;
    ui.answers = {Answer::No};
    const bool doneAfterNo = WriteAllUnitsArdel2015Usb(ctx);
    EXPECT_EQ(calls, (std::vector<QString>{"config", "cards"}));
    EXPECT_FALSE(doneAfterNo);

    // Abort ends before the cards.
    calls.clear();
    ui.answers = {Answer::Abort};
    WriteAllUnitsArdel2015Usb(ctx);
    EXPECT_EQ(calls, std::vector<QString>{"config"});
}

TEST_F(DirectPathsTest, WriteAllWithoutTheControllersRoutinesSaysSo) {
    ctx.catalog.addSource(std::make_unique<UsbPortSource>(clock, controller));
    ctx.devices.setSettlingWait(false);
    ctx.devices.DeviceListTimerTimer();
    ctx.devices.DeviceSelectChange(0);
    listController();
    ctx.options.autoEnd = true;
    controller->heard.clear();
    // With no routines plugged in, both the configuration and the card write report that they are
    // not available, and the run reports failure.
    const bool done = WriteAllUnitsArdel2015Usb(ctx);
    EXPECT_EQ(
        ui.messageTexts(),
        (QStringList{"Zařízení 7 (Přístupový systém v.2): zápis tohoto typu zatím není k dispozici, zařízení "
                     "nebylo zapsáno.",
                     "Zařízení 7: zápis karet zatím není k dispozici, karty nebyly zapsány."}));
    EXPECT_FALSE(done);
}

} // namespace
} // namespace vesk
