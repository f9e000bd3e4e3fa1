#pragma once

#include "editing/U7MaterialPreview.h"

#include <QObject>

#include <cstdint>

class U7Cutter;
class U7Material;

/// Decides whether the monitor shows the draft or one library material, and knows the language of the interface.
/// Made on first use, and destroyed before the engine stops. GUI thread.
class U7Controller : public QObject {
    Q_OBJECT

public:
    static U7Controller* GetU7Controller();
    static void Destroy();

    static U7Cutter& GetCutter();
    U7MaterialPreview& GetPreviewScene() { return *m_previewScene; }

    /// The deployment's choice, which is the first value of the language.
    static bool StartsInEnglish();
    /// True for English. Setting it installs no translation.
    bool GetUiLanguage() const { return m_english; }
    void SetUiLanguage(bool english) { m_english = english; }

    /// True while the monitor shows a material instead of the draft.
    bool IsPreviewingMaterial() const { return m_previewingMaterial; }
    /// When the monitor was last told what to show, by TimeUtil::getCurTime. A preview that had to wait for a download
    /// is shown only if it was asked for after that.
    std::uint64_t GetLastSwitchTime() const { return m_lastSwitchTime; }

    /// Shows the draft at that time.
    void PreviewCutter(const U7Time& time);
    /// Draws the current frame of whatever is on show again, unless it is playing.
    void RePreview();
    /// Leaves a material preview for the draft's current frame.
    void SwitchToCutter();
    void SwitchToPreview(const U7Material* material);

Q_SIGNALS:
    /// A material preview has just ended.
    void stopPreview();

private:
    U7Controller();

    /// False when the draft was on show already.
    bool ReturnToDraft();
    void EndMaterialPreview();

    static U7Controller* U7CONTROLLER;

    U7MaterialPreview::Owner m_previewScene;
    bool m_previewingMaterial = false;
    std::uint64_t m_lastSwitchTime = 0;
    bool m_english;
};
