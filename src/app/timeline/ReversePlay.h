#pragma once

class U7VideoClip;

enum class ReversePlayUiResult { ReverseApplied, ReverseRemoved, Cancelled, Failed };

/// Switches a clip to a reversed copy of its media, or back, as one undo step, and tells the user how it went. A copy
/// that does not exist yet is made behind a progress box, once cloud media have come, if the draft that asked is still
/// open; until then the window paints but the user's input waits, and another request for the clip does nothing. GUI
/// thread.
void RequestToggleVideoClipReverse(U7VideoClip* clip);
