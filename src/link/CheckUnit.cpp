/*
 * Checks that exactly one unit answers at a bus ID and that its type is the expected one, then
 * shows its version. It needs a configurator adapter and a ready link, resets the configurator and
 * sets the PC address, then has the configurator keep every answer while the type query runs, so
 * units sharing the ID show up as extra answers. Receive mode goes back to 0 before any result is
 * shown, and every failure is reported through the UI and returns false.
 */
#include "base/Interaction.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "link/UnitTypes.h"

#include <array>
#include <vector>

namespace vesk {

namespace {
constexpr int kMaxAnswers = 16;
} // namespace

bool Bus::CheckUnit(int unit, int expectedType, const QString& expectedName) {
    const QString unitText = QString::number(unit);
    if (!RequireAdapter(link_->adapterKind(), AdapterConfigurator, *ui_))
        return false;
    if (!link_->ready()) {
        ui_->showError(LinkFailureText());
        return false;
    }
    link_->purge();
    if (!ResetConfigurator(kResetAttempts) || !SetConfiguratorId(bus::kPcAddress)) {
        ui_->showError(QStringLiteral("USB konfigurátor neodpovídá, zkuste to znovu"));
        return false;
    }

    // Two units set to the same ID both answer; the configurator keeps all answers in this mode.
    SetReceiveMode(frame::kCollectAllAnswers);
    const std::array<uint8_t, 1> body{bus::cmd::kTypeQuery};
    const auto query = requestMessage(unit, body);
    std::vector<int> types;
    Reply a;
    // Up to five sends until the first answer arrives; a link that is no longer ready ends the
    // retries early.
    for (int attempt = 0; attempt < 5 && types.empty(); ++attempt) {
        SendBusMessage(query, frame::kCollectAnswer);
        // The type comes low byte first in bytes 6 and 7: 0x34 and 0x12 give 0x1234.
        if (WaitAnswer(bus::answer::kUnitType, unit, 200, a, true))
            types.push_back(a[6] + 256 * a[7]);
        else if (!link_->ready())
            break;
    }
    // After the first answer, further answers are gathered without resending the query, each
    // within 100 ms, up to 16 in all.
    while (!types.empty() && static_cast<int>(types.size()) < kMaxAnswers &&
           WaitAnswer(bus::answer::kUnitType, unit, 100, a, true))
        types.push_back(a[6] + 256 * a[7]);
    SetReceiveMode(0);

    if (types.empty()) {
        ui_->showError(QStringLiteral("Zařízení s číslem ") + unitText + QStringLiteral(" neodpovídá"));
        return false;
    }
    if (types.size() > 1) {
        QString text = QString::number(types.size()) + QStringLiteral(" zařízení se stejným ID (") +
                       unitText + QStringLiteral(")");
        for (int type : types)
            text += QStringLiteral("\r\n") + UnitTypeName(type);
        ui_->showError(text);
        return false;
    }
    if (types.front() != expectedType) {
        ui_->showError(QStringLiteral("Zařízení není typ ") + expectedName + QStringLiteral(". DType=") +
                       UnitTypeIdentifier(types.front()));
        return false;
    }

    // Reached only for a single unit of the expected type; the result code picks the message.
    const UnitVersion v = QueryVersion(unit);
    switch (v.result) {
    case BusOk:
        ui_->showInfo(QStringLiteral("Zařízení typu ") + expectedName + QStringLiteral("\r\n") +
                      QStringLiteral("Verze: %1.%2.%3").arg(v.day).arg(v.month).arg(v.year));
        return true;
    case BusNoVersion:
        ui_->showError(QStringLiteral("Zařízení typu ") + expectedName +
                       QStringLiteral(",\r\nNepodporuje verze nebo chyba"));
        return false;
    case BusShortOnLineD:
        ui_->showError(QStringLiteral("Zkrat na lince D"));
        return false;
    case BusNotReady:
        ui_->showError(LinkFailureText());
        return false;
    default:
        ui_->showError(QStringLiteral("Zařízení s číslem ") + unitText + QStringLiteral(" neodpovídá"));
        return false;
    }
}

} // namespace vesk
