/*
 * Reads a template folder and shows it in two forms: small in a gallery tile and large in a
 * dialog. The functions in TemplateArticleUtil turn the folder's path into picture paths and
 * prompt text, looking at the disk anew on each call. TemplateArticleItem::setContentDir and
 * TemplateArticleDialog::setTemplateDir pass those paths through ReadThumbnail and put the images
 * into widgets laid out at fixed pixel positions. The dialog's widgets come from
 * Ui_TemplateArticle, so setupUi has to run before anything is filled in. Pressing the process
 * button sends the stored folder path out through the process signal.
 */
#include "ai/image/agent/TemplateArticle.h"

#include "PlatformOpen.h"

#include "ai/image/widgets/ImageStackWidget.h"
#include "foundation/U7FileUtility.h"
#include "kit/Theme.h"
#include "shell/controls/ImageWidget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

constexpr char kPromptFile[] = "prompt.txt";
constexpr char kResultFile[] = "生成.jpg";
constexpr char kSourceFile[] = "源.jpg";
constexpr char kSourcePrefix[] = "源-";
constexpr char kPictureSuffix[] = ".jpg";

constexpr QSize kTileSize{220, 150};
constexpr QRect kTileGround{0, 0, 220, 114};
// The two pictures and the connector are placed relative to the ground, not to the tile. The
// connector covers x 55 to 96, so it overlaps both the source picture, which ends at 70, and the
// result, which starts at 80.
constexpr QRect kTileSource{10, 12, 60, 90};
constexpr QRect kTileResult{80, 12, 130, 90};
constexpr QRect kTileConnector{55, 38, 41, 41};
constexpr QRect kTileTitle{0, 114, 220, 36};

constexpr QSize kDialogSize{987, 720};
constexpr QSize kStripThumbnail{70, 70};
/// More product pictures than this go into the fan instead of a row of thumbnails.
constexpr int kMostThumbnails = 3;

QString InFolder(const QString& dir, const char* name)
{
    // The names are UTF-8 bytes and some hold Chinese characters, so they are decoded explicitly.
    return QDir(dir).filePath(QString::fromUtf8(name));
}

} // namespace

QImage ReadThumbnail(const QString& path, QSize size)
{
    // The reader only borrows the device, so the file is declared first and outlives it.
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    // The format is found from the bytes, so a PNG saved under a .jpg name still loads.
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    const QSize bound = size * 2;
    // The scaled size covers the bound instead of fitting inside it: for a 60 x 90 widget the
    // bound is 120 x 180, and a 1000 x 1000 photo is read at 180 x 180. When the format cannot
    // report its size, full is invalid and the picture is read unscaled.
    if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

namespace TemplateArticleUtil {

bool isTemplateDir(const QDir& dir)
{
    // Product pictures are not required here, so a folder that passes can still give an empty list
    // from getTemplateSrcImages.
    return dir.exists() && QFileInfo::exists(dir.filePath(QString::fromUtf8(kPromptFile))) &&
           QFileInfo::exists(dir.filePath(QString::fromUtf8(kResultFile)));
}

QString getTemplatePrompt(const QString& dir)
{
    return U7FileUtility::readFileToQString(InFolder(dir, kPromptFile));
}

QString getTemplateDstImage(const QString& dir)
{
    const QString path = InFolder(dir, kResultFile);
    return QFileInfo::exists(path) ? path : QString();
}

QList<QString> getTemplateSrcImages(const QString& dir)
{
    // This path keeps the form of dir, so a relative folder gives a relative path, while the files
    // collected further down come back absolute.
    const QString single = InFolder(dir, kSourceFile);
    if (QFileInfo::exists(single))
        return {single};
    QList<QString> sources;
    const QDir folder(dir);
    // Listed by name, so that 源-1 comes before 源-2 whatever order the file system keeps.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = entry.fileName();
        if (name.startsWith(QString::fromUtf8(kSourcePrefix), Qt::CaseSensitive) &&
            name.endsWith(QLatin1String(kPictureSuffix), Qt::CaseSensitive))
            sources.append(entry.absoluteFilePath());
    }
    // Names are compared as text, so 源-10.jpg stands before 源-2.jpg. The first entry matters most:
    // the tile and the dialog's left picture show that one.
    return sources;
}

QString templateTitle(const QString& folderName)
{
    const QStringList parts = folderName.split('-');
    // "01-Mug" gives "Mug" and "Mug" gives itself, but "01-Mug-Red" has three parts and gives
    // "01". Splitting an empty name still returns one empty part, so parts[0] exists.
    return parts.size() == 2 ? parts[1] : parts[0];
}

} // namespace TemplateArticleUtil

