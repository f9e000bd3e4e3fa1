#pragma once

#include "kit/SingleDirectionScrollArea.h"

#include <QWidget>

class QPropertyAnimation;
class QToolButton;
class Tile;

// The tiles that lead from the start window straight to one feature. They only report which was chosen.

/// The banner that starts a new draft.
Tile* MakeCreateBanner(QWidget* parent);

/// The small tiles. All start hidden, and a hidden tile takes no room.
class FunctionWidget2 : public QWidget {
    Q_OBJECT

public:
    enum FuncType { Bubbling, VoiceClone, VideoGen, RemoveWaterMarker, Rubber2, VideoCompress, VideoHighRes };
    Q_ENUM(FuncType)

    explicit FunctionWidget2(QWidget* parent = nullptr);

Q_SIGNALS:
    void doFunction(FuncType function);
};

/// The large tiles. All start hidden, and a hidden tile takes no room.
class RecommendFuncWidget : public QWidget {
    Q_OBJECT

public:
    enum FuncType { DigitalHuman, ArticleVideo, PictureAgent, VideoTranslation };
    Q_ENUM(FuncType)

    explicit RecommendFuncWidget(QWidget* parent = nullptr);

    void HideFunc(FuncType function);

Q_SIGNALS:
    void doFunction(FuncType function);
};

/// A strip of wide tiles, with an arrow at each end beyond which there are more.
class FunctionWidget : public SingleDirectionScrollArea {
    Q_OBJECT

public:
    explicit FunctionWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    void doFunction(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* MakeArrow(const QString& picture, int distance);
    void AnimateScroll(int target);
    void UpdateButtonStates();

    QPropertyAnimation* m_scroll;
    QToolButton* m_left;
    QToolButton* m_right;
};
