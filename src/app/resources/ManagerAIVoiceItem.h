#pragma once

#include "kit/CloudWaits.h"
#include "resources/ManagerAiItem.h"

/// A generated voice or piece of music. A click plays it in the monitor, and another pauses it.
class ManagerAIVoiceItem : public ManagerAiItem {
    Q_OBJECT
public:
    ManagerAIVoiceItem(const U7Material* material, int id, const QString& musicUrl, const QString& coverUrl,
                       QWidget* parent = nullptr);

    int id() const { return m_id; }
    /// The sound becomes the item's material.
    void setMusicUrl(const QString& url, const QString& id);
    /// Returns at once; the picture follows, unless the item is gone by then.
    void loadUrlCover();

protected:
    QString GeneratingText() const override { return tr("生成中"); }
    void Preview() override;
    void PaintOverlay(QPainter& painter) override;

private:
    bool IsPlaying() const;

    int m_id;
    QString m_coverUrl;
    /// Where the cover is fetched; an item that goes while it is out does not wait for the service.
    CloudWaits m_waits{this};
};
