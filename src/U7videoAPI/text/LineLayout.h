#pragma once

#include <cstdint>
#include <vector>

// Layout coordinates are pixels with y growing upward from the lower-left corner of the text block.

enum class TextDirection { Horizontal = 0, Vertical = 1 };

/// How the lines of a block stand against each other. Start is the left end of a line and the lower end of a column.
enum class TextAlign { Start = 0, Center = 1, End = 2 };

/// One placed character. `x` and `y` are its pen position on the baseline, relative to its line.
struct Character {
    std::uint32_t code = 0;
    int x = 0;
    int y = 0;
    bool onPath = false; ///< When set, the values below place the character in the clip's image instead.
    float pathX = 0;
    float pathY = 0;
    float pathAngle = 0; ///< Radians.
};

/// One line of horizontal text or one column of vertical text.
struct LineLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<Character> characters;
};
