/*
 * Holds the steps and messages of the controller code-table functions. Files go through the
 * code-table file functions and transfers through a ControllerCodeTableBus. Reads and the version
 * 1 write log in at level 5 first. While the unit's link is enciphered, they switch the
 * enciphering off after a Yes and log in again. The version 2 write reads the part of the FLASH
 * page behind the table, builds the whole page, writes it and commits it. Read failures end the
 * configuration session; the writes return on failure without ending it, and the version 2 write
 * never ends it.
 */
#include "controllers/ControllerCodeTable.h"

#include "link/Link.h"
#include "cipher/CodeTableFile.h"

#include <algorithm>

namespace vesk {

namespace {

// Every transfer demands this level; a lower granted level counts as refused.
constexpr int kFullLevel = 5;

struct Texts {
    QString askSwitchOff;
    QString reading;
    QString readFailed;
};

Texts textsFor(ControllerVersion version) {
    if (version == ControllerVersion::V1)
        return {QStringLiteral("Před čtením kódovací tabulky musíte zrušit kódování. Chcete toto provést"),
                QStringLiteral("Přečíst kódovací tabulku"),
                QStringLiteral("Čtení kódovací tabulky selhalo na adrese ")};
    return {QStringLiteral("Před čtením šifrovací tabulky musíte zrušit šifrování. Chcete toto provést"),
            QStringLiteral("Přečíst šifrovací tabulku"),
            QStringLiteral("Čtení šifrovací tabulky selhalo na adrese ")};
}

bool throughConfigurator(int adapterKind, Interaction& ui) {
    if (adapterKind == AdapterConfigurator)
        return true;
    ui.showError(QStringLiteral("Tato funkce je určena jen pro přístup pomocí konfigurátoru Vesk"));
    return false;
}

} // namespace

CodeTable CreateControllerCodeTable() {
    return NewRandomCodeTable();
}

bool OpenControllerCodeTable(const QString& path, CodeTable& table, QString* error, QString* notice) {
    return LoadCodeTableFile(path, table, error, notice);
}

bool SaveControllerCodeTable(const QString& path, const CodeTable& table, QString* error) {
    // An empty path returns false without calling SaveCodeTableFile.
    return !path.isEmpty() && SaveCodeTableFile(path, table, error);
}

bool ReadControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, ControllerVersion version,
                             int adapterKind, bool autoEnd, CodeTable& table) {
    if (version == ControllerVersion::V1) {
        if (!throughConfigurator(adapterKind, ui))
            return false;
    } else if (adapterKind != AdapterConfigurator && adapterKind != AdapterArdel2015Usb &&
               adapterKind != AdapterBluetooth) {
        ui.showError(
            QStringLiteral("Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware."));
        return false;
    }
    const Texts texts = textsFor(version);
    // Every failure from here on calls endConfig before returning false.
    if (bus.getRights(kFullLevel) < kFullLevel) {
        bus.endConfig();
        return false;
    }
    // This is a loop, not a single check: after switching off and logging in again the flag is
    // read anew, and the question repeats for as long as it still reads as set.
    while (bus.linkEnciphered()) {
        if (ui.ask(texts.askSwitchOff, Buttons::YesNo) != Answer::Yes) {
            bus.endConfig();
            return false;
        }
        // Here the configuration is written without first reading it from the unit, unlike the
        // version 1 write.
        if (!bus.switchOffEnciphering(false) || bus.getRights(kFullLevel) < kFullLevel) {
            bus.endConfig();
            return false;
        }
    }
    ui.progress().setCaption(texts.reading);
    CodeTable read{};
    const int got = bus.readMemory(0, read);
    // Only a read of every table byte counts. A partial read leaves `table` unchanged and reports
    // how far it got, with a negative count shown as 0.
    if (got == static_cast<int>(read.size())) {
        table = read;
        // With autoEnd false, a successful read leaves the session open.
        if (autoEnd)
            bus.endConfig();
        return true;
    }
    ui.showError(texts.readFailed + QString::number(std::max(got, 0)));
    bus.endConfig();
    return false;
}

