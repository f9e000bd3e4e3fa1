/*
 * Builds the page on which the user picks a video file and one picture style, and keeps both
 * choices. The constructor fills the style list, then builds the controls from it, and connects
 * the signals last, when the controls exist. A style's position in the list is also the id of its
 * button in the exclusive group, and `checkedStyle` relies on that to get from the checked button
 * back to the style. The style tiles can be folded away without losing the choice.
 */
#include "ai/image/restyle/PageAIRedraw.h"

#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of the style table. `name` holds the source text, marked for translation; the
// constructor passes it through `tr` when the page is made, since a compile-time table cannot.
struct StyleRow {
    const char* name;
    const char* id;
    const char* picture;
};

// The order of the rows is the order of the tiles and gives each style its button id.
constexpr StyleRow kStyles[] = {
    {QT_TR_NOOP("电影写实"), "Realistic", ":/icon/resources/styles/realistic.jpg"},
    {QT_TR_NOOP("动漫风格"), "Anime", ":/icon/resources/styles/anime.jpg"},
    {QT_TR_NOOP("手绘风格"), "Illustration", ":/icon/resources/styles/illustration.jpg"},
};
constexpr QSize kStyleSize{120, 120};
// Equal to the border radius of `#styleButton` in the style sheet below, so that picture and
// button have the same corners. Change the two together.
constexpr int kStyleRadius = 10;

} // namespace

void Ui_PageAIRedrawClass::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName("PageAIRedrawClass");
    form->resize(600, 400);
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(6);
    pushButton_VideoInput = new U7FixedPushButton(form);
    pushButton_VideoInput->setObjectName("pushButton_VideoInput");
    pushButton_VideoInput->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pushButton_VideoInput);
    horizontalLayout->addStretch();
    verticalLayout->addLayout(horizontalLayout);
    label = new QLabel(form);
    label->setObjectName("label");
    verticalLayout->addWidget(label);
    widget_VideoInput = new QWidget(form);
    widget_VideoInput->setObjectName("widget_VideoInput");
    // Takes the spare height, which keeps the style controls at the bottom of the page.
    widget_VideoInput->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout->addWidget(widget_VideoInput);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    toolButton_Style = new QToolButton(form);
    toolButton_Style->setObjectName("toolButton_Style");
    toolButton_Style->setCursor(Qt::PointingHandCursor);
    toolButton_Style->setAutoRaise(true);
    horizontalLayout_2->addWidget(toolButton_Style);
    horizontalLayout_2->addStretch();
    verticalLayout->addLayout(horizontalLayout_2);
    widget_Styles = new QWidget(form);
    widget_Styles->setObjectName("widget_Styles");
    verticalLayout->addWidget(widget_Styles);
    // The selectors match object names, so renaming a control drops its style. `styleButton` and
    // `styleName` belong to the tiles that `addStyleItem` makes later; they are styled because
    // they sit below this form.
    Theme::SetStyle(form, R"(
        #pushButton_VideoInput { background: @field; border-radius: 4px; padding: 3px 8px; color: @text; }
        #label { color: @text; }
        #toolButton_Style { background: transparent; border: none; color: @text; }
        #styleButton { background: @panel; border: none; border-radius: 10px; }
        #styleButton:checked { border: 5px solid @accent; }
        #styleName { color: @text; background: transparent; })");
    // Comes after all controls are made, because it writes to them through their pointers.
    retranslateUi(form);
}

void Ui_PageAIRedrawClass::retranslateUi(QWidget* form)
{
    form->setWindowTitle("PageAIRedraw");
    pushButton_VideoInput->setText(QObject::tr("导入"));
    label->setText(QObject::tr("全部"));
    toolButton_Style->setText(QObject::tr("视频风格"));
}

