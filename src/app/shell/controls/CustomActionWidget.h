#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

/// A row that shows an action's icon, text and keys, with room for small notes below the text.
class CustomActionWidget : public QWidget {
    Q_OBJECT

public:
    explicit CustomActionWidget(QAction* action, QWidget* parent = nullptr);

    /// A null icon changes nothing.
    void setCustomIcon(const QIcon& icon);
    void setCustomIcon(const QString& iconPath) { setCustomIcon(QIcon(iconPath)); }
    void addExtraLabel(const QString& text, const QString& styleSheet = {});
    void clearExtraLabels();
    void updateDisplay();

private:
    QPointer<QAction> m_action;
    QLabel* m_icon;
    QLabel* m_text;
    QLabel* m_keys;
    QVBoxLayout* m_notes;
};
