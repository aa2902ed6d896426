/*
 * Builds a table of 25 unit melodies, indexed by sound number, once, and hands out pointers into
 * it. Entries are written out note by note or made by sweep and concat. Index 0 keeps its default,
 * with repeat false and no notes, and melodyForSound rejects it along with every number past 24.
 * The table is a function-local static, so each returned pointer stays valid for the rest of the
 * program.
 */
#include "controllers/Melodies.h"

#include <array>
#include <cstddef>

namespace vesk {

namespace {

// count notes from `first` in steps of `step` (negative falls in note value, i.e. rises in pitch).
std::vector<Note> sweep(int first, int step, int count, uint8_t length) {
    // For example, sweep(88, -2, 40, 2) gives notes 88, 86, … 10, each 2 units long. Every sweep
    // in the table stays within 0..255, so the uint8_t cast never wraps.
    std::vector<Note> notes;
    notes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        notes.push_back({static_cast<uint8_t>(first + i * step), length});
    return notes;
}

// Takes a by value so it can append to it and return it without a separate copy. The siren joins
// 70 down to 30 with 30 up to 70, which is 42 notes, with note 30 played twice at the turn.
std::vector<Note> concat(std::vector<Note> a, const std::vector<Note>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::array<Melody, 25> buildTable() {
    // Value-initialised, so t[0] stays empty; no lookup can reach it.
    std::array<Melody, 25> t{};
    t[1] = {true, {{40, 20}, {0, 20}}};                                   // Obsazeno
    t[2] = {true, {{131, 100}, {0, 200}}};                                // Oznamovací tón
    t[3] = {false, {{144, 10}, {176, 10}, {208, 10}, {240, 10}}};         // Selhalo
    t[4] = {false, {{80, 10}, {64, 10}, {48, 10}, {32, 10}}};             // OK
    t[5] = {false, {{16, 10}}};                                           // Pípnutí
    t[6] = {false, {{60, 25}, {0, 10}, {60, 25}, {0, 10}, {60, 25}}};     // Konec hovoru
    t[7] = {true, {{255, 200}}};                                          // Zámek
    t[8] = {false, {{40, 8}, {0, 4}, {30, 8}}};                           // Informace o vstupu
    t[9] = {false, {{100, 10}, {0, 5}, {60, 10}, {0, 5}, {100, 10}}};     // Konfigurace
    t[10] = {false, {{50, 15}, {35, 25}}};                                // Ano
    t[11] = {false, {{120, 15}, {160, 30}}};                              // Ne
    t[12] = {false, sweep(88, -2, 40, 2)};                                // Alarm
    t[13] = {false, sweep(12, 2, 40, 2)};                                 // Alarm deaktivován
    t[14] = {true, concat(sweep(70, -2, 21, 3), sweep(30, 2, 21, 3))};    // Siréna
    t[15] = {false, {{200, 20}, {0, 10}, {200, 20}, {0, 10}, {200, 20}}}; // Není oprávnění
    t[16] = {false, {{48, 10}, {40, 10}, {32, 10}, {24, 20}}};            // Master mód
    t[17] = {false, {{220, 50}}};                                         // Chyba
    t[18] = {false, {{20, 10}, {0, 5}, {20, 10}}};                        // Potvrzení
    t[19] = {false, sweep(20, 4, 20, 2)};                                 // Smazání/Odstranění
    t[20] = {false, {{80, 20}, {40, 20}, {20, 20}, {10, 20}}};            // Test
    t[21] = {false, {{15, 30}}};                                          // Oprávněný přístup
    t[22] = {false, {{250, 30}}};                                         // Neoprávněný přístup
    t[23] = {false, {{14, 100}}};                                         // Alarm aktivován
    t[24] = {true, {{30, 50}, {50, 50}}};                                 // Havárie
    return t;
}

} // namespace

const Melody* melodyForSound(int number) {
    // Built on the first call only; C++ makes that initialisation run once even when several
    // threads call at the same time.
    static const std::array<Melody, 25> table = buildTable();
    // Only 1..24 pass; 0 and negative numbers are rejected here as well.
    if (number < 1 || number >= static_cast<int>(table.size()))
        return nullptr;
    return &table[static_cast<std::size_t>(number)];
}

} // namespace vesk
