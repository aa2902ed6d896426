#pragma once

#include "firmware/FirmwareDevices.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Blocks first..last (inclusive) of a given size.
struct BlockRange {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t count() const { return last - first + 1; }
};

// A firmware image as loaded from an Intel HEX file: the program memory (0xFF where the file has
// no data), the second region (zeros) and where the data lie.
struct FirmwareImage {
    std::vector<uint8_t> image;
    std::vector<uint8_t> second;
    uint32_t lowest = std::numeric_limits<uint32_t>::max();       // lowest data address of the file
    uint32_t highestEnd = 0;                                      // end of the data up to the data limit
    uint32_t secondLowest = std::numeric_limits<uint32_t>::max(); // relative to the region
    uint32_t secondHighestEnd = 0;

    bool secondHasData() const { return secondHighestEnd > secondLowest; }
    // The blocks from the one with the lowest address to the one with the highest end, never past
    // the image; nothing when no data lie in it.
    std::optional<BlockRange> blocks(uint32_t blockSize) const;
    std::span<const uint8_t> block(uint32_t index, uint32_t blockSize) const;
};

// Blocks lowest ÷ size .. highestEnd ÷ size of an image of imageSize bytes, the last one clamped
// to the image; nothing when the range is empty or starts past the image.
std::optional<BlockRange> BlocksBetween(uint64_t lowest, uint64_t highestEnd, uint32_t blockSize,
                                        size_t imageSize);

inline const QString kHexFormatError = QStringLiteral("Chyba formátu HEX souboru");
inline const QString kHexNoData = QStringLiteral("Žádný záznam v HEX souboru");
// A file with program data past the device's memory (made for a larger device).
QString HexBeyondDeviceError(uint64_t address, const FirmwareLayout& layout);

// Parses and checks the whole file before anything is used: every line must be a well-formed
// record with a correct checksum, and the end-of-file record must come. Empty text on success,
// else the message for the user; `out` is only filled on success.
QString LoadHex(QByteArrayView text, const FirmwareLayout& layout, FirmwareImage& out);
// The same for a file.
QString LoadHexFile(const QString& path, const FirmwareLayout& layout, FirmwareImage& out);

} // namespace vesk
