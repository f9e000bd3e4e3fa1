#pragma once

#include <QLineEdit>

/// The standard one-line text field.
class LineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit LineEdit(QWidget* parent = nullptr);
};
