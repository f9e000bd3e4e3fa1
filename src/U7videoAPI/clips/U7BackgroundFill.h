#pragma once

#include <QString>

#include <vector>

/// A built-in picture that can fill the canvas around a clip.
struct U7BackgroundFillPatternDesc {
    QString id;
    QString resourcePath;
};

/// All built-in patterns; the first is the default.
const std::vector<U7BackgroundFillPatternDesc>& U7BackgroundFillPatterns();

/// The pattern of that id, or the default pattern.
const U7BackgroundFillPatternDesc& U7BackgroundFillPattern(const QString& id);
QString U7BackgroundFillPatternPath(const QString& id);

/// Pairs of horizontal and vertical blur passes (0 to 8) for a blur level of 0 to 100.
int U7BackgroundFillBlurPassCount(int level);
