/*
 * Runs the login and super-mode routines against the demo installation's simulated controllers and
 * reader, after FastSearch in SetUp has listed the units. The tests set a record's password or a
 * simulated unit's password, queue replies for the password prompt, and read back the access level
 * and the questions, prompts and messages the UI received. The super-mode fixture switches to a
 * temporary current directory so each test can write its own SuperMode.txt key line, and it
 * restores the previous directory in TearDown.
 */
#include "support/DemoConfiguratorFixture.h"
#include "session/Login.h"
#include "shell/ShellOperations.h"
#include "link/UnitTypes.h"
#include "support/QtPrint.h"
#include "controllers/ControllerAccess.h"
#include "session/PrepareUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Logins against the demo installation's controllers and readers, which hold the factory password
// and code table (the RFID reader "kancl2024").
struct DemoLogin : test::DemoConfiguratorTest {
    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        ASSERT_TRUE(FastSearch(ctx, 1, 255));
        ui.messages.clear();
        ui.progress_.show();
    }
};

TEST_F(DemoLogin, ControllersGrantFullAccessToTheirPassword) {
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        ctx.setAccessLevel(0);
        EXPECT_TRUE(GetRights(ctx, indexOf(id), 5));
        // Masks off the top bit so that only the level in the low seven bits is compared.
        EXPECT_GE(ctx.accessLevel() & 0x7F, 5);
        EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join('\n').toStdString();
        EXPECT_TRUE(ui.passwordRequests.empty());
    }
}

TEST_F(DemoLogin, WrongPasswordIsAskedForAgain) {
    const size_t i = indexOf(1);
    ctx.units[i].password = QStringLiteral("spatne");
    // After the wrong record password is refused, the queued prompt reply supplies the right one.
    ui.passwords.push_back(PasswordReply{QStringLiteral("tamprel"), std::nullopt});
    EXPECT_TRUE(GetRights(ctx, i, 5));
    EXPECT_EQ(ui.passwordRequests.size(), 1u);
    // The accepted reply is stored in the unit record.
    EXPECT_EQ(ctx.units[i].password, QStringLiteral("tamprel"));

    // Without "Stop při chybě" the login just fails.
    simUnit(1).setPassword("jine");
    // The simulated unit now holds a different password, and configuration is ended before the
    // next login.
    EndConfigAllUnits(ctx);
    ctx.options.stopOnError = false;
    ui.questions.clear();
    EXPECT_FALSE(GetRights(ctx, i, 5));
    // With stopOnError off there is no question, and the level falls to 0.
    EXPECT_EQ(ctx.accessLevel(), 0);
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(DemoLogin, ReaderLoginWithTheReadersPassword) {
    QString password = QStringLiteral("kancl2024");
    // The reader is prepared with its password before the login.
    ASSERT_TRUE(PrepareUnit(ctx, 10, UnitRfidReader, password));
    LoginKey key{};
    EXPECT_GT(ReaderLogin(ctx, 10, password, true, &key), 0);
    // The key the login hands back is also kept in ctx.loginKey.
    EXPECT_EQ(ctx.loginKey, key);
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();

    EXPECT_EQ(ReaderLogin(ctx, 10, QStringLiteral("spatne"), true), 0);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Přístup zamítnut")});
}

TEST_F(DemoLogin, CardLevelPasswordGrantsTheCardLevel) {
    // The version 1 controller holds no level without a login; "karty" grants level 3.
    const size_t i = indexOf(2);
    ctx.units[i].password = QStringLiteral("karty");
    EXPECT_TRUE(GetRights(ctx, i, 3));
    EXPECT_EQ(ctx.accessLevel() & 0x7F, 3);
    EXPECT_EQ(DeviceContext::accessLevelText(ctx.accessLevel()), QStringLiteral("Přístup - karty"));

    // Full access is more than that password gives.
    EndConfigAllUnits(ctx);
    ctx.options.stopOnError = false;
    // Asking for level 5 with a password that grants 3 fails and leaves the level at 0.
    EXPECT_FALSE(GetRights(ctx, i, 5));
    EXPECT_EQ(ctx.accessLevel(), 0);
}

struct DemoSuperMode : DemoLogin {
    QTemporaryDir dir;
    // Captured at construction, before SetUp changes the directory.
    QString previous = QDir::currentPath();
    void SetUp() override {
        DemoLogin::SetUp();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }
    // Writes one key line, ended by CRLF, to SuperMode.txt in the temporary directory.
    void keyLine(const char* line) {
        QFile f(QStringLiteral("SuperMode.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line);
        f.write("\r\n");
    }
};

TEST_F(DemoSuperMode, BothControllersGrantItToTheMaintenanceKey) {
    keyLine("7,13,42,99,128,200,3,77,18,250,61,5,190,33,88,144");
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        ctx.setAccessLevel(0);
        EXPECT_TRUE(EnterSuperMode(ctx, indexOf(id)));
        // Super mode is level 90.
        EXPECT_EQ(ctx.accessLevel(), 90);
    }
}

TEST_F(DemoSuperMode, AnotherKeyIsRefusedAndTheLevelStays) {
    keyLine("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    ctx.setAccessLevel(5);
    EXPECT_FALSE(EnterSuperMode(ctx, indexOf(1)));
    EXPECT_FALSE(EnterSuperMode(ctx, indexOf(2)));
    // Both refusals leave the earlier level 5 as it was.
    EXPECT_EQ(ctx.accessLevel(), 5);
}

} // namespace
} // namespace vesk
