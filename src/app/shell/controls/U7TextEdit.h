#pragma once

#include <QTextEdit>

/// The application's field for several lines of plain text.
class U7TextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit U7TextEdit(QWidget* parent = nullptr);

    void ApplyStyleSheet();
};
