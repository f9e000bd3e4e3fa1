#pragma once

#include "clipmodel/MediaLinkManager.h"
#include "kit/DialogBase.h"

#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

struct MediaLinkEntry {
    QString name;
    QString sourcePath;
    /// Milliseconds; unknown unless positive.
    qint64 duration = 0;
    /// Empty until a replacement is chosen.
    QString linkedPath = {};
};

/// Lists lost files and lets the user point each at a replacement. It only collects the choices.
class MediaLinkDialog : public DialogBase {
    Q_OBJECT
public:
    explicit MediaLinkDialog(QWidget* parent = nullptr);

    void setEntries(const QList<MediaLinkEntry>& entries);
    const QList<MediaLinkEntry>& entries() const { return m_entries; }
    int linkedCount() const;
    bool autoMatchFolder() const;

private:
    QWidget* MakeTableFrame();
    void Refresh();
    int firstUnlinkedRow() const;
    void linkSelectedOrPrompt();
    void linkViaFolder(const QString& folder);
    bool linkRow(int row, const QString& file);
    /// Why the file cannot replace the lost one, as the user is told.
    static QString RefusalText(MediaLinkManager::Replacement found, const QString& file);
    void showLinkFailureHint(const QString& text);

    QList<MediaLinkEntry> m_entries;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_autoMatch;
    QPushButton* m_link;
};

/// Runs the dialog for one lost file or, with an empty path, for all, and relinks what the user chose.
/// Does nothing while no file is lost.
void ShowMediaLinkDialog(QWidget* parent, const QString& path);
