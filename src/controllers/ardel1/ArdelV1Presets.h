#pragma once

#include "unitlist/Karta.h"
#include "unitlist/Konfigurace.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

// A quick configuration ("Provést" with a text of RKCB).
struct V1Preset {
    const char* name;
    bool reportId, reportName, coded, openDoor, remoteAccess; // Config1 bits 0, 1, 2, 3, 6
    bool sensorInfo, saveId, saveExternal;
    int accessLevel;
    const char* report; // OznamEdit: "0", "1", or "254 if it was 0" (nullptr)
    bool codeTable;     // the code-table sequence follows the first write
    bool locked;        // "nepřístupný": master/access card needed, cards written, remote access off
};

const std::vector<V1Preset>& V1Presets();
QStringList V1PresetNames();
const V1Preset* FindV1Preset(const QString& name);

// What the preset's first write stores, and what follows it.
struct V1PresetPlan {
    bool needsCodeTable = false;
    bool locked = false;
};
V1PresetPlan ApplyV1Preset(const V1Preset& preset, TKonfigurace& k);
// The settings of the second write of a secured preset: remote access level 0 and enciphered (and
// for the locked one remote access off).
void FinishSecuredV1Preset(const V1Preset& preset, TKonfigurace& k);

// The questions and messages of the presets.
inline constexpr const char* kV1LockedPresetQuestion =
    "Opravdu chcete zablokovaný systém?\r\nTento systém bude přístupný jen po přiložení opravněné karty,\r\n"
    "a to musíte udělat u tohoto zařízení. Pokud to opravdu nepotřebujete, nedělejte to.";
inline constexpr const char* kV1NoMasterCard = "Nemáte definovanou Access nebo Master kartu/iButton.\r\nDále "
                                               "nemůžete pokračovat, protože si zablokujete "
                                               "systém !!!";
inline constexpr const char* kV1UnsavedTableQuestion =
    "Opravdu chcete pokračovat BEZ ULOŽENÍ nové tabulky?\r\nJesti ji neuložíte, můžete si zařízení úplně "
    "zablokovat!!!";
inline constexpr const char* kV1PresetNeedsConfigurator =
    "Tato funkce je určena jen pro přístup pomocí konfigurátoru Vesk";

// A "Master"/"Access" card or iButton among the first `undeletable` cards.
bool HasV1MasterAmongUndeletable(const std::vector<TKarta>& cards, int undeletable);

} // namespace vesk
