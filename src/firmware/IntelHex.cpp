#include "firmware/IntelHex.h"

#include "base/HexDigit.h"

#include <QFile>

#include <algorithm>

namespace vesk {

namespace {

// Intel HEX record types.
enum : uint8_t {
    kData = 0,
    kEndOfFile = 1,
    kSegmentBase = 2,
    kStartSegment = 3,
    kLinearBase = 4,
    kStartLinear = 5,
};

// The longest record: 255 data bytes plus length, address, type and checksum.
constexpr qsizetype kMaxRecordBytes = 255 + 5;
// Far above any firmware file the devices take; a larger file is not one.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// Program memory of the devices' chips ends below here; above lie configuration and ID words and
// the EEPROM image, which compilers put in every file and the bootloaders never write.
constexpr uint64_t kProgramSpaceEnd = 0x200000;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One record's bytes (length, address, type, data, checksum) from ":LLAAAATT...CC". False for
// anything but hexadecimal digit pairs, a length that disagrees with the line, or a bad sum.
bool parseRecord(QByteArrayView line, std::vector<uint8_t>& bytes) {
    if (line.isEmpty() || line[0] != ':')
        return false;
    const QByteArrayView digits = line.sliced(1);
    if (digits.size() % 2 != 0 || digits.size() / 2 < 5 || digits.size() / 2 > kMaxRecordBytes)
        return false;
    bytes.clear();
    uint8_t sum = 0;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int hi = HexDigitValue(digits[i]);
        const int lo = HexDigitValue(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
        sum = static_cast<uint8_t>(sum + bytes.back());
    }
    return bytes.size() == size_t{bytes[0]} + 5 && sum == 0;
}

class Loader {
public:
    Loader(const FirmwareLayout& layout, FirmwareImage& image) : layout_(layout), img_(image) {
        img_.image.assign(layout.imageSize, 0xFF);
        img_.second.assign(layout.secondSize, 0x00);
    }

    // False when the record makes the file bad.
    bool add(std::span<const uint8_t> r) {
        const uint8_t length = r[0];
        const auto data = r.subspan(4, length);
        switch (r[3]) {
        case kData:
            return addData((uint64_t{r[1]} << 8 | r[2]) + segmentBase_ + linearBase_, data);
        case kEndOfFile:
            ended_ = true;
            return true;
        case kSegmentBase:
            if (length != 2)
                return false;
            segmentBase_ = (uint64_t{data[0]} << 8 | data[1]) * 16;
            return true;
        case kLinearBase:
            if (length != 2)
                return false;
            linearBase_ = (uint64_t{data[0]} << 8 | data[1]) << 16;
            return true;
        case kStartSegment:
        case kStartLinear:
            return true; // start addresses mean nothing to a bootloader
        default:
            return false; // a record we do not understand may move data we would misplace
        }
    }
    bool ended() const { return ended_; }

private:
    bool addData(uint64_t address, std::span<const uint8_t> data) {
        if (data.empty())
            return true;
        const uint64_t end = address + data.size();
        img_.lowest = static_cast<uint32_t>(std::min<uint64_t>(img_.lowest, address));
        if (end <= layout_.imageSize) {
            std::copy(data.begin(), data.end(), img_.image.begin() + static_cast<std::ptrdiff_t>(address));
            // Data that only partly lie below the limit count up to it.
            if (address < layout_.dataLimit)
                img_.highestEnd = std::max(img_.highestEnd,
                                           static_cast<uint32_t>(std::min<uint64_t>(end, layout_.dataLimit)));
            return true;
        }
        const uint64_t secondEnd = uint64_t{layout_.secondStart} + layout_.secondSize;
        if (layout_.secondSize > 0 && address >= layout_.secondStart && address < secondEnd) {
            if (end > secondEnd)
                return false; // as for the image: part of the region's data would be lost
            const auto at = static_cast<uint32_t>(address - layout_.secondStart);
            std::copy(data.begin(), data.end(), img_.second.begin() + at);
            img_.secondLowest = std::min(img_.secondLowest, at);
            img_.secondHighestEnd = std::max(img_.secondHighestEnd, static_cast<uint32_t>(at + data.size()));
            return true;
        }
        // Running off the end of the image means the file is for another device; data elsewhere
        // (configuration words, other memories) are not ours to write.
        if (address < layout_.imageSize)
            return false;
        // Program beyond this device's memory: the file is for a larger device, and flashing the
        // part that fits would leave a program that jumps into nothing.
        if (address < kProgramSpaceEnd) {
            beyondImage_ = address;
            return false;
        }
        return true;
    }

public:
    // The first data address past the image in program memory, when that made the file bad.
    std::optional<uint64_t> beyondImage() const { return beyondImage_; }

private:

