/*
 * Holds the fixed list of quick configurations and turns one into changes to a settings record in
 * two steps. ApplyV1Preset fills the configuration bits and report target for the first write and
 * returns whether a code-table sequence and the locked path follow; FinishSecuredV1Preset then
 * adjusts the same record for the second write of a secured preset. Presets are looked up by
 * display name, so the names V1PresetNames returns are exactly the keys FindV1Preset accepts.
 */
#include "controllers/ardel1/ArdelV1Presets.h"

#include "controllers/ardel1/ArdelV1Settings.h"
#include "unitlist/Karta.h"

#include <algorithm>

namespace vesk {

const std::vector<V1Preset>& V1Presets() {
    // Built once on first call as a function-local static, so pointers handed out by FindV1Preset
    // stay valid for the program's life. Fields follow V1Preset order: name, five Config1 flags,
    // sensorInfo, saveId, saveExternal, accessLevel, report text, codeTable, locked.
    static const std::vector<V1Preset> presets{
        {"Samostatný systém, nezabezpečeno", 0, 0, 0, 1, 1, 0, 1, 1, 3, "0", false, false},
        {"Samostatný systém, zabezpečeno", 0, 0, 0, 1, 1, 0, 0, 1, 3, "0", true, false},
        {"Samostatný systém, nepřístupný", 0, 0, 0, 1, 1, 0, 0, 1, 3, "0", true, true},
        {"Samostatný systém, nezabezpečený, oznamující", 1, 1, 0, 1, 1, 0, 1, 1, 3, nullptr, false, false},
        {"Samostatný systém, zabezpečený, oznamující", 0, 0, 0, 1, 1, 0, 0, 1, 3, nullptr, true, false},
        {"Závislá jednotka, nezabezpečeno, bez logování", 1, 1, 0, 0, 1, 0, 0, 0, 3, "1", false, false},
        {"Závislá jednotka, zabezpečeno, bez logování", 1, 1, 0, 0, 1, 0, 0, 0, 3, "1", true, false},
        {"Závislá jednotka, nezabezpečeno, logování", 1, 1, 0, 0, 1, 0, 1, 1, 3, "1", false, false},
        {"Závislá jednotka, zabezpečeno, logování", 1, 1, 0, 0, 1, 0, 0, 1, 3, "1", true, false},
    };
    return presets;
}

QStringList V1PresetNames() {
    QStringList out;
    for (const V1Preset& p : V1Presets())
        out << QString::fromUtf8(p.name);
    return out;
}

// Exact, case-sensitive comparison of the decoded names in list order; nullptr when no preset has
// that name.
const V1Preset* FindV1Preset(const QString& name) {
    for (const V1Preset& p : V1Presets())
        if (name == QString::fromUtf8(p.name))
            return &p;
    return nullptr;
}

V1PresetPlan ApplyV1Preset(const V1Preset& p, TKonfigurace& k) {
    // Config1 is rebuilt from nothing, so any bit the preset does not name ends up cleared.
    k.Config1 = (p.accessLevel << V1AccessShift) | (p.reportId ? V1ReportId : 0) |
                (p.reportName ? V1ReportName : 0) | (p.coded ? V1Coded : 0) | (p.openDoor ? V1OpenDoor : 0) |
                (p.remoteAccess ? V1RemoteAccess : 0) | (p.sensorInfo ? V1SensorInfo : 0);
    // The exit-button wiring is the installation's, not the preset's.
    k.Config2 = (k.Config2 & (V1ExitInsteadOfIButton | V1ExitInsteadOfRfid)) | (p.saveId ? V1SaveId : 0) |
                (p.saveExternal ? V1SaveExternal : 0);
    // A report text is parsed as a number ("1" gives 1); with nullptr the existing OznamID stays,
    // unless it is 0, in which case it becomes 254.
    if (p.report)
        k.OznamID = QString::fromUtf8(p.report).toInt();
    else if (k.OznamID == 0)
        k.OznamID = 254;
    return {p.codeTable, p.locked};
}

void FinishSecuredV1Preset(const V1Preset& p, TKonfigurace& k) {
    // Masking 3 shifted by V1AccessShift clears both access-level bits, giving level 0, and Coded
    // is set whatever the first write stored.
    k.Config1 = (k.Config1 & ~(3 << V1AccessShift)) | V1Coded;
    if (p.locked)
        k.Config1 &= ~V1RemoteAccess;
}

bool HasV1MasterAmongUndeletable(const std::vector<TKarta>& cards, int undeletable) {
    // A negative count is treated as 0 and a count above the table size is cut to that size, so
    // undeletable 5 with 3 cards checks 3 cards.
    const size_t n = std::min<size_t>(cards.size(), static_cast<size_t>(std::max(undeletable, 0)));
    for (size_t i = 0; i < n; ++i)
        if (cards[i].type == 1 || cards[i].type == 3 || cards[i].type == 9 || cards[i].type == 10)
            return true;
    return false;
}

} // namespace vesk
