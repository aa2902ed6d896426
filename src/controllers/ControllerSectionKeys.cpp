/*
 * Maps a door controller's unit record onto the keys of its unit-list section, in both directions,
 * with one set of visitor templates. The writer (IniKeyWriter) and the reader (IniKeyReader) walk
 * the same key list in the same order, so a key added to a visit function is both written and
 * read. The configuration comes first, then the groups, then the numbered card keys, then the
 * numbered record keys. The card and record counts travel as keys inside the configuration, and
 * the reader uses them to size the lists before it reads their entries.
 */
#include "controllers/ControllerSectionKeys.h"

#include "cipher/FactorySettings.h"
#include "controllers/ControllerCapacity.h"
#include "unitlist/IniKeys.h"

#include <algorithm>
#include <type_traits>

namespace vesk {

namespace {
// Builds a fresh key name from a prefix and a decimal number; for example, ("Skupina", 2) gives
// "Skupina2".
QString numbered(const char* key, qsizetype i) {
    return QLatin1String(key) + QString::number(i);
}

// The configuration keys in file order. U is the unit record, const when writing; the card and
// record counts sit among them.
template <class V, class U> void visitConfigKeys(V& v, U& u, int32_t& cardCount, int32_t& recordCount) {
    // The third argument of each call is the reader's default for a missing key. DevID falls back
    // to u.id, so a file without DevID keeps the record's own id.
    auto& k = u.config;
    const QString hexDefault = QStringLiteral("00");
    v.integer(QStringLiteral("DevID"), k.DevID, u.id);
    v.integer(QStringLiteral("Cas zamku"), k.CasZamku, 30);
    v.integer(QStringLiteral("Cas priblizeni"), k.CasPriblizeni, 20);
    v.integer(QStringLiteral("Priblizeni on"), k.PriblizeniOn, 15);
    v.integer(QStringLiteral("Priblizeni off"), k.PriblizeniOff, 5);
    v.integer(QStringLiteral("Cas podsvetleni"), k.CasPodsvetleni, 30);
    v.integer(QStringLiteral("Config1"), k.Config1, 123);
    v.integer(QStringLiteral("Config2"), k.Config2, 3);
    v.integer(QStringLiteral("OznamID"), k.OznamID, 0);
    v.integer(QStringLiteral("Nesmazatelnych"), k.Nesmazatelnych, 2);
    v.integer(QStringLiteral("AutoOpen"), k.AutoOpen, 0);
    v.integer(QStringLiteral("AutoOpenSound"), k.AutoOpenSound, 0);
    v.integer(QStringLiteral("MasterModeTimeout"), k.MasterModeTimeout, 0);
    v.text(QStringLiteral("KPopis"), k.KPopis, u.name);
    v.text(QStringLiteral("KHeslo"), k.KHeslo, u.password);
    v.integer(QStringLiteral("Pristup"), k.Pristup, 0);
    v.integer(QStringLiteral("Hlasitost"), k.Hlasitost, 255);
    v.integer(QStringLiteral("BadCardSound"), k.BadCardSound, 22);
    v.integer(QStringLiteral("OpenSound"), k.OpenSound, 21);
    v.integer(QStringLiteral("TypCtecky1"), k.TypCtecky1, 2);
    v.integer(QStringLiteral("TypCtecky2"), k.TypCtecky2, 2);
    // The pin default comes from the factory settings at the time of the call, not from a constant
    // here.
    v.text(QStringLiteral("BTPin"), k.BTPin, FactorySettings::current().btPin);
    // BTAddress lives on the record, not in the configuration block, so a copy of the
    // configuration does not carry it.
    v.text(QStringLiteral("BTAddress"), u.btAddress, QString());
    v.integer(QStringLiteral("ZvukZakazanehoCasu"), k.ZvukZakazanehoCasu, 2);
    v.integer(QStringLiteral("DisconnectBluetooth"), k.DisconnectBluetooth, 60);
    v.integer(QStringLiteral("CompareCount"), k.CompareCount, 0);
    v.integer(QStringLiteral("OpenConfig"), k.OpenConfig, 0);
    v.integer(QStringLiteral("OpenFrom"), k.OpenFrom, 1440);
    v.integer(QStringLiteral("OpenTo"), k.OpenTo, 0);
    v.integer(QStringLiteral("OpenDays"), k.OpenDays, 127);
    v.list8(QStringLiteral("Usporadani1"), k.Usporadani1);
    v.list8(QStringLiteral("Usporadani2"), k.Usporadani2);
    v.integer(QStringLiteral("Maska"), k.Maska, 0);
    v.integer(QStringLiteral("MemSize"), k.MemSize, 0);
    v.hex(QStringLiteral("ZpravaOtevreni"), k.ZpravaOtevreni, hexDefault);
    v.hex(QStringLiteral("ZpravaZavreni"), k.ZpravaZavreni, hexDefault);
    v.hex(QStringLiteral("OteviraniZarizeni"), k.Zarizeni, hexDefault);
    v.hex(QStringLiteral("OteviraniPrikazy"), k.Prikaz, hexDefault);
    v.hex(QStringLiteral("OTZarizeni"), k.OTZarizeni, hexDefault);
    v.integer(QStringLiteral("SifrovaneOtevreni"), k.SifrovaneOtevreni, 0);
    v.integer(QStringLiteral("OpenByteID"), k.OpenByteID, 6);
    v.integer(QStringLiteral("OpenByteValue"), k.OpenByteValue, 1);
    v.integer(QStringLiteral("ZarizeniHavarie"), k.ZarizeniHavarie, 0);
    // The writer passes the list sizes in through these two counts, and the reader gets them back
    // out to size the lists.
    v.integer(QStringLiteral("PocetKaret"), cardCount, 0);
    v.integer(QStringLiteral("PocetPristupu"), recordCount, 0);
    v.integer(QStringLiteral("InfoAccept"), k.InfoAccept, 0);
    v.integer(QStringLiteral("InfoDeny"), k.InfoDeny, 0);
}

// The key names are numbered 1..4 while the arrays are indexed 0..3: index 0 gives "Skupina1",
// "Skupina1_Od" and "Skupina1_Do".
template <class V, class K> void visitGroupKeys(V& v, K& k) {
    for (qsizetype i = 0; i < 4; ++i) {
        const QString group = numbered("Skupina", i + 1);
        v.integer(group, k.Skupina[static_cast<size_t>(i)], 0);
        v.integer(group + QStringLiteral("_Od"), k.SkupinaOd[static_cast<size_t>(i)], 0);
        v.integer(group + QStringLiteral("_Do"), k.SkupinaDo[static_cast<size_t>(i)], 0);
    }
}

// "K_Typ0", "K_Typ1", ...: one buffer rewritten for each number, so that looking up the keys of
// tens of thousands of cards builds no strings. A key stored in the file keeps the old text: the
// buffer is copied before it changes again.
class NumberedKey {
public:
    explicit NumberedKey(const char* prefix) : prefix_(prefix) {}
    // The digits are written right to left into a stack buffer: for i = 305 the loop stores '5',
    // '0', '3' backwards and leaves p at "305". A do-while is used so that 0 still yields "0".
    const QString& operator()(qsizetype i) {
        char digits[20];
        char* end = digits + sizeof digits;
        char* p = end;
        auto n = static_cast<unsigned long long>(i);
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        // The buffer is rebuilt only when another QString shares it or it has no room for the
        // prefix plus 20 digits. Otherwise the prefix already sits at the front and only the
        // digits are rewritten.
        if (!text_.isDetached() || text_.capacity() < prefix_.size() + qsizetype{sizeof digits}) {
            text_ = QString();
            text_.reserve(prefix_.size() + qsizetype{sizeof digits});
            text_.append(prefix_);
        }
        // Only the length changes here, to the prefix plus the digit count, and the digits go
        // after the prefix.
        text_.resize(prefix_.size() + (end - p));
        std::copy(p, end, text_.data() + prefix_.size());
        // The reference is to the member, so it is valid only until the next call on this
        // NumberedKey.
        return text_;
    }

private:
    // A view of the literal passed to the constructor, which must outlive the object; the literals
    // in CardKeys and RecordKeys do.
    QLatin1StringView prefix_;
    QString text_;
};

// One NumberedKey per card key, created once per read or write and reused for every card index.
struct CardKeys {
    NumberedKey type{"K_Typ"}, id{"K_ID"}, name{"K_Jmeno"}, hw{"K_HW"}, from{"K_Od"}, to{"K_Do"},
        days{"K_Dny"};
};

struct RecordKeys {
    NumberedKey date{"P_Datum"}, event{"P_Typ"}, id{"P_ID"}, name{"P_Jmeno"};
};

// Version-1 cards have only type, id and name; version 2 adds the four keys below. The reader
// always passes true.
template <class V, class C> void visitCardKeys(V& v, C& card, CardKeys& keys, qsizetype i, bool version2) {
    v.integer(keys.type(i), card.type, 0);
    v.text(keys.id(i), card.id, QString());
    v.text(keys.name(i), card.name, QString());
    if (!version2)
        return;
    v.integer(keys.hw(i), card.cardType, 0);
    v.integer(keys.from(i), card.timeFrom, 0);
    v.integer(keys.to(i), card.timeTo, 0);
    // The card's days are visited through a 32-bit local. Only when the card is writable (reading)
    // is the value narrowed back to 8 bits, so a stored 300 becomes 44.
    int32_t days = card.days;
    v.integer(keys.days(i), days, 0);
    if constexpr (!std::is_const_v<C>)
        card.days = static_cast<uint8_t>(days);
}

// Timestamps are visited as reals. All four record keys are the same for both versions.
template <class V, class R> void visitRecordKeys(V& v, R& record, RecordKeys& keys, qsizetype i) {
    v.real(keys.date(i), record.timestamp, 0);
    v.integer(keys.event(i), record.event, 0);
    v.text(keys.id(i), record.id, QString());
    v.text(keys.name(i), record.name, QString());
}
} // namespace

void writeControllerKeys(const TSeznamZarizeni& unit, int version, IniFile& ini, const QString& section) {
    IniKeyWriter w(ini, section);
    constexpr qsizetype kKeysPerCard = 7;
    constexpr qsizetype kKeysPerRecord = 4;
    // The reserve is an estimate of the key count: 100 cards and 50 records reserve 64 + 700 + 200
    // = 964.
    constexpr qsizetype kOtherKeys = 64; // configuration and groups
    w.reserve(kOtherKeys + kKeysPerCard * static_cast<qsizetype>(unit.cards.size()) +
              kKeysPerRecord * static_cast<qsizetype>(unit.records.size()));
    int32_t cardCount = static_cast<int32_t>(unit.cards.size());
    int32_t recordCount = static_cast<int32_t>(unit.records.size());
    visitConfigKeys(w, unit, cardCount, recordCount);
    // Groups are written for version 2 only, while the reader always reads them with their default
    // of 0.
    if (version == 2)
        visitGroupKeys(w, unit.config);
    CardKeys cardKeys;
    for (size_t i = 0; i < unit.cards.size(); ++i)
        visitCardKeys(w, unit.cards[i], cardKeys, static_cast<qsizetype>(i), version == 2);
    RecordKeys recordKeys;
    for (size_t i = 0; i < unit.records.size(); ++i)
        visitRecordKeys(w, unit.records[i], recordKeys, static_cast<qsizetype>(i));
}

void readControllerKeys(TSeznamZarizeni& unit, const IniFile& ini, const QString& section) {
    IniKeyReader r(ini, section);
    int32_t cardCount = 0;
    int32_t recordCount = 0;
    visitConfigKeys(r, unit, cardCount, recordCount);
    visitGroupKeys(r, unit.config);
    // The count from the file is clamped to 0..capacity before the list is sized. For example,
    // 5000 for a type holding 1000 gives 1000 empty cards, which are then filled from their keys.
    unit.cards.assign(static_cast<size_t>(std::clamp(cardCount, 0, maxCardsForType(unit.type))), TKarta{});
    CardKeys cardKeys;
    for (size_t i = 0; i < unit.cards.size(); ++i)
        visitCardKeys(r, unit.cards[i], cardKeys, static_cast<qsizetype>(i), true);
    unit.records.assign(static_cast<size_t>(std::clamp(recordCount, 0, maxRecordsForType(unit.type))),
                        TPristup{});
    RecordKeys recordKeys;
    for (size_t i = 0; i < unit.records.size(); ++i)
        visitRecordKeys(r, unit.records[i], recordKeys, static_cast<qsizetype>(i));
}

} // namespace vesk
