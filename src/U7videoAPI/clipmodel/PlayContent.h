#pragma once

/// What a play request plays.
enum class PlayContent {
    Video = 0, ///< Pictures without preview audio.
    Audio = 1, ///< Preview audio only.
    All = 2,   ///< Pictures with preview audio.
};
