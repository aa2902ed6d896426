/*
 * Describes every field of a PN512 reader record once, in a shared FieldTable. Each entry gives
 * the field's INI key, its range and label, its display scale or item codes, and its window
 * control, or else custom text, parse, write and read handlers for arrays and lists. The table is
 * built on first use. WritePn512Keys and ReadPn512Keys store and load a record through it, and
 * after reading, the unit-list record's password, name and code table override the section's
 * values. The LED order, the automatic opening and permission byte 15 never come from the file, so
 * reading marks them unknown.
 */
#include "readers/pn512/Pn512Fields.h"

#include "base/FieldParsers.h"
#include "readers/pn512/Pn512Items.h"
#include "readers/pn512/Pn512Text.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <algorithm>

namespace vesk {

namespace {
using R = TCteckaPN512;
using Writer = std::function<void(IniKeyWriter&, const R&)>;
using Reader = std::function<void(IniKeyReader&, R&)>;

// A byte array of the record kept as hexadecimal digits under `key`. `keyBytes` of them are in the
// file (the permission bits keep their 16th byte out of it); a missing key gives `defaultText`.
template <size_t N>
std::pair<Writer, Reader> hexKey(const QString& key, std::array<uint8_t, N> R::*member, size_t keyBytes,
                                 QString defaultText) {
    // Key, member pointer, byte count and default are captured by value, so the handlers stay
    // usable after hexKey returns. first(keyBytes) limits the file to the leading bytes, for
    // example 15 of the 16 permission bytes.
    Writer write = [=](IniKeyWriter& w, const R& r) {
        w.hex(key, std::span<const uint8_t>(r.*member).first(keyBytes), defaultText);
    };
    Reader read = [=](IniKeyReader& rd, R& r) {
        rd.hex(key, std::span<uint8_t>(r.*member).first(keyBytes), defaultText);
    };
    return {write, read};
}

// For example, ("FF", 15) gives the 30-digit default for the permission key.
QString repeated(const char* pair, int count) {
    return QString::fromLatin1(pair).repeated(count);
}

// veskctl's text of a byte array: its hexadecimal digits, which it also takes back (exactly as many
// as the array has bytes).
template <size_t N> std::function<QString(const R&)> hexShown(std::array<uint8_t, N> R::*member) {
    return [member](const R& r) { return hexText(r.*member); };
}
template <size_t N>
std::function<std::optional<QString>(QStringView, R&)> hexParsed(std::array<uint8_t, N> R::*member,
                                                                 const QString& key, size_t count = N) {
    // The text must be valid hex for the whole array and exactly `count` bytes long. Only those
    // `count` bytes are copied, so with a count of 15 the 16th permission byte keeps its value. On
    // error the record is not touched.
    return [=](QStringView text, R& r) -> std::optional<QString> {
        std::array<uint8_t, N> bytes{};
        if (KeyBytesFromMemo(text, true, bytes) != KeyMemoError::None ||
            KeyMemoLength(text, true).value_or(-1) != static_cast<int>(count))
            return QStringLiteral("Chyba - %1 (%2 bajtů hex)").arg(key).arg(count);
        std::copy_n(bytes.begin(), count, (r.*member).begin());
        return std::nullopt;
    };
}

std::optional<QString> parseOrdering(QStringView text, R& r) {
    std::array<int, 8> values{};
    // Values are bounded to -128..127 so that they fit int8_t; if parsing fails, Usporadani keeps
    // its old values.
    if (!ParseNumberList(text, -128, 127, values))
        return Pn512OrderingErrorText();
    for (size_t i = 0; i < values.size(); ++i)
        r.Usporadani[i] = static_cast<int8_t>(values[i]);
    return std::nullopt;
}

std::optional<QString> parseLedOrder(QStringView text, R& r) {
    std::array<uint8_t, 3> bytes{};
    // A parsed LED order is marked known, so writing the unit then uses it instead of the unit's
    // own.
    if (!parseByteList(text, bytes))
        return signedByteListErrorText(QStringLiteral("Změna LED"), 3);
    r.ZmenaLED = bytes;
    r.zmenaLedKnown = true;
    return std::nullopt;
}

std::function<std::optional<QString>(QStringView, R&)> messageParsed(Pn512Message R::*member, bool open) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        Pn512Message bytes{};
        // The parse result tells bad hex digits from a bad length, and the error text names which
        // one; the member is replaced only on Ok.
        const HexMessageResult result = parseHexMessage(text, bytes);
        if (result != HexMessageResult::Ok)
            return Pn512MessageErrorText(open, result == HexMessageResult::BadHex);
        r.*member = bytes;
        return std::nullopt;
    };
}

