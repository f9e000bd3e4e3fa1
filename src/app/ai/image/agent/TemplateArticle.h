#pragma once

#include "kit/FramelessWindows.h"
#include "shell/controls/ClickableWidget.h"

#include <QDir>
#include <QList>
#include <QString>

class ImageStackWidget;
class ImageWidget;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

/// A worked example of a product picture, shipped as a folder: "prompt.txt" (the prompt), "生成.jpg" (the picture
/// made) and either "源.jpg" or any number of "源-….jpg" (the product pictures it was made from). The folder's name,
/// split at "-" into exactly two parts, gives its title from the second part. No state; GUI thread.
namespace TemplateArticleUtil {

/// The folder exists and holds both the prompt and the picture made.
bool isTemplateDir(const QDir& dir);
/// The whole prompt; empty when it cannot be read.
QString getTemplatePrompt(const QString& dir);
/// The picture made; empty when it is missing.
QString getTemplateDstImage(const QString& dir);
/// "源.jpg" alone when it is there, otherwise every "源-….jpg" (matched with case) in listing order; possibly none.
QList<QString> getTemplateSrcImages(const QString& dir);
/// The tile's title for a folder of that name.
QString templateTitle(const QString& folderName);

} // namespace TemplateArticleUtil

/// The tile of one template in a gallery: its first product picture, the picture made and the title. The whole tile
/// is one click target. Owned by its gallery.
class TemplateArticleItem : public ClickableWidget {
    Q_OBJECT

public:
    explicit TemplateArticleItem(QWidget* parent = nullptr);

    void setContentDir(const QString& dir);
    void setTitle(const QString& title);
    QString contentDir() const { return m_dir; }
    QString title() const;

private:
    QString m_dir;
    QLabel* m_title;
    ImageWidget* m_source;
    ImageWidget* m_result;
    QLabel* m_connector;
};

/// The form of the template dialog: the product pictures and the picture made side by side, the prompt under them
/// and the button that makes the same.
class Ui_TemplateArticle {
public:
    QPushButton* pushButton_close = nullptr;
    QLabel* title = nullptr;
    ImageWidget* template_image = nullptr;
    QWidget* main_widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    ImageStackWidget* widget_stackedImage = nullptr;
    QTextEdit* textEdit = nullptr;
    QPushButton* pushButton_process = nullptr;
    ImageWidget* template_image_2 = nullptr;

    void setupUi(QWidget* dialog);
    void retranslateUi(QWidget* dialog);
};

/// Shows one template in full; "做同款" hands its folder on and closes. Made for one click and run modally.
class TemplateArticleDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit TemplateArticleDialog(QWidget* parent = nullptr);
    ~TemplateArticleDialog() override;

    void setTemplateDir(const QString& dir);
    const Ui_TemplateArticle& form() const { return *ui; }

Q_SIGNALS:
    /// The user chose to make the same picture from this folder, as it was given.
    void process(const QString& dir);

private Q_SLOTS:
    void onProcess();

private:
    Ui_TemplateArticle* ui;
    QString m_dir;
};

/// A picture read no larger than twice that size, upright; null when it does not load.
QImage ReadThumbnail(const QString& path, QSize size);
