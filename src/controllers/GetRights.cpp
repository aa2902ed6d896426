#include "base/Utf8KeepingBytes.h"
#include "cipher/Cipher.h"
#include "controllers/ControllerAccess.h"
#include "controllers/DirectLinkPaths.h"
#include "link/AdapterKinds.h"
#include "link/BusWaitHelpers.h"
#include "link/UnitTypes.h"
#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"
#include "session/Login.h"
#include "session/SessionQuestions.h"

#include <array>
#include <optional>

namespace vesk {

namespace {

constexpr int kLevelMask = bus::login::kLevelMask;
constexpr int kVerifyBit = 0x80;
constexpr int kV1NameAddress = 32;
constexpr int kV1NameBytes = 16;

bool answersLevel(const Reply& m) {
    return m[5] == bus::login::kGranted;
}

// The controller login of one record, step by step.
class Rights {
public:
    Rights(DeviceContext& ctx, TSeznamZarizeni& unit, int required)
        : ctx_(ctx), bus_(ctx.bus), unit_(unit), u_(unit.id), r_(required) {}

    bool run() {
        ctx_.ui.progress().setCaption(QStringLiteral("Získávám oprávnění"));
        ctx_.setAccessLevel(0);
        if (!enterConfiguration())
            return false;
        exchangeCredentials();
        for (;;) {
            std::optional<int> level = askLevel();
            if (!level)
                return refuse();
            if ((*level & kLevelMask) >= r_) {
                if (!(*level & kVerifyBit))
                    return true;
                const std::optional<bool> same = verifyCodeTable();
                if (!same)
                    return refuse();
                if (*same) {
                    copyCurrentCodeTable(ctx_.currentCodeTable, unit_);
                    ctx_.setAccessLevel(*level);
                    return true;
                }
                if (ctx_.options.stopOnError && !askForPassword())
                    return refuse();
                level = 0;
                ctx_.setAccessLevel(0);
            }
            // The password login is for a level above the one the controller gives on its own.
            if (r_ < (*level & 0x0F))
                return false;
            switch (passwordLogin()) {
            case Outcome::Granted:
                return true;
            case Outcome::AgainFromLevel:
                continue;
            case Outcome::Refused:
                return refuse();
            }
        }
    }

private:
    enum class Outcome { Granted, AgainFromLevel, Refused };

    bool refuse() {
        ctx_.setAccessLevel(0);
        return false;
    }

    // The credentials window; OK gives the record the typed password (and a chosen code table).
    bool askForPassword() {
        const CodeTable before = ctx_.currentCodeTable;
        const std::optional<QString> typed =
            AskCredentials(ctx_, unit_.password, ctx_.link.adapterKind() == AdapterConfigurator);
        if (!typed)
            return false;
        unit_.password = *typed;
        if (ctx_.currentCodeTable != before)
            copyCurrentCodeTable(ctx_.currentCodeTable, unit_);
        return true;
    }

    bool enterConfiguration() {
        int r = bus_.EnterConfig(u_);
        while (r != BusOk) {
            if (r == BusPasswordNeeded) {
                r = bus_.LoginUnit(u_, encodeUtf8KeepingBytes(unit_.password));
                if (r != BusPasswordNeeded)
                    continue;
                if (!ctx_.options.stopOnError)
                    return false;
                if (!askForPassword()) {
                    ctx_.ui.showError(QStringLiteral("Chyba při inicializaci konfiguračního režimu"));
                    return false;
                }
                continue; // the login again, with the new password
            }
            if (!AskRetry(ctx_, NoAnswerQuestion(u_, 0)))
                return false;
            r = bus_.EnterConfig(u_);
        }
        return true;
    }

    void exchangeCredentials() {
        if (unit_.password.isEmpty())
            unit_.password = ctx_.currentPassword;
        else
            ctx_.currentPassword = unit_.password;
        if (codeTableIsZero(unit_))
            copyCurrentCodeTable(ctx_.currentCodeTable, unit_);
        else
            takeUnitCodeTable(unit_, ctx_.currentCodeTable);
    }

    // Short command 5 with the wanted level -> [3, 255, unit, N, x, 5, level, ...]. Asking changes
    // nothing, so a lost answer is asked for again before the user is.
    std::optional<int> askLevel() {
        for (;;) {
            bool receipted = false;
            Reply m;
            for (int send = 0; send < Bus::kQuerySends; ++send) {
                receipted = bus_.SendShortCommand(u_, bus::shortcmd::kLevel, static_cast<uint8_t>(r_));
                if (!receipted)
                    break;
                if (WaitMessageWhere(bus_, bus::kTypeShortCommand, u_, 150, m, answersLevel)) {
                    ctx_.setAccessLevel(m[6]);
                    return m[6];
                }
                if (!ctx_.link.ready())
                    break;
            }
            if (AskRetry(ctx_, NoAnswerQuestion(u_, receipted ? 2 : 1)))
                continue;
            return std::nullopt;
        }
    }

