#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class DarkComboBox;
class ProcessButtonWidget;
class QLabel;
class QProgressBar;
class QWidget;
class U7CheckBox;
class U7TrackClip;
class VideoBasePropertyBaseSub;

/// Replaces the media of the bound videos and stickers by a copy enhanced on this machine, at HD or ultra HD, and
/// shows how far the jobs of the enhancement queue have come. Not an undoable edit: the clips switch to the copy and
/// back directly. A section of the transform page, which builds it on its first show; GUI thread.
class EnhanceSection : public QObject {
    Q_OBJECT

public:
    explicit EnhanceSection(VideoBasePropertyBaseSub& page);

    QWidget* Widget() const { return m_section; }
    /// The folder of enhanced copies in the open draft, made when missing; empty without a draft.
    static QString EnhanceOutputDir();
    /// Takes the switch and the level from the clips and the queue.
    void SyncFromClips();
    /// Other clips are bound: giving up no longer takes back what an earlier tick started.
    void ForgetTick() { m_startedByTick.clear(); }

private:
    void OnEnhanceToggled(int state);
    void OnEnhanceLevelChanged(int index);
    void BeginEnhance(int level);
    /// Leaves the clips that the tick started as they were before it, and shows what the clips are.
    void GiveUp();
    /// Stops the clips' jobs and puts them back on their own media.
    void TakeBack(const std::vector<U7TrackClip*>& clips);
    void RefreshEnhanceStatus();
    void SyncEnhanceSubWidgets();

    VideoBasePropertyBaseSub& m_page;
    QWidget* m_section;
    U7CheckBox* m_enable;
    QWidget* m_settings;
    DarkComboBox* m_level;
    QLabel* m_status;
    QProgressBar* m_progress;
    ProcessButtonWidget* m_gate;
    bool m_syncing = false;
    /// The bound clips that were not enhanced when the switch was ticked: what giving up takes back.
    QSet<QString> m_startedByTick;
    /// The enhanced copies in the draft's folder when the switch was ticked: giving up removes none of them.
    QSet<QString> m_copiesBeforeTick;
};
