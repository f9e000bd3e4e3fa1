#pragma once

#include "shell/controls/ClickableWidget.h"

#include <QList>
#include <QPointer>

#include <vector>

class FlowLayout;
class QLabel;
class VoiceCloneFlow;
class QMediaPlayer;
class QPushButton;
class Spinner;
class U7ScrollArea;
class VoiceDemoFetch;
struct U7VoiceTemplate;

/// One voice of a voice list: its name on a small tile, which offers its demo while the pointer is on it. The demo
/// comes through the list's `VoiceDemoFetch`: while it is on its way a spinner stands in the play button's place, and a
/// demo that does not come, or does not play, says why beside the button.
class VoiceUIItem : public ClickableWidget {
    Q_OBJECT

public:
    explicit VoiceUIItem(QWidget* parent = nullptr);
    ~VoiceUIItem() override;

    void SetSelected(bool selected);
    /// Where the demo comes from; without it the tile plays none.
    void SetDemos(VoiceDemoFetch* demos);
    bool IsPlaying() const { return m_playing; }

    bool selected = false;
    int voiceId = 0;
    QString name;
    QString previewUrl;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onPlayClicked();
    void onPlaybackStateChanged();
    void onMediaStatusChanged();
    void onPlayerError();
    void SetHovered(bool hovered);
    void StyleButtons();
    /// The spinner in the play button's place while the demo is on its way.
    void ShowFetching(bool fetching);
    void ShowFailure(const QString& failure);
    void Play(const QString& address, const QString& localFile);

    bool m_hovered = false;
    bool m_playing = false;
    QPushButton* m_play;
    QLabel* m_playState;
    Spinner* m_fetching;
    QPointer<VoiceDemoFetch> m_demos;
    /// Only while the pointer is on the tile.
    QMediaPlayer* m_player = nullptr;
    /// The address whose demo the player has.
    QString m_playerAddress;
};

/// The voice picker of the pages that have a text spoken: a tile for each voice that the service offers, known by its
/// id, of which one is chosen: the first as soon as there is one, then the one the user clicks. Its add button clones a
/// voice of the user's own, which then joins the list. It is as tall as its rows of tiles, up to its maximum height,
/// beyond which they scroll. GUI thread.
class VoiceListWidget : public QWidget {
    Q_OBJECT

public:
    explicit VoiceListWidget(QWidget* parent = nullptr);

    /// The chosen voice's id; -1 when there is none.
    int GetSelectedVoice() const;
    void retranslateUi();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitRows();
    void SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices);
    void ChangeSelectedItem(VoiceUIItem* item);
    void onAddButtonClicked();

    QLabel* m_title;
    QPushButton* m_add;
    U7ScrollArea* m_scroll;
    FlowLayout* m_flow;
    VoiceCloneFlow* m_clone;
    VoiceDemoFetch* m_demos;
    /// In the order in which they came.
    QList<VoiceUIItem*> m_tiles;
};
