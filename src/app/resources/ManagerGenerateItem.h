#pragma once

#include "resources/CloudManagerItem.h"

/// An item whose material is still being made.
class ManagerGenerateItem : public CloudManagerItem {
    Q_OBJECT
public:
    using CloudManagerItem::CloudManagerItem;

    /// Raises the progress to the reported value. Without a higher one it creeps on, but never to the end.
    void setGenerateProgress(int percent);
    int generateProgress() const { return m_progress; }

protected:
    void PaintProgress(QPainter& painter) const;

private:
    int m_progress = 0;
};
