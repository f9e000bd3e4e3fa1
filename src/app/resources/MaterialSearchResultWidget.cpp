/*
 * Turns the text of a search box into cards of stock material. updateQueryContent starts a pause,
 * Search then hands the query to a worker, and ShowResults replaces the cards and asks for their
 * covers on a second queue. m_query holds the words last accepted, and m_asked tells the latest
 * search from earlier ones.
 */
#include "resources/MaterialSearchResultWidget.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "foundation/U7FileUtility.h"
#include "foundation/WorkQueue.h"
#include "resources/SearchResultCardWidget.h"
#include "shell/U7VideoApp.h"

#include <QTimer>

namespace {

constexpr int kPauseMs = 600;
constexpr int kCoverThreads = 4;

cloud::FileClient Service()
{
    return U7VideoApp::GetU7VideoApp()->Files();
}

} // namespace

MaterialSearchResultWidget::MaterialSearchResultWidget(QWidget* parent)
    : ItemGrid(parent),
      m_pause(new QTimer(this)),
      m_searches(new WorkQueue(1, this)),
      m_covers(new WorkQueue(kCoverThreads, this))
{
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &MaterialSearchResultWidget::Search);
}

MaterialSearchResultWidget::~MaterialSearchResultWidget()
{
    m_searches->DropWaiting();
    m_searches->AbortRunningWaits();
    m_covers->DropWaiting();
    m_covers->AbortRunningWaits();
}

void MaterialSearchResultWidget::updateQueryContent(const QString& query)
{
    // Blanks at the ends and repeated blanks do not count: "a  b " is the same query as "a b". An
    // empty text returns before m_query changes, so the cards on show stay.
    const QString wanted = query.simplified();
    if (wanted.isEmpty() || wanted == m_query)
        return;
    m_query = wanted;
    SetPlaceholder(tr("正在搜索…"));
    // Starting a running timer begins its 600 ms again, so quick typing leads to a single search.
    m_pause->start();
}

void MaterialSearchResultWidget::Search()
{
    m_searches->DropWaiting();
    // The query is copied into the job, since m_query may change while the worker runs. The number
    // is raised as the answer's lambda is made, which outdates all earlier searches at once.
    m_searches->Run(
        this, [files = Service(), query = m_query] { return files.SearchMaterials(query); },
        [this, asked = ++m_asked](const cloud::MaterialSearchAnswer& answer) {
            // An earlier query's answer is not for the words now in the box.
            if (asked == m_asked)
                ShowResults(answer.call.code, answer.materials);
        });
}

// After a failure m_query is emptied, or updateQueryContent would ignore the same words as
// unchanged. While the pause runs it is kept, because it then holds newer words that Search is
// about to send.
void MaterialSearchResultWidget::ShowResults(int code, const std::vector<CloudMaterialInfo>& found)
{
    m_covers->DropWaiting();
    Clear();
    SetPlaceholder(code == 0 ? tr("没有找到相关素材") : tr("搜索失败，请稍后重试"));
    // So that the same words can be tried again.
    if (code != 0 && !m_pause->isActive())
        m_query.clear();
    for (const CloudMaterialInfo& material : found)
        AddCard(material);
}

void MaterialSearchResultWidget::AddCard(const CloudMaterialInfo& found)
{
    const QString& address = found.sourceFileText;
    const QString& title = found.materialName;
    // The kind is read from the file name within the address. Material of no known kind, or with a
    // local path, gets no card.
    const ResourceType kind = GetMediaType(U7FileUtility::GetFileNameFromUrl(address));
    if (U7FileUtility::IsLocalPath(address) || kind == ResourceType::None)
        return;
    auto* card = new SearchResultCardWidget(U7Material(kind, address, title, ResourceSubType::Network), title);
    Add(card);
    m_covers->Run(
        card, [files = Service(), cover = found.coverImageText] { return files.Picture(cover); },
        [card](const QImage& picture) { card->SetPicture(picture); });
}
