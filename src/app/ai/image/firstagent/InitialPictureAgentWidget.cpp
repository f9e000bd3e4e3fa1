/*
 * Builds the landing page: an upload panel over a gallery of article templates read from disk. The
 * panel holds its pictures either as loose tiles in m_tiles or inside the stack widget;
 * onUploadImage folds tiles into the stack, foldBack unfolds them, and the holder not in use is
 * left empty. images() tells the two apart by whether the stack is hidden, so showing or hiding it
 * is a change of state, not just of looks. A request leaves through openPictureGenerateWindow,
 * which the page relays, and the panel then empties itself.
 */
#include "ai/image/firstagent/InitialPictureAgentWidget.h"

#include "ai/image/agent/TemplateArticle.h"
#include "ai/image/firstagent/PictureGenerateWidget.h"
#include "ai/image/widgets/ImageStackWidget.h"
#include "ai/image/widgets/UploadImageWidget.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/U7ProcessUtil.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/controls/ImagePreviewItem.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr QSize kTileSize{90, 120};
constexpr int kResultWidth = 1024;
constexpr int kResultHeight = 768;
constexpr char kTemplateFolder[] = "电商图";
constexpr QSize kTemplateSize{220, 150};

} // namespace

MainAgentWidget::MainAgentWidget(QWidget* parent)
    : QWidget(parent),
      m_stack(new ImageStackWidget(this, 200, 120)),
      m_upload(new UploadImageWidget(this)),
      m_count(new QLabel(this)),
      m_prompt(new QTextEdit(this)),
      m_generate(new QPushButton(tr("开始生成"), this)),
      m_images(new QHBoxLayout)
{
    setObjectName("MainAgentWidget");
    // A QWidget subclass draws no style-sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // The margins of 12 above and below leave 152 - 24 = 128, enough for tiles 120 high.
    setFixedHeight(152);
    // The selectors match object names, so a renamed child silently loses its look.
    // SetUpPromptEdit gives the name promptEdit, this constructor the others.
    Theme::SetStyle(this, R"(
        #MainAgentWidget { background: @well; border: none; border-radius: 6px; }
        #m_uploadCountLabel { color: @softText; font-size: 10px; }
        #promptEdit { background: transparent; border: none; color: @text; font-size: 12px; padding: 2px; }
        #m_generateButton { background: @accent; color: @text; font-size: 14px; border: none; border-radius: 4px;
                            padding: 0 10px; }
        #m_generateButton:hover { background: @accountLink; }
        #m_generateButton:pressed { background: @agentPressed; })");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(30);
    m_images->setSpacing(20);
    m_images->setContentsMargins(0, 0, 0, 0);
    // The stack and the upload box stay the last two items of this row; addFileList puts the tiles
    // in front of them.
    m_images->addWidget(m_stack);
    m_images->addWidget(m_upload);
    row->addLayout(m_images);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    SetUpPromptEdit(
        m_prompt, tr("视频描述 (必填)，如:\"Nike Air Max 运动鞋的特写镜头,当运动员脚步着地冲刺时,鞋子爆炸成彩色粒子"));
    column->addWidget(m_prompt);
    column->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    m_count->setObjectName("m_uploadCountLabel");
    m_count->setFixedHeight(14);
    bottom->addWidget(m_count);
    bottom->addStretch();
    m_generate->setObjectName("m_generateButton");
    // As wide as its caption needs, never narrower than in Chinese.
    m_generate->setFixedHeight(26);
    m_generate->setMinimumWidth(82);
    m_generate->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(m_generate);
    column->addLayout(bottom);
    row->addLayout(column, 1);

    // images() reads the tiles as long as the stack is hidden, so it has to start hidden.
    m_stack->hide();
    showCount();
    connect(m_upload, &UploadImageWidget::clicked, this, &MainAgentWidget::onUploadImage);
    connect(m_generate, &QPushButton::clicked, this, &MainAgentWidget::onGenerate);
    connect(m_stack, &ImageStackWidget::imageRemoved, this, &MainAgentWidget::foldBack);
}