bool ReadV1CodeTableForReadAll(ControllerCodeTableBus& bus, Interaction& ui, CodeTable& table) {
    // An enciphered link makes this fail at once, with no question or message.
    if (bus.linkEnciphered())
        return false;
    for (;;) {
        CodeTable read{};
        const int got = bus.readMemory(0, read);
        if (got == static_cast<int>(read.size())) {
            table = read;
            return true;
        }
        const QString question = QStringLiteral("Čtení kódovací tabulky selhalo na adrese ") +
                                 QString::number(std::max(got, 0)) + QStringLiteral(". Opakovat?");
        if (ui.ask(question, Buttons::AbortRetry) != Answer::Retry)
            return false;
    }
}

bool WriteV1ControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, int adapterKind,
                                const CodeTable& table) {
    if (!throughConfigurator(adapterKind, ui))
        return false;
    for (;;) {
        // Rights are asked for again on every pass, so after the enciphering is switched off the
        // login is repeated before the flag is checked again.
        if (bus.getRights(kFullLevel) < kFullLevel) {
            ui.showError(QStringLiteral("Nemáte oprávnění"));
            return false;
        }
        if (!bus.linkEnciphered())
            break;
        if (ui.ask(QStringLiteral("Pro zápis kódovací tabulky je nutno zrušit kódování.\r\n"
                                  "Přejete si zrušit kódování a zkusit to znovu?"),
                   Buttons::YesNo) != Answer::Yes)
            return false;
        if (!bus.switchOffEnciphering(true))
            return false;
    }
    ui.progress().setCaption(QStringLiteral("Zapisuji kódovací tabulku"));
    // A short write returns without endConfig; only a complete write ends the session.
    if (bus.writeMemory(0, table) < static_cast<int>(table.size())) {
        ui.showError(QStringLiteral("Chyba při zápisu kódovací tabulky, opakujte ještě jednou"));
        return false;
    }
    bus.endConfig();
    return true;
}

V2CodeTablePagePlan PlanV2CodeTableWrite(bool directLink) {
    V2CodeTablePagePlan plan;
    plan.preserveAddress = 256;
    // Direct link: preserve 768 bytes from 256 and write 1024. Bus: preserve 256 and write 512. In
    // both cases the 256 table bytes plus the preserved length equal the write length.
    plan.preserveLength = directLink ? 768 : 256;
    plan.writeLength = directLink ? 1024 : 512;
    return plan;
}

std::vector<uint8_t> BuildV2CodeTablePage(const CodeTable& table, std::span<const uint8_t> preserved,
                                          bool directLink) {
    const V2CodeTablePagePlan plan = PlanV2CodeTableWrite(directLink);
    std::vector<uint8_t> page(static_cast<size_t>(plan.writeLength), 0xFF);
    std::copy(table.begin(), table.end(), page.begin());
    // A preserved span longer than the plan is cut at preserveLength, so the copy stays inside the
    // page.
    const size_t n = std::min(preserved.size(), static_cast<size_t>(plan.preserveLength));
    std::copy_n(preserved.begin(), n, page.begin() + static_cast<ptrdiff_t>(table.size()));
    return page;
}

bool WriteV2ControllerCodeTable(ControllerCodeTableBus& bus, Interaction& ui, bool directLink,
                                const CodeTable& table) {
    if (bus.getRights(kFullLevel) < kFullLevel) {
        ui.showError(QStringLiteral("Nemáte oprávnění pro zápis karet"));
        return false;
    }
    const V2CodeTablePagePlan plan = PlanV2CodeTableWrite(directLink);
    Progress& progress = ui.progress();
    progress.setCaption(QStringLiteral("Čtu konfiguraci"));
    std::vector<uint8_t> preserved(static_cast<size_t>(plan.preserveLength));
    // A short read stops before anything is written, so the page behind the table is never
    // overwritten with bytes that were not read.
    if (bus.readMemory(plan.preserveAddress, preserved) < plan.preserveLength) {
        ui.showError(QStringLiteral("Zápis šifrovací tabulky selhal (1)"));
        return false;
    }
    progress.setCaption(QStringLiteral("Zapisuji šifrovací tabulku"));
    const std::vector<uint8_t> page = BuildV2CodeTablePage(table, preserved, directLink);
    if (bus.writeMemory(0, page) < plan.writeLength) {
        ui.showError(QStringLiteral("Zápis šifrovací tabulky selhal (2)"));
        return false;
    }
    // The commit comes only after a complete page write.
    if (!bus.commitFlash()) {
        ui.showError(QStringLiteral("Zápis šifrovací tabulky selhal (3)"));
        return false;
    }
    return true;
}

} // namespace vesk
