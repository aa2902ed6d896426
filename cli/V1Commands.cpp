/*
 * The v1 command dispatches one of three actions on a first-generation controller reached over its
 * own USB adapter. Every action opens the port through openV1Port, which prefers the kArdelV1 item
 * and rejects any other adapter kind with a refusal dialog. version prints the firmware version
 * and card capacity and warns about unsupported firmware. unlock obtains the password before the
 * port is opened. supermode reads its key file before opening the port, so input problems are
 * reported without touching the link.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "link/ArdelV1Protocol.h"
#include "cipher/SuperModeKey.h"

namespace vesk::cli {

namespace {

const QString kGenericRefusal =
    QStringLiteral("Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware.");

// Opens the controller's USB port (the first one listed unless --adapter names another).
bool openV1Port(Session& s, const QString& refusal) {
    // kArdelV1 is passed as the preferred description prefix, so it only matters when --adapter is
    // absent.
    if (!s.openAdapter(adapter::kArdelV1)) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return false;
    }
    // Tested for equality: as a bit mask, kinds 5 and 6 share the bit of kind 4.
    if (s.link.adapterKind() != AdapterArdelV1Usb) {
        // The refusal goes through the dialog interface, which prints it on stderr.
        s.ui.showError(refusal);
        return false;
    }
    return true;
}

int version(Session& s) {
    if (!openV1Port(s, kGenericRefusal))
        return ExitFailed;
    // An empty result means the controller gave no readable answer.
    const std::optional<V1Version> v = QueryV1Version(s.link);
    if (!v) {
        s.ui.showError(QStringLiteral("Čtení dat selhalo"));
        return ExitFailed;
    }
    s.print(QStringLiteral("Verze: ") + v->text());
    s.print(QStringLiteral("Kapacita: %1 karet").arg(v->capacity));
    // Unsupported firmware only adds a warning; the command still exits with success.
    if (!v->supported())
        s.ui.showWarning(
            QStringLiteral("Nekompatibilní verze firmware (Verze:") + v->text() +
            QStringLiteral(")!\r\nJsou možná dvě řešení:\r\na) Použijte starší ovládací program\r\n"
                           "b) Proveďte upgrade firmwaru na verzi 13.8.2012 a novější"));
    return ExitOk;
}

int unlock(Session& s) {
    // The password is asked for before the port is opened, so a typing user holds up no link.
    std::optional<QString> password;
    // A false result ends the command here; a true result with no value means no password was
    // given.
    if (!GivenPassword(s, password))
        return ExitFailed;
    if (!password) {
        // In a batch run askPassword returns nothing, which leads to the usage error below.
        if (const std::optional<PasswordReply> typed = s.ui.askPassword({}))
            password = typed->password;
        if (!password) {
            s.printError(
                QStringLiteral("Heslo zadejte na terminálu, volbou --password-file nebo --password"));
            return ExitUsage;
        }
    }
    if (!openV1Port(s, QStringLiteral("Tato funkce je určena jen pro přístup do Ardel pomocí USB")))
        return ExitFailed;
    // Only Cancelled gets a message here; Failed and NoLink fall through to a plain failure exit.
    switch (UnlockV1WithPrompt(s.link, s.ui, *password)) {
    case V1UnlockResult::Unlocked:
        s.print(QStringLiteral("Odemčeno"));
        return ExitOk;
    case V1UnlockResult::Cancelled:
        s.printError(QStringLiteral("Špatné heslo"));
        return ExitFailed;
    case V1UnlockResult::Failed:
    case V1UnlockResult::NoLink:
        break;
    }
    return ExitFailed;
}

int superMode(Session& s) {
    // --supermode-key overrides the default path from SuperModeKeyPath.
    const QString path =
        s.options.superModeKeyPath.isEmpty() ? SuperModeKeyPath() : s.options.superModeKeyPath;
    // Without a key nothing is sent, as in the window; here the user learns why.
    const std::optional<MaintenanceKey> key = ReadSuperModeKey(path);
    if (!key) {
        s.printError(
            SuperModeKeyFileExists(path)
                ? QStringLiteral("Soubor %1 neobsahuje na prvním řádku 16 čísel oddělených čárkou").arg(path)
                : QStringLiteral("Soubor %1 neexistuje").arg(path));
        return ExitFailed;
    }
    if (!openV1Port(s, kGenericRefusal))
        return ExitFailed;
    if (!EnterV1SuperMode(s.link, *key)) {
        s.ui.showError(QStringLiteral("Nemáte oprávnění"));
        return ExitFailed;
    }
    s.print(QStringLiteral("SuperMode povolen"));
    return ExitOk;
}

int v1(Session& s, const QStringList& args) {
    // Anything but exactly one argument leaves sub empty and ends in the usage message.
    const QString sub = args.size() == 1 ? args[0] : QString();
    if (sub == QLatin1String("version"))
        return version(s);
    if (sub == QLatin1String("unlock"))
        return unlock(s);
    if (sub == QLatin1String("supermode"))
        return superMode(s);
    s.printError(QStringLiteral("Použití: veskctl v1 version|unlock|supermode"));
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"v1", "version|unlock|supermode",
     "řídicí jednotka Ardel v.1 na vlastním USB (--adapter \"Pristupovy system v.1\"):\n"
     "      version    verze firmware a kapacita karet\n"
     "      unlock     odemkne heslem (zadá se na terminálu bez opisu, --password-file\n"
     "                 nebo --password)\n"
     "      supermode  SuperMode klíčem ze SuperMode.txt v pracovním adresáři (--supermode-key)",
     v1},
};

} // namespace

std::span<const Command> V1Commands() {
    return kCommands;
}

} // namespace vesk::cli
