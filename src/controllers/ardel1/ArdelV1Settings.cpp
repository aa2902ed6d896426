/*
 * Translates the version 1 controller's configuration between the unit record, a fixed byte block
 * and the texts of the settings window. EncodeV1Settings and the decode functions map the record
 * to the block: thirteen numbers in bytes 0..12, password at 16..31 and description at 32..47.
 * ArdelV1Fields is the shared field table, with ranges, messages and control names, that both
 * CheckV1SettingsRecord and CheckV1Settings use for their refusals. CheckV1Settings parses the
 * window's texts into a copy of the old record, and V1SettingsTexts produces those texts back from
 * a record.
 */
#include "controllers/ardel1/ArdelV1Settings.h"

#include "base/NumberText.h"
#include "base/RangeValue.h"
#include "base/Utf8KeepingBytes.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "unitlist/UnitList.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vesk {

namespace {

using K = TKonfigurace;

QByteArray blockText(const V1SettingsBlock& b, int at, int n) {
    return QByteArray(reinterpret_cast<const char*>(b.data()) + at, n);
}

void putText(V1SettingsBlock& b, int at, const QByteArray& bytes) {
    // At most 16 bytes are copied, so a longer text is cut; a shorter one leaves the zero bytes
    // already in the block after it.
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 16), b.begin() + at);
}

std::optional<int32_t> unsignedIn(const QString& text, int32_t min, int32_t max) {
    // Surrounding whitespace is trimmed, and the accepted range is passed to parseNumber, so an
    // out-of-range value comes back empty just like text that is not a number.
    if (const std::optional<int64_t> v = parseNumber(QStringView(text).trimmed(), min, max))
        return static_cast<int32_t>(*v);
    return std::nullopt;
}

// A time typed in seconds, stored in tenths: the typed number × 10 rounded, then compared.
std::optional<int32_t> tenthsIn(const QString& text, int32_t min, int32_t max) {
    const std::optional<double> v = parseRangeFloat(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // Rounding happens before the range test: "2.5" becomes 25, while "0.04" rounds to 0 and fails
    // a minimum of 1.
    const double tenths = std::round(*v * 10.0);
    if (tenths < min || tenths > max)
        return std::nullopt;
    return static_cast<int32_t>(tenths);
}

QString tenthsText(int32_t tenths) {
    // The reverse of tenthsIn with one decimal: 30 is shown as 3.0.
    return formatFixed(tenths / 10.0, 1);
}

} // namespace

TKonfigurace DefaultV1Settings(int unitId, const QString& description, const QString& password) {
    // Members not set here keep TKonfigurace's own defaults. The proximity values satisfy the
    // cross-field rules of CheckV1SettingsRecord: on 15 is not above measuring 20, and off 5 is
    // below on 15.
    TKonfigurace k;
    k.DevID = unitId;
    k.CasZamku = 30;
    k.CasPriblizeni = 20;
    k.PriblizeniOn = 15;
    k.PriblizeniOff = 5;
    k.CasPodsvetleni = 30;
    k.Config1 = 123;
    k.Config2 = 3;
    k.Nesmazatelnych = 2;
    k.KPopis = description;
    k.KHeslo = password;
    return k;
}

V1SettingsBlock EncodeV1Settings(const TKonfigurace& k) {
    // Value-initialised, so bytes 13..15 and any unused text bytes go out as zero.
    V1SettingsBlock b{};
    const int32_t numbers[] = {
        k.DevID,          k.CasZamku,      k.CasPriblizeni,    k.PriblizeniOn, k.PriblizeniOff,
        k.CasPodsvetleni, k.Config1,       k.Config2,          k.OznamID,      k.Nesmazatelnych,
        k.AutoOpen,       k.AutoOpenSound, k.MasterModeTimeout};
    for (size_t i = 0; i < std::size(numbers); ++i)
        b[i] = static_cast<uint8_t>(numbers[i] & 0xFF);
    // The password is compared as the login sends it: its first 16 bytes.
    putText(b, 16, encodeUtf8KeepingBytes(k.KHeslo).left(16));
    putText(b, 32, Utf8Prefix(k.KPopis, 16));
    return b;
}

void DecodeV1SettingsNumbers(const V1SettingsBlock& b, TKonfigurace& k) {
    // Each field receives its byte as 0..255; bytes 13..15 and the texts are left alone here,
    // because password and description are decoded by their own functions.
    int32_t* fields[] = {
        &k.DevID,          &k.CasZamku,      &k.CasPriblizeni,    &k.PriblizeniOn, &k.PriblizeniOff,
        &k.CasPodsvetleni, &k.Config1,       &k.Config2,          &k.OznamID,      &k.Nesmazatelnych,
        &k.AutoOpen,       &k.AutoOpenSound, &k.MasterModeTimeout};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = b[i];
}

