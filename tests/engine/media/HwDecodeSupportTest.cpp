/*
 * Checks which graphics drivers count as legacy, by vendor and packed version, and how the
 * U7_HW_DECODE setting overrides that choice.
 */
#include "media/U7D3D11HwDecodeSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts 16 bits to each part, the first one highest, so comparing two numbers compares the versions
// part by part: 26.20.99.1234 comes below 27.20.100.8681.
constexpr std::uint64_t Version(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    return a << 48 | b << 32 | c << 16 | d;
}

TEST(HwDecodeSupport, OnlyOldIntelDriversAreLegacy)
{
    constexpr std::uint32_t kIntel = 0x8086;
    EXPECT_FALSE(U7D3D11IsLegacyIntelDriver(kIntel, Version(27, 20, 100, 8681)));
    EXPECT_TRUE(U7D3D11IsLegacyIntelDriver(kIntel, Version(26, 20, 99, 1234)));
    // An unknown version counts as legacy, but only for Intel.
    EXPECT_TRUE(U7D3D11IsLegacyIntelDriver(kIntel, std::nullopt));
    EXPECT_FALSE(U7D3D11IsLegacyIntelDriver(0x10DE, Version(1, 0, 1, 0)));
    EXPECT_FALSE(U7D3D11IsLegacyIntelDriver(0x1002, std::nullopt));
}

TEST(HwDecodeSupport, TheSettingsFirstCharacterDecidesAndAnyOtherValueAsksTheAdapter)
{
    const struct {
        const char* value;
        bool allowed;
    } cases[] = {{"0", false}, {"01", false}, {"1", true}, {"10", true}, {"", true}, {"2", true}};
    for (const auto& [value, allowed] : cases) {
        qputenv("U7_HW_DECODE", value);
        EXPECT_EQ(U7D3D11DecideHwDecode(), allowed) << value;
    }
    // The environment belongs to the whole process, so the setting must not stay behind for other
    // tests.
    qunsetenv("U7_HW_DECODE");
}

} // namespace
