#pragma once

#include "clipmodel/U7Material.h"
#include "foundation/U7Time.h"

#include <QImage>
#include <QLabel>

#include <optional>

class QMimeData;
class QMovie;

/// The tile of one material, of which it keeps its own copy. A click previews the material; the add icon and a drag
/// put it on the timeline. GUI thread.
class ManagerItem : public QLabel {
    Q_OBJECT
public:
    /// The entries of the context menu, as bits.
    enum ActionType { Delete = 1, OpenFolder = 2, Details = 4, NewDraft = 8, Rename = 16, Move = 32 };
    Q_ENUM(ActionType)

    static constexpr QSize kDefaultSize{130, 112};

    /// `material` may be null. With `keepRatio` the whole thumbnail shows; without, it fills the tile.
    ManagerItem(const U7Material* material, QImage thumbnail, const QString& description, const QString& filePath,
                bool keepRatio, QWidget* parent = nullptr);

    /// Null when the item has none.
    U7Material* GetMaterial() { return m_material ? &*m_material : nullptr; }
    const U7Material* GetMaterial() const { return m_material ? &*m_material : nullptr; }
    void updateMaterial(ResourceType type, const QString& path, const QString& label, ResourceSubType subType,
                        int resourceId);
    QString GetFilePath() const { return m_filePath; }
    /// The material follows.
    void SetFilePath(const QString& path);
    /// Drops the material.
    void clearResources() { m_material.reset(); }

    QString GetText() const { return m_caption; }
    void editText(const QString& text);
    void SetPicture(const QImage& image);
    /// A moving picture that plays in place of the thumbnail while the pointer is on the tile.
    void SetAnimation(const QString& path) { m_animationPath = path; }
    bool getSelectedStatus() const { return m_selected; }
    void setSelected(bool selected);
    /// Whether a click selects the item.
    void setNeedSelected(bool needed) { m_selectable = needed; }
    /// Also hides the add icon.
    void setDragDisabled(bool disabled);
    /// A lost item says so, and can be neither previewed nor put on the timeline.
    void SetLost(bool lost);
    bool IsLost() const { return m_lost; }
    /// Adds the entries of those ActionType bits that the menu lacks; to a menu that exists, only with `add`.
    void setMenu(int actions, bool add);

    virtual bool CanAddToTimeline() const;
    /// What a drag of the item carries. The caller owns it.
    virtual QMimeData* MakeDragData();
    /// Of the last left press, which is the hot spot of the drag.
    QPoint GetPressPos() const { return m_pressPos; }
    QRect AddIconRect() const;

    QImage picture;
    /// Milliseconds; shown when positive.
    qint64 duration = 0;
    QString generateCode;

Q_SIGNALS:
    void actionTriggered(ManagerItem::ActionType action, ManagerItem* item);
    void itemSelected(ManagerItem* item);
    void lostItemClicked(ManagerItem* item);

protected:
    virtual void Preview();
    virtual void AddToTimeline();
    /// As the add at the play head, with the play head at `at`.
    void AddToTimelineAt(const U7Time& at);
    virtual Qt::DropAction DragAction() const { return Qt::MoveAction; }
    /// Paints over the picture, below the add icon.
    virtual void PaintOverlay(QPainter& painter);

    QRect PictureRect() const;
    /// Dims the picture and writes across it.
    void PaintNotice(QPainter& painter, const QString& text, const QColor& color) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintPicture(QPainter& painter) const;
    void StartDrag();

    std::optional<U7Material> m_material;
    QString m_filePath;
    QString m_caption;
    QString m_animationPath;
    QMovie* m_animation = nullptr;
    QPoint m_pressPos;
    int m_menuActions = 0;
    bool m_keepRatio;
    bool m_pressed = false;
    bool m_selected = false;
    bool m_selectable = true;
    bool m_dragDisabled = false;
    bool m_lost = false;
};
