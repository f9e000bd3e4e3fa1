#pragma once

#include "resources/ManagerGenerateItem.h"

enum class ItemState {
    None = 0,
    Queued = 1,
    Generating = 2,
    /// Ended well while the user was watching, and marked so.
    Finished = 3,
    Failed = 4,
    /// A plain result. The state never changes again.
    Ready = 5,
};

/// The result of a generation or of a tool, from the moment when it is asked for.
class ManagerAiItem : public ManagerGenerateItem {
    Q_OBJECT
public:
    using ManagerGenerateItem::ManagerGenerateItem;
    ManagerAiItem(const U7Material* material, QImage cover, const QString& text, const QString& path, const QSize& size,
                  bool keepRatio, QWidget* parent = nullptr);

    ItemState state() const { return m_state; }
    virtual void setState(ItemState state);
    /// Leaves out the mark of the state Finished.
    void setDisabledMark(bool disabled);
    void refreshStateText() { update(); }
    /// Not while there is no result.
    bool CanAddToTimeline() const override;

    QString getGenerateCode() const { return generateCode; }
    QString getGeneratePrompt() const { return prompt; }
    QImage& getCoverImage() { return picture; }

    QString prompt;

Q_SIGNALS:
    /// At the press of the left button.
    void itemClicked(ManagerAiItem* item);

protected:
    virtual QString GeneratingText() const { return tr("奋力生成中"); }
    bool HasResult() const;

    void Preview() override;
    void PaintOverlay(QPainter& painter) override;
    /// The corner of a result is its add button, drawn as every item draws it: a mark there that said "download"
    /// would hide that the same click puts the result on the timeline.
    bool ShowsDownloadMark() const override { return false; }
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PaintFinishedMark(QPainter& painter) const;

    ItemState m_state = ItemState::None;
    bool m_markDisabled = false;
};
