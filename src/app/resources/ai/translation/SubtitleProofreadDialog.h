#pragma once

#include "foundation/SrtSubtitle.h"
#include "kit/FramelessWindows.h"

#include <QList>
#include <QString>

#include <vector>

class QTableWidget;

/// Lets the user correct recognised subtitle lines and their translations before a video translation is submitted:
/// one row per line with its times, which cannot be changed, the source text and the translation. Lines are neither
/// added nor removed. The caller fills it, runs `exec`, and reads the texts back when it was accepted with "保存修改".
/// GUI thread.
class SubtitleProofreadDialog : public FramelessResizableDialog {
    Q_OBJECT

public:
    explicit SubtitleProofreadDialog(QWidget* parent = nullptr);

    /// One row for each line that has a translation; surplus entries of the longer list are not shown.
    void SetSubtitleData(const std::vector<Subtitle>& subtitles, const QList<QString>& translations);
    /// Both lists anew, one entry per row.
    void GetSubtitleData(QList<QString>& sources, QList<QString>& translations) const;

private Q_SLOTS:
    void onSaveClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// Tall enough for the whole text of both editors at their column's width, and never below the default.
    void adjustRowHeight(int row);
    void AdjustAllRows();

    QTableWidget* m_table;
};