std::function<std::optional<QString>(QStringView, R&)> keyParsed(Pn512Key R::*member, const QString& label) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        Pn512Key bytes{};
        // The key memo's error becomes a message carrying the field's label; the member changes
        // only on success.
        const KeyMemoError e = KeyBytesFromMemo(text, true, bytes);
        if (e != KeyMemoError::None)
            return KeyMemoErrorText(label, e);
        r.*member = bytes;
        return std::nullopt;
    };
}

std::function<std::optional<QString>(QStringView, R&)> openersParsed(Pn512Openers R::*member) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        std::array<int, kPn512Openers> values{};
        // Bounding the values to 0..255 makes the copy into the byte array lossless.
        if (!ParseNumberList(text, 0, 255, values))
            return QStringLiteral("Chyba - 8 hodnot 0-255 oddělených čárkami");
        std::copy(values.begin(), values.end(), (r.*member).begin());
        return std::nullopt;
    };
}

// The hex and text key pairs are built first and then handed to the custom entries as their file
// writer and reader.
FieldTable<R> buildTable() {
    // These file defaults match the record's defaults: "01000000" is Pn512OdeslatID in byte 0,
    // "02" eight times matches OteviraniPrikazy, and FF fifteen times matches Pn512AllRowsAllowed.
    const auto config = hexKey(QStringLiteral("Konfigurace"), &R::Konfigurace, 4, QStringLiteral("01000000"));
    const auto open = hexKey(QStringLiteral("ZpravaOtevreni"), &R::ZpravaOtevreni, 16, {});
    const auto close = hexKey(QStringLiteral("ZpravaZavreni"), &R::ZpravaZavreni, 16, {});
    const auto cardKey = hexKey(QStringLiteral("CardKey"), &R::CardKey, 24, {});
    const auto fixedPart = hexKey(QStringLiteral("O_PevnaCast"), &R::O_PevnaCast, 24, {});
    const auto permissions = hexKey(QStringLiteral("O_Povoleni"), &R::O_Povoleni, 15, repeated("FF", 15));
    const auto devices = hexKey(QStringLiteral("OteviraniZarizeni"), &R::OteviraniZarizeni, 8, {});
    const auto commands =
        hexKey(QStringLiteral("OteviraniPrikazy"), &R::OteviraniPrikazy, 8, repeated("02", 8));

    // Usporadani is signed bytes: the file holds them as unsigned hexadecimal digits.
    Writer writeOrdering = [](IniKeyWriter& w, const R& r) {
        // The conversion to unsigned turns -1 into 0xFF, written as "FF"; readOrdering converts
        // back the same way. The default "0102030405060708" matches the record's.
        std::array<uint8_t, 8> bytes{};
        std::copy(r.Usporadani.begin(), r.Usporadani.end(), bytes.begin());
        w.hex(QStringLiteral("Usporadani"), bytes);
    };
    Reader readOrdering = [](IniKeyReader& rd, R& r) {
        std::array<uint8_t, 8> bytes{};
        rd.hex(QStringLiteral("Usporadani"), bytes, QStringLiteral("0102030405060708"));
        std::copy(bytes.begin(), bytes.end(), r.Usporadani.begin());
    };
    // The defaults come from a default-constructed record, so a missing key gives the factory
    // password or the name "Čtečka PN512".
    auto text = [](const QString& key, QString R::*member, QString def) {
        return std::pair<Writer, Reader>{[=](IniKeyWriter& w, const R& r) { w.text(key, r.*member); },
                                         [=](IniKeyReader& rd, R& r) { rd.text(key, r.*member, def); }};
    };
    const auto heslo = text(QStringLiteral("Heslo"), &R::Heslo, R{}.Heslo);
    const auto popis = text(QStringLiteral("Popis"), &R::Popis, R{}.Popis);
    auto setText = [](QString R::*member) {
        // Heslo and Popis take the typed text as it is and never give an error.
        return [member](QStringView t, R& r) -> std::optional<QString> {
            r.*member = t.toString();
            return std::nullopt;
        };
    };

    // Each number or custom call starts an entry, and the calls that follow it up to the next one
    // refine that entry. Ranges match the image widths: DesfireAppID is 1..16777215 for three
    // bytes, and CasRele and O_Cislo are at most 65535 for two. decimals(1) and decimals(2) show
    // tenths and hundredths, so a CasRele of 50 reads 5.0. TypOznameni's file default of 0 differs
    // from the record's 2. AuthenticationKey codes {1,2,3,4} turn item k into code k + 1.
    return FieldTable<R>()
        .number(QStringLiteral("Oznamovat"), &R::Oznamovat, 0, 255, QStringLiteral("Oznamovat"))
        .control(QStringLiteral("OznamovatEdit"))
        .number(QStringLiteral("TypOznameni"), &R::TypOznameni, 0, 255, QStringLiteral("Typ oznámení"))
        .fileDefault(0)
        .control(QStringLiteral("TypOznameniCB"))
        // A type without an item is shown and typed as a decimal number alike.
        .number(QStringLiteral("ZpravaZJednotky"), &R::ZpravaZJednotky, 0, 255,
                QStringLiteral("Typ zprávy z jednotky"))
        .codes(ItemCodes(MessageTypeItems()))
        .message(QStringLiteral("Chybně zadaný typ zprávy z jednotky (0-255)"))
        .control(QStringLiteral("ZpravaZJednotkyCB"))
        .number(QStringLiteral("CasRele"), &R::CasRele, 1, 65535, QStringLiteral("Čas relé"))
        .decimals(1)
        .control(QStringLiteral("CasReleEdit"))
        .number(QStringLiteral("PristupZamku"), &R::PristupZamku, 0, 255, QStringLiteral("Přístup k zámku"))
        .control(QStringLiteral("PristupZamkuCB"))
        .number(QStringLiteral("Hlasitost"), &R::Hlasitost, 0, 255, QStringLiteral("Hlasitost"))
        .control(QStringLiteral("HlasitostEdit"))
        .number(QStringLiteral("AutoBeep"), &R::AutoBeep, 0, 255, QStringLiteral("Automatické pípnutí"))
        .decimals(2)
        .control(QStringLiteral("AutoBeepEdit"))
        .number(QStringLiteral("ZmenaDelky"), &R::ZmenaDelky, 0, 32, QStringLiteral("Změna délky"))
        .control(QStringLiteral("ZmenaDelkyEdit"))
        .number(QStringLiteral("Nahrada"), &R::Nahrada, 0, 255, QStringLiteral("Náhrada typu karty"))
        .codes(ItemCodes(ReaderCardTypeItems()))
        .message(QStringLiteral("Chybně zadaná náhrada (0-255)"))
        .control(QStringLiteral("NahradaCB"))
        .number(QStringLiteral("Sifrovani"), &R::Sifrovani, 0, 255, QStringLiteral("Šifrování komunikace"))
        .control(QStringLiteral("SifrovaniCB"))
        .number(QStringLiteral("SifrovaneOtevreni"), &R::SifrovaneOtevreni, 0, 255,
                QStringLiteral("Cíl šifrovaného otevření"))
        .control(QStringLiteral("SifrovaneOtevreniEdit"))
        // Other masks than the items' are typed as two hexadecimal digits.
        .number(QStringLiteral("DefaultLED"), &R::DefaultLED, 0, 255, QStringLiteral("Výchozí LED"))
        .hex(2)
        .codes(ItemCodes(ReaderLedItems()))
        .message(QStringLiteral("Chybně zadaná výchozí LED (0-255)"))
        .control(QStringLiteral("DefaultLEDCB"))
        .number(QStringLiteral("sndAutoOpen"), &R::sndAutoOpen, 0, 255, QStringLiteral("Zvuk auto otevření"))
        .control(QStringLiteral("sndAutoOpenEdit"))
        .number(QStringLiteral("sndOpen"), &R::sndOpen, 0, 255, QStringLiteral("Zvuk otevření"))
        .control(QStringLiteral("sndOpenEdit"))
        .number(QStringLiteral("sndDenied"), &R::sndDenied, 0, 255, QStringLiteral("Zvuk zamítnutí"))
        .control(QStringLiteral("sndDeniedEdit"))
        .custom(
            QStringLiteral("Usporadani"), QStringLiteral("Uspořádání"),
            [](const R& r) { return SignedListText(r.Usporadani); }, parseOrdering, writeOrdering,
            readOrdering)
        .custom(QStringLiteral("Konfigurace"), QStringLiteral("Konfigurace"), hexShown(&R::Konfigurace),
                hexParsed(&R::Konfigurace, QStringLiteral("Konfigurace")), config.first, config.second)
        .custom(
            QStringLiteral("ZpravaOtevreni"), QStringLiteral("Zpráva pro otevření"),
            [](const R& r) { return MessageToText(r.ZpravaOtevreni); },
            messageParsed(&R::ZpravaOtevreni, true), open.first, open.second)
        .custom(
            QStringLiteral("ZpravaZavreni"), QStringLiteral("Zpráva pro zavření"),
            [](const R& r) { return MessageToText(r.ZpravaZavreni); },
            messageParsed(&R::ZpravaZavreni, false), close.first, close.second)
        .number(QStringLiteral("CardAddress"), &R::CardAddress, 0, 255, QStringLiteral("Adresa"))
        .control(QStringLiteral("CardAddressEdit"))
        .number(QStringLiteral("DesfireAppID"), &R::DesfireAppID, 1, 16777215, QStringLiteral("Aplikace"))
        .control(QStringLiteral("DesfireAppIDEdit"))
        .number(QStringLiteral("DesfireFileNo"), &R::DesfireFileNo, 0, 255, QStringLiteral("Soubor"))
        .control(QStringLiteral("DesfireFileNoEdit"))
        .number(QStringLiteral("AuthenticationScheme"), &R::AuthenticationScheme, 0, 255,
                QStringLiteral("Způsob ověření"))
        .codes(ItemCodes(AuthenticationSchemeItems()))
        .message(QStringLiteral("Chybně zadaný způsob ověření (0-255)"))
        .control(QStringLiteral("AuthenticationSchemeCB"))
        // The key type is the item + 1.
        .number(QStringLiteral("AuthenticationKey"), &R::AuthenticationKey, 0, 255,
                QStringLiteral("Typ klíče"))
        .codes({1, 2, 3, 4})
        .control(QStringLiteral("AuthenticationKeyCB"))
        .number(QStringLiteral("KeyNo"), &R::KeyNo, 0, 255, QStringLiteral("Číslo klíče"))
        .control(QStringLiteral("KeyNoEdit"))
        .number(QStringLiteral("DelkaDat"), &R::DelkaDat, 0, 255, QStringLiteral("Délka dat"))
        .control(QStringLiteral("DelkaDatEdit"))
        .custom(QStringLiteral("CardKey"), QStringLiteral("Přístupový klíč"), hexShown(&R::CardKey),
                keyParsed(&R::CardKey, QStringLiteral("Přístupový klíč")), cardKey.first, cardKey.second)
        .custom(QStringLiteral("O_PevnaCast"), QStringLiteral("Pevná část"), hexShown(&R::O_PevnaCast),
                keyParsed(&R::O_PevnaCast, QStringLiteral("Pevná část")), fixedPart.first, fixedPart.second)
        .custom(
            QStringLiteral("O_Povoleni"), QStringLiteral("Povolení"),
            [](const R& r) { return hexText(std::span(r.O_Povoleni).first(15)); },
            hexParsed(&R::O_Povoleni, QStringLiteral("O_Povoleni"), 15), permissions.first,
            permissions.second)
        .number(QStringLiteral("O_Cislo"), &R::O_Cislo, 0, 65535, QStringLiteral("Číslo pro porovnávání"))
        .control(QStringLiteral("O_CisloEdit"))
        .custom(
            QStringLiteral("Heslo"), QStringLiteral("Heslo"), [](const R& r) { return r.Heslo; },
            setText(&R::Heslo), heslo.first, heslo.second)
        .secret()
        .custom(
            QStringLiteral("Popis"), QStringLiteral("Popis"), [](const R& r) { return r.Popis; },
            setText(&R::Popis), popis.first, popis.second)
        .number(QStringLiteral("OpenByteID"), &R::OpenByteID, 0, 255, QStringLiteral("Byte ID pro otevření"))
        .hex(2)
        .control(QStringLiteral("OpenByteIDEdit"))
        .number(QStringLiteral("OpenByteValue"), &R::OpenByteValue, 0, 255,
                QStringLiteral("Byte parametr pro otevření"))
        .hex(2)
        .control(QStringLiteral("OpenByteValueEdit"))
        .custom(
            QStringLiteral("OteviraniZarizeni"), QStringLiteral("Zařízení"),
            [](const R& r) { return UnsignedListText(r.OteviraniZarizeni); },
            openersParsed(&R::OteviraniZarizeni), devices.first, devices.second)
        .custom(
            QStringLiteral("OteviraniPrikazy"), QStringLiteral("Příkazy"),
            [](const R& r) { return UnsignedListText(r.OteviraniPrikazy); },
            openersParsed(&R::OteviraniPrikazy), commands.first, commands.second)
        .custom(
            QStringLiteral("ZmenaLED"), QStringLiteral("Změna LED"),
            [](const R& r) { return UnsignedListText(r.ZmenaLED); }, parseLedOrder, Writer{}, Reader{})
        .notInFile()
        .number(QStringLiteral("AutoOpen"), &R::AutoOpen, 0, 255, QStringLiteral("Automatické otevření"))
        .decimals(1)
        .notInFile()
        .control(QStringLiteral("AutoOpenEdit"));
}
} // namespace

