#pragma once

#include <QWidget>

/// A page for each kind of generated media, under a row of buttons that choose the kind.
class GeneratedRecordWidget : public QWidget {
    Q_OBJECT

public:
    explicit GeneratedRecordWidget(QWidget* parent = nullptr);
};
