/*
 * Builds, once, the table that describes every RFID setting for the unit-list file, the settings
 * window and typed text, and uses it to read and write a unit-list section. Plain numbers go
 * through FieldTable's number chain with ranges, decimals, scale, hex display and combo codes. The
 * byte arrays and the two texts are custom fields, each given a display function, a parser for
 * typed text and a writer/reader pair for the file. hexKey, orderingKey and textKey build those
 * pairs; byteListParsed, messageParsed, openersParsed and textParsed build the parsers. Each
 * parser returns an error text, or nullopt after storing the value.
 */
#include "readers/rfid/RfidFields.h"

#include "base/FieldParsers.h"
#include "readers/ReaderItems.h"
#include "readers/ReaderText.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <algorithm>

namespace vesk {

namespace {
using R = TCteckaRFID;
using Writer = std::function<void(IniKeyWriter&, const R&)>;
using Reader = std::function<void(IniKeyReader&, R&)>;
using Parser = std::function<std::optional<QString>(QStringView, R&)>;

// A byte array kept as hexadecimal digits; a missing or short key takes the rest from defaultText.
template <size_t N>
std::pair<Writer, Reader> hexKey(const QString& key, std::array<uint8_t, N> R::*member, QString defaultText) {
    // Both lambdas capture the key, the member pointer and the default by value, so they stay
    // valid after this call returns.
    return {[=](IniKeyWriter& w, const R& r) { w.hex(key, r.*member, defaultText); },
            [=](IniKeyReader& rd, R& r) { rd.hex(key, r.*member, defaultText); }};
}

// The byte order holds signed bytes; the file keeps them as unsigned pairs.
std::pair<Writer, Reader> orderingKey() {
    const QString key = QStringLiteral("Usporadani");
    // Each signed byte is converted to uint8_t on copy, so -1 is written as FF.
    return {[=](IniKeyWriter& w, const R& r) {
                std::array<uint8_t, 8> bytes{};
                std::copy(r.Usporadani.begin(), r.Usporadani.end(), bytes.begin());
                w.hex(key, bytes);
            },
            [=](IniKeyReader& rd, R& r) {
                std::array<uint8_t, 8> bytes{};
                // A missing key gives the order 1..8. Converting back to int8_t turns FF into -1
                // again.
                rd.hex(key, bytes, QStringLiteral("0102030405060708"));
                std::copy(bytes.begin(), bytes.end(), r.Usporadani.begin());
            }};
}

// A comma list typed as the window's "Uspořádání" and "Změna LED" take it.
template <size_t N, class T> Parser byteListParsed(std::array<T, N> R::*member, const QString& label) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        // The bytes are parsed into a temporary, so a rejected entry leaves the record unchanged.
        // N is also the count named in the error text: 8 for Uspořádání, 3 for Změna LED.
        std::array<uint8_t, N> bytes{};
        if (!parseByteList(text, bytes))
            return signedByteListErrorText(label, static_cast<int>(N));
        // For Usporadani T is int8_t, so a parsed 255 is stored as -1.
        for (size_t i = 0; i < N; ++i)
            (r.*member)[i] = static_cast<T>(bytes[i]);
        return std::nullopt;
    };
}

Parser messageParsed(RfidMessage R::*member, const QString& label) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        RfidMessage bytes{};
        // Every result other than Ok becomes an error text built from the label and that result.
        const HexMessageResult result = parseHexMessage(text, bytes);
        if (result != HexMessageResult::Ok)
            return hexMessageErrorText(label, result);
        r.*member = bytes;
        return std::nullopt;
    };
}

// veskctl's openers: eight numbers 0..255 joined by ",".
Parser openersParsed(RfidOpeners R::*member) {
    return [=](QStringView text, R& r) -> std::optional<QString> {
        std::array<int, kRfidOpeners> values{};
        // Exactly eight values in 0..255 are required. The check makes the narrowing to uint8_t on
        // the copy below lossless.
        if (!ParseNumberList(text, 0, 255, values))
            return QStringLiteral("Chyba - 8 hodnot 0-255 oddělených čárkami");
        std::copy(values.begin(), values.end(), (r.*member).begin());
        return std::nullopt;
    };
}

std::pair<Writer, Reader> textKey(const QString& key, QString R::*member) {
    // The default comes from a freshly built record. Because the table is built once, a missing
    // Heslo key falls back to the factory password current at the first RfidFields call.
    const QString def = R{}.*member;
    return {[=](IniKeyWriter& w, const R& r) { w.text(key, r.*member); },
            [=](IniKeyReader& rd, R& r) { rd.text(key, r.*member, def); }};
}

