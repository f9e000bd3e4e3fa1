#pragma once

#include "api/CloudRecords.h"
#include "api/PictureDownloads.h"
#include "resources/ResourcePageInterface.h"

#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class ItemGrid;
class ManagerItem;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class Spinner;

/// The user's cloud space: its quota, and the files and folders of one folder at a time. Files are uploaded through the
/// upload queue and then entered in the folder; entries are made, renamed, moved and deleted here, and a file goes onto
/// the timeline as any cloud material does. Nothing is asked of the service before the page is shown with a user
/// logged in. GUI thread.
class PageCloudSpace : public QWidget, public ResourcePageInterface {
    Q_OBJECT
public:
    /// The page size of a listing; the page asks for as many pages as the folder has.
    static constexpr int kPageSize = 50;

    explicit PageCloudSpace(QWidget* parent = nullptr);

    void clearPage() override;
    void retranslateUi() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Folder {
        int id;
        QString name;
    };

    QWidget* MakeSignIn();
    QWidget* MakeSpace();
    void ListenToUploads();

    void Refresh();
    void AskForQuota();
    void AskForList();
    /// The page `m_page` of the folder on show.
    void AskForPage();
    void OpenFolder(int id, const QString& name);
    void OpenParent();
    void AddEntry(const CloudFileItemInfo& entry);

    void ChooseAndUpload();
    /// Into the folder on show; what becomes of it is said in the page.
    void Upload(const QString& file);
    void NewFolder();
    void Act(int action, ManagerItem* item);
    void Rename(int id, const QString& name);
    void Move(int id, const QString& name);
    void Delete(int id, const QString& name);

    void onQuota(int code, const QString& msg, const CloudSpaceBasicInfo& info);
    void onList(int code, const QString& msg, const CloudFileListResult& result);
    void onUploaded(const QString& taskId, int resourceId, const QVariant& folder);
    void onUploadFailed(const QString& taskId);
    /// A change of the space has been answered: on success the folder and the quota are asked for again.
    void onChanged(int code, const QString& msg, bool success, const QString& failure);

    /// Starts a wait for an answer; false, with the failure said, when the call was not taken.
    bool Asked(bool taken);
    /// True when `code` is an expired login that ended the waits.
    bool EndedByLogin(int code);
    void Say(const QString& text);
    void EndWaits();
    int CurrentFolder() const { return m_path.empty() ? -1 : m_path.back().id; }
    QString Token() const;

    QStackedWidget* m_views;
    QLabel* m_quota;
    QProgressBar* m_usage;
    QLabel* m_location;
    QPushButton* m_up;
    QLabel* m_status;
    /// Asks for the page again after its listing failed.
    QPushButton* m_retry;
    ItemGrid* m_grid;
    Spinner* m_spinner;
    PictureDownloads m_covers;

    std::vector<Folder> m_path;
    /// The folders listed so far, for a move.
    std::vector<Folder> m_subfolders;
    /// Of the user whose space is on show; empty for none.
    QString m_shownToken;
    bool m_stale = true;
    bool m_listing = false;
    /// Another listing was wished while one was under way.
    bool m_listAgain = false;
    int m_page = 0;
    int m_waits = 0;
    QSet<QString> m_uploads;
};
