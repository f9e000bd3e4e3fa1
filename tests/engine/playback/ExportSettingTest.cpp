/*
 * Checks how export settings stored as text are read, respelled and written back, and what unknown
 * values turn into.
 */
#include "clipmodel/SceneDocument.h"
#include "project/U7ExportSetting.h"

#include <gtest/gtest.h>

TEST(ExportSetting, StoredTextsComeBackInTheirCurrentSpelling)
{
    const ExportSetting defaults;
    // The second case is respelled: H264 gains its dot, MOV becomes lower case and 24 gains its
    // unit. In the third no value is recognised, so the defaults remain.
    const std::pair<ExportSetting, ExportSetting> cases[] = {
        {{"4K", "Customized", 9000, "HEVC", "mov", "59.94fps"}, {"4K", "Customized", 9000, "HEVC", "mov", "59.94fps"}},
        {{"480P", "Lower", 1, "H264", "MOV", "24"}, {"480P", "Lower", 1, "H.264", "mov", "24fps"}},
        {{"720p", "lower", -5, "hevc", "avi", "23.976"}, defaults},
    };
    for (const auto& [stored, expected] : cases) {
        U7ExportSetting setting;
        setting.LoadScene(stored);
        EXPECT_EQ(setting.SaveScene(), expected) << stored.export_resolution;
    }
    EXPECT_EQ(U7ExportSetting().SaveScene(), defaults);
}

TEST(ExportSetting, UnknownValuesConvertToTheDefaults)
{
    EXPECT_EQ(U7ExportSetting::GetFrameRate(U7ExportSetting::GetFrameRate("29.97fps")), 29.97f);
    EXPECT_EQ(U7ExportSetting::GetFrameRate(static_cast<ExportFrameRate>(6)), 30.0f);
    EXPECT_EQ(U7ExportSetting::GetResolutionStr(static_cast<ExportResolution>(-1)), "1080P");
    // GetFormat itself is strict about case, although LoadScene above accepts MOV.
    EXPECT_EQ(U7ExportSetting::GetFormat("MOV"), ExportFormat::Mp4);
}
