#pragma once

#include "api/CloudRecords.h"
#include "clipmodel/ResourceType.h"
#include "resources/ResourcePageInterface.h"
#include "shell/controls/ManagerPageBase.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

class CloudManagerItem;
class FlowLayout;
class ItemGrid;
class QLabel;
class QButtonGroup;
class QPushButton;
class Spinner;
class WorkQueue;

/// The service's stock of one kind of material or of the video templates: its categories in a row, and the tiles of
/// the chosen one. Nothing is asked before the page is first shown; the pages are fetched off the GUI thread, and the
/// files when a tile is first used. GUI thread.
class CloudMaterialPage : public ManagerPageBase, public ResourcePageInterface {
    Q_OBJECT
public:
    /// Templates come as one list per category; the others a page at a time.
    enum Kind { Video, Audio, Sticker, Template };

    static constexpr int kPageSize = 20;

    explicit CloudMaterialPage(Kind kind, QWidget* parent = nullptr);
    ~CloudMaterialPage() override;

    void clearPage() override;
    void retranslateUi() override;

protected:
    void onMaterialsFetched(const std::vector<CloudMaterialInfo>& materials, int categoryId) override;
    void onImageAndPathFetched(const QImage& image, const QString& gifUrl, const QString& materialUrl,
                               const QString& name, int typeId, int id) override;
    void onErrorOccurred(const QString& message) override;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AskForCategories();
    void onCategories(int code, const QString& msg, const std::vector<MaterialClassifyInfo>& categories);
    void ShowCategory(int categoryId);
    void FetchNextPage();
    void EndWait(const QString& placeholder);

    const Kind m_kind;
    QWidget* m_categoryBar;
    FlowLayout* m_categoryRow;
    QButtonGroup* m_categoryButtons;
    ItemGrid* m_grid;
    QPushButton* m_more;
    /// Says that a further page did not come, above the button that asks for it again.
    QLabel* m_moreFailed;
    Spinner* m_spinner;
    bool m_askedForCategories = false;
    bool m_haveCategories = false;
    int m_category = 0;
    /// The last page asked for, or fetched.
    int m_page = 0;
    bool m_fetching = false;
    QHash<int, QPointer<CloudManagerItem>> m_tiles;
    /// Before the fetcher of the base goes, so that no page is still being fetched through it.
    std::unique_ptr<WorkQueue> m_fetches;
};
