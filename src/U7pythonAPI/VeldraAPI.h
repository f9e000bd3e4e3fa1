#pragma once

#include <string>

class U7Cutter;
class U7TrackClip;

/// What a script holds of a clip: the clip's id. A new clip can be made in the memory of one that has gone, so a
/// script's clip is looked up again at each call, and one that has left the timeline is found as null.
struct VeldraClip {
    std::string id;
};

/// Drives the engine without the editor's windows. It starts the engine and shuts it down, so one object lives at a
/// time, and all calls come from the thread that made it. Texts are UTF-8, times are milliseconds on the timeline, and
/// tracks count from 0. A returned text is valid until the next call of the same method. Clips belong to their track;
/// one that has left the timeline counts as null.
class VeldraAPI {
public:
    VeldraAPI();
    ~VeldraAPI();
    VeldraAPI(const VeldraAPI&) = delete;
    VeldraAPI& operator=(const VeldraAPI&) = delete;

    /// Makes a new draft of a ".tpl" file and returns its folder; null on failure.
    char* OpenTemplate(const char* path);
    /// `path` is the draft's folder.
    bool OpenProject(const char* path);
    bool CloseProject();

    bool ReplaceClip(int track, int index, const char* path, const char* options);
    /// Adds the file on a new track inserted at `track` (-1 appends). Null when it cannot be added.
    U7TrackClip* AddClip(const char* path, const int& track = -1, const int& position = 0);
    U7TrackClip* AddSubtitle(const char* text, const char* font, int fontSize, int track, int position, int duration);
    bool CutClip(U7TrackClip* clip, int time);
    bool DeleteClip(U7TrackClip* clip);
    /// False when no clip is there.
    bool DeleteClip(const int& track, const int& position);

    /// Null when there is none.
    char* GetProjectPath();
    bool SetProjectPath(const char* path);
    /// Blocks until the film is written. False for an empty timeline and when the export fails.
    bool ExportAll(const char* path);

    /// The length of the media of a track's clip; 0 when there is none.
    int GetMediaDuration(int track, int index);
    /// Returns the width of a video or a picture. Both sizes are 0 when the file cannot be read.
    int GetMediaInfo(const char* path, int& width, int& height);
    /// Writes the frame at `time` as a PNG, which lasts as long as this object, and returns its path; null on failure.
    /// A size of 0 or less follows from the other one; with both, the frame keeps its own.
    char* GetFrameData(const char* path, int time, int width, int height);

    /// A new handle of the clip, which the caller owns; null for null.
    static VeldraClip* HandleOf(const U7TrackClip* clip);
    /// The clip of the handle while it is on the timeline, else null.
    static U7TrackClip* ClipOf(const VeldraClip& handle);

private:
    U7Cutter& m_cutter;
    std::string m_templateProjectPath;
    std::string m_projectPath;
    std::string m_framePath;
    int m_frameCount = 0;
};
