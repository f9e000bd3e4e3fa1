/*
 * Encodes frames as GIF blocks and sends them to the device. Begin has to succeed first, then come
 * the frames, then End. For each frame the pixels that differ from what the viewer already sees go
 * into a GifPalette, are mapped to its entries and recorded as shown, while the rest get the
 * transparent index. The indexes are then LZW-compressed and packed into sub-blocks.
 */
#include "convert/GifWriter.h"

#include <QIODevice>
#include <QImage>

#include <algorithm>

namespace {

using Color = GifPalette::Color;

constexpr int kLongestSide = 0xFFFF;
constexpr qsizetype kLongestSubBlock = 255;

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Low byte first: 300 becomes 0x2C, 0x01.
QByteArray Word(int value)
{
    return Bytes({value, value >> 8});
}

/// Packs codes of varying width, least significant bit first.
class CodePacker {
public:
    void Put(int code, int bits)
    {
        // Fewer than 8 bits are left over between calls, so a code of up to 12 bits fits in the
        // 32.
        m_pending |= static_cast<std::uint32_t>(code) << m_pendingBits;
        for (m_pendingBits += bits; m_pendingBits >= 8; m_pendingBits -= 8, m_pending >>= 8)
            m_bytes += static_cast<char>(m_pending);
    }

    /// As sub-blocks, each behind its length, closed by an empty one.
    QByteArray Finish()
    {
        // Seven zero bits push out a partly filled last byte and add nothing when no bits are
        // pending.
        Put(0, 7);
        QByteArray blocks;
        for (qsizetype at = 0; at < m_bytes.size(); at += kLongestSubBlock) {
            const QByteArray block = m_bytes.mid(at, kLongestSubBlock);
            blocks += static_cast<char>(block.size()) + block;
        }
        return blocks + '\0';
    }

private:
    QByteArray m_bytes;
    std::uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

// Needs at least one index. The indexes 5, 5, 5 come out as clear, 5, 258, clear, end: the first 5
// is sent alone while 258 is assigned to the pair 5, 5, and the other two then go out as 258.
QByteArray CompressLzw(const std::vector<std::uint8_t>& indexes)
{
    constexpr int kClear = GifPalette::kSize;
    constexpr int kEnd = kClear + 1;
    constexpr int kFirstWidth = GifPalette::kBitDepth + 1;
    constexpr int kLastCode = 4095;

    // For each code, the code of its string followed by each index; 0 where there is none yet.
    std::vector<std::array<std::uint16_t, GifPalette::kSize>> longer(kLastCode + 1);
    CodePacker packer;
    int width = kFirstWidth;
    int lastCode = kEnd;
    const auto restart = [&] {
        packer.Put(kClear, width);
        width = kFirstWidth;
        lastCode = kEnd;
    };
    // A reader adds one entry for every code it reads, and widens its codes in step.
    const auto emitCode = [&](int code) {
        packer.Put(code, width);
        // Once code 512 is assigned, the next code is written with 10 bits instead of 9.
        width += ++lastCode >= 1 << width;
    };

    restart();
    int current = indexes.front();
    for (const std::uint8_t index : std::span(indexes).subspan(1)) {
        if (const int known = longer[current][index]) {
            current = known;
            continue;
        }
        emitCode(current);
        // emitCode has just advanced lastCode to the number that the reader gives this new string.
        longer[current][index] = static_cast<std::uint16_t>(lastCode);
        if (lastCode == kLastCode) {
            restart();
            std::ranges::fill(longer, decltype(longer)::value_type{});
        }
        current = index;
    }
    emitCode(current);
    // The clear code brings the width back to 9 bits, in which the end code follows.
    restart();
    packer.Put(kEnd, width);
    return Bytes({GifPalette::kBitDepth}) + packer.Finish();
}

std::vector<Color> ColorsOf(const QImage& frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    std::vector<Color> colors;
    // Goes row by row, as QImage pads its scan lines to 32 bits.
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const Color*>(rgb.constScanLine(y));
        colors.insert(colors.end(), row, row + rgb.width());
    }
    return colors;
}

} // namespace

GifWriter::GifWriter(QIODevice& device, QSize size, int delay) : m_device(device), m_size(size), m_delay(delay) {}

bool GifWriter::Begin()
{
    if (m_size.isEmpty() || std::max(m_size.width(), m_size.height()) > kLongestSide)
        return false;
    const QByteArray screen = Word(m_size.width()) + Word(m_size.height()) + Bytes({0xF0, 0, 0});
    const QByteArray twoBlackEntries(6, '\0');
    const QByteArray loopForever = Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({3, 1, 0, 0, 0});
    return Write("GIF89a" + screen + twoBlackEntries + loopForever);
}

bool GifWriter::WriteFrame(const QImage& frame)
{
    if (frame.size() != m_size)
        return false;
    const std::vector<Color> pixels = ColorsOf(frame);
    const bool first = m_shown.empty();
    const auto differs = [&](std::size_t at) { return first || pixels[at] != m_shown[at]; };
    // Has to come after the emptiness test above, which recognises the first frame.
    m_shown.resize(pixels.size());

    std::vector<Color> changed;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        if (differs(at))
            changed.push_back(pixels[at]);
    }
    // With no changed pixel the palette is all black and the whole frame transparent, yet it is
    // still written and keeps its delay.
    const GifPalette palette(std::move(changed));
    std::vector<std::uint8_t> indexes(pixels.size(), GifPalette::kTransparent);
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        if (differs(at)) {
            indexes[at] = palette.Closest(pixels[at]);
            // Stores the palette's colour and not the source's: a still pixel that was only
            // approximated differs again in the next frame and gets another chance.
            m_shown[at] = palette.Colors()[indexes[at]];
        }
    }

    constexpr int kKeepAndUseTransparency = 0x05;
    constexpr int kLocalPalette = 0x80 + GifPalette::kBitDepth - 1;
    const QByteArray control =
        Bytes({0x21, 0xF9, 4, kKeepAndUseTransparency}) + Word(m_delay) + Bytes({GifPalette::kTransparent, 0});
    const QByteArray descriptor =
        ',' + Word(0) + Word(0) + Word(m_size.width()) + Word(m_size.height()) + Bytes({kLocalPalette});
    const QByteArray colors(reinterpret_cast<const char*>(palette.Colors().data()), sizeof palette.Colors());
    return Write(control + descriptor + colors + CompressLzw(indexes));
}

bool GifWriter::End()
{
    return Write(";");
}

bool GifWriter::Write(const QByteArray& bytes)
{
    // A partial write counts as a failure.
    return m_device.write(bytes) == bytes.size();
}
