#pragma once

#include "kit/DialogBase.h"

#include <QImage>

class ImageSequenceWidget;
class ImageWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

/// Lets the user choose a picture: a frame of the open draft, or a file.
class CoverSelectDialog : public DialogBase {
    Q_OBJECT
public:
    explicit CoverSelectDialog(QWidget* parent = nullptr);

    /// Never null once the dialog is accepted.
    QImage getCoverImage() const { return m_useFrame ? m_frame : m_picture; }
    /// Empty when a frame was chosen.
    QString getImageFile() const;
    /// The title, and the caption of the file's path.
    void setLabel(const QString& title, const QString& location);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeDropPage();
    QWidget* MakePathRow();
    QLayout* MakeTabs();
    QLayout* MakeButtons();

    void FillStrip();
    void changeImage(int frame);
    void onSelectPicture();
    void setPictureImage(const QString& path);
    void UseFrame(bool useFrame);
    void ShowChoice();

    QLabel* m_title;
    QStackedWidget* m_views;
    ImageWidget* m_preview;
    QStackedWidget* m_sources;
    ImageSequenceWidget* m_strip;
    QLabel* m_location = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_select = nullptr;
    bool m_useFrame = true;
    int m_frameIndex = 0;
    QImage m_frame;
    QImage m_picture;
};
