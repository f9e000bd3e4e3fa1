#pragma once

#include "playback/U7PreviewScene.h"

#include <memory>

class U7Material;

/// Plays one library material in the monitor, through the output and under the lock of the editing
/// scene, which must outlive it. It is made only by `Make`, so that it is never destroyed on a thread that holds that
/// lock: its end waits for the play thread to leave it, and the play thread may be waiting for the lock meanwhile.
class U7MaterialPreview : public U7PreviewScene {
    Q_OBJECT

public:
    /// Destroys the preview once the calling thread holds no scene's lock: at once, or as its hold ends.
    struct Release {
        void operator()(U7MaterialPreview* preview) const;
    };
    using Owner = std::unique_ptr<U7MaterialPreview, Release>;

    static Owner Make(U7PreviewScene* editingScene);

    /// Starts playing the material on a canvas of that size. False when no clip can be made of it.
    bool PreviewMaterial(const U7Material* material, const U7PreviewSetting& setting);
    /// Stops playing and shows the frame at that time.
    void Preview(const U7Time& time);
    /// Stops playing and lets go of the material.
    void StopPreview();
    /// Takes the length of a material whose cloud file came after it was shown, and draws its frame unless it plays.
    void ShowArrivedMedia();

    const U7VideoOutputBase* GetOutput() const override;
    U7VideoOutputBase* GetOutput() override;

private:
    explicit U7MaterialPreview(U7PreviewScene* editingScene);
    ~U7MaterialPreview() override;
};