    const FirmwareLayout& layout_;
    FirmwareImage& img_;
    uint64_t segmentBase_ = 0;
    uint64_t linearBase_ = 0;
    bool ended_ = false;
    std::optional<uint64_t> beyondImage_;
};

} // namespace

std::optional<BlockRange> FirmwareImage::blocks(uint32_t blockSize) const {
    return BlocksBetween(lowest, highestEnd, blockSize, image.size());
}

std::optional<BlockRange> BlocksBetween(uint64_t lowest, uint64_t highestEnd, uint32_t blockSize,
                                        size_t imageSize) {
    const uint64_t whole = blockSize > 0 ? imageSize / blockSize : 0;
    if (whole == 0 || highestEnd <= lowest || lowest >= imageSize)
        return std::nullopt;
    // The bootloaders are fed up to the block that holds the highest end; when the data run to
    // the end of the image, that block would lie past it.
    return BlockRange{static_cast<uint32_t>(lowest / blockSize),
                      static_cast<uint32_t>(std::min(highestEnd / blockSize, whole - 1))};
}

std::span<const uint8_t> FirmwareImage::block(uint32_t index, uint32_t blockSize) const {
    const uint64_t start = uint64_t{index} * blockSize;
    if (start + blockSize > image.size())
        return {};
    return std::span<const uint8_t>(image).subspan(static_cast<size_t>(start), blockSize);
}

QString HexBeyondDeviceError(uint64_t address, const FirmwareLayout& layout) {
    return QStringLiteral("HEX soubor je pro jiné zařízení: data na adrese 0x%1 leží za koncem paměti "
                          "vybraného zařízení (0x%2 bajtů). Nic nebylo odesláno.")
        .arg(QString::number(address, 16).toUpper(), QString::number(layout.imageSize, 16).toUpper());
}

QString LoadHex(QByteArrayView text, const FirmwareLayout& layout, FirmwareImage& out) {
    FirmwareImage image;
    Loader loader(layout, image);
    std::vector<uint8_t> record;
    qsizetype pos = 0;
    while (pos < text.size() && !loader.ended()) {
        qsizetype eol = pos;
        while (eol < text.size() && text[eol] != '\n')
            ++eol;
        QByteArrayView line = text.sliced(pos, eol - pos);
        pos = eol + 1;
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        if (line.isEmpty())
            continue;
        if (!parseRecord(line, record))
            return kHexFormatError;
        if (!loader.add(record)) {
            if (const std::optional<uint64_t> at = loader.beyondImage())
                return HexBeyondDeviceError(*at, layout);
            return kHexFormatError;
        }
    }
    // Without its end record the file may have been cut short: half a firmware bricks a device.
    if (!loader.ended())
        return kHexFormatError;
    if (image.highestEnd <= image.lowest)
        return kHexNoData;
    out = std::move(image);
    return {};
}

QString LoadHexFile(const QString& path, const FirmwareLayout& layout, FirmwareImage& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Soubor %1 nelze přečíst").arg(path);
    if (file.size() > kMaxFileSize)
        return kHexFormatError;
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize)
        return kHexFormatError;
    return LoadHex(text, layout, out);
}

} // namespace vesk