QString V1PasswordFromBusBlock(const V1SettingsBlock& b) {
    QByteArray out;
    // Every byte of 31 or below is dropped wherever it occurs, not just trailing padding, so zero
    // bytes in the middle vanish without cutting the text short.
    for (int i = 16; i < 32; ++i)
        if (b[i] > 31)
            out += static_cast<char>(b[i]);
    return decodeUtf8KeepingBytes(out);
}

QString V1PasswordFromUsbBlock(const V1SettingsBlock& b) {
    // A first password byte of 255 gives an empty password; otherwise the text runs up to the
    // first zero byte, or all 16 bytes when there is none.
    if (b[16] == 255)
        return {};
    const QByteArray bytes = blockText(b, 16, 16);
    return decodeUtf8KeepingBytes(bytes.left(bytes.indexOf('\0') < 0 ? 16 : bytes.indexOf('\0')));
}

QString V1DescriptionFromBlock(const V1SettingsBlock& b) {
    const QByteArray bytes = blockText(b, 32, 16);
    return decodeUtf8KeepingBytes(bytes.left(bytes.indexOf('\0') < 0 ? 16 : bytes.indexOf('\0')));
}

const FieldTable<TKonfigurace>& ArdelV1Fields() {
    // Built once on first use; the table is shared by the record check, the window check and the
    // refusals' control names. Times marked decimals(1) are stored in tenths, so 1..255 means
    // 0.1..25.5 seconds.
    static const FieldTable<K> table = [] {
        // Makes a getter and setter pair for a text member; the setter counts the text's encoded
        // bytes and returns the message without assigning when it exceeds maxBytes, leaving the
        // record unchanged.
        auto text = [](QString K::*member, int maxBytes) {
            return std::make_pair(
                std::function<QString(const K&)>([member](const K& k) { return k.*member; }),
                std::function<std::optional<QString>(QStringView, K&)>(
                    [member, maxBytes](QStringView v, K& k) -> std::optional<QString> {
                        if (encodeUtf8KeepingBytes(v).size() > maxBytes)
                            return QStringLiteral("Text je delší než %1 bajtů").arg(maxBytes);
                        k.*member = v.toString();
                        return std::nullopt;
                    }));
        };
        const auto popis = text(&K::KPopis, 16);
        const auto heslo = text(&K::KHeslo, 16);
        FieldTable<K> t;
        t.number("DevID", &K::DevID, 1, 254, "ID jednotky")
            .message("Nesprávně zadané DevID (1 - 254)")
            .control("DevIDEdit")
            .number("Cas zamku", &K::CasZamku, 1, 255, "Čas zámku [s]")
            .decimals(1)
            .message("Nesprávně zadaný čas zámku (0.1 - 25.5)")
            .control("CasZamkuEdit")
            .number("Cas priblizeni", &K::CasPriblizeni, 5, 255, "Čas měření přiblížení")
            .message("Nesprávně zadaný čas měření přiblízení (5 - 255)")
            .control("PriblizeniEdit")
            .number("Priblizeni on", &K::PriblizeniOn, 6, 255, "Čas zapnutí podsvětlení")
            .message("Nesprávně zadaný čas zapnutí podsvětlení (6 - Čas měření přiblížení)")
            .control("PriblizeniOnEdit")
            .number("Priblizeni off", &K::PriblizeniOff, 5, 254, "Čas vypnutí podsvětlení")
            .message("Nesprávně zadaný čas vypnutí podsvětlení (5 - Čas zapnutí podsvětlení-1)")
            .control("PriblizeniOffEdit")
            .number("Cas podsvetleni", &K::CasPodsvetleni, 1, 255, "Čas podsvětlení [s]")
            .message("Nesprávně zadaný čas podsvětlení (1 - 255)")
            .control("PodsvetleniEdit")
            .flags("Config1", &K::Config1, 0, 255,
                   {{"OznamIDCB", V1ReportId},
                    {"OznamNameCB", V1ReportName},
                    {"CodedCB", V1Coded},
                    {"AutoOpenCB", V1OpenDoor},
                    {"EnableAccessCB", V1RemoteAccess},
                    {"InfoSenzorCB", V1SensorInfo}})
            .flags("Config2", &K::Config2, 0, 255,
                   {{"SaveIDCB", V1SaveId},
                    {"SaveExtCB", V1SaveExternal},
                    {"OdchodICB", V1ExitInsteadOfIButton},
                    {"OdchodCCB", V1ExitInsteadOfRfid}})
            .number("OznamID", &K::OznamID, 0, 255, "Oznamovat")
            .message("Nesprávně zadané oznamování (0 - 255)")
            .control("OznamEdit")
            .number("Nesmazatelnych", &K::Nesmazatelnych, 0, 255, "Nesmazatelných karet")
            .message("Nesprávně zadaný počet nesmazatelných karet (0 - 255)")
            .control("NesmazEdit")
            .number("AutoOpen", &K::AutoOpen, 0, 255, "Nouzové otevření")
            .decimals(1)
            .message("Nesprávně zadaná doba nouzového otevření (0 - 25.5)")
            .control("AutoOpenEdit")
            .number("AutoOpenSound", &K::AutoOpenSound, 0, 255, "Zvuk nouzového otevření")
            .message("Nesprávně zadaný zvuk pro nouzové otevření (0 - 255)")
            .control("SoundAOEdit")
            .number("MasterModeTimeout", &K::MasterModeTimeout, 0, 255, "Čas master módu [min]")
            .message("Nesprávně zadaný čas konce master módu (0 - 255)")
            .control("MasterModeEdit")
            .custom(
                "KPopis", "Popis", popis.first, popis.second,
                [](IniKeyWriter& w, const K& k) { w.text(QStringLiteral("KPopis"), k.KPopis); },
                [](IniKeyReader& r, K& k) { r.text(QStringLiteral("KPopis"), k.KPopis, QString()); })
            .control("PopisEdit")
            .custom(
                "KHeslo", "Heslo", heslo.first, heslo.second,
                [](IniKeyWriter& w, const K& k) { w.text(QStringLiteral("KHeslo"), k.KHeslo); },
                [](IniKeyReader& r, K& k) { r.text(QStringLiteral("KHeslo"), k.KHeslo, QString()); })
            .control("HesloEdit")
            .secret();
        return t;
    }();
    return table;
}

