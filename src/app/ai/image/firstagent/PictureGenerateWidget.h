#pragma once

#include <QWidget>

class DarkComboBox;
class ImagePreviewItem2;
class ImageStackWidget;
class ProcessButtonWidget;
class QButtonGroup;
class QTextEdit;

/// The file dialog's filter for reference pictures.
inline constexpr char kPictureFilter[] = "*.gif *.png *.jpg *.jpeg *.bmp";

/// Makes the box a plain-text prompt field with that placeholder, drawn faint.
void SetUpPromptEdit(QTextEdit* edit, const QString& placeholder);

/// Whether a generation may start: it needs a picture and a prompt. Otherwise a warning over `parent` says which is
/// missing, the pictures first.
bool CheckPicturesAndPrompt(QWidget* parent, const QList<QString>& pictures, const QString& prompt);

/// The dotted box that takes reference pictures, by a click that opens the file dialog or by a drop of picture
/// files. GUI thread.
class ReferenceImageUploadWidget : public QWidget {
    Q_OBJECT

public:
    explicit ReferenceImageUploadWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    /// Never empty.
    void imageUploaded(const QList<QString>& imagePath);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

/// The left column of the first product-image window: reference pictures, a prompt, an output size and a count,
/// checked and handed on as one request. The window fills it from an article template and empties it. GUI thread.
class PictureGenerateWidget : public QWidget {
    Q_OBJECT

public:
    /// The most reference pictures that one request takes.
    static constexpr int kMaxImages = 14;

    explicit PictureGenerateWidget(QWidget* parent = nullptr);

    /// No pictures, no prompt, "1920x1080" and one picture.
    void reset();
    /// Empties the panel, then shows the template's product pictures and prompt.
    void setWithTemplate(const QString& templateDir);

    /// The reference pictures, in order: the stack's, or the single one's.
    QList<QString> images() const;
    ImageStackWidget* stack() const { return m_stack; }
    ImagePreviewItem2* singleImage() const { return m_single; }

Q_SIGNALS:
    void startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                           int resultImageHeight, int generateNum);

public Q_SLOTS:
    void onReferenceImageUploaded(const QList<QString>& imagePath);
    void onProcess();

private:
    QWidget* setupContent();
    QLayout* setupReferenceImageSection(QWidget* content);
    void onStackImageRemoved();

    ImageStackWidget* m_stack = nullptr;
    ImagePreviewItem2* m_single = nullptr;
    ReferenceImageUploadWidget* m_upload = nullptr;
    QTextEdit* m_prompt = nullptr;
    DarkComboBox* m_size = nullptr;
    QButtonGroup* m_counts = nullptr;
    ProcessButtonWidget* m_process = nullptr;
};
