#pragma once

#include "Audio/U7BeatDetector.h"

#include <span>

/// Cuts an envelope into consecutive parts where its energy and flux change, so that each has one tempo.
std::vector<std::span<const float>> CutIntoBeatSegments(std::span<const float> envelope,
                                                        const U7BeatDetector::Config& config);
