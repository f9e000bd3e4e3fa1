#pragma once

#include <QWidget>

class ClickableLabel;
class OverlayWidgetController;
class ImageStackWidget;
class ImageWidget;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class QTimer;
class QVBoxLayout;

/// One picture of a generation: a blinking mark and a status text while it is made, then the picture with a
/// download button. GUI thread.
class ImageResultImage : public QWidget {
    Q_OBJECT

public:
    explicit ImageResultImage(QWidget* parent = nullptr);

    /// Shows a finished picture, decoded no larger than the tile can be.
    void SetImageFile(const QString& localPath, const QString& url);
    /// Sets the status text; with `failed` the tile stops blinking and shows it in red.
    void setFailed(bool failed, const QString& text);

    QString localPath() const { return m_localPath; }
    QString url() const { return m_url; }
    QString statusText() const;
    bool isFailed() const { return m_failed; }
    bool isBlinking() const;

Q_SIGNALS:
    void imageClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// What the download button does: saves the picture.
    virtual void Download();

private:
    void Blink();
    void LayOutChildren();

    QString m_localPath;
    QString m_url;
    ImageWidget* m_picture;
    ClickableLabel* m_download;
    QWidget* m_generating;
    QLabel* m_blink;
    QLabel* m_status;
    QTimer* m_blinkTimer;
    int m_blinkCount = 0;
    bool m_failed = false;
};

/// The one to four pictures of a generation, arranged by their number and the area's shape.
class ImageResultImageArea : public QWidget {
    Q_OBJECT

public:
    explicit ImageResultImageArea(QWidget* parent = nullptr);
    ~ImageResultImageArea() override;

    /// 1 to 4; another number is ignored. A new number discards every tile.
    void setGenerateNum(int count);
    /// The first tile still waiting takes the picture.
    void addResultImage(const QString& localPath, const QString& url);
    /// Every tile still waiting takes the text.
    void setFailed(bool failed, const QString& text);
    /// The picture of the task at that place goes to its own tile, or, when that one has a picture, to the first
    /// that waits and has not failed.
    void addResultImageAt(int index, const QString& localPath, const QString& url);
    /// Fails only the tile at that place, if it is still waiting.
    void setTileFailed(int index, bool failed, const QString& text);

    const QList<ImageResultImage*>& tiles() const { return m_tiles; }

    /// As narrow as one tile, which is how the area stacks its tiles when its column has no room for more.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void regenerate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Opens the finished pictures in the preview window at the clicked one.
    void PreviewImage(int index);
    void updateLayout();

    std::unique_ptr<OverlayWidgetController> m_overlay;
    QList<ImageResultImage*> m_tiles;
    QGridLayout* m_grid;
    int m_count = 0;
};

/// Makes `row` a result row named `name`: at least 400 px high, its height following its width, on the well's colour,
/// with the time and prompt styles of its columns and `moreStyle`. Returns its layout, which holds the columns.
QHBoxLayout* MakeResultRow(QWidget* row, const QString& name, const QString& moreStyle = {});
/// The right column of a result row: the read-only prompt on top, wrapped within 600 px, and a layout under it for
/// what the row shows; between 201 and 611 px wide.
QWidget* MakePromptColumn(QWidget* row, QTextEdit* prompt);
/// Gives such a prompt the height of its text at its width, between 30 and 300 px.
void FitPromptHeight(QTextEdit* prompt);

/// The left column of a result row, 120 px wide: when the generation was started, over its input pictures (one
/// picture, or a stack of several). Owned by its row; GUI thread.
class ResultInputColumn : public QWidget {
    Q_OBJECT

public:
    explicit ResultInputColumn(QWidget* parent = nullptr);

    /// Also sets the time to now.
    void setInputImages(const QList<QString>& localPaths);
    void setTimeText(const QString& text);
    QString timeText() const;

private:
    QLabel* m_time;
    ImageStackWidget* m_stack;
    ImageWidget* m_input;
};

/// The row of one generation in the product-image list: when, from which pictures, the prompt, the pictures
/// being made and a button to make them again. Owned by the list's column.
class ImageResultItem : public QWidget {
    Q_OBJECT

public:
    explicit ImageResultItem(QWidget* parent = nullptr);

    void setPrompt(const QString& text);
    /// Also sets the time to now.
    void setInputImages(const QList<QString>& localPaths);
    void setTimeText(const QString& text);
    void setGenerateNum(int count);
    void setFailed(bool failed, const QString& text);
    void setTileFailed(int index, bool failed, const QString& text);
    void addResultImage(const QString& localPath, const QString& url);

    ImageResultImageArea* area() const { return m_area; }
    QString timeText() const;
    QString prompt() const;

Q_SIGNALS:
    void reGenerate();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslateUi();
    void FitPrompt();

    ResultInputColumn* m_inputs;
    QTextBrowser* m_prompt;
    ImageResultImageArea* m_area;
    QPushButton* m_again = nullptr;
};

/// The row "以下为历史生成记录" between two lines in a result column whose newest rows are inserted at the top: it
/// parts the generations started since the list was last shown from those before, and shows from the list's first
/// showing on, also while nothing lies below it. A generation started while the list is hidden (the request that opens
/// its window, say) belongs above it with those that follow, so the column turns its rows into history when it is
/// hidden, not when it is shown again. GUI thread.
class HistorySeparator {
public:
    /// `column` holds the rows, the newest at index 0, and ends with a stretch.
    explicit HistorySeparator(QVBoxLayout* column) : m_column(column) {}

    /// From the list's `showEvent`: the first time, the separator goes under the rows started so far.
    void Shown();
    /// From the list's `hideEvent`: every row there is now lies below the separator, and rows started from now on,
    /// shown or not, go above it.
    void Hidden();

    /// Null until the list was first shown.
    QWidget* widget() const { return m_separator; }

private:
    QVBoxLayout* m_column;
    QWidget* m_separator = nullptr;
};
