/*
 * Lists, in write order, the key name and the window control's objectName for each entry of the
 * .RozhraniCtecky settings file. Text-valued controls are in one array and check boxes in the
 * other. Both are constexpr arrays of string literals returned as spans over static storage, so
 * callers may keep the spans and their pointers. These keys are the settings file's own and in
 * places differ from the unit-list keys, for example AutoOpenTime rather than AutoOpen. Flags are
 * stored one key per check box rather than as the Config and InputConfig masks.
 */
#include "readers/readerinterface/ReaderInterfaceFile.h"

#include <array>

namespace vesk {

namespace {
constexpr std::array kTextKeys{
    InterfaceFileKey{"TargetID", "TargetIDEdit"},
    InterfaceFileKey{"TypCtecky", "TypCteckyCB"},
    InterfaceFileKey{"AutoOpenTime", "AutoOpenEdit"},
    InterfaceFileKey{"CasRele", "CasReleEdit"},
    InterfaceFileKey{"sndAutoOpen", "sndAutoOpenEdit"},
    InterfaceFileKey{"sndOpen", "sndOpenEdit"},
    InterfaceFileKey{"sndDenied", "sndDeniedEdit"},
    InterfaceFileKey{"DefaultLED", "DefaultLEDCB"},
    InterfaceFileKey{"PConfig", "PConfigCB"},
    InterfaceFileKey{"CasLimitCtecky", "CasLimitCteckyEdit"},
    InterfaceFileKey{"WiegandNextBit", "WiegandNextBitEdit"},
    InterfaceFileKey{"NahradaCB", "NahradaCB"},
    InterfaceFileKey{"ZmenaDelky", "ZmenaDelkyEdit"},
    InterfaceFileKey{"Sifrovani", "SifrovaniCB"},
    InterfaceFileKey{"PristupZamku", "PristupZamkuCB"},
    InterfaceFileKey{"ZpravaZJednotky", "ZpravaZJednotkyCB"},
    InterfaceFileKey{"Bitrate", "BitRateEdit"},
    InterfaceFileKey{"Usporadani", "UsporadaniEdit"},
    InterfaceFileKey{"Heslo", "HesloEdit"},
    InterfaceFileKey{"Popis", "PopisEdit"},
    InterfaceFileKey{"DelkaKlavesnice", "DelkaKlavesniceEdit"},
    InterfaceFileKey{"CasKlavesnice", "CasKlavesniceEdit"},
    InterfaceFileKey{"CasLED", "CasLedEdit"},
};

// Here the RxD0 check boxes come before the TxD1 ones, an order that differs from the InputConfig
// list in the field table; this array's order is the one the file is written in.
constexpr std::array kFlagKeys{
    InterfaceFileKey{"AutoOpen", "AutoOpenCB"},
    InterfaceFileKey{"ZmenaRele", "ZmenaReleCB"},
    InterfaceFileKey{"OdchoziZprava", "OdchoziZpravaCB"},
    InterfaceFileKey{"InvertValues", "InvertValuesCB"},
    InterfaceFileKey{"OdchodNemeniLED", "OdchodNemeniLEDCB"},
    InterfaceFileKey{"PullUpRxD0", "PullUpRxD0CB"},
    InterfaceFileKey{"PullDownRxD0", "PullDownRxD0CB"},
    InterfaceFileKey{"PullUpTxD1", "PullUpTxD1CB"},
    InterfaceFileKey{"PullDownTxD1", "PullDownTxD1CB"},
    InterfaceFileKey{"InvertRxD0", "InvertRxD0CB"},
    InterfaceFileKey{"InvertTxD1", "InvertTxD1CB"},
    InterfaceFileKey{"RS232TX", "RS232TXCB"},
    InterfaceFileKey{"RS232RX", "RS232RXCB"},
};
} // namespace

std::span<const InterfaceFileKey> InterfaceFileTextKeys() {
    return kTextKeys;
}

std::span<const InterfaceFileKey> InterfaceFileFlagKeys() {
    return kFlagKeys;
}

} // namespace vesk
