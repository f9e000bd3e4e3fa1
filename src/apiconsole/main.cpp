// Runs the scripting class without Python: exports the first five seconds of a video. The paths are build settings.

#include "VeldraAPI.h"

int main()
{
    constexpr int kCutMs = 5000;

    VeldraAPI api;
    int width = 0;
    int height = 0;
    api.GetMediaInfo(VIDEO_A, width, height);
    U7TrackClip* clip = api.AddClip(VIDEO_B, -1, 0);
    api.SetProjectPath(TEST_FOLDER);
    api.CutClip(clip, kCutMs);
    api.DeleteClip(0, kCutMs);
    api.ExportAll(TEST_FOLDER "test.mp4");
    return 0;
}
