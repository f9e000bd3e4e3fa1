#pragma once

#include "resources/ManagerAiItem.h"

/// A generated voice or piece of music. A click plays it in the monitor, and another pauses it.
class ManagerAIVoiceItem : public ManagerAiItem {
    Q_OBJECT
public:
    /// Its cover comes as every result's does: its list fetches the picture and hands it to the item.
    ManagerAIVoiceItem(const U7Material* material, int id, const QString& musicUrl, QWidget* parent = nullptr);

    int id() const { return m_id; }
    /// The sound becomes the item's material.
    void setMusicUrl(const QString& url, const QString& id);

protected:
    QString GeneratingText() const override { return tr("生成中"); }
    void Preview() override;
    void PaintOverlay(QPainter& painter) override;

private:
    bool IsPlaying() const;

    int m_id;
};
