#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The top row of the editor's window: the menu button, the draft's name, the user, the export button and the buttons
/// of the window itself.
class EditorTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit EditorTitleBar(QWidget* parent);

    void SetDraftTitle(const QString& title);
    void ShowMaximized(bool maximized);
    void FocusSearch();
    QWidget* ExportButton() const;

Q_SIGNALS:
    /// With the place on the screen where the menu belongs.
    void menuPressed(const QPoint& below);
    void feedbackClicked();
    void exportClicked();
    /// For every change of the search box, and when the user asks again.
    void searchRequested(const QString& text);
    void searchCleared();

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* AddButton(QPushButton* button, const QString& name, const QString& icon = {});
    QToolButton* AddWindowButton(const QString& name, const QString& icon);
    void AddSearchBox();
    void AddUserArea();
    void setLoginUI();
    void retranslateUi();

    QHBoxLayout* m_row;
    QLabel* m_logo;
    QLabel* m_title;
    QPushButton* m_menu = nullptr;
    QPushButton* m_feedback = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    QPushButton* m_login = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_userName = nullptr;
    QPushButton* m_export = nullptr;
    QToolButton* m_maximize = nullptr;
};
