/*
 * Compile-time colour constants, grouped into the timeline's surfaces, the clip kinds, smaller
 * marks and the user labels. A fourth number is the alpha, from 0 to 255; without it a colour is
 * opaque. The label table holds nine entries, so an index must be from 0 to 8, and entry 0 is an
 * invalid QColor rather than a real colour.
 */
#pragma once

#include <QColor>

/// The colours that only the timeline uses.
namespace TimelineColors {

inline constexpr QColor kGap{60, 60, 60};
inline constexpr QColor kHeader{47, 47, 47};
inline constexpr QColor kHatch{200, 200, 200, 100};
inline constexpr QColor kPlayhead{192, 192, 192};
inline constexpr QColor kPointerLine{255, 255, 0};
inline constexpr QColor kPromptPlate{200, 200, 200};
inline constexpr QColor kPromptText{38, 38, 38};

inline constexpr QColor kVideoClip{42, 56, 130};
inline constexpr QColor kAudioClip{91, 160, 148};
inline constexpr QColor kDecalClip{192, 117, 61};
inline constexpr QColor kTextClip{102, 76, 156};
inline constexpr QColor kFilterClip{216, 97, 89};
inline constexpr QColor kEffectClip{232, 120, 168};

// An alpha of 30 out of 255 covers about 12 percent, so what lies beneath shows through.
inline constexpr QColor kLabelPlate{255, 255, 255, 30};
inline constexpr QColor kLostMedia{110, 26, 26};
inline constexpr QColor kLevel{255, 255, 255, 225};
inline constexpr QColor kLoudLevel{255, 76, 64};
inline constexpr QColor kPin{37, 127, 37};
inline constexpr QColor kButton{80, 80, 80, 180};
inline constexpr QColor kHoveredButton{0, 0, 120, 180};

/// By a clip's user label colour; 0 is none.
inline constexpr QColor kLabels[] = {{},
                                     {0xE5, 0x4D, 0x42},
                                     {0xF3, 0x9C, 0x12},
                                     {0xF1, 0xC4, 0x0F},
                                     {0x2E, 0xCC, 0x71},
                                     {0x1A, 0xBC, 0x9C},
                                     {0x34, 0x98, 0xDB},
                                     {0x9B, 0x59, 0xB6},
                                     {0xE9, 0x1E, 0x8C}};

} // namespace TimelineColors
