/*
 * Builds a scrolling page from two folder trees on disk, with a card for each template folder and
 * a thumbnail for each complete example folder. The constructor first makes the layouts, then
 * walks the trees to fill them and at last decides whether the notice for an empty page is shown.
 * Clicks do no work on pictures here: a template opens a dialog whose choice is passed on as
 * openTemplate, and an example sends its prompt text as generatePicture.
 */
#include "ai/image/agent/InspireSquareWidget.h"

#include "ai/image/agent/TemplateArticle.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7ProcessUtil.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7ScrollArea.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These names are UTF-8 bytes and go through QString::fromUtf8 before they are used as paths.
constexpr char kTemplateFolder[] = "电商图";
constexpr char kExampleFolder[] = "电商生成图片实例";
constexpr char kPromptFile[] = "prompt.txt";
constexpr QSize kTemplateSize{220, 150};
constexpr QSize kExampleSize{144, 256};

/// Every folder at or below `root`, each before its sub-folders, siblings by name; nothing when it is missing.
void EachFolder(const QString& root, const std::function<void(const QDir&)>& visit)
{
    if (!QFileInfo(root).isDir())
        return;
    DirectoryUtility::RecursiveTraverseDirectory(QDir(root), visit);
}

// The see-through backing for the page's sections. It always grows sideways, so the flow layouts
// get the full width to wrap in; the caller chooses how it behaves in height.
QWidget* Transparent(QWidget* parent, QSizePolicy::Policy vertical)
{
    auto* widget = new QWidget(parent);
    Theme::SetStyle(widget, "background: transparent;");
    QSizePolicy policy(QSizePolicy::Expanding, vertical);
    policy.setHorizontalStretch(1);
    widget->setSizePolicy(policy);
    return widget;
}

} // namespace

InspireSquareWidget::InspireSquareWidget(QWidget* parent)
    : InspireSquareWidget(U7ProcessUtil::getExecutablePath(), parent)
{
}

InspireSquareWidget::InspireSquareWidget(const QString& root, QWidget* parent) : QWidget(parent)
{
    // Must come first: the two gallery steps add to the layouts made here, and the notice below is
    // made here too.
    SetupUI();
    // Without a program folder the galleries are looked for at the root.
    const QString base = root.isEmpty() ? QDir::rootPath() : root;
    SetupTemplateArticle(QDir(base).filePath(QString::fromUtf8(kTemplateFolder)));
    SetupInspireExample(QDir(base).filePath(QString::fromUtf8(kExampleFolder)));
    // Without either gallery the page says so, rather than show a heading over nothing.
    m_empty->setVisible(m_templates->count() == 0 && m_examples->count() == 0);
}

void InspireSquareWidget::SetupUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new U7ScrollArea(this);
    scroll->setObjectName("inspireScrollArea");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    Theme::SetStyle(scroll, "#inspireScrollArea { background: transparent; border: none; }");
    QWidget* content = Transparent(scroll, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(0);

    QWidget* templates = Transparent(content, QSizePolicy::Preferred);
    m_templates = new FlowLayout(templates);
    m_templates->setContentsMargins(0, 0, 0, 0);
    m_templates->setHorizontalSpacing(10);
    m_templates->setVerticalSpacing(10);
    column->addWidget(templates);
    column->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* title = new QLabel(tr("灵感广场"), content);
    title->setObjectName("inspireTitle");
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Theme::SetStyle(title, "color: @text; font-size: 20px; font-weight: 100;");
    column->addWidget(title);
    column->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    QWidget* examples = Transparent(content, QSizePolicy::Expanding);
    m_examples = new FlowLayout(examples);
    m_examples->setContentsMargins(0, 0, 0, 0);
    m_examples->setHorizontalSpacing(20);
    m_examples->setVerticalSpacing(10);
    column->addWidget(examples);
    m_empty = new QLabel(tr("暂无模板和示例"), content);
    m_empty->setObjectName("inspireEmpty");
    m_empty->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(m_empty, "color: @mutedText; font-size: 14px;");
    column->addWidget(m_empty);
    // Takes up the spare height, so that short galleries stay at the top.
    column->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

void InspireSquareWidget::SetupTemplateArticle(const QString& folder)
{
    // Folders that are no templates are passed over, but their sub-folders are still visited, so
    // templates may be grouped in folders of any name.
    EachFolder(folder, [this](const QDir& dir) {
        if (!TemplateArticleUtil::isTemplateDir(dir))
            return;
        auto* item = new TemplateArticleItem;
        item->setFixedSize(kTemplateSize);
        item->setObjectName("template_article_item");
        item->setAttribute(Qt::WA_StyledBackground);
        Theme::SetStyle(item, "#template_article_item { background-color: @button; border: solid 1px rgba(255, "
                              "255, 255, 0.2); border-radius: 10px; }");
        // The visited folder is only lent for the length of this call, so the click handler below
        // keeps its own copy of the absolute path.
        const QString path = dir.absolutePath();
        item->setContentDir(path);
        m_templates->addWidget(item);
        connect(item, &ClickableWidget::clicked, this, [this, path] {
            // Made anew for each click and destroyed when exec returns. The signal must be
            // connected before exec, which blocks until the dialog closes.
            TemplateArticleDialog dialog;
            dialog.setTemplateDir(path);
            connect(&dialog, &TemplateArticleDialog::process, this, &InspireSquareWidget::openTemplate);
            dialog.exec();
        });
    });
}

// An example counts only when the folder holds both the prompt and a picture named after the
// folder: "shoe" needs shoe/prompt.txt and shoe/shoe.png. With either one absent it is skipped
// without a message.
void InspireSquareWidget::SetupInspireExample(const QString& folder)
{
    EachFolder(folder, [this](const QDir& dir) {
        const QString prompt = dir.filePath(QString::fromUtf8(kPromptFile));
        if (!QFileInfo::exists(prompt))
            return;
        const QString picture = dir.filePath(dir.dirName() + ".png");
        if (!QFileInfo::exists(picture))
            return;
        auto* example = new ImageWidget;
        example->setObjectName("inspire_example");
        example->setFixedSize(kExampleSize);
        // The picture is asked for at the size of the card, so the page need not show full-size
        // pictures in small frames.
        example->SetImage(ReadThumbnail(picture, kExampleSize));
        m_examples->addWidget(example);
        // Read at every click, so that an edited prompt counts without building the page again.
        connect(example, &ImageWidget::clicked, this,
                [this, prompt] { Q_EMIT generatePicture(U7FileUtility::readFileToQString(prompt)); });
    });
}
