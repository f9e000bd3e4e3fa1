#pragma once

#include "shell/controls/ClickableWidget.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;

/// The monitor's summary of the session's AI jobs ("剩余任务%1" or "暂无生成中的任务"); a press opens TaskPopup.
class TaskManagerButton : public ClickableWidget {
    Q_OBJECT
public:
    explicit TaskManagerButton(QWidget* parent = nullptr);
    void setText(const QString& text);

private:
    QLabel* iconLabel;
    QLabel* textLabel;
};

/// A table of every AI job of the session, newest on top, whose status cells follow GenerationTaskManager. Rows are
/// only ever added. GUI thread.
class TaskPopup : public QWidget {
    Q_OBJECT
public:
    TaskPopup(QWidget* parent, Qt::WindowFlags flags);
    ~TaskPopup() override;

    QSize sizeHint() const override { return {450, 260}; }

Q_SIGNALS:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct TaskRow {
        QString number;
        QString createdTime;
        QString kind;
        QString details;
        int status = 0;
        QLabel* statusIcon = nullptr;
        QLabel* statusText = nullptr;
    };

    void updateTasks(int type, const QString& id);
    QGridLayout* AddOneTask(TaskRow& row);
    static void ShowStatus(TaskRow& row, bool withSelector);

    QVBoxLayout* tableLayout;
    QList<TaskRow> rows;
    QMap<QString, int> rowIndex;
};
