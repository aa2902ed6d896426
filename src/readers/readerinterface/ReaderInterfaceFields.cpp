/*
 * Describes every reader-interface setting once, as a chain of FieldTable rows: the unit-list key,
 * the record member, the allowed range and label, and optionally the display scale, hex width,
 * combo-box codes, error message, file default and the window control it binds to. The same static
 * table drives both directions of a unit-list section. WriteInterfaceKeys hands it an IniKeyWriter
 * and ReadInterfaceKeys an IniKeyReader, so key names, order and defaults come from one place. The
 * byte order is the one custom row, with hooks that keep orderingKnown in step with Usporadani.
 * Reading then overlays the password, name and code table from the unit record and marks the bit
 * rate unknown.
 */
#include "readers/readerinterface/ReaderInterfaceFields.h"

#include "readers/readerinterface/ReaderInterfaceItems.h"
#include "readers/readerinterface/ReaderInterfaceText.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <cstring>

namespace vesk {

namespace {
using R = TRozhraniCtecky;

// "Usporadani": the byte order as 64 hexadecimal digits, each byte unsigned (-1 is "FF"); empty
// while the unit has not been read.
void writeOrdering(IniKeyWriter& w, const R& r) {
    // Only the first kOrderingBytes bytes of Usporadani go out, through an unsigned buffer so
    // memcpy keeps each bit pattern. An unknown order writes an empty value, not zeros, so a later
    // read can tell the two apart.
    std::array<uint8_t, kOrderingBytes> bytes{};
    std::memcpy(bytes.data(), r.Usporadani.data(), bytes.size());
    w.text(QStringLiteral("Usporadani"), r.orderingKnown ? hexText(bytes) : QString());
}

void readOrdering(IniKeyReader& rd, R& r) {
    QString text;
    // A missing key reads as the empty default, the same as a key written for an unknown order.
    rd.text(QStringLiteral("Usporadani"), text, QString());
    // orderingKnown follows only whether the key has text; an empty value returns here and leaves
    // Usporadani as it was.
    r.orderingKnown = !text.isEmpty();
    if (!r.orderingKnown)
        return;
    std::array<uint8_t, kOrderingBytes> bytes{};
    // This is the reverse of writeOrdering. The digits go into a zeroed unsigned buffer and are
    // then copied byte for byte over Usporadani, so "FF" comes back with the same bit pattern it
    // was written from.
    parseHexText(text, QString(), bytes);
    std::memcpy(r.Usporadani.data(), bytes.data(), bytes.size());
}

// Parse hook for the window's typed text. On success the whole table is replaced and marked known.
// On failure the record is left untouched and the returned message is what the caller shows.
std::optional<QString> parseOrdering(QStringView text, R& r) {
    const std::optional<OrderingTable> ordering = OrderingFromText(text);
    if (!ordering)
        return OrderingErrorText();
    r.Usporadani = *ordering;
    r.orderingKnown = true;
    return std::nullopt;
}
} // namespace

const FieldTable<TRozhraniCtecky>& ReaderInterfaceFields() {
    // Built once on the first call and returned by reference. Each modifier after a number row
    // (fileDefault, decimals, hex, codes, message, control) applies to that row. Some ranges
    // differ from 0..255: CasRele starts at 1, ZmenaDelky stops at 32, DelkaKlavesnice at 8,
    // Config at 31. Config has five check boxes and InputConfig eight, each tied to one mask
    // value. Bitrate is marked notInFile, so it is bound to its control but has no key in the
    // section.
    static const FieldTable<R> table =
        FieldTable<R>()
            .number(QStringLiteral("TargetID"), &R::TargetID, 0, 255, QStringLiteral("Oznamovat"))
            .fileDefault(7)
            .control(QStringLiteral("TargetIDEdit"))
            .number(QStringLiteral("TypCtecky"), &R::TypCtecky, 0, 255, QStringLiteral("typ čtečky"))
            .control(QStringLiteral("TypCteckyCB"))
            .number(QStringLiteral("AutoOpen"), &R::AutoOpenTime, 0, 255,
                    QStringLiteral("Automatické otevření"))
            .decimals(1)
            .control(QStringLiteral("AutoOpenEdit"))
            .number(QStringLiteral("CasRele"), &R::CasRele, 1, 255, QStringLiteral("Čas relé"))
            .decimals(1)
            .control(QStringLiteral("CasReleEdit"))
            .number(QStringLiteral("sndAutoOpen"), &R::sndAutoOpen, 0, 255,
                    QStringLiteral("Zvuk auto otevření"))
            .control(QStringLiteral("sndAutoOpenEdit"))
            .number(QStringLiteral("sndOpen"), &R::sndOpen, 0, 255, QStringLiteral("Zvuk otevření"))
            .control(QStringLiteral("sndOpenEdit"))
            .number(QStringLiteral("sndDenied"), &R::sndDenied, 0, 255, QStringLiteral("Zvuk zamítnutí"))
            .control(QStringLiteral("sndDeniedEdit"))
            // Other masks than the items' are typed as two hexadecimal digits.
            .number(QStringLiteral("DefaultLED"), &R::DefaultLED, 0, 255, QStringLiteral("Výchozí LED"))
            .hex(2)
            .codes(ItemCodes(DefaultLedItems()))
            .message(QStringLiteral("Chybně zadaná výchozí LED (0-255)"))
            .fileDefault(4)
            .control(QStringLiteral("DefaultLEDCB"))
            .number(QStringLiteral("PConfig"), &R::PConfig, 0, 255, QStringLiteral("svorka P"))
            .control(QStringLiteral("PConfigCB"))
            .number(QStringLiteral("CasLimitCtecky"), &R::CasLimitCtecky, 0, 255,
                    QStringLiteral("Časový limit čtečky"))
            .control(QStringLiteral("CasLimitCteckyEdit"))
            .number(QStringLiteral("WiegandNextBit"), &R::WiegandNextBit, 0, 255,
                    QStringLiteral("Časový dalšího bitu"))
            .control(QStringLiteral("WiegandNextBitEdit"))
            .number(QStringLiteral("Nahrada"), &R::Nahrada, 0, 255, QStringLiteral("Náhrada typu karty"))
            .codes(ItemCodes(CardTypeItems()))
            .message(QStringLiteral("Chybně zadaná náhrada (0-255)"))
            .control(QStringLiteral("NahradaCB"))
            .number(QStringLiteral("ZmenaDelky"), &R::ZmenaDelky, 0, 32, QStringLiteral("změna délky"))
            .control(QStringLiteral("ZmenaDelkyEdit"))
            .number(QStringLiteral("Sifrovani"), &R::Sifrovani, 0, 255,
                    QStringLiteral("šifrování komunikace"))
            .control(QStringLiteral("SifrovaniCB"))
            .number(QStringLiteral("PristupZamku"), &R::PristupZamku, 0, 255,
                    QStringLiteral("přístup k zámku"))
            .control(QStringLiteral("PristupZamkuCB"))
            // A type without an item is shown and typed as a decimal number alike.
            .number(QStringLiteral("ZpravaZJednotky"), &R::ZpravaZJednotky, 0, 255,
                    QStringLiteral("Typ zprávy z jednotky"))
            .codes(ItemCodes(MessageTypeItems()))
            .message(QStringLiteral("Chybně zadaný typ zprávy z jednotky (0-255)"))
            .control(QStringLiteral("ZpravaZJednotkyCB"))
            .number(QStringLiteral("DelkaKlavesnice"), &R::DelkaKlavesnice, 0, 8,
                    QStringLiteral("počet číslic klávesnice"))
            .control(QStringLiteral("DelkaKlavesniceEdit"))
            .number(QStringLiteral("CasKlavesnice"), &R::CasKlavesnice, 0, 255,
                    QStringLiteral("čas klávesnice"))
            .decimals(1)
            .control(QStringLiteral("CasKlavesniceEdit"))
            .number(QStringLiteral("CasLED"), &R::CasLED, 0, 255, QStringLiteral("čas LED"))
            .decimals(1)
            .control(QStringLiteral("CasLedEdit"))
            .custom(
                QStringLiteral("Usporadani"), QStringLiteral("uspořádání"),
                [](const R& r) { return OrderingToText(r.Usporadani); }, parseOrdering, writeOrdering,
                readOrdering)
            .flags(QStringLiteral("Config"), &R::Config, 0, 31,
                   {{QStringLiteral("AutoOpenCB"), InterfaceAutoOpen},
                    {QStringLiteral("ZmenaReleCB"), InterfaceZmenaRele},
                    {QStringLiteral("OdchoziZpravaCB"), InterfaceOdchoziZprava},
                    {QStringLiteral("InvertValuesCB"), InterfaceInvertValues},
                    {QStringLiteral("OdchodNemeniLEDCB"), InterfaceOdchodNemeniLED}})
            .flags(QStringLiteral("InputConfig"), &R::InputConfig, 0, 255,
                   {{QStringLiteral("PullUpTxD1CB"), InterfacePullUpTxD1},
                    {QStringLiteral("PullUpRxD0CB"), InterfacePullUpRxD0},
                    {QStringLiteral("PullDownTxD1CB"), InterfacePullDownTxD1},
                    {QStringLiteral("PullDownRxD0CB"), InterfacePullDownRxD0},
                    {QStringLiteral("InvertTxD1CB"), InterfaceInvertTxD1},
                    {QStringLiteral("InvertRxD0CB"), InterfaceInvertRxD0},
                    {QStringLiteral("RS232TXCB"), InterfaceRS232TX},
                    {QStringLiteral("RS232RXCB"), InterfaceRS232RX}})
            .number(QStringLiteral("Bitrate"), &R::Bitrate, 0, 576000, QStringLiteral("serial bitrate"))
            .notInFile()
            .control(QStringLiteral("BitRateEdit"));
    return table;
}

void WriteInterfaceKeys(const TRozhraniCtecky& record, IniFile& ini, const QString& section) {
    IniKeyWriter w(ini, section);
    // Keys are written in the table's row order, the byte order falling between CasLED and Config.
    ReaderInterfaceFields().writeKeys(w, record);
}

void ReadInterfaceKeys(const TSeznamZarizeni& unit, TRozhraniCtecky& record, const IniFile& ini,
                       const QString& section) {
    IniKeyReader r(ini, section);
    // Every keyed row is filled from the section, a missing key taking that row's file default,
    // and the byte-order hook sets orderingKnown.
    ReaderInterfaceFields().readKeys(r, record);
    // Bitrate has no key, so whatever the record holds is not the unit's value; the flag makes the
    // write path fetch it from the unit first.
    record.bitrateKnown = false;
    // Password, name and code table are not keys of this section; the unit record owns them and
    // the settings record gets copies.
    record.Heslo = unit.password;
    record.Popis = unit.name;
    record.CodeTable = unit.codeTable;
}

} // namespace vesk
