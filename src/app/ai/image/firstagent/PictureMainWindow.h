#pragma once

#include "ai/image/agent/RecordPopup2.h"
#include "kit/FramelessWindows.h"

#include <QPointer>

class ClickableLabel;
class PictureGenerateWidget;
class PictureResultWidget;
class QFrame;
class QLabel;
class QPushButton;

/// The controls of the first product-image window, made by `setupUi` on its central widget.
class Ui_PictureMain {
public:
    QWidget* titlebar = nullptr;
    QLabel* logo = nullptr;
    QLabel* label_title = nullptr;
    QPushButton* loginBtn = nullptr;
    ClickableLabel* Avatar = nullptr;
    QLabel* label_UserID_Front = nullptr;
    QLabel* label_UserID = nullptr;
    QPushButton* pushButton_Minimize = nullptr;
    QPushButton* pushButton_Maximize = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QWidget* panel_left = nullptr;
    QLabel* label_icon_agent = nullptr;
    QLabel* label_title_agent = nullptr;
    QFrame* line_verticle = nullptr;
    PictureGenerateWidget* panel_generate = nullptr;
    PictureResultWidget* panel_result = nullptr;
    QWidget* panel_record = nullptr;
    QPushButton* pushButton_record = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

/// The stand-alone window of the first product-image agent: the generate panel, the result list and the button
/// that opens the history, under a title bar with the user's login. Its host makes and shows it and takes it back on
/// `showInitialWindow`. GUI thread.
class PictureMainWindow : public FramelessWindow {
    Q_OBJECT

public:
    explicit PictureMainWindow(QWidget* parent = nullptr);
    ~PictureMainWindow() override;

    const Ui_PictureMain& form() const { return *ui; }
    /// Null while the history is closed.
    RecordPopup* recordPopup() const { return m_record; }
    /// Shows the window in front, in the state it had before the user minimised it.
    void ShowAgain();

Q_SIGNALS:
    /// The user asks to go back to the start window.
    void showInitialWindow();

public Q_SLOTS:
    void onStartGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                             int resultImageHeight, int generateNum);
    /// Fills the generate panel from an article template folder.
    void onOpenTemplate(const QString& templateDir);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void on_loginBtn_clicked();
    void openRecord();
    void showInitialWidget();
    void setLoginUI();
    void toggleMaximized();
    void placeRecord();

    Ui_PictureMain* ui;
    QPointer<RecordPopup> m_record;
    /// Whether the user keeps the window maximised, as it opens.
    bool m_maximised = true;
};
