#pragma once

#include <QString>

#include <string>

struct ExportSetting;

enum class ExportResolution { Res480P, Res720P, Res1080P, Res2K, Res4K };
enum class ExportBitRate { Lower, Recommend, Higher, Customized };
enum class ExportEncode { H264, HEVC };
enum class ExportFormat { Mp4, Mov };
enum class ExportFrameRate { Fps24, Fps25, Fps29_97, Fps30, Fps59_94, Fps60 };

/// What an exported video looks like, with the texts that the export dialog, the scene file and the
/// encoder share. Texts compare exactly; an unknown text or value converts to the default.
struct U7ExportSetting {
    ExportResolution resolution = ExportResolution::Res1080P;
    ExportBitRate bitRate = ExportBitRate::Recommend;
    /// In kbit/s; counts only with `ExportBitRate::Customized`.
    int customizedBitRate = 4000;
    ExportEncode encode = ExportEncode::H264;
    ExportFormat format = ExportFormat::Mp4;
    ExportFrameRate frameRate = ExportFrameRate::Fps30;

    bool operator==(const U7ExportSetting&) const = default;

    /// Also reads the spellings of older scene files ("MOV", "24").
    void LoadScene(const ExportSetting& record);
    ExportSetting SaveScene() const;

    static ExportResolution GetResolution(const QString& text);
    static std::string GetResolutionStr(ExportResolution resolution);
    static std::string GetBitRateStr(ExportBitRate bitRate);
    static ExportEncode GetEncode(const QString& text);
    static std::string GetEncodeStr(ExportEncode encode);
    static ExportFormat GetFormat(const QString& text);
    static QString GetFormatStr(ExportFormat format);
    static ExportFrameRate GetFrameRate(const QString& text);
    /// Frames per second.
    static float GetFrameRate(ExportFrameRate frameRate);
    static QString GetFrameRateStr(ExportFrameRate frameRate);
};
