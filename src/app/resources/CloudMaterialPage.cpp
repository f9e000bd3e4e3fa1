#include "resources/CloudMaterialPage.h"

#include "api/CloudRecords.h"
#include "api/NetworkResourceManager.h"
#include "api/doors/CatalogueDoor.h"
#include "foundation/WorkQueue.h"
#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/Spinner.h"
#include "kit/U7UIUtility.h"
#include "resources/CloudManagerItem.h"
#include "resources/ItemGrid.h"
#include "resources/TabButton.h"
#include "shell/U7VideoApp.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPushButton>

namespace {

struct KindRow {
    /// What the category list is asked for.
    const char* asked;
    ResourceType type;
};

constexpr KindRow kKinds[] = {
    {"Video", ResourceType::Video},
    {"Audio", ResourceType::Audio},
    {"Sticker", ResourceType::Decal},
    {"Default", ResourceType::Template},
};

} // namespace

CloudMaterialPage::CloudMaterialPage(Kind kind, QWidget* parent)
    : ManagerPageBase(parent),
      m_kind(kind),
      m_categoryBar(new QWidget(this)),
      m_categoryRow(new FlowLayout(m_categoryBar)),
      m_categoryButtons(new QButtonGroup(this)),
      m_grid(new ItemGrid(this)),
      m_more(new QPushButton(this)),
      m_moreFailed(MakeLabel({}, this)),
      m_spinner(new Spinner(this)),
      m_fetches(std::make_unique<WorkQueue>(1))
{
    m_categoryRow->setContentsMargins(7, 3, 10, 7);
    m_categoryRow->setHorizontalSpacing(4);
    m_categoryRow->setVerticalSpacing(4);
    m_categoryBar->hide();
    m_more->setObjectName("loadMore");
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this, &CloudMaterialPage::FetchNextPage);
    m_moreFailed->setObjectName("loadMoreFailed");
    m_moreFailed->setAlignment(Qt::AlignCenter);
    m_moreFailed->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(4);
    layout->addWidget(m_categoryBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_moreFailed);
    layout->addWidget(m_more, 0, Qt::AlignHCenter);
    m_spinner->hide();
    m_spinner->raise();
    retranslateUi();

    connect(&Fetcher(), &NetworkResourceManager::templateJsonArrayFetched, this,
            &CloudMaterialPage::onMaterialsFetched);
}

CloudMaterialPage::~CloudMaterialPage()
{
    // A page that waits for a service that does not answer must not hold up the window's close.
    m_fetches->DropWaiting();
    m_fetches->AbortRunningWaits();
}

void CloudMaterialPage::retranslateUi()
{
    m_more->setText(tr("加载更多"));
}

void CloudMaterialPage::clearPage()
{
    m_grid->Select(nullptr);
}

void CloudMaterialPage::showEvent(QShowEvent* event)
{
    ManagerPageBase::showEvent(event);
    // Asked again on each show until the service has answered, so that a service that was down is tried again.
    if (!m_haveCategories)
        AskForCategories();
    else if (m_grid->Items().isEmpty() && !m_fetching)
        ShowCategory(m_category);
}

void CloudMaterialPage::resizeEvent(QResizeEvent* event)
{
    ManagerPageBase::resizeEvent(event);
    m_spinner->move(rect().center() - m_spinner->rect().center());
}

void CloudMaterialPage::AskForCategories()
{
    if (m_askedForCategories)
        return;
    m_grid->SetPlaceholder({});
    m_spinner->show();
    m_askedForCategories = U7VideoApp::GetU7VideoApp()->Catalogues().MaterialCategories(
        kKinds[m_kind].asked, this, [this](const cloud::AsyncAnswer<std::vector<MaterialClassifyInfo>>& answer) {
            onCategories(answer.code, answer.message, answer.record);
        });
    if (!m_askedForCategories)
        EndWait(tr("无法连接服务，请检查网络后重试"));
}

