#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

/// A colour cube as the bytes of a 3-D texture: red changes fastest, then green, then blue.
struct U7CubeLutData {
    int size = 0; ///< points per axis; 0 when nothing valid was read
    std::vector<std::uint8_t> rgba;
};

/// Reads three-dimensional ".cube" tables of 2 to 128 points per axis. The domain is always taken as 0..1.
class U7CubeLutParser {
public:
    static bool ParseFile(const QString& path, U7CubeLutData& data);
    static bool ParseText(std::string_view text, U7CubeLutData& data);
};
