#pragma once

#include "support/ScriptedTransport.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vesk::test {

// The device side of a bootloader conversation, answering each frame the program writes as the
// three bootloaders do, with switches for the ways they go wrong. It keeps what it was given
// in `flash` (by byte address) and `eeprom`.
class ScriptedBootloader {
public:
    enum class Kind { ArdelV1, Ardel2015, Configurator };

    ScriptedBootloader(Kind kind, ScriptedTransport& wire) : kind_(kind), wire_(wire) {
        wire_.onWrite = [this](const Bytes& f) { onWrite(f); };
        name = kind == Kind::ArdelV1     ? "Pristupovy system 2011"
               : kind == Kind::Ardel2015 ? "Pristupovy system 2015"
                                         : "Vesk configurator v.2";
        // [2] -> 13 bytes: 3 unused, block size 256, lowest word 0, highest word 0x157F7.
        memoryInfo = {2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0x57, 0xF7};
    }

    // What it answers.
    bool silent = false;
    uint8_t greeting = 1;
    int greetingAfterMs = 3;
    QByteArray name;
    Bytes memoryInfo;
    std::optional<uint8_t> eraseAnswer = 7;
    uint8_t blockAck = 5;
    int unansweredBlock = -1; // 1-based count of the block left without an acknowledgement
    uint8_t eepromAck = 8;
    // Called with the 1-based count of each block as it arrives (before it is answered).
    std::function<void(int)> onBlock;
    // The controller's firmware answers the restart message before the bootloader takes over.
    bool answerRestart = true;
    // Ardel v1: the restart command's status [5, 5] reaches the PC this long after the command.
    std::optional<int> v1RestartReplyAfterMs;

    // What it was given.
    std::map<uint32_t, uint8_t> flash;
    std::map<uint32_t, uint8_t> eeprom;
    int blocks = 0;
    bool left = false;
    QByteArray displayText;

private:
    void reply(int afterMs, Bytes bytes) { wire_.deliverAfter(afterMs, std::move(bytes)); }

    void onWrite(const Bytes& f) {
        if (f == Bytes{'B', 'O', 'O', 'T', 'L', 'D', 'R'}) {
            if (!silent)
                reply(greetingAfterMs, {greeting});
            return;
        }
        if (f.size() == 7 && f[0] == 1 && f[5] == 11) { // Ardel 2015 restart message
            if (answerRestart)
                reply(2, {7, 255, 1, 7, 0, 7, static_cast<uint8_t>(7 + 255 + 1 + 7 + 7)});
            return;
        }
        if (kind_ == Kind::ArdelV1 && f == Bytes{23, 23}) {
            if (v1RestartReplyAfterMs)
                reply(*v1RestartReplyAfterMs, {5, 5});
            return;
        }
        if (kind_ == Kind::ArdelV1 && f.size() == 18 && f[0] == 24) { // the firmware's display text
            displayText = QByteArray(reinterpret_cast<const char*>(f.data() + 1), 16);
            reply(1, {5, 5});
            return;
        }
        if (f == Bytes{3}) {
            reply(1, Bytes(name.begin(), name.end()));
        } else if (f == Bytes{2}) {
            reply(1, memoryInfo);
        } else if (f == Bytes{7}) {
            if (eraseAnswer)
                reply(300, {*eraseAnswer});
        } else if (f.size() == 5 && f[0] == 4) {
            address_ = uint32_t{f[1]} << 24 | uint32_t{f[2]} << 16 | uint32_t{f[3]} << 8 | f[4];
        } else if (f.size() > 1 && f[0] == 5) {
            ++blocks;
            if (onBlock)
                onBlock(blocks);
            // The Ardel 2015 bootloader counts in 16-bit words.
            const uint32_t at = kind_ == Kind::Ardel2015 ? address_ * 2 : address_;
            for (size_t i = 1; i < f.size(); ++i)
                flash[at + static_cast<uint32_t>(i - 1)] = f[i];
            address_ += kind_ == Kind::Ardel2015 ? static_cast<uint32_t>(f.size() - 1) / 2
                                                 : static_cast<uint32_t>(f.size() - 1);
            if (blocks != unansweredBlock)
                reply(4, {blockAck});
        } else if (f.size() == 2 && f[0] == 8) {
            eeprom[address_++] = f[1];
            reply(2, {eepromAck});
        } else if (f == Bytes{255}) {
            left = true;
        }
    }

    Kind kind_;
    ScriptedTransport& wire_;
    uint32_t address_ = 0;
};

} // namespace vesk::test
