#pragma once

#include "shell/controls/U7TextEdit.h"

class QPushButton;

/// A text field with a button in its bottom right corner, and a hidden second one above that.
class PromptTextEdit : public U7TextEdit {
    Q_OBJECT

public:
    explicit PromptTextEdit(QWidget* parent = nullptr);

    void setBtnText(const QString& text);
    void setBtnIcon(const QIcon& icon);
    void setBtnText2(const QString& text);
    void setBtnIcon2(const QIcon& icon);
    void setTextPlaceHolder(const QString& text) { setPlaceholderText(text); }

Q_SIGNALS:
    void btnClicked();
    void btn2Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* MakeButton(const char* name, int minimumWidth);

    QPushButton* m_first;
    QPushButton* m_second;
};