TemplateArticleItem::TemplateArticleItem(QWidget* parent)
    : ClickableWidget(parent), m_title(new QLabel(this)), m_source(nullptr), m_result(nullptr), m_connector(nullptr)
{
    setFixedSize(kTileSize);
    auto* ground = new QWidget(this);
    ground->setObjectName("article_container");
    ground->setGeometry(kTileGround);
    ground->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the tint and the rounded corners off the picture widgets
    // inside the ground.
    Theme::SetStyle(ground, "#article_container { background: rgba(130, 128, 255, 0.15); border: none; "
                            "border-top-left-radius: 10px; border-top-right-radius: 10px; }");
    m_source = new ImageWidget(ground);
    m_source->setObjectName("template_image");
    m_source->setGeometry(kTileSource);
    m_source->SetBorderRadius(6);
    m_result = new ImageWidget(ground);
    m_result->setObjectName("template_image_2");
    m_result->setGeometry(kTileResult);
    m_result->SetBorderRadius(6);
    m_connector = new QLabel(ground);
    m_connector->setGeometry(kTileConnector);
    m_connector->setPixmap(QPixmap(":/icon/resources/icon/pictureAgent/TemplateConnect.svg"));
    m_connector->setScaledContents(true);
    Theme::SetStyle(m_connector, "background: transparent; border: none;");
    // The connector overlaps both pictures and has to stay above them in the stacking order.
    m_connector->raise();
    m_title->setObjectName("m_title");
    m_title->setGeometry(kTileTitle);
    m_title->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(m_title, "#m_title { color: @text; font-size: 16px; background: @panel; "
                             "border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }");
    // Clicks reported by the two pictures are passed on as the tile's own signal, so a gallery
    // connects to the tile alone.
    connect(m_source, &ImageWidget::clicked, this, &ClickableWidget::clicked);
    connect(m_result, &ImageWidget::clicked, this, &ClickableWidget::clicked);
}

void TemplateArticleItem::setContentDir(const QString& dir)
{
    m_dir = dir;
    const QList<QString> sources = TemplateArticleUtil::getTemplateSrcImages(dir);
    // A folder without this picture leaves the widget as it was, and the title is still set below.
    if (!sources.isEmpty())
        m_source->SetImage(ReadThumbnail(sources.first(), kTileSource.size()));
    const QString result = TemplateArticleUtil::getTemplateDstImage(dir);
    if (!result.isEmpty())
        m_result->SetImage(ReadThumbnail(result, kTileResult.size()));
    setTitle(TemplateArticleUtil::templateTitle(QDir(dir).dirName()));
}

void TemplateArticleItem::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TemplateArticleItem::title() const
{
    return m_title->text();
}

