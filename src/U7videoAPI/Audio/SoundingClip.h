#pragma once

#include <QString>

#include <cstdint>

/// How one clip sounds over one step of the timeline, read from the draft under its lock so that the step can be
/// played and mixed without it: which file, from where in it, how fast and how loud. A copy, which an edit made
/// meanwhile leaves as it was.
struct SoundingClip {
    /// The clip's id, after those of the templates that hold it, if any: the voice that plays it follows it from step
    /// to step, and each use of a template has voices of its own.
    QString clipId;
    QString path;
    std::int64_t mediaMs = 0;
    /// The step's time on the timeline that holds the clip: steps that follow one another play on without a seek.
    std::int64_t timelineMs = 0;
    /// Media milliseconds a timeline millisecond; anything but a positive number keeps the speed of the step before.
    float speed = 1;
    float volume = 1;
    float volumeScale = 1;
    float fadeIn = 0;
    float fadeOut = 0;
    /// The part of the media that the fades refer to; none when the end is not after the start.
    std::int64_t fadeStartMs = -1;
    std::int64_t fadeEndMs = -1;
    double fadeSpeed = 1;
    /// The length of the media when the clip took them; 0 when unknown. A file that states a length shorter than that
    /// has been replaced since, and the clip cannot be read past its end.
    std::int64_t describedMs = 0;
};