std::optional<QString> CheckV1SettingsRecord(const TKonfigurace& k) {
    // The first numeric field outside its table range wins; the cross-field rules are checked only
    // after every number passed its own range.
    for (const auto& f : ArdelV1Fields().fields())
        if (f.isNumber() && (k.*f.member < f.min || k.*f.member > f.max))
            return shownRangeError(f);
    // Example: measuring 20, on 15, off 15 fails here on off, because off must be strictly below
    // on.
    if (k.PriblizeniOn > k.CasPriblizeni)
        return ArdelV1Fields().find(u"Priblizeni on")->message;
    if (k.PriblizeniOff >= k.PriblizeniOn)
        return ArdelV1Fields().find(u"Priblizeni off")->message;
    return std::nullopt;
}

std::variant<TKonfigurace, V1SettingsRefusal>
CheckV1Settings(const V1SettingsInput& in, const TKonfigurace& old, int currentId, const UnitList& units) {
    const auto& table = ArdelV1Fields();
    auto refuse = [&](const char* key) {
        const auto* f = table.find(QString::fromUtf8(key));
        return V1SettingsRefusal{f->control, f->message};
    };
    // Starting from a copy of the old record keeps any member not assigned below. Checks run in a
    // fixed order and the first failing text decides the refusal and the control it names.
    TKonfigurace k = old;
    const std::optional<int32_t> devId = unsignedIn(in.devId, 1, 254);
    if (!devId)
        return refuse("DevID");
    // The unit's own current ID is exempt, so an unchanged DevID never collides with itself.
    if (*devId != currentId && units.findId(*devId))
        return V1SettingsRefusal{QStringLiteral("DevIDEdit"),
                                 QStringLiteral("DevID %1 již v systému existuje").arg(*devId)};
    const std::optional<int32_t> lock = tenthsIn(in.lockTime, 1, 255);
    if (!lock)
        return refuse("Cas zamku");
    const std::optional<int32_t> report = unsignedIn(in.report, 0, 255);
    if (!report)
        return refuse("OznamID");
    const std::optional<int32_t> undeletable = unsignedIn(in.undeletable, 0, 255);
    if (!undeletable)
        return refuse("Nesmazatelnych");
    // Stored in one byte: a longer time would wrap to a short one.
    const std::optional<int32_t> autoOpen = tenthsIn(in.autoOpen, 0, 255);
    if (!autoOpen)
        return refuse("AutoOpen");
    const std::optional<int32_t> sound = unsignedIn(in.autoOpenSound, 0, 255);
    if (!sound)
        return refuse("AutoOpenSound");
    const std::optional<int32_t> measuring = unsignedIn(in.measuringTime, 5, 255);
    if (!measuring)
        return refuse("Cas priblizeni");
    // The upper bound is the measuring time just parsed, so measuring 5 leaves the range 6..5
    // empty and every on value is refused.
    const std::optional<int32_t> on = unsignedIn(in.onLevel, 6, *measuring);
    if (!on)
        return refuse("Priblizeni on");
    // With on 6 the only accepted off value is 5.
    const std::optional<int32_t> off = unsignedIn(in.offLevel, 5, *on - 1);
    if (!off)
        return refuse("Priblizeni off");
    const std::optional<int32_t> backlight = unsignedIn(in.backlightTime, 1, 255);
    if (!backlight)
        return refuse("Cas podsvetleni");
    const std::optional<int32_t> master = unsignedIn(in.masterMode, 0, 255);
    if (!master)
        return refuse("MasterModeTimeout");

    k.DevID = *devId;
    k.CasZamku = *lock;
    k.OznamID = *report;
    k.Nesmazatelnych = *undeletable;
    k.AutoOpen = *autoOpen;
    k.AutoOpenSound = *sound;
    // Password and description are copied as typed; only the 16-byte limit of EncodeV1Settings
    // applies to what is sent.
    k.KHeslo = in.password;
    k.CasPriblizeni = *measuring;
    k.PriblizeniOn = *on;
    k.PriblizeniOff = *off;
    k.CasPodsvetleni = *backlight;
    k.KPopis = in.description;
    // Clamping the access level to 0..3 keeps it inside its two bits so it cannot spill into the
    // flag bits.
    k.Config1 = (std::clamp(in.accessLevel, 0, 3) << V1AccessShift) | (in.reportId ? V1ReportId : 0) |
                (in.reportName ? V1ReportName : 0) | (in.coded ? V1Coded : 0) |
                (in.openDoor ? V1OpenDoor : 0) | (in.remoteAccess ? V1RemoteAccess : 0) |
                (in.sensorInfo ? V1SensorInfo : 0);
    // Unlike ApplyV1Preset, Config2 is rebuilt entirely from the window, including both
    // exit-button bits.
    k.Config2 = (in.saveId ? V1SaveId : 0) | (in.saveExternal ? V1SaveExternal : 0) |
                (in.exitInsteadOfIButton ? V1ExitInsteadOfIButton : 0) |
                (in.exitInsteadOfRfid ? V1ExitInsteadOfRfid : 0);
    k.MasterModeTimeout = *master;
    return k;
}