// Adding both holders is right because one of them is empty; code that moves pictures has to empty
// the old holder before it counts.
int MainAgentWidget::count() const
{
    return static_cast<int>(m_tiles.size() + m_stack->imagePaths().size());
}

void MainAgentWidget::showCount()
{
    m_count->setText(tr("[已上传%1张图片]").arg(count()));
}

// With 3 tiles, one more picture makes 4 and adds a tile; two more make 5, and all of them go into
// the stack.
void MainAgentWidget::onUploadImage()
{
    const QList<QString> chosen = U7FileTimeUtil::selectImages(this, kPictureFilter);
    if (chosen.isEmpty()) {
        showCount();
        return;
    }
    // Taken before anything moves, as the message reports it: 12 held and 3 picked make 15, over
    // the limit of 14.
    const int existing = count();
    const auto total = existing + static_cast<int>(chosen.size());
    if (total > kMaxImages) {
        // The pick is refused whole, never trimmed.
        Prompts::Information(
            this, tr("图片超出上限"),
            tr("上传图片总数量不能超过14张。已有图片%1张，新上传图片%2张").arg(existing).arg(chosen.size()));
        return;
    }
    if (total < kStackFrom) {
        addFileList(chosen);
    } else {
        // The fan shows the new pictures first, then those that were tiles.
        QList<QString> folded = chosen;
        // When the stack is already in use there are no tiles, so this loop adds nothing and the
        // pick alone joins the stack.
        for (ImagePreviewItem2* tile : std::as_const(m_tiles)) {
            folded.append(tile->ImageFile());
            m_images->removeWidget(tile);
            tile->deleteLater();
        }
        // The tiles live on until the event loop deletes them, but they must leave the list now,
        // or count() would count their pictures twice.
        m_tiles.clear();
        m_stack->show();
        m_stack->addImages(folded);
    }
    showCount();
}

// Does no check against the limits, as both callers have compared the number with kStackFrom
// before.
void MainAgentWidget::addFileList(const QList<QString>& files)
{
    for (const QString& file : files) {
        auto* tile = new ImagePreviewItem2(this);
        tile->setFixedSize(kTileSize);
        tile->Resize(kTileSize.width(), kTileSize.height());
        tile->SetImageFile(file);
        // The row index equals the number of tiles before it: with 2 tiles the new one goes to
        // index 2, just ahead of the stack and the upload box.
        m_images->insertWidget(static_cast<int>(m_tiles.size()), tile);
        m_tiles.append(tile);
        // An empty path means that the tile lost its picture. Any other path leaves the tile in
        // place, and images() asks it for its file later.
        connect(tile, &ImagePreviewItem2::imageChanged, this, [this, tile](const QString& path) {
            if (!path.isEmpty())
                return;
            m_tiles.removeOne(tile);
            m_images->removeWidget(tile);
            // The tile is the sender of the signal being handled, so it must not be deleted on the
            // spot.
            tile->deleteLater();
            showCount();
        });
    }
}

// Runs after a picture has left the stack. From 5 down to 4 the rest turn back into tiles in the
// same order; from 6 down to 5 only the count changes.
void MainAgentWidget::foldBack()
{
    if (m_stack->imagePaths().size() < kStackFrom) {
        // The list is taken before clearImages empties the stack it comes from.
        const QList<QString> paths = m_stack->imagePaths();
        m_stack->hide();
        m_stack->clearImages();
        addFileList(paths);
    }
    showCount();
}

QList<QString> MainAgentWidget::images() const
{
    // Unlike isVisible, this also holds while the page itself is not on screen, so the right
    // holder is read then too.
    if (m_stack->isVisibleTo(this))
        return m_stack->imagePaths();
    QList<QString> paths;
    for (const ImagePreviewItem2* tile : m_tiles)
        paths.append(tile->ImageFile());
    return paths;
}

// A refused request returns before clearUi, so the user's pictures and text stay for another try.
void MainAgentWidget::onGenerate()
{
    const QList<QString> pictures = images();
    const QString prompt = m_prompt->toPlainText().trimmed();
    if (!CheckPicturesAndPrompt(this, pictures, prompt))
        return;
    Q_EMIT openPictureGenerateWindow(pictures, prompt, kResultWidth, kResultHeight, 1);
    clearUi();
}

