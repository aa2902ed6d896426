/*
 * Per-type defaults for simulated bus units and the factory for their firmware. defaultLayout()
 * gives image sizes and defaultTraits() the login and code-table traits. fillFactoryImages()
 * writes factory contents into a UnitSetup whose images are already sized and whose traits are
 * already set, writing only within the existing sizes. makeFirmware() then picks the firmware
 * class. Types without a case get an empty layout, no password and the base UnitFirmware.
 */
#include "sim/UnitCatalog.h"

#include "link/UnitTypes.h"
#include "sim/Ardel2015Controller.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1Controller.h"
#include "sim/Pn512Firmware.h"
#include "sim/ReaderInterfaceFirmware.h"
#include "sim/RfidFirmware.h"
#include "sim/Rt37Firmware.h"
#include "sim/Zl9Firmware.h"

#include <algorithm>

namespace vesk::sim {

UnitLayout defaultLayout(int type) {
    // Fields not named stay at their member defaults; an unlisted type returns all defaults.
    switch (type) {
    case UnitArdelV1:
        // EEPROM: the configuration block; memory: the code table and 1000 card slots.
        return {.eeprom = 48, .flash = 0, .memory = 256 + 1000 * 32, .records = 65536, .config = 256};
    case UnitArdel2015:
        return {.eeprom = 256, .flash = 0, .memory = 65536, .records = 65536, .config = 256};
    case UnitReaderInterface:
        return {.eeprom = 96, .flash = 256};
    case UnitPN512:
        return {.eeprom = 64, .flash = 480};
    case UnitBluetoothReader:
        return {.eeprom = 160, .flash = 4352};
    case UnitRfidReader:
        return {.eeprom = 128, .flash = 256};
    case UnitZL9:
        return {.eeprom = 192, .flash = 256};
    case UnitRT37:
        return {.eeprom = 9};
    default:
        return {};
    }
}

UnitTraits defaultTraits(int type) {
    // Starts from the UnitTraits defaults and changes only the fields each case names.
    UnitTraits t;
    switch (type) {
    case UnitArdelV1:
    case UnitArdel2015:
        t.hasClock = true;
        t.idChangeWithoutJumper = true;
        t.codeTable = CodeTablePlace::Memory;
        t.cipherLogin = true;
        t.passwordLevel = 5; // full
        // The two controller types differ only in the super-mode form and in verifyBlock.
        t.superMode = type == UnitArdelV1 ? SuperModeForm::KeyInClear : SuperModeForm::ChallengeResponse;
        t.verifyBlock = type == UnitArdel2015;
        break;
    case UnitReaderInterface:
        // Only the reader interface changes the FLASH write answer code; the other types keep the
        // default.
        t.flashWriteAnswerCode = 7;
        t.codeTable = CodeTablePlace::Flash;
        t.cipherLogin = true;
        t.passwordLevel = 1; // memory in clear
        break;
    case UnitPN512:
    case UnitBluetoothReader:
    case UnitRfidReader:
    case UnitZL9:
        t.codeTable = CodeTablePlace::Flash;
        t.cipherLogin = true;
        t.passwordLevel = 1;
        break;
    case UnitRT37:
        t.hasPassword = false;
        break;
    default:
        // Units this tool does not edit: no password known to it.
        t.hasPassword = false;
        break;
    }
    return t;
}

void fillFactoryImages(UnitSetup& setup, const Bytes& codeTable) {
    // Every type with an EEPROM gets its ID in byte 0; the factory blocks below are copied from
    // byte 0 and replace it.
    if (!setup.eeprom.empty())
        setup.eeprom[0] = static_cast<uint8_t>(setup.id);
    if (setup.type == UnitArdelV1) {
        const auto block =
            ArdelV1Controller::factoryConfig(static_cast<uint8_t>(setup.id), setup.password, setup.name);
        // Each factory block is cut to the EEPROM size: a shorter image keeps only the block's
        // first bytes, and a longer one keeps the rest of its bytes as they were.
        std::copy_n(block.begin(), std::min(block.size(), setup.eeprom.size()), setup.eeprom.begin());
    }
    if (setup.type == UnitReaderInterface) {
        const Bytes e = ReaderInterfaceFirmware::factoryEeprom(static_cast<uint8_t>(setup.id), setup.password,
                                                               setup.name);
        std::copy_n(e.begin(), std::min(e.size(), setup.eeprom.size()), setup.eeprom.begin());
    }
    if (setup.type == UnitRfidReader) {
        const Bytes e =
            RfidFirmware::factoryEeprom(static_cast<uint8_t>(setup.id), setup.password, setup.name);
        std::copy_n(e.begin(), std::min(e.size(), setup.eeprom.size()), setup.eeprom.begin());
    }
    if (setup.type == UnitZL9) {
        const Bytes e =
            Zl9Firmware::factoryEeprom(static_cast<uint8_t>(setup.id), setup.password, setup.name);
        std::copy_n(e.begin(), std::min(e.size(), setup.eeprom.size()), setup.eeprom.begin());
    }
    // The PN512 gets its ID, password and name written into its FLASH image rather than its
    // EEPROM.
    if (setup.type == UnitPN512)
        Pn512Firmware::fillFactoryFlash(setup.flash, static_cast<uint8_t>(setup.id), setup.password,
                                        setup.name);
    if (setup.type == UnitRT37 && setup.eeprom.size() >= 9) {
        // Notify unit 7, 50 ms input bounce, no flags or times, sounds 17 and 4, no LED.
        const uint8_t defaults[] = {7, 50, 0, 0, 0, 17, 4, 0};
        // Writes bytes 1..8; byte 0 keeps the ID set above.
        std::copy(std::begin(defaults), std::end(defaults), setup.eeprom.begin() + 1);
    }
    // Controllers keep their cards in erased memory: 0xFF everywhere ends the card table at once.
    if (setup.type == UnitArdelV1 || setup.type == UnitArdel2015)
        std::fill(setup.memory.begin(), setup.memory.end(), uint8_t{0xFF});
    // This runs after the 0xFF fill and before the code table copy, so a code table longer than
    // 256 bytes would overwrite the start of this zeroed range.
    if (setup.type == UnitArdel2015 && setup.memory.size() >= 512)
        std::fill(setup.memory.begin() + 256, setup.memory.begin() + 512, uint8_t{0});
    // Where the code table goes comes from the traits (FLASH for the reader types, memory for the
    // controllers, nowhere for the rest), so setup.traits must be filled before this call.
    Bytes* table = setup.traits.codeTable == CodeTablePlace::Flash    ? &setup.flash
                   : setup.traits.codeTable == CodeTablePlace::Memory ? &setup.memory
                                                                      : nullptr;
    if (table)
        std::copy_n(codeTable.begin(), std::min(codeTable.size(), table->size()), table->begin());
    // Records are erased to 0xFF last, for every type; an empty records image stays empty.
    std::fill(setup.records.begin(), setup.records.end(), uint8_t{0xFF});
}

std::unique_ptr<UnitFirmware> makeFirmware(UnitSetup setup) {
    // The setup is moved into the firmware. ArdelV1 gets ArdelV1BusFirmware while Ardel2015 uses
    // its controller class directly. Types without a case, the Bluetooth reader among them, run
    // the base UnitFirmware.
    switch (setup.type) {
    case UnitArdelV1:
        return std::make_unique<ArdelV1BusFirmware>(std::move(setup));
    case UnitArdel2015:
        return std::make_unique<Ardel2015Controller>(std::move(setup));
    case UnitReaderInterface:
        return std::make_unique<ReaderInterfaceFirmware>(std::move(setup));
    case UnitPN512:
        return std::make_unique<Pn512Firmware>(std::move(setup));
    case UnitRfidReader:
        return std::make_unique<RfidFirmware>(std::move(setup));
    case UnitRT37:
        return std::make_unique<Rt37Firmware>(std::move(setup));
    case UnitZL9:
        return std::make_unique<Zl9Firmware>(std::move(setup));
    default:
        return std::make_unique<UnitFirmware>(std::move(setup));
    }
}

} // namespace vesk::sim
