#pragma once

#include "shell/controls/ClickableWidget.h"

class QMimeData;

/// The local files of a drag whose suffix, in lower case, is among these.
QStringList DraggedFiles(const QMimeData& data, const QStringList& suffixes);

/// A clickable panel that takes dropped files of some kinds.
class DropableWidget : public ClickableWidget {
    Q_OBJECT

public:
    explicit DropableWidget(QWidget* parent = nullptr);

    /// In lower case, without the dot.
    void SetAcceptedSuffixes(const QStringList& suffixes) { m_suffixes = suffixes; }

Q_SIGNALS:
    void fileDroped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStringList m_suffixes;
};