// Empties both holders, whichever is in use, and hides the stack so that the next pick starts with
// tiles again.
void MainAgentWidget::clearUi()
{
    m_stack->clearImages();
    m_stack->hide();
    for (ImagePreviewItem2* tile : std::as_const(m_tiles)) {
        m_images->removeWidget(tile);
        tile->deleteLater();
    }
    m_tiles.clear();
    m_prompt->clear();
    showCount();
}

InitialPictureAgentWidget::InitialPictureAgentWidget(QWidget* parent)
    : InitialPictureAgentWidget(U7ProcessUtil::getExecutablePath(), parent)
{
}

InitialPictureAgentWidget::InitialPictureAgentWidget(const QString& root, QWidget* parent) : QWidget(parent)
{
    setObjectName("initPictureAgentWidget");
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        #initPictureAgentWidget { background: @field; border: none; border-radius: 10px; }
        #label_picture_agent { color: @text; font-size: 14px; }
        #line { color: @accountLink; background-color: @accountLink; border: none; }
        #template_article_item { background-color: @templateTile; border: 1px solid rgba(255, 255, 255, 0.2);
                                 border-radius: 10px; })");
    // Comes first because it creates m_templates, which the gallery fills, and m_main, which the
    // connection below needs.
    setupUi();
    setupTemplateArticle(QDir(root).filePath(QString::fromUtf8(kTemplateFolder)));
    connect(m_main, &MainAgentWidget::openPictureGenerateWindow, this,
            &InitialPictureAgentWidget::openPictureGenerateWindow);
}

void InitialPictureAgentWidget::setupUi()
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(2);
    column->setContentsMargins(10, 8, 10, 8);
    // The underline is as wide as the caption, which is as wide as its words.
    auto* heading = new QWidget(this);
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setSpacing(2);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("商品图片"), heading);
    label->setObjectName("label_picture_agent");
    label->setMinimumWidth(56);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headingColumn->addWidget(label);
    auto* line = new QFrame(heading);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(2);
    headingColumn->addWidget(line);
    column->addWidget(heading, 0, Qt::AlignLeft);
    auto* page = new QWidget(this);
    page->setObjectName("widget_picture_agent");
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setSpacing(15);
    pageColumn->setContentsMargins(0, 17, 0, 0);
    m_main = new MainAgentWidget(page);
    pageColumn->addWidget(m_main);
    pageColumn->addSpacing(22);
    auto* gallery = new QWidget(page);
    m_templates = new FlowLayout(gallery);
    m_templates->setContentsMargins(0, 0, 0, 0);
    m_templates->setHorizontalSpacing(10);
    m_templates->setVerticalSpacing(10);
    pageColumn->addWidget(gallery);
    pageColumn->addStretch();
    column->addWidget(page, 1);
}

// Adds one clickable item for each folder that isTemplateDir accepts, in the order the walk
// reaches them. It runs once, from the constructor, so folders added later do not show up.
void InitialPictureAgentWidget::setupTemplateArticle(const QString& root)
{
    // Without the folder the gallery stays empty.
    if (!QFileInfo(root).isDir())
        return;
    DirectoryUtility::RecursiveTraverseDirectory(QDir(root), [this](const QDir& dir) {
        if (!TemplateArticleUtil::isTemplateDir(dir))
            return;
        auto* item = new TemplateArticleItem(this);
        item->setFixedSize(kTemplateSize);
        item->setObjectName("template_article_item");
        item->setAttribute(Qt::WA_StyledBackground);
        // Copied into the click handler, which runs long after the walk has handed over its `dir`
        // reference.
        const QString path = dir.absolutePath();
        item->setContentDir(path);
        m_templates->addWidget(item);
        connect(item, &ClickableWidget::clicked, this, [this, path] {
            // exec() blocks until the dialog closes, so the dialog can live in this scope; its
            // process signal is relayed as openTemplate meanwhile.
            TemplateArticleDialog dialog(this);
            dialog.setTemplateDir(path);
            connect(&dialog, &TemplateArticleDialog::process, this, &InitialPictureAgentWidget::openTemplate);
            dialog.exec();
        });
    });
}
