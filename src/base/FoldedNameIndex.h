#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vesk {

// Positions of names in a list (the sections of an INI file, the keys of a section), found by name
// without regard to case. An open-addressing table of hashes and positions: a controller section
// holds hundreds of thousands of keys, and a table of separately allocated nodes spends its time
// in cache misses and the allocator. The names stay in the list; the caller says whether the name
// at a position is the one looked for.
class FoldedNameIndex {
public:
    // Equal names have equal hashes, whether given as UTF-16 or as the UTF-8 bytes of a file.
    static uint32_t hash(QStringView name);
    static uint32_t hash(QByteArrayView utf8);
    static bool equal(QStringView a, QStringView b);
    static bool equal(QByteArrayView utf8, QStringView b);
    static bool equal(QByteArrayView utf8a, QByteArrayView utf8b);

    // The position whose name `isName(position)` confirms, or -1.
    template <class IsName> int find(uint32_t hash, IsName isName) const {
        if (slots_.empty())
            return -1;
        for (size_t i = hash & mask(); slots_[i].position >= 0; i = (i + 1) & mask())
            if (slots_[i].hash == hash && isName(slots_[i].position))
                return slots_[i].position;
        return -1;
    }

    // The position of the name when it is there already; else `at`, after adding it there.
    template <class IsName> int insert(uint32_t hash, int at, IsName isName) {
        if (2 * (count_ + 1) > slots_.size())
            grow();
        size_t i = hash & mask();
        for (; slots_[i].position >= 0; i = (i + 1) & mask())
            if (slots_[i].hash == hash && isName(slots_[i].position))
                return slots_[i].position;
        slots_[i] = {hash, at};
        ++count_;
        return at;
    }

    // Indexes an empty index's names at once from their (hash, position) pairs in position order.
    // They go in grouped by the part of the table they fall in, so that a section of a million
    // keys costs a few passes over memory instead of a cache miss a name. A name that an earlier
    // position already has is left out; those are returned as (position, earlier position), in
    // position order.
    template <class SameName>
    std::vector<std::pair<int, int>> build(const std::vector<std::pair<uint32_t, int>>& names, SameName same);

    // Room for that many names without growing.
    void reserve(size_t names);

    void clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t position = -1; // -1: empty
    };
    size_t mask() const { return slots_.size() - 1; }
    void grow() { rehash(slots_.empty() ? 16 : 2 * slots_.size()); }
    void rehash(size_t slotCount);

    std::vector<Slot> slots_; // a power of two long, at most half full
    size_t count_ = 0;
};

template <class SameName>
std::vector<std::pair<int, int>> FoldedNameIndex::build(const std::vector<std::pair<uint32_t, int>>& names,
                                                        SameName same) {
    clear();
    reserve(names.size());
    std::vector<std::pair<int, int>> later;
    if (names.empty())
        return later;
    // A counting sort by the top bits of the home slot; stable, so equal names stay in position
    // order and the first of them is the one kept.
    size_t slotBits = 0;
    while ((size_t{1} << slotBits) < slots_.size())
        ++slotBits;
    const size_t groupBits = std::min<size_t>(slotBits, 12);
    const size_t shift = slotBits - groupBits;
    std::vector<uint32_t> start((size_t{1} << groupBits) + 1, 0);
    for (const auto& name : names)
        ++start[((name.first & mask()) >> shift) + 1];
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<uint32_t> order(names.size());
    for (uint32_t i = 0; i < names.size(); ++i)
        order[start[(names[i].first & mask()) >> shift]++] = i;

    for (const uint32_t k : order) {
        const auto [hash, position] = names[k];
        size_t i = hash & mask();
        int earlier = -1;
        for (; slots_[i].position >= 0; i = (i + 1) & mask())
            if (slots_[i].hash == hash && same(slots_[i].position, position)) {
                earlier = slots_[i].position;
                break;
            }
        if (earlier >= 0) {
            later.emplace_back(position, earlier);
            continue;
        }
        slots_[i] = {hash, position};
        ++count_;
    }
    std::sort(later.begin(), later.end());
    return later;
}

} // namespace vesk