V1SettingsInput V1SettingsTexts(const TKonfigurace& k, int unitId) {
    V1SettingsInput in;
    // The ID shown comes from the unitId argument, not from k.DevID.
    in.devId = QString::number(unitId);
    in.lockTime = tenthsText(k.CasZamku);
    in.report = QString::number(k.OznamID);
    in.undeletable = QString::number(k.Nesmazatelnych);
    in.autoOpen = tenthsText(k.AutoOpen);
    in.autoOpenSound = QString::number(k.AutoOpenSound);
    in.measuringTime = QString::number(k.CasPriblizeni);
    in.onLevel = QString::number(k.PriblizeniOn);
    in.offLevel = QString::number(k.PriblizeniOff);
    in.backlightTime = QString::number(k.CasPodsvetleni);
    in.masterMode = QString::number(k.MasterModeTimeout);
    in.password = k.KHeslo;
    in.description = k.KPopis;
    in.reportId = k.Config1 & V1ReportId;
    in.reportName = k.Config1 & V1ReportName;
    in.coded = k.Config1 & V1Coded;
    in.openDoor = k.Config1 & V1OpenDoor;
    in.remoteAccess = k.Config1 & V1RemoteAccess;
    in.sensorInfo = k.Config1 & V1SensorInfo;
    // The two access-level bits shifted down give 0..3, the same range CheckV1Settings clamps to.
    in.accessLevel = (k.Config1 >> V1AccessShift) & 3;
    in.saveId = k.Config2 & V1SaveId;
    in.saveExternal = k.Config2 & V1SaveExternal;
    in.exitInsteadOfIButton = k.Config2 & V1ExitInsteadOfIButton;
    in.exitInsteadOfRfid = k.Config2 & V1ExitInsteadOfRfid;
    return in;
}

} // namespace vesk