PageAIRedraw::PageAIRedraw(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_AIEffect, parent),
      m_foldIcon(":/icon/resources/icon/UpExpand.png"),
      m_unfoldIcon(":/icon/resources/icon/DownExpand.png")
{
    // Must run before `SetupContentUI`, which makes one tile for each entry of `m_styles`.
    for (const StyleRow& row : kStyles)
        m_styles.append({tr(row.name), row.id, QImage(row.picture)});
    // `SetupContentUI` is virtual, but a call from this constructor runs the version of this
    // class. It also sets the pointers in `ui`, which are null until then and are needed by the
    // connections below.
    SetupUI(SetupContentUI(), tr("开始生成"));
    connect(ui.pushButton_VideoInput, &QPushButton::pressed, this, &PageAIRedraw::onVideoInputBtnClicked);
    connect(ui.toolButton_Style, &QToolButton::clicked, this, &PageAIRedraw::onStyleBtnClicked);
}

QWidget* PageAIRedraw::SetupContentUI()
{
    auto* content = new QWidget(this);
    ui.setupUi(content);
    // Made before the tiles, because `addStyleItem` adds its buttons to this group. No button is
    // checked at first, so there is no chosen style until the user clicks one.
    m_styleButtons = new QButtonGroup(this);
    m_styleButtons->setExclusive(true);
    ui.pushButton_VideoInput->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    // Goes with `m_stylesFolded` being false at the start; `onStyleBtnClicked` keeps icon and flag
    // in step from then on.
    ui.toolButton_Style->setIcon(m_unfoldIcon);
    ui.toolButton_Style->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_videoFlow = new FlowLayout(ui.widget_VideoInput);
    m_styleFlow = new FlowLayout(ui.widget_Styles);
    for (const Styles& style : std::as_const(m_styles))
        addStyleItem(style.name, style.picture);
    return content;
}

void PageAIRedraw::addStyleItem(const QString& name, const QImage& image)
{
    auto* item = new QWidget(ui.widget_Styles);
    auto* column = new QVBoxLayout(item);
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    auto* button = new U7FixedPushButton(item);
    button->setObjectName("styleButton");
    button->setCheckable(true);
    button->setFixedSize(kStyleSize);
    button->setIconSize(kStyleSize);
    button->setIcon(U7PixmapUtil::CreateRoundedPixmap(QPixmap::fromImage(image), kStyleSize, kStyleRadius)
                        .scaled(kStyleSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The number of buttons already in the group becomes the new id: 0, 1, 2. The id is given
    // explicitly because Qt would otherwise assign negative ones, which `checkedStyle` takes for
    // no choice.
    m_styleButtons->addButton(button, static_cast<int>(m_styleButtons->buttons().size()));
    column->addWidget(button);
    auto* label = new QLabel(name, item);
    label->setObjectName("styleName");
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    m_styleFlow->addWidget(item);
}

const PageAIRedraw::Styles* PageAIRedraw::checkedStyle() const
{
    // The group answers -1 when nothing is checked. The returned pointer leads into `m_styles` and
    // stays valid as long as that list is not changed; only the constructor fills it.
    const int id = m_styleButtons->checkedId();
    return id >= 0 && id < m_styles.size() ? &m_styles[id] : nullptr;
}

// The argument is unused: the button is not checkable, so the state that counts is
// `m_stylesFolded`. Hiding the container leaves the checked button as it is.
void PageAIRedraw::onStyleBtnClicked(bool /*status*/)
{
    m_stylesFolded = !m_stylesFolded;
    ui.widget_Styles->setVisible(!m_stylesFolded);
    ui.toolButton_Style->setIcon(m_stylesFolded ? m_foldIcon : m_unfoldIcon);
}

void PageAIRedraw::onVideoInputBtnClicked()
{
    const QString path =
        Prompts::OpenFile(this, tr("Open Video File"), {}, tr("Video Files (*.mp4 *.avi *.mov);;All Files (*)"));
    // A cancelled dialog gives an empty path, and the video chosen before is kept.
    if (!path.isEmpty())
        m_videoPath = path;
}

PageAIRedrawContent::PageAIRedrawContent(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName("PageAIRedrawContentClass");
    resize(600, 400);
    setWindowTitle("PageAIRedrawContent");
}
