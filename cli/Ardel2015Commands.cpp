/*
 * Implements the "ardel2015" command: it checks the arguments, opens an adapter that must be a
 * direct USB or Bluetooth link to the controller, and then prints the controller's version, its ID
 * and name, or a hex dump of a memory range. The read path first makes the controller the only
 * record of the unit list, so the rights and read calls can address it at index 0. It gets full
 * access before it reads. Usage errors return before any adapter is opened, and every later
 * failure prints a message and returns ExitFailed.
 */
#include "base/NumberText.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "controllers/DirectLinkPaths.h"
#include "link/AdapterKinds.h"

#include <vector>

namespace vesk::cli {

namespace {

// The unit type code written into the single list record that listController makes.
constexpr int kTypeArdel2015 = 50;
constexpr int kFullAccess = 5;
// Upper bound of COUNT, 1 << 20 = 1048576 bytes, which is also the largest buffer one read
// allocates.
constexpr int kMaxReadCount = 1 << 20;

// Opens the chosen adapter; it must reach an Ardel 2015 controller directly.
bool openDirect(Session& s) {
    // When opening fails, the device look-up's info text, if there is any, is the only reason
    // shown.
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return false;
    }
    const int kind = s.link.adapterKind();
    // The adapter kind and an open link are both required: a direct Ardel 2015 USB link or a
    // Bluetooth link passes, and any other kind is refused.
    if ((kind != AdapterArdel2015Usb && kind != AdapterBluetooth) || !s.link.isOpen()) {
        s.printError(QStringLiteral("Vybraný adaptér není přímé spojení s Ardel 2015 (USB port řadiče nebo "
                                    "--bluetooth ADRESA)"));
        return false;
    }
    return true;
}

// The controller as the one record of the list, under the ID it reports (1 when it does not).
size_t listController(Session& s, int id) {
    DeviceContext& ctx = s.context;
    // Clearing the list first makes the controller the one record, so its index is always 0, which
    // is what the function returns.
    ctx.units.clear();
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(id == 0 ? 1 : id, kTypeArdel2015);
    // A Bluetooth address is kept only for a Bluetooth link; on USB the field is left empty.
    unit.btAddress = s.link.adapterKind() == AdapterBluetooth ? s.bluetoothAddress() : QString();
    return 0;
}

void hexDump(Session& s, uint32_t start, std::span<const uint8_t> bytes) {
    // Prints rows of 16 bytes, each after its 8-digit hex address in upper case. For example,
    // start 0x100 with 20 bytes gives a row "00000100:" of 16 bytes and a row "00000110:" of 4, so
    // the last row may be short.
    for (size_t row = 0; row < bytes.size(); row += 16) {
        QString line = QStringLiteral("%1:").arg(start + row, 8, 16, QLatin1Char('0')).toUpper();
        for (size_t i = row; i < std::min(bytes.size(), row + 16); ++i)
            line += QStringLiteral(" %1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
        s.print(line);
    }
}

int version(Session& s) {
    const QString v = ArdelLink(s.link, s.bus, s.ui).ArdelVersion();
    // An empty version string is taken to mean that the controller did not answer.
    if (v.isEmpty()) {
        s.printError(QStringLiteral("Řadič neodpovídá"));
        return ExitFailed;
    }
    s.print(QStringLiteral("Verze:") + v);
    return ExitOk;
}

int identity(Session& s) {
    const ArdelIdentity who = ArdelLink(s.link, s.bus, s.ui).ArdelReadIdAndName(0);
    // An ID of 0 is treated as a failed read.
    if (who.id == 0) {
        s.printError(QStringLiteral("Zjištění popisu selhalo"));
        return ExitFailed;
    }
    s.print(QStringLiteral("ID: %1").arg(who.id));
    s.print(QStringLiteral("Popis: %1").arg(who.name));
    return ExitOk;
}

int readMemory(Session& s, uint32_t address, int count) {
    DeviceContext& ctx = s.context;
    // A failed identity read (ID 0) does not stop the read; listController then lists the
    // controller as ID 1.
    const ArdelIdentity who = ArdelLink(s.link, s.bus, s.ui).ArdelReadIdAndName(0);
    const size_t index = listController(s, who.id);
    Progress& progress = s.ui.progress();
    progress.show();
    // The progress line is already shown here, so every exit path below hides it again.
    if (!GetRightsDirect(ctx, index, kFullAccess)) {
        progress.hide();
        s.printError(QStringLiteral("Nemáte oprávnění pro čtení paměti (%1)")
                         .arg(DeviceContext::accessLevelText(ctx.accessLevel())));
        return ExitFailed;
    }
    progress.setCaption(QStringLiteral("Čtu paměť"));
    // The buffer is zero-filled to COUNT bytes, but only the `got` bytes that were actually read
    // are dumped.
    std::vector<uint8_t> buffer(static_cast<size_t>(count), 0);
    const int got = ArdelLinkFor(ctx, index).ArdelReadMemory32(ctx.units[index].id, address, buffer);
    progress.hide();
    // Whatever was read is dumped even when it is short, and the shortfall is then reported as a
    // failure.
    hexDump(s, address, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)));
    if (got < count) {
        s.printError(QStringLiteral("Přečteno jen %1 z %2 bajtů").arg(got).arg(count));
        return ExitFailed;
    }
    return ExitOk;
}

int ardel2015(Session& s, const QStringList& args) {
    const QString what = args.value(0);
    // "read" needs exactly three arguments, with ADDRESS in 0..0xFFFFFFFF and COUNT in
    // 1..kMaxReadCount; a parse failure leaves the optional empty and makes the call a usage
    // error.
    const bool sized = what == QLatin1String("read") && args.size() == 3;
    const std::optional<int64_t> address = sized ? parseNumber(args[1], 0, 0xFFFFFFFF) : std::nullopt;
    const std::optional<int64_t> count = sized ? parseNumber(args[2], 1, kMaxReadCount) : std::nullopt;
    const bool read = address && count;
    const bool simple = (what == QLatin1String("version") || what == QLatin1String("id")) && args.size() == 1;
    if (!read && !simple) {
        s.printError(
            QStringLiteral("Použití: veskctl ardel2015 version | id | read ADDRESS COUNT (COUNT 1-%1)")
                .arg(kMaxReadCount));
        return ExitUsage;
    }
    // The adapter is opened only after the arguments are known to be valid.
    if (!openDirect(s))
        return ExitFailed;
    if (what == QLatin1String("version"))
        return version(s);
    if (what == QLatin1String("id"))
        return identity(s);
    // The parse bounds guarantee that both casts keep their values.
    return readMemory(s, static_cast<uint32_t>(*address), static_cast<int>(*count));
}

constexpr Command kCommands[] = {
    {"ardel2015", "version | id | read ADDRESS COUNT",
     "řadič Ardel 2015 přímo (USB port řadiče nebo --bluetooth): verze, ID a popis, čtení paměti", ardel2015},
};

} // namespace

std::span<const Command> Ardel2015Commands() {
    return kCommands;
}

} // namespace vesk::cli