void Ui_TemplateArticle::setupUi(QWidget* dialog)
{
    // The style sheet below selects the dialog by this name; a dialog that already carries another
    // name keeps it and does not match the selector.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("TemplateArticle");
    dialog->setFixedSize(kDialogSize);
    Theme::SetStyle(dialog, "#TemplateArticle { background-color: @panel; }");

    pushButton_close = new QPushButton(dialog);
    pushButton_close->setObjectName("pushButton_close");
    pushButton_close->setGeometry(949, 12, 26, 26);

    title = new QLabel(dialog);
    title->setObjectName("title");
    title->setGeometry(300, 20, 387, 22);
    title->setAlignment(Qt::AlignCenter);
    Theme::SetStyle(title, "color: @text; font-size: 16px; font-weight: 500;");

    template_image = new ImageWidget(dialog);
    template_image->setObjectName("template_image");
    // The two pictures span x 92 to 894 with a gap of 2 between them. The strip under them has the
    // same left edge and width, 92 + 802 = 894, so a change to one belongs in the other too.
    template_image->setGeometry(92, 66, 400, 494);
    template_image_2 = new ImageWidget(dialog);
    template_image_2->setObjectName("template_image_2");
    template_image_2->setGeometry(494, 66, 400, 494);

    main_widget = new QWidget(dialog);
    main_widget->setObjectName("main_widget");
    main_widget->setGeometry(92, 572, 802, 92);
    main_widget->setFixedSize(802, 92);
    main_widget->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(main_widget, "#main_widget { background: @field; border: 1px solid @faintLine; border-radius: "
                                 "6px; }");
    horizontalLayout = new QHBoxLayout(main_widget);
    horizontalLayout->setObjectName("horizontalLayout");
    widget_stackedImage = new ImageStackWidget(main_widget, 200, 120);
    widget_stackedImage->setObjectName("widget_stackedImage");
    widget_stackedImage->setFixedSize(120, 79);
    horizontalLayout->addWidget(widget_stackedImage);
    textEdit = new QTextEdit(main_widget);
    textEdit->setObjectName("textEdit");
    textEdit->setFixedHeight(57);
    Theme::SetStyle(textEdit, "background: transparent; border: none; color: @text; font-size: 12px; padding: 2px;");
    horizontalLayout->addWidget(textEdit);

    pushButton_process = new QPushButton(dialog);
    pushButton_process->setObjectName("pushButton_process");
    pushButton_process->setGeometry(413, 676, 160, 32);
    Theme::SetStyle(pushButton_process, "QPushButton { background: @chosenVideo; color: @text; font-size: 12px; "
                                        "font-weight: 500; border: none; border-radius: 4px; }");
    // Runs last because it writes into title and pushButton_process, which must exist by then.
    retranslateUi(dialog);
}

void Ui_TemplateArticle::retranslateUi(QWidget* dialog)
{
    dialog->setWindowTitle(QObject::tr("商品图模板"));
    title->setText(QObject::tr("AI商品图 功能预览"));
    pushButton_process->setText(QObject::tr("做同款"));
}

TemplateArticleDialog::TemplateArticleDialog(QWidget* parent)
    : FramelessDialog(parent, Theme::kPanel.name()), ui(new Ui_TemplateArticle)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    ui->textEdit->setReadOnly(true);
    ui->pushButton_close->setIcon(QIcon(":/icon/resources/icon/close.png"));
    ui->pushButton_close->setFlat(true);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->pushButton_process, &QPushButton::clicked, this, &TemplateArticleDialog::onProcess);
}

TemplateArticleDialog::~TemplateArticleDialog()
{
    // Frees only the struct of pointers. The widgets are children of the dialog and are destroyed
    // by the base class afterwards.
    delete ui;
}

// Meant to be called once per dialog: thumbnails are added to the strip without removing earlier
// ones, and a hidden stack widget is not shown again.
void TemplateArticleDialog::setTemplateDir(const QString& dir)
{
    m_dir = dir;
    const QList<QString> sources = TemplateArticleUtil::getTemplateSrcImages(dir);
    if (!sources.isEmpty()) {
        // The widget's size is already final here, before the dialog is shown, because setupUi
        // gave it a fixed geometry.
        ui->template_image->SetImage(ReadThumbnail(sources.first(), ui->template_image->size()));
        // Four or more pictures go to the stack widget as paths; one to three are read here and
        // get a thumbnail each.
        if (sources.size() > kMostThumbnails) {
            ui->widget_stackedImage->addImages(sources);
        } else {
            ui->widget_stackedImage->hide();
            for (int index = 0; index < sources.size(); ++index) {
                auto* thumbnail = new ImageWidget(ui->main_widget);
                thumbnail->setObjectName("template_thumbnail");
                thumbnail->setFixedSize(kStripThumbnail);
                thumbnail->SetImage(ReadThumbnail(sources[index], kStripThumbnail));
                // Inserting at index puts the thumbnails at the left in list order, ahead of the
                // hidden stack widget and the prompt. With two pictures the layout holds thumbnail
                // 0, thumbnail 1, stack, text.
                ui->horizontalLayout->insertWidget(index, thumbnail);
            }
        }
    }
    const QString result = TemplateArticleUtil::getTemplateDstImage(dir);
    if (!result.isEmpty())
        ui->template_image_2->SetImage(ReadThumbnail(result, ui->template_image_2->size()));
    ui->textEdit->setPlainText(TemplateArticleUtil::getTemplatePrompt(dir));
}

void TemplateArticleDialog::onProcess()
{
    // The signal goes out before closing, so directly connected slots run while the dialog is
    // still open.
    Q_EMIT process(m_dir);
    close();
}