Parser textParsed(QString R::*member) {
    // Any text is accepted, so this parser never reports an error. Length is limited only when
    // encoding, where text past 16 bytes is cut.
    return [member](QStringView t, R& r) -> std::optional<QString> {
        r.*member = t.toString();
        return std::nullopt;
    };
}

// The writer/reader pairs are built before the chain because each custom field takes both halves
// of its pair.
FieldTable<R> buildTable() {
    const auto ordering = orderingKey();
    const auto open = hexKey(QStringLiteral("ZpravaOtevreni"), &R::ZpravaOtevreni, QStringLiteral("00"));
    const auto close = hexKey(QStringLiteral("ZpravaZavreni"), &R::ZpravaZavreni, QStringLiteral("00"));
    const auto devices =
        hexKey(QStringLiteral("OteviraniZarizeni"), &R::OteviraniZarizeni, QStringLiteral("00"));
    const auto commands =
        hexKey(QStringLiteral("OteviraniPrikazy"), &R::OteviraniPrikazy, QStringLiteral("0202020202020202"));
    const auto leds = hexKey(QStringLiteral("ZmenaLED"), &R::ZmenaLED, QStringLiteral("010203"));
    const auto heslo = textKey(QStringLiteral("Heslo"), &R::Heslo);
    const auto popis = textKey(QStringLiteral("Popis"), &R::Popis);

    // The ranges keep every number within its byte, and Config within its two bytes (0..65535).
    // CasRele and ZapomenutiKarty must be at least 1 and PeriodaCtecky at least 5. decimals(1)
    // goes with the fields kept in tenths of a second, so CasRele 30 stands for 3.0 s.
    return FieldTable<R>()
        .number(QStringLiteral("Oznamovat"), &R::Oznamovat, 0, 255, QStringLiteral("Oznamovat"))
        .control(QStringLiteral("OznamovatEdit"))
        // A type without an item is shown and typed as a decimal number alike.
        .number(QStringLiteral("ZpravaZJednotky"), &R::ZpravaZJednotky, 0, 255,
                QStringLiteral("Typ zprávy z jednotky"))
        .codes(ItemCodes(MessageTypeItems()))
        .control(QStringLiteral("ZpravaZJednotkyCB"))
        .number(QStringLiteral("CasRele"), &R::CasRele, 1, 255, QStringLiteral("Čas relé"))
        .decimals(1)
        .control(QStringLiteral("CasReleEdit"))
        .number(QStringLiteral("AutoOpen"), &R::AutoOpen, 0, 255, QStringLiteral("Automatické otevření"))
        .decimals(1)
        .control(QStringLiteral("AutoOpenEdit"))
        .flags(QStringLiteral("Config"), &R::Config, 0, 65535,
               {{QStringLiteral("OpenEncryptedInfoCB"), RfidOpenEncryptedInfo},
                {QStringLiteral("ZmenaReleCB"), RfidZmenaRele},
                {QStringLiteral("OdchoziZpravaCB"), RfidOdchoziZprava},
                {QStringLiteral("InvertValuesCB"), RfidInvertValues},
                {QStringLiteral("OdchodNemeniLEDCB"), RfidOdchodNemeniLED},
                {QStringLiteral("OdchoziOtevreniCB"), RfidOdchoziOtevreni},
                {QStringLiteral("PovolitHavarieCB"), RfidPovolitHavarie}})
        // Other masks than the items' are typed as two hexadecimal digits.
        .number(QStringLiteral("DefaultLED"), &R::DefaultLED, 0, 255, QStringLiteral("Výchozí LED"))
        .hex(2)
        .codes(ItemCodes(ReaderLedItems()))
        .message(QStringLiteral("Chybně zadaná výchozí LED (0-255)"))
        .control(QStringLiteral("DefaultLEDCB"))
        .number(QStringLiteral("Sifrovani"), &R::Sifrovani, 0, 255, QStringLiteral("Šifrování komunikace"))
        .control(QStringLiteral("SifrovaniCB"))
        .number(QStringLiteral("PristupZamku"), &R::PristupZamku, 0, 255, QStringLiteral("Přístup k zámku"))
        .control(QStringLiteral("PristupZamkuCB"))
        .number(QStringLiteral("ZmenaDelky"), &R::ZmenaDelky, 0, 255, QStringLiteral("Změna délky"))
        .control(QStringLiteral("ZmenaDelkyEdit"))
        .number(QStringLiteral("Nahrada"), &R::Nahrada, 0, 255, QStringLiteral("Náhrada typu karty"))
        .codes(ItemCodes(ReaderCardTypeItems()))
        .control(QStringLiteral("NahradaCB"))
        .number(QStringLiteral("sndAutoOpen"), &R::sndAutoOpen, 0, 255, QStringLiteral("Zvuk auto otevření"))
        .control(QStringLiteral("sndAutoOpenEdit"))
        .number(QStringLiteral("sndOpen"), &R::sndOpen, 0, 255, QStringLiteral("Zvuk otevření"))
        .control(QStringLiteral("sndOpenEdit"))
        .number(QStringLiteral("sndDenied"), &R::sndDenied, 0, 255, QStringLiteral("Zvuk zamítnutí"))
        .control(QStringLiteral("sndDeniedEdit"))
        .number(QStringLiteral("PeriodaCtecky"), &R::PeriodaCtecky, 5, 255, QStringLiteral("Perioda čtečky"))
        .scale(10)
        .control(QStringLiteral("PeriodaCteckyEdit"))
        .number(QStringLiteral("ZapomenutiKarty"), &R::ZapomenutiKarty, 1, 255,
                QStringLiteral("Zapomenutí karty"))
        .decimals(1)
        .control(QStringLiteral("ZapomenutiKartyEdit"))
        .number(QStringLiteral("SifrovaneOtev"), &R::SifrovaneOtev, 0, 255,
                QStringLiteral("Cíl šifrovaného otevření"))
        .control(QStringLiteral("SifrovaneOtevreniEdit"))
        .number(QStringLiteral("OpenByteID"), &R::OpenByteID, 0, 255,
                QStringLiteral("Byte ID pro otevření (hex)"))
        .hex(2)
        .control(QStringLiteral("OpenByteIDEdit"))
        .number(QStringLiteral("OpenByteValue"), &R::OpenByteValue, 0, 255,
                QStringLiteral("Byte parametr pro otevření (hex)"))
        .hex(2)
        .control(QStringLiteral("OpenByteValueEdit"))
        .number(QStringLiteral("JasLED"), &R::JasLED, 0, 255, QStringLiteral("Jas modré LED"))
        .control(QStringLiteral("JasModreLEDEdit"))
        .number(QStringLiteral("HavarieDevice"), &R::HavarieDevice, 0, 255,
                QStringLiteral("Zařízení pro havárii"))
        .control(QStringLiteral("HavarieDeviceEdit"))
        .custom(
            QStringLiteral("Usporadani"), QStringLiteral("Uspořádání"),
            [](const R& r) { return SignedListText(r.Usporadani); },
            byteListParsed(&R::Usporadani, QStringLiteral("Uspořádání")), ordering.first, ordering.second)
        .custom(
            QStringLiteral("ZpravaOtevreni"), QStringLiteral("Zpráva pro otevření"),
            [](const R& r) { return MessageToText(r.ZpravaOtevreni); },
            messageParsed(&R::ZpravaOtevreni, QStringLiteral("Zpráva pro otevření")), open.first, open.second)
        .custom(
            QStringLiteral("ZpravaZavreni"), QStringLiteral("Zpráva pro zavření"),
            [](const R& r) { return MessageToText(r.ZpravaZavreni); },
            messageParsed(&R::ZpravaZavreni, QStringLiteral("Zpráva pro zavření")), close.first, close.second)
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
            [](const R& r) { return UnsignedListText(r.ZmenaLED); },
            byteListParsed(&R::ZmenaLED, QStringLiteral("Změna LED")), leds.first, leds.second)
        .custom(
            QStringLiteral("Heslo"), QStringLiteral("Heslo"), [](const R& r) { return r.Heslo; },
            textParsed(&R::Heslo), heslo.first, heslo.second)
        .secret()
        .custom(
            QStringLiteral("Popis"), QStringLiteral("Popis"), [](const R& r) { return r.Popis; },
            textParsed(&R::Popis), popis.first, popis.second);
}
} // namespace

// A function-local static is built on the first call, with thread-safe initialisation, and every
// later call returns the same table.
const FieldTable<TCteckaRFID>& RfidFields() {
    static const FieldTable<R> table = buildTable();
    return table;
}

void WriteRfidKeys(const TCteckaRFID& record, IniFile& ini, const QString& section) {
    // The writer is bound to one section, and the table writes every field's key into it in table
    // order.
    IniKeyWriter w(ini, section);
    RfidFields().writeKeys(w, record);
}

void ReadRfidKeys(const TSeznamZarizeni& unit, TCteckaRFID& record, const IniFile& ini,
                  const QString& section) {
    // The table's readers run first, including those for Heslo and Popis. The three assignments
    // after them then replace password, name and code table with the unit record's values.
    IniKeyReader r(ini, section);
    RfidFields().readKeys(r, record);
    record.Heslo = unit.password;
    record.Popis = unit.name;
    record.CodeTable = unit.codeTable;
}

} // namespace vesk
