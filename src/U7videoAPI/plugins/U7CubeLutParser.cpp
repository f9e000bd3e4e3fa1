/*
 * Turns the text of a colour table into RGBA bytes. ParseFile reads the whole file, or takes empty
 * text when it cannot be opened, and ParseText cuts that into lines and words with TakeToken. It
 * picks out the size lines and leaves the others to AppendPoint. On failure the result is false
 * and the caller's data is blank.
 */
#include "plugins/U7CubeLutParser.h"

#include "PlatformOpen.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMinSize = 2;
constexpr int kMaxSize = 128;
constexpr std::size_t kBytesPerPoint = 4;
constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kBlanks = " \t\v\f";

/// Takes the next run of characters that are no separators off the front of the text; empty at its end.
std::string_view TakeToken(std::string_view& text, std::string_view separators)
{
    // With only separators left the search gives npos; the minimum keeps remove_prefix within the
    // text.
    text.remove_prefix(std::min(text.find_first_not_of(separators), text.size()));
    const std::string_view token = text.substr(0, text.find_first_of(separators));
    text.remove_prefix(token.size());
    return token;
}

bool IsKeyword(std::string_view word, QLatin1String keyword)
{
    return QLatin1String(QByteArrayView(word)).startsWith(keyword, Qt::CaseInsensitive);
}

/// Appends a lattice point when the line starts with three numbers. Comments and other keywords do not.
void AppendPoint(std::string_view line, std::vector<std::uint8_t>& rgba)
{
    std::array<std::uint8_t, kBytesPerPoint> point{0, 0, 0, 255};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        bool isNumber = false;
        // At the end of the line the token is empty and fails to convert, so "0.5 0.2" adds
        // nothing, while a fourth number is ignored.
        const auto value = static_cast<float>(QByteArrayView(TakeToken(line, kBlanks)).toDouble(&isNumber));
        if (!isNumber)
            return;
        // The test is false for NaN too, which becomes 0. An input of 0.5 gives 127.5, rounded to
        // 128, and 1.7 is cut to 255.
        point[channel] = value > 0 ? static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f)) : 0;
    }
    rgba.insert(rgba.end(), point.begin(), point.end());
}

} // namespace

bool U7CubeLutParser::ParseFile(const QString& path, U7CubeLutData& data)
{
    QFile file(path);
    return ParseText(platform::OpenForReading(file) ? file.readAll().toStdString() : std::string(), data);
}

bool U7CubeLutParser::ParseText(std::string_view text, U7CubeLutData& data)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());

    data = {};
    int size = 0;
    std::vector<std::uint8_t> rgba;
    while (!text.empty()) {
        const std::string_view line = TakeToken(text, kLineEnds);
        std::string_view rest = line;
        const std::string_view word = TakeToken(rest, kBlanks);
        if (IsKeyword(word, QLatin1String("LUT_1D_SIZE")))
            return false;
        // A later size line replaces an earlier one, and a size that does not parse becomes 0,
        // which the range check refuses.
        if (!IsKeyword(word, QLatin1String("LUT_3D_SIZE")))
            AppendPoint(line, rgba);
        else if (const std::string_view number = TakeToken(rest, kBlanks); !number.empty())
            size = QByteArrayView(number).toInt();
    }

    if (size < kMinSize || size > kMaxSize)
        return false;
    // The range check above keeps the int product small: 128 cubed is 2097152. A size of 2 needs 8
    // points, or 32 bytes.
    const std::size_t bytes = static_cast<std::size_t>(size * size * size) * kBytesPerPoint;
    if (rgba.size() < bytes)
        return false;
    // Surplus points are cut off.
    rgba.resize(bytes);
    data = {size, std::move(rgba)};
    return true;
}
