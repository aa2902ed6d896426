#pragma once

#include "sim/EncipheredImage.h"
#include "sim/UnitFirmware.h"

#include <optional>

namespace vesk::sim {

// The PN512 reader (type 57). All its settings are in FLASH 0..479: the code table (0..255), its bus
// ID (0x100, taken when it leaves configuration mode or restarts), the settings, its password
// (0x188, 16 bytes) and name (0x198, 32 bytes). Beyond what every unit does:
// - After a login at level 2 its FLASH travels enciphered in 32-byte blocks (the login key, 96
//   steps), as the other readers' images do.
// - Service requests (command 12, in configuration mode), byte 6 the sub-command: 1 sets the
//   outputs while manual control is on, 2 reads the pins ([2, outputs, inputs]), 3 beeps, 4 gives
//   the chip's version and self-test ([4, version, length, result]), 5 with 81 switches manual pin
//   control on, with 0 off.
// - Short command 14 sends the last presented chip as a card message (type 4), or the
//   expired-key message.
class Pn512Firmware final : public UnitFirmware {
public:
    explicit Pn512Firmware(UnitSetup setup);

    // The factory FLASH after the code table: the unit's ID, the reader's defaults, password, name.
    static void fillFactoryFlash(Bytes& flash, uint8_t id, const QByteArray& password,
                                 const QByteArray& name);

    QByteArray password() const override;
    void setPassword(QByteArray password) override;
    QByteArray name() const override;

    // The chip's answers to sub-command 4 (a healthy PN512: 0x82, 64, 0).
    uint8_t chipVersion = 0x82;
    uint8_t selfTestLength = 64;
    uint8_t selfTestResult = 0;

    // The bench the self-test sees: this long (ms) after the last sub-command 5 the technician has
    // wired D1/TX to BEEP and the LED terminals to +; none: never. BEEP reads set while wired and D1
    // is off.
    std::optional<int64_t> beepWiredFrom;
    std::optional<int64_t> redToPlusFrom;
    std::optional<int64_t> greenToPlusFrom;
    uint8_t otherInputs = 0x02; // MISO, IRQ, PGC, PGD (IRQ idles high)

    // A fault: the empty write that closes a FLASH write goes unanswered.
    bool confirmsFlashClose = true;

    // What short command 14 reports: a card message's data ([153, 0, type, identity...] or
    // [136, identity...]; empty: no chip), or the expired-key message instead.
    Bytes lastChip;
    bool keyExpired = false;

    struct Hardware {
        bool manual = false; // pins under the PC's control
        uint8_t outputs = 0;
        int beeps = 0;
        uint8_t lastBeep[2] = {0, 0};
        int64_t pinControlAt = 0; // when sub-command 5 came last
    };
    const Hardware& hardware() const { return hardware_; }
    // The pins as sub-command 2 reports them at `nowMs`.
    uint8_t outputPins(int64_t nowMs) const;
    uint8_t inputPins(int64_t nowMs) const;

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port) override;
    void configModeChanged(bool on) override;
    void setId(int id) override;

private:
    bool enciphered() const;
    bool wired(const std::optional<int64_t>& afterMs, int64_t nowMs) const;
    bool handleService(const MessageView& m, UnitPort& port);
    bool readEnciphered(const MessageView& m, UnitPort& port);
    bool writeEnciphered(const MessageView& m, UnitPort& port);

    Hardware hardware_;
    EncipheredWrites flashWrites_;
};

} // namespace vesk::sim
