#pragma once

#include "project/IAssetObserver.h"
#include "resources/ResourcePageInterface.h"

#include <QList>
#include <QWidget>

class ItemGrid;
class ManagerItem;
class MediaImporter;
class QHBoxLayout;
class QPushButton;
class WorkQueue;

/// Shows the files of the open draft's libraries that belong to one page, and imports, relinks and deletes them.
class LocalLibraryPage : public QWidget, public ResourcePageInterface, private IAssetObserver {
    Q_OBJECT
public:
    /// `page` is MEDIA_LOCAL, MUSIC_LOCAL or DECAL.
    explicit LocalLibraryPage(AssetUIPageType page, QWidget* parent = nullptr);
    ~LocalLibraryPage() override;

    QWidget* importButtonWidget() const;
    /// Asks for files and imports them.
    void ChooseAndImport();
    /// Returns at once; the tiles follow when the files have been checked.
    void Import(const QStringList& paths);

    void retranslateUi() override;

protected:
    /// Appends a button to the row above the tiles. `text` is untranslated.
    QPushButton* AddButton(const char* text, const QString& icon, bool primary);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateAsset(const AssetInfo& asset, bool added) override;
    void RelinkAsset(const AssetInfo& previous, const AssetInfo& current) override;
    void ClearAsset() override;

    ManagerItem* FindItem(const QString& path) const;
    void ShowAsset(ManagerItem* item, const AssetInfo& asset);
    void LoadPicture(ManagerItem* item);
    /// A file can come back under its name (renamed back, a disk plugged in again); the tiles notice it when the
    /// user next looks at them, rather than by watching.
    void NoticeReturnedFiles();
    void Forget(const QString& path);
    void Delete(const QString& path);
    void AskAboutLost(const QString& path);

    QHBoxLayout* m_buttonRow;
    QList<std::pair<QPushButton*, const char*>> m_buttons;
    ItemGrid* m_grid;
    MediaImporter* m_importer;
    WorkQueue* m_thumbnails;
};
