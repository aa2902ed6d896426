#pragma once

#include "base/Interaction.h"
#include "base/CodeTable.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

inline constexpr const char* kCreateCodeTableHint =
    "Vytvoří šifrovací tabulku. Nezapomeňte uložit a zapsat do Ardel.";

// "Vytvořit": 256 independent random bytes.
CodeTable CreateControllerCodeTable();
// "Otevřít": a ".CodeTable" file as LoadCodeTableFile reads it; a shorter file is refused and the
// table stays as it was; `notice` warns of a file longer than a table.
bool OpenControllerCodeTable(const QString& path, CodeTable& table, QString* error = nullptr,
                             QString* notice = nullptr);
// "Uložit": true only when the file was written (the caller sets the success flag from it).
bool SaveControllerCodeTable(const QString& path, const CodeTable& table, QString* error = nullptr);

// What the controller code-table transfers need from the bus (or the version 2 direct link). The
// bus transfer implements it; the steps and messages of the transfers are here.
class ControllerCodeTableBus {
public:
    virtual ~ControllerCodeTableBus() = default;
    // Logs in asking for `level`; the level granted (low 7 bits), 0 when none.
    virtual int getRights(int level) = 0;
    // The unit's traffic is enciphered (the record's "Šifrovat" / bit 2 of Config1).
    virtual bool linkEnciphered() = 0;
    // Switches the enciphering off in the record and writes the configuration; with
    // readConfigurationFirst the configuration is read from the unit before. False on failure.
    virtual bool switchOffEnciphering(bool readConfigurationFirst) = 0;
    // Bytes read / written at a memory address (the table is at 0).
    virtual int readMemory(uint32_t address, std::span<uint8_t> out) = 0;
    virtual int writeMemory(uint32_t address, std::span<const uint8_t> data) = 0;
    // Closes a written FLASH page (version 2).
    virtual bool commitFlash() = 0;
    virtual void endConfig() = 0;
};

enum class ControllerVersion { V1, V2 };

// "Přečíst" (PrecistK): full login (5), the question that switches the enciphering off, then the
// 256 bytes at address 0 into `table`. Version 1 only through the configurator ("Tato funkce je
// určena jen pro přístup pomocí konfigurátoru Vesk"); version 2 also over its direct link.
bool ReadControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, ControllerVersion version,
                             int adapterKind, bool autoEnd, CodeTable& table);
// The same read inside "read all units": no question, only on a plain link; a short read asks
// "Čtení kódovací tabulky selhalo na adrese " + count + ". Opakovat?" (Abort/Retry).
bool ReadV1CodeTableForReadAll(ControllerCodeTableBus& bus, Interaction& ui, CodeTable& table);

// "Zapsat" (ZapsatK) of a version 1 controller, only through the configurator.
bool WriteV1ControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, int adapterKind,
                                const CodeTable& table);

// A version 2 controller keeps the table at the start of a 1 KiB FLASH page and the page is
// written whole, so the rest of the page is read first and written back unchanged.
struct V2CodeTablePagePlan {
    uint32_t preserveAddress = 256; // read before writing
    int preserveLength = 0;
    int writeLength = 0; // from address 0: the table, then the preserved bytes
};
// Over the bus 512 bytes are written (the table and the 256 bytes after it). Over the direct link
// the whole 1024-byte page is written, so all 768 bytes after the table are read first.
V2CodeTablePagePlan PlanV2CodeTableWrite(bool directLink);
// The page to write: the table followed by the preserved bytes (`preserved` must hold
// plan.preserveLength bytes; missing bytes are written as 255, the erased FLASH value).
std::vector<uint8_t> BuildV2CodeTablePage(const CodeTable& table, std::span<const uint8_t> preserved,
                                          bool directLink);
// "Zapsat" of a version 2 controller: full login (else "Nemáte oprávnění pro zápis karet"), "Čtu
// konfiguraci", read the rest of the page ("Zápis šifrovací tabulky selhal (1)"), "Zapisuji
// šifrovací tabulku", write the page ("... (2)"), commit ("... (3)").
bool WriteV2ControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, bool directLink,
                                const CodeTable& table);

} // namespace vesk
