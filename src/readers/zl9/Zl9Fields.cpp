/*
 * Builds, once, a table that describes every ZL9 setting: its unit-list key, label, value range,
 * window control and, for the settings that are no plain number, custom show, parse and INI
 * read/write functions. The order of the calls in buildTable is the order of the keys in the
 * unit-list file. Zl9Fields keeps the table in a function-local static, so every caller shares one
 * instance. WriteZl9Keys and ReadZl9Keys walk that table over one INI section. ReadZl9Keys then
 * replaces the password, name and code table with the unit record's copies, so whatever the
 * section held for them is discarded.
 */
#include "readers/zl9/Zl9Fields.h"

#include "base/FieldParsers.h"
#include "readers/ReaderText.h"
#include "readers/zl9/Zl9Text.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <algorithm>

namespace vesk {

namespace {
using R = TZL9;
using Writer = std::function<void(IniKeyWriter&, const R&)>;
using Reader = std::function<void(IniKeyReader&, R&)>;
using Parser = std::function<std::optional<QString>(QStringView, R&)>;

// Labels carry Czech diacritics, so they are converted from UTF-8; the ASCII keys elsewhere use
// fromLatin1.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Writes the byte array member as hex under key. The lambda captures the key and the member
// pointer by copy, so it outlives this call.
template <size_t N> Writer hexWriter(const QString& key, std::array<uint8_t, N> R::*member) {
    return [=](IniKeyWriter& w, const R& r) { w.hex(key, r.*member); };
}
// Same shape as hexWriter for reading; def is passed on to the reader together with the key and
// the member.
template <size_t N>
Reader hexReader(const QString& key, std::array<uint8_t, N> R::*member, const QString& def) {
    return [=](IniKeyReader& rd, R& r) { rd.hex(key, r.*member, def); };
}

// veskctl's keypad code: the six stored bytes as twelve hexadecimal digits (FF = no digit).
std::optional<QString> parseStoredCode(QStringView text, R& r) {
    // Spaces are dropped first, so "01 02 FF FF FF FF" becomes the twelve digits "0102FFFFFFFF".
    const QString digits = text.toString().remove(u' ');
    Zl9Code bytes{};
    // Exactly two hex digits per stored byte (2 × 6 = 12) are needed; any other length fails
    // before the loop starts.
    bool ok = digits.size() == static_cast<qsizetype>(2 * bytes.size());
    for (size_t i = 0; ok && i < bytes.size(); ++i) {
        // The loop condition includes ok, so the first pair that is not hex stops it. Two hex
        // digits are at most 0xFF, so the cast to uint8_t loses nothing.
        const uint v = digits.mid(static_cast<qsizetype>(2 * i), 2).toUInt(&ok, 16);
        bytes[i] = static_cast<uint8_t>(v);
    }
    // On failure r.Code is left as it was, because the digits were parsed into a local array
    // first.
    if (!ok)
        return QStringLiteral("Chyba - Code (6 bajtů hex)");
    r.Code = bytes;
    return std::nullopt;
}

// The message is parsed into a temporary, so the record changes only when parseHexMessage returns
// Ok; any other result becomes the labelled error text.
Parser messageParser(const QString& label, Zl9Message R::*member) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        Zl9Message bytes{};
        const HexMessageResult result = parseHexMessage(text, bytes);
        if (result != HexMessageResult::Ok)
            return hexMessageErrorText(label, result);
        r.*member = bytes;
        return std::nullopt;
    };
}

// Same pattern for the caller IDs: the record is changed only on a successful parse, and the error
// text names the expected count kZl9CallerIds.
std::optional<QString> parseCallerIds(QStringView text, R& r) {
    Zl9CallerIds bytes{};
    if (!parseByteList(text, bytes))
        return byteListErrorText(S("Povolená ID pro volání"), static_cast<int>(kZl9CallerIds));
    r.PovolenaIDCall = bytes;
    return std::nullopt;
}

// Accepts any text and never refuses it; the length limit is kept by the window's edit, not here.
Parser textParser(QString R::*member) {
    return [member](QStringView t, R& r) -> std::optional<QString> {
        r.*member = t.toString();
        return std::nullopt;
    };
}

