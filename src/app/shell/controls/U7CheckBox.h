/*
 * A check box that styles itself when made, with 14-pixel text until told otherwise.
 */
#pragma once

#include <QCheckBox>

/// The application's check box.
class U7CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit U7CheckBox(QWidget* parent = nullptr) : QCheckBox(parent) { setFontSize(14); }

    void setFontSize(int pixels);
};