void CloudMaterialPage::onCategories(int code, const QString& msg, const std::vector<MaterialClassifyInfo>& categories)
{
    m_askedForCategories = false;
    if (code != 0) {
        // The client's words say whether the service answered with an error, did not answer in time or was not
        // reached; a refusal gives the service's own.
        EndWait(msg.isEmpty() ? tr("无法连接服务，请检查网络后重试") : msg);
        return;
    }
    m_haveCategories = true;
    U7UIUtility::ClearLayout(m_categoryRow);
    for (const MaterialClassifyInfo& category : categories) {
        auto* button = new TabButton(category.classifyName, m_categoryButtons, m_categoryBar);
        button->setObjectName("category");
        button->setChecked(&category == &categories.front());
        m_categoryRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = category.id] { ShowCategory(id); });
    }
    m_categoryBar->setVisible(!categories.empty());
    if (categories.empty()) {
        EndWait(tr("暂无素材"));
        return;
    }
    ShowCategory(categories.front().id);
}

void CloudMaterialPage::ShowCategory(int categoryId)
{
    m_fetches->DropWaiting();
    m_category = categoryId;
    m_page = 0;
    m_tiles.clear();
    m_grid->Clear();
    m_grid->SetPlaceholder({});
    FetchNextPage();
}

void CloudMaterialPage::FetchNextPage()
{
    m_fetching = true;
    m_more->hide();
    m_moreFailed->hide();
    m_spinner->show();
    ++m_page;
    // The fetch blocks until the service answers; its signals come back to this page on the GUI thread.
    m_fetches->Run([fetcher = &Fetcher(), templates = m_kind == Template, category = m_category, page = m_page] {
        if (templates)
            fetcher->fetchTemplateArrayJson(category, page, kPageSize);
        else
            fetcher->fetchArrayJson(category, page, kPageSize);
    });
}

void CloudMaterialPage::onMaterialsFetched(const std::vector<CloudMaterialInfo>& materials, int categoryId)
{
    if (categoryId != m_category || !m_fetching)
        return;
    m_fetching = false;
    m_spinner->hide();
    const ResourceType type = kKinds[m_kind].type;
    for (const CloudMaterialInfo& found : materials) {
        const QString& name = found.title;
        const QString& address = found.sourceFileUrl;
        const int id = found.id;
        if (address.isEmpty())
            continue;
        const U7Material material(type, address, name, ResourceSubType::Network, id);
        // A sticker shows whole; other covers fill their tiles.
        auto* tile = new CloudManagerItem(&material, {}, name, address, type == ResourceType::Decal);
        m_grid->Add(tile);
        m_tiles.insert(id, tile);
    }
    // A full page may have more behind it; a short one is the last. A template category comes whole.
    m_more->setVisible(m_kind != Template && std::ssize(materials) >= kPageSize);
    ManagerPageBase::onMaterialsFetched(materials, categoryId);
}

void CloudMaterialPage::onImageAndPathFetched(const QImage& image, const QString&, const QString&, const QString&,
                                              int typeId, int id)
{
    if (typeId != m_category)
        return;
    if (CloudManagerItem* tile = m_tiles.value(id))
        tile->SetPicture(image.scaled(ManagerItem::kDefaultSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CloudMaterialPage::onErrorOccurred(const QString& message)
{
    // A cover that did not come leaves its tile without a picture; only a page that did not come is told.
    const bool failed = message == NetworkResourceManager::UnreadableText();
    if ((!failed && message != NetworkResourceManager::NoItemsText()) || !m_fetching)
        return;
    m_fetching = false;
    if (m_page > 1) {
        --m_page;
        m_spinner->hide();
        // A page past the last one holds nothing; one that did not come can be asked for again.
        if (failed) {
            m_moreFailed->setText(tr("没有获取到更多素材，请检查网络后重试"));
            m_moreFailed->show();
            m_more->show();
        }
        return;
    }
    EndWait(failed ? tr("没有获取到素材，请检查网络后重试") : tr("暂无素材"));
}

void CloudMaterialPage::EndWait(const QString& placeholder)
{
    m_spinner->hide();
    m_grid->SetPlaceholder(placeholder);
}