    // Short command 3 -> [4, 255, unit, N, x, y, 3, 8 random bytes, ...]: the login key. The
    // questions of the two steps are (first, first + 1).
    std::optional<LoginKey> challenge(int firstStep) {
        for (;;) {
            if (!bus_.SendShortCommand(u_, bus::shortcmd::kChallenge, static_cast<uint8_t>(r_))) {
                if (AskRetry(ctx_, NoAnswerQuestion(u_, firstStep)))
                    continue;
                return std::nullopt;
            }
            Reply m;
            if (!WaitMessageWhere(bus_, bus::kTypeBlock, u_, 150, m, IsChallenge)) {
                if (AskRetry(ctx_, NoAnswerQuestion(u_, firstStep + 1)))
                    continue;
                return std::nullopt;
            }
            const LoginKey key = ChallengeOf(m);
            ctx_.loginKey = key;
            return key;
        }
    }

    // The controller granted the level on condition that it deciphers as we do: nothing when the
    // user gave up, else whether the code tables agree.
    std::optional<bool> verifyCodeTable() {
        const std::optional<LoginKey> key = challenge(3);
        if (!key)
            return std::nullopt;
        if (unit_.type == UnitArdelV1)
            return v1HoldsOurName(*key);
        if (unit_.type == UnitArdel2015)
            return v2DeciphersAsWe(*key);
        return false;
    }

    // Version 1: the description at EEPROM 32 comes enciphered with the login key.
    bool v1HoldsOurName(const LoginKey& key) {
        std::array<uint8_t, kV1NameBytes> bytes{};
        if (ReadEepromBlocks(bus_, u_, kV1NameAddress, bytes, 8) < kV1NameBytes)
            return false;
        DecipherBlock(ctx_.currentCodeTable, key, bytes, kThreePassSteps16);
        const QByteArray name = unit_.name.toLatin1().left(kV1NameBytes);
        for (qsizetype i = 0; i < name.size(); ++i)
            if (bytes[static_cast<size_t>(i)] != static_cast<uint8_t>(name[i]))
                return false;
        return true;
    }

    // Version 2: short command 26 brings 16 plain bytes (7..22) and the same enciphered (23..38).
    bool v2DeciphersAsWe(const LoginKey& key) {
        Reply m;
        if (!bus_.SendShortCommand(u_, bus::shortcmd::kCipherCheck, 0) ||
            !WaitMessageWhere(bus_, bus::kTypeBlock, u_, 300, m,
                              [](const Reply& r) { return r[6] == bus::block::kCipherCheck; }))
            return false;
        if (std::min<size_t>(m.length(), m.size()) < 40)
            return false;
        std::array<uint8_t, 16> enciphered{};
        for (size_t i = 0; i < enciphered.size(); ++i)
            enciphered[i] = m[23 + i];
        DecipherBlock(ctx_.currentCodeTable, key, enciphered, kLoginSteps);
        for (size_t i = 0; i < enciphered.size(); ++i)
            if (enciphered[i] != m[7 + i])
                return false;
        return true;
    }

    // The password, zero-padded to 16 bytes and enciphered with the unit's challenge:
    // [4, unit, 255, 24, 0, 17, 5, 16 bytes, check] -> [3, 255, unit, N, x, 5, level, ...].
    Outcome passwordLogin() {
        ctx_.setAccessLevel(0);
        const std::optional<LoginKey> key = challenge(5);
        if (!key)
            return Outcome::Refused;
        const auto response = LoginResponseBlock(ctx_.currentCodeTable, *key, ctx_.currentPassword);
        bus_.SendBusMessage(MakeKeyMessage(u_, bus::block::kKey, response), frame::kReceiptOnly);
        Reply r;
        bus_.WaitReply(reply::kReceipt, 150, r);
        Reply m;
        if (bus_.WaitMessage(bus::kTypeShortCommand, u_, 150, m)) {
            if (m[5] == bus::login::kRefused) {
                if (!ctx_.options.stopOnError || !askForPassword())
                    return Outcome::Refused;
                return Outcome::AgainFromLevel;
            }
            // A login grants the level the unit holds the password for; any level the caller
            // asked for or more will do.
            if (m[5] == bus::login::kGranted && (m[6] & kLevelMask) >= r_) {
                ctx_.setAccessLevel(m[6]);
                return Outcome::Granted;
            }
        }
        if (AskRetry(ctx_, NoAnswerQuestion(u_, 7)))
            return Outcome::AgainFromLevel;
        return Outcome::Refused;
    }

    DeviceContext& ctx_;
    Bus& bus_;
    TSeznamZarizeni& unit_;
    int u_;
    int r_;
};

} // namespace

bool GetRights(DeviceContext& ctx, size_t index, int requiredLevel) {
    if (index >= ctx.units.size())
        return false;
    const int kind = ctx.link.adapterKind();
    // The Ardel 2015 direct link has a login of its own.
    if (kind == AdapterArdel2015Usb || (kind == AdapterBluetooth && ctx.units[index].type == UnitArdel2015))
        return GetRightsDirect(ctx, index, requiredLevel);
    if ((kind == AdapterConfigurator || kind == AdapterArdelV1Usb) && !ctx.link.isOpen()) {
        if (!ctx.devices.FindHardware() || !ctx.link.isOpen())
            return false;
    }
    // The login speaks bus messages: only the configurator carries them.
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui) ||
        ctx.link.adapterKind() != AdapterConfigurator)
        return false;
    return Rights(ctx, ctx.units[index], requiredLevel).run();
}

} // namespace vesk