QString Pn512OrderingErrorText() {
    return QStringLiteral("Chybně zadané uspořádání (max 8 hodnot -127 až 127 oddělených čárkami)");
}

// Built from three parts, for example an opening message with bad digits gives "...pro otevření
// (hex)".
QString Pn512MessageErrorText(bool open, bool badHex) {
    return QStringLiteral("Chybně zadaná zpráva pro ") +
           (open ? QStringLiteral("otevření") : QStringLiteral("zavření")) +
           (badHex ? QStringLiteral(" (hex)") : QStringLiteral(" (délka)"));
}

const FieldTable<TCteckaPN512>& Pn512Fields() {
    // A function-local static is built once on first call, with initialisation that is safe across
    // threads; every later call returns the same table.
    static const FieldTable<R> table = buildTable();
    return table;
}

void WritePn512Keys(const TCteckaPN512& record, IniFile& ini, const QString& section) {
    IniKeyWriter w(ini, section);
    Pn512Fields().writeKeys(w, record);
}

void ReadPn512Keys(const TSeznamZarizeni& unit, TCteckaPN512& record, const IniFile& ini,
                   const QString& section) {
    IniKeyReader r(ini, section);
    // The table's readers run first, then the unit record's password, name and code table
    // overwrite what the section gave, so the list's values win.
    Pn512Fields().readKeys(r, record);
    record.Heslo = unit.password;
    record.Popis = unit.name;
    record.CodeTable = unit.codeTable;
    // The file cannot supply these three values, so they are marked unknown even if the record was
    // read from the unit before.
    record.zmenaLedKnown = record.autoOpenKnown = record.povoleniTailKnown = false;
}

} // namespace vesk
