/*
 * Converts export settings between enumeration values and the texts of a scene record. Each
 * enumeration has a table whose positions match its values, so one template looks up a text by
 * index and another finds the index of a text. LoadScene and SaveScene go through these for whole
 * records, and anything not found falls back to the defaults.
 */
#include "project/U7ExportSetting.h"

#include "clipmodel/SceneDocument.h"

#include <algorithm>
#include <array>

namespace {

// Takes its values from the member initializers in the header, so a default changed there also
// changes every fallback here.
constexpr U7ExportSetting kDefaults;

// Each table is indexed by its enumeration.
constexpr std::array kResolutions{"480P", "720P", "1080P", "2K", "4K"};
// SaveScene writes these texts into records, so a changed spelling makes records with the old one
// load as the default.
constexpr std::array kBitRates{"Lower", "Recommend", "Higher", "Customized"};
constexpr std::array kEncodes{"H.264", "HEVC"};
constexpr std::array kFormats{"mp4", "mov"};
constexpr std::array kFrameRates{"24fps", "25fps", "29.97fps", "30fps", "59.94fps", "60fps"};
// Runs parallel to kFrameRates: index 2 is "29.97fps" there and 29.97 here.
constexpr std::array kFramesPerSecond{24.0f, 25.0f, 29.97f, 30.0f, 59.94f, 60.0f};

template <class Enum>
auto EntryOf(const auto& table, Enum value, Enum fallback)
{
    // The cast to an unsigned type turns a negative value into a huge one, so one comparison
    // covers both ends. Value 7 with the two formats gives the fallback's entry, "mp4".
    const auto index = static_cast<std::size_t>(value);
    return table[index < table.size() ? index : static_cast<std::size_t>(fallback)];
}

template <class Enum>
Enum ValueOf(const auto& table, const QString& text, Enum fallback)
{
    // The position found is the enumeration value: "4K" is at index 4, which is Res4K. Case
    // counts, so "hevc" is not found.
    const auto found = std::find(table.begin(), table.end(), text);
    return found == table.end() ? fallback : static_cast<Enum>(found - table.begin());
}

} // namespace

void U7ExportSetting::LoadScene(const ExportSetting& record)
{
    const auto text = QString::fromStdString;
    resolution = GetResolution(text(record.export_resolution));
    bitRate = ValueOf(kBitRates, text(record.export_bitrate), kDefaults.bitRate);
    // Zero or a negative rate becomes 4000. The number is kept even when the bit rate is not
    // Customized.
    customizedBitRate =
        record.export_customized_bitrate > 0 ? record.export_customized_bitrate : kDefaults.customizedBitRate;
    encode = GetEncode(text(record.export_encode));
    format = GetFormat(text(record.export_format).toLower());
    const QString rate = text(record.export_frame_rate);
    // "24" becomes "24fps", while an empty text becomes "fps", matches no entry and gives Fps30.
    frameRate = GetFrameRate(rate.endsWith("fps") ? rate : rate + "fps");
}

ExportSetting U7ExportSetting::SaveScene() const
{
    // Designated initializers must follow the member order of ExportSetting. Texts come out in
    // table spelling, so a record loaded with "MOV" is saved with "mov".
    return {.export_resolution = GetResolutionStr(resolution),
            .export_bitrate = GetBitRateStr(bitRate),
            .export_customized_bitrate = customizedBitRate,
            .export_encode = GetEncodeStr(encode),
            .export_format = GetFormatStr(format).toStdString(),
            .export_frame_rate = GetFrameRateStr(frameRate).toStdString()};
}

ExportResolution U7ExportSetting::GetResolution(const QString& text)
{
    return ValueOf(kResolutions, text, kDefaults.resolution);
}

std::string U7ExportSetting::GetResolutionStr(ExportResolution resolution)
{
    return EntryOf(kResolutions, resolution, kDefaults.resolution);
}

std::string U7ExportSetting::GetBitRateStr(ExportBitRate bitRate)
{
    return EntryOf(kBitRates, bitRate, kDefaults.bitRate);
}

ExportEncode U7ExportSetting::GetEncode(const QString& text)
{
    return ValueOf(kEncodes, text, kDefaults.encode);
}

std::string U7ExportSetting::GetEncodeStr(ExportEncode encode)
{
    return EntryOf(kEncodes, encode, kDefaults.encode);
}

ExportFormat U7ExportSetting::GetFormat(const QString& text)
{
    return ValueOf(kFormats, text, kDefaults.format);
}

QString U7ExportSetting::GetFormatStr(ExportFormat format)
{
    return EntryOf(kFormats, format, kDefaults.format);
}

// Expects the "fps" ending; only LoadScene adds a missing one.
ExportFrameRate U7ExportSetting::GetFrameRate(const QString& text)
{
    return ValueOf(kFrameRates, text, kDefaults.frameRate);
}

// Chosen over the text overload by its argument type; a value outside the table gives 30.
float U7ExportSetting::GetFrameRate(ExportFrameRate frameRate)
{
    return EntryOf(kFramesPerSecond, frameRate, kDefaults.frameRate);
}

QString U7ExportSetting::GetFrameRateStr(ExportFrameRate frameRate)
{
    return EntryOf(kFrameRates, frameRate, kDefaults.frameRate);
}