// Maps the two checkbox names to bits Zl9InputA and Zl9InputB of one flag value.
std::vector<FieldBit> inputBits(const char* a, const char* b) {
    return {{QString::fromLatin1(a), Zl9InputA}, {QString::fromLatin1(b), Zl9InputB}};
}

// Each helper lambda below adds one row to t by reference, so the rows appear in the order the
// helpers are called.
FieldTable<R> buildTable() {
    FieldTable<R> t;
    // A byte is 0..255. The control name is optional: the relay pairs pass nullptr because the
    // window splits each of them into two combo boxes itself.
    auto byte = [&](const char* key, int32_t R::*m, const char* label, const char* control) {
        t.number(QString::fromLatin1(key), m, 0, 255, S(label));
        if (control)
            t.control(QString::fromLatin1(control));
    };
    // Times are stored as whole numbers 0..65535 and marked for one decimal place in the window.
    auto tenths = [&](const char* key, int32_t R::*m, const char* label, const char* control) {
        t.number(QString::fromLatin1(key), m, 0, 65535, S(label))
            .decimals(1)
            .control(QString::fromLatin1(control));
    };
    // Plain 16-bit numbers (the timers and the virtual-call IDs), with no decimal scale.
    auto word = [&](const char* key, int32_t R::*m, const char* label, const char* control) {
        t.number(QString::fromLatin1(key), m, 0, 65535, S(label)).control(QString::fromLatin1(control));
    };
    // Input masks are 0..255 flag values, and only bits A and B have checkboxes.
    auto inputs = [&](const char* key, int32_t R::*m, const char* a, const char* b) {
        t.flags(QString::fromLatin1(key), m, 0, 255, inputBits(a, b));
    };
    auto text = [&](const char* key, QString R::*m, const char* label) {
        const QString k = QString::fromLatin1(key);
        // The default is the member's value in a default-constructed TZL9. It is taken once, while
        // the table is built, and given to the reader.
        const QString def = R{}.*m;
        t.custom(
            k, S(label), [m](const R& r) { return r.*m; }, textParser(m),
            [=](IniKeyWriter& w, const R& r) { w.text(k, r.*m); },
            [=](IniKeyReader& rd, R& r) { rd.text(k, r.*m, def); });
    };
    // Messages are shown through MessageToText but stored as hex, with "00" passed as the reader
    // default.
    auto message = [&](const char* key, Zl9Message R::*m, const char* label) {
        const QString k = QString::fromLatin1(key);
        t.custom(
            k, S(label), [m](const R& r) { return MessageToText(r.*m); }, messageParser(S(label), m),
            hexWriter(k, m), hexReader(k, m, QStringLiteral("00")));
    };

    byte("Oznamovat", &R::Oznamovat, "Oznamovat", "OznamovatEdit");
    tenths("CasRele1", &R::CasRele1, "Čas relé A", "CasReleAEdit");
    tenths("CasRele2", &R::CasRele2, "Čas relé B", "CasReleBEdit");
    byte("CasZakmitu", &R::CasZakmitu, "Čas zákmitů", "CasZakmituEdit");
    inputs("NegaceVstupu", &R::NegaceVstupu, "NegaceACB", "NegaceBCB");
    byte("Sifrovani", &R::Sifrovani, "Šifrování komunikace", "SifrovaniCB");
    byte("PristupZamku", &R::PristupZamku, "Přístup k zámku", "PristupZamkuCB");
    // Relay pairs: the window shows each as two choices.
    byte("ReleCode", &R::ReleCode, "Zadání kódu", nullptr);
    byte("ReleCodeOK", &R::ReleCodeOK, "Potvrzení kódu", nullptr);
    byte("ReleTelefon", &R::ReleTelefon, "Volání z telefonu", nullptr);
    byte("ReleCall", &R::ReleCall, "Volání", nullptr);
    byte("PrideleniKodu", &R::PrideleniKodu, "Přidělené ID kódu", "PrideleniKoduEdit");
    byte("Group", &R::Group, "Skupina", "GroupEdit");
    tenths("CasZmeny", &R::CasZmeny, "Čas změny vstupů", "CasZmenyEdit");
    byte("PocetOpakovani", &R::PocetOpakovani, "Počet opakování", "PocetOpakovaniEdit");
    byte("DobaOpakovani", &R::DobaOpakovani, "Doba opakování", "DobaOpakovaniEdit");
    // Config is a 16-bit flag word whose ten named bits each have their own checkbox.
    t.flags(QStringLiteral("Config"), &R::Config, 0, 65535,
            {{QStringLiteral("VyzadovatOdpovedCB"), Zl9VyzadovatOdpoved},
             {QStringLiteral("NahodnyCasCB"), Zl9NahodnyCas},
             {QStringLiteral("TelefonIDsCB"), Zl9TelefonIDs},
             {QStringLiteral("VolaniIDsCB"), Zl9VolaniIDs},
             {QStringLiteral("AnyVirtualCallCB"), Zl9AnyVirtualCall},
             {QStringLiteral("VolaniRusiAlarmCB"), Zl9VolaniRusiAlarm},
             {QStringLiteral("TelefonRusiAlarmCB"), Zl9TelefonRusiAlarm},
             {QStringLiteral("PristupRusiAlarmCB"), Zl9PristupRusiAlarm},
             {QStringLiteral("sirCommandsCB"), Zl9SirCommands},
             {QStringLiteral("PovolitHavarieCB"), Zl9PovolitHavarie}});
    byte("ReleAlarm", &R::ReleAlarm, "Alarm", nullptr);
    byte("ReleAlarmDis", &R::ReleAlarmDis, "Ukončení alarmu", nullptr);
    byte("PocetAlarmu", &R::PocetAlarmu, "Max. počet alarmů", "PocetAlarmuEdit");
    byte("IDRusiAlarm", &R::IDRusiAlarm, "ID pro zrušení alarmu", "IDRusiAlarmEdit");
    byte("AktivaceAlarmu", &R::AktivaceAlarmu, "Aktivace alarmu", "AktivaceAlarmuEdit");
    inputs("AlarmInputs", &R::AlarmInputs, "AlarmInputsACB", "AlarmInputsBCB");
    inputs("EnterInputs", &R::EnterInputs, "EnterInputsACB", "EnterInputsBCB");
    byte("Sirena", &R::Sirena, "ID sirény", "SirenaEdit");
    inputs("Z1Inputs1", &R::Z1Inputs1, "Z1InputsA1CB", "Z1InputsB1CB");
    inputs("Z1Inputs0", &R::Z1Inputs0, "Z1InputsA0CB", "Z1InputsB0CB");
    inputs("Z2Inputs1", &R::Z2Inputs1, "Z2InputsA1CB", "Z2InputsB1CB");
    inputs("Z2Inputs0", &R::Z2Inputs0, "Z2InputsA0CB", "Z2InputsB0CB");
    byte("AkceByteID", &R::AkceByteID, "Byte ID", "AkceByteIDEdit");
    byte("AkceByteValue", &R::AkceByteValue, "Byte value", "AkceByteValueEdit");
    byte("Akce1Komu", &R::Akce1Komu, "Cíl akce A", "AkceAKomuEdit");
    byte("Akce2Komu", &R::Akce2Komu, "Cíl akce B", "AkceBKomuEdit");
    byte("ReleOpen", &R::ReleOpen, "Příkaz otevření", nullptr);
    byte("HavarieDevice", &R::HavarieDevice, "Zařízení havárie", "HavarieDeviceEdit");
    word("Casovac1", &R::Casovac1, "Časovač vstupu A", "CasovacAEdit");
    word("Casovac2", &R::Casovac2, "Časovač vstupu B", "CasovacBEdit");
    // The timer options are check groups, which the window handles itself.
    byte("ParamCasovace1", &R::ParamCasovace1, "Parametry časovače A", nullptr);
    byte("ParamCasovace2", &R::ParamCasovace2, "Parametry časovače B", nullptr);
    byte("Akce1", &R::Akce1, "Akce A", "AkceACB");
    byte("Akce2", &R::Akce2, "Akce B", "AkceBCB");
    byte("Akce1OFF", &R::Akce1OFF, "Akce A0", "AkceAOffCB");
    byte("Akce2OFF", &R::Akce2OFF, "Akce B0", "AkceBOffCB");
    byte("AkceHavarie1", &R::AkceHavarie1, "Akce havárie", "AkceHavarie1CB");
    byte("AkceHavarie0", &R::AkceHavarie0, "Akce konec havárie", "AkceHavarie0CB");
    byte("ZapomenoutSirenu", &R::ZapomenoutSirenu, "Zapomenout sirénu", "ZapomenoutSirenuEdit");
    byte("DID-IDs0", &R::DidId1, "Doplňková ID/ID/1", "DIDEdit1");
    byte("DID-IDs1", &R::DidId2, "Doplňková ID/ID/2", "DIDEdit2");
    byte("DID-IDs2", &R::DidId3, "Doplňková ID/ID/3", "DIDEdit3");
    byte("DID-IDs3", &R::DidId4, "Doplňková ID/ID/4", "DIDEdit4");
    byte("DID-Rele0", &R::DidRele1, "Doplňková ID/Relé/1", nullptr);
    byte("DID-Rele1", &R::DidRele2, "Doplňková ID/Relé/2", nullptr);
    byte("DID-Rele2", &R::DidRele3, "Doplňková ID/Relé/3", nullptr);
    byte("DID-Rele3", &R::DidRele4, "Doplňková ID/Relé/4", nullptr);
    word("DID-VirtualCall0", &R::DidVirt1, "Doplňková ID/Virtuální/1", "DVirtEdit1");
    word("DID-VirtualCall1", &R::DidVirt2, "Doplňková ID/Virtuální/2", "DVirtEdit2");
    word("DID-VirtualCall2", &R::DidVirt3, "Doplňková ID/Virtuální/3", "DVirtEdit3");
    word("DID-VirtualCall3", &R::DidVirt4, "Doplňková ID/Virtuální/4", "DVirtEdit4");
    // The caller IDs are shown as a list of unsigned numbers, parsed by parseCallerIds, and stored
    // in the file as hex.
    t.custom(
        QStringLiteral("PovolenaIDCall"), S("Povolená ID pro volání"),
        [](const R& r) { return UnsignedListText(r.PovolenaIDCall); }, parseCallerIds,
        hexWriter(QStringLiteral("PovolenaIDCall"), &R::PovolenaIDCall),
        hexReader(QStringLiteral("PovolenaIDCall"), &R::PovolenaIDCall, QStringLiteral("00")));
    // The default FFFFFFFFFFFF is six "no digit" bytes. The row is marked secret.
    t.custom(
         QStringLiteral("Code"), S("Číselný kód"), [](const R& r) { return hexText(r.Code); },
         parseStoredCode, hexWriter(QStringLiteral("Code"), &R::Code),
         hexReader(QStringLiteral("Code"), &R::Code, QStringLiteral("FFFFFFFFFFFF")))
        .secret();
    message("Zprava1", &R::Zprava1, "Zpráva 1");
    message("Zprava2", &R::Zprava2, "Zpráva 2");
    text("Heslo", &R::Heslo, "Heslo");
    t.secret();
    text("Popis", &R::Popis, "Popis");
    text("TextAlarmu", &R::TextAlarmu, "Text alarmu");
    return t;
}
} // namespace

// Built on the first call. The C++ rules for a local static make that initialisation happen
// exactly once, even with concurrent callers.
const FieldTable<TZL9>& Zl9Fields() {
    static const FieldTable<R> table = buildTable();
    return table;
}

void WriteZl9Keys(const TZL9& record, IniFile& ini, const QString& section) {
    IniKeyWriter w(ini, section);
    Zl9Fields().writeKeys(w, record);
}

// readKeys runs first, and the three assignments after it deliberately overwrite whatever the
// section held for these fields.
void ReadZl9Keys(const TSeznamZarizeni& unit, TZL9& record, const IniFile& ini, const QString& section) {
    IniKeyReader r(ini, section);
    Zl9Fields().readKeys(r, record);
    record.Heslo = unit.password;
    record.Popis = unit.name;
    record.CodeTable = unit.codeTable;
}

} // namespace vesk
