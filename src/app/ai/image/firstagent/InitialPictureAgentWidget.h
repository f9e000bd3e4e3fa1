#pragma once

#include <QWidget>

class FlowLayout;
class ImagePreviewItem2;
class ImageStackWidget;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class UploadImageWidget;

/// The upload panel of the first product-image agent: up to 14 product pictures, as tiles while there are fewer
/// than five and as a fan from five on, and a prompt. Its request always asks for one 1024 x 768 picture. GUI thread.
class MainAgentWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxImages = 14;
    /// From this many pictures on they show as a fan.
    static constexpr int kStackFrom = 5;

    explicit MainAgentWidget(QWidget* parent = nullptr);

    /// The pictures, in the order they are sent.
    QList<QString> images() const;
    ImageStackWidget* stack() const { return m_stack; }
    const QList<ImagePreviewItem2*>& tiles() const { return m_tiles; }

Q_SIGNALS:
    void openPictureGenerateWindow(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                                   int resultImageHeight, int generateNum);

public Q_SLOTS:
    void onUploadImage();
    void onGenerate();

private:
    void addFileList(const QList<QString>& files);
    void clearUi();
    void foldBack();
    void showCount();
    int count() const;

    ImageStackWidget* m_stack;
    UploadImageWidget* m_upload;
    QLabel* m_count;
    QTextEdit* m_prompt;
    QPushButton* m_generate;
    QHBoxLayout* m_images;
    QList<ImagePreviewItem2*> m_tiles;
};

/// The landing page of the first product-image agent: the upload panel over the gallery of article templates that
/// ship beside the program. It hands both requests on; its host opens the agent window for them. GUI thread.
class InitialPictureAgentWidget : public QWidget {
    Q_OBJECT

public:
    /// With the template gallery of the folder beside the program.
    explicit InitialPictureAgentWidget(QWidget* parent = nullptr);
    /// With the template gallery of the folder "电商图" under `root`.
    InitialPictureAgentWidget(const QString& root, QWidget* parent);

    MainAgentWidget* uploadPanel() const { return m_main; }
    FlowLayout* templates() const { return m_templates; }

Q_SIGNALS:
    void openPictureGenerateWindow(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                                   int resultImageHeight, int generateNum);
    void openTemplate(const QString& templateDir);

private:
    void setupUi();
    void setupTemplateArticle(const QString& root);

    MainAgentWidget* m_main = nullptr;
    FlowLayout* m_templates = nullptr;
};
