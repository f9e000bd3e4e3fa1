/*
 * Wraps single pages as hosts for the panel: the draft's facts, the notice for a mixed selection,
 * the common placement and the transition. Each constructor makes its page and adds it with a
 * title, and `retranslateSubPageTitles` sets the texts again in the current language. Binding a
 * transition is passed straight to its page, while the placement host gives its page to
 * `SinglePageClipPropertyWidget`. The notice is built of labels around a small painted widget.
 */
#include "properties/pages/SmallHosts.h"

#include "kit/Theme.h"
#include "properties/pages/DefaultWidget.h"
#include "properties/pages/TransitionPropety.h"
#include "properties/video/VideoBasePropertyBaseSub.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// A canvas with a few items on it, two of them selected, and a pointer. Draws only.
class MultiSelectEmptyIllustration : public QWidget {
public:
    explicit MultiSelectEmptyIllustration(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(120, 92);
        // The mouse goes through the drawing to the widget under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        QPen dashed(QColor(255, 255, 255, 88), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // The lengths are in pen widths: 3.2 and 2.6 at a width of 1.4 give dashes of about 4.5
        // pixels and gaps of about 3.6, before the round caps.
        dashed.setDashPattern({3.2, 2.6});
        const QPen solid(QColor(255, 255, 255, 128), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(16, 14, 74, 50), 3, 3);
        painter.setPen(solid);
        painter.drawRoundedRect(QRectF(26, 22, 30, 9), 2, 2);
        painter.drawRoundedRect(QRectF(40, 36, 38, 9), 2, 2);
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(78, 20, 26, 9), 2, 2);
        painter.drawRoundedRect(QRectF(32, 56, 28, 9), 2, 2);
        QPainterPath pointer;
        pointer.addPolygon(QPolygonF(
            QList<QPointF>{{0, 0}, {0, 16}, {4.2, 12.6}, {6.8, 19.2}, {9.4, 18.2}, {6.6, 11.6}, {12.2, 11.6}}));
        pointer.closeSubpath();
        // Comes after the rectangles, so that only the pointer is moved; its tip, the point 0, 0,
        // lands on 86, 58.
        painter.translate(86, 58);
        painter.setPen(Qt::NoPen);
        painter.fillPath(pointer, QColor(210, 210, 210, 200));
    }
};

QLabel* NoticeLabel(const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The style goes through `Theme` because it holds names such as `@text`, which a Qt style
    // sheet does not know by itself.
    Theme::SetStyle(label, style);
    return label;
}

} // namespace

DefaultPropertyWidget::DefaultPropertyWidget(QWidget* parent) : PropertyWidgetBase(parent, true)
{
    AddSubPage(tr("草稿参数"), new DefaultWidget(PropertyPageId::Default_Project, PageParent()));
}

void DefaultPropertyWidget::retranslateSubPageTitles()
{
    // The title label may be null, and then there is nothing to translate.
    if (QLabel* title = singlePageTitleLabel())
        title->setText(tr("草稿参数"));
}

MultiSelectEmptyPropertyWidget::MultiSelectEmptyPropertyWidget(QWidget* parent) : PropertyWidgetBase(parent, true)
{
    auto* content = new QWidget(this);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height equally, which keeps the group in
    // the middle.
    column->addStretch();
    column->addWidget(new MultiSelectEmptyIllustration(content), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_title = NoticeLabel("color:@text; font-size:14px; font-weight:600; background:transparent;", content);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_description = NoticeLabel("color:@dimText; font-size:12px; background:transparent;", content);
    column->addWidget(m_description);
    column->addStretch();
    AddSubPage({}, content);
    // The labels are made without text, so this call fills them. It must follow the making of
    // both. Called from the constructor, it runs this class's version even if a class is derived
    // from it.
    retranslateSubPageTitles();
    // The notice fills the host.
    singlePageTitleLabel()->parentWidget()->hide();
}

void MultiSelectEmptyPropertyWidget::retranslateSubPageTitles()
{
    m_title->setText(tr("已选中多类片段"));
    m_description->setText(tr("当前状态下不能进行调参操作"));
}

// The page is made before the bases, because `SinglePageClipPropertyWidget` takes a reference to
// it in its own construction. This widget cannot be a parent at that point, so the page starts
// with none and the private constructor adopts it.
CommonTransformPropertyWidget::CommonTransformPropertyWidget(QWidget* parent)
    : CommonTransformPropertyWidget(parent, new VideoBasePropertyBaseSub(PropertyPageId::Video_Base_Base, nullptr))
{
}

CommonTransformPropertyWidget::CommonTransformPropertyWidget(QWidget* parent, VideoBasePropertyBaseSub* page)
    : PropertyWidgetBase(parent, true), SinglePageClipPropertyWidget(*page)
{
    page->setParent(this);
    // Leaves the transform section of the shared video page on show.
    page->SetNonTransformSectionsVisible(false);
    AddSubPage(tr("属性"), page);
}

void CommonTransformPropertyWidget::retranslateSubPageTitles()
{
    if (QLabel* title = singlePageTitleLabel())
        title->setText(tr("属性"));
}

TransitionPropertyWidget::TransitionPropertyWidget(QWidget* parent)
    : PropertyWidgetBase(parent, true), m_page(new TransitionPropety(PropertyPageId::Transition_Param, this))
{
    AddSubPage(tr("转场"), m_page);
}

void TransitionPropertyWidget::BindTransition(U7Transition* transition)
{
    m_page->BindTransition(transition);
}

// Null does not unbind here: the page shows its present transition anew. `BindTransition` passes
// null on to the page.
void TransitionPropertyWidget::UpdateTransition(U7Transition* transition)
{
    if (transition)
        m_page->BindTransition(transition);
    else
        m_page->Refresh();
}

void TransitionPropertyWidget::retranslateSubPageTitles()
{
    if (QLabel* title = singlePageTitleLabel())
        title->setText(tr("转场"));
}
