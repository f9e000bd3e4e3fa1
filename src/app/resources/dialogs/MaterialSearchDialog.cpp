#include "resources/dialogs/MaterialSearchDialog.h"

#include "PlatformApplication.h"

#include "kit/Buttons.h"
#include "kit/WindowGrip.h"
#include "resources/MaterialSearchResultWidget.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>

namespace {

constexpr int kFadeMs = 150;
/// From the corner of the parent to that of the window, whose plate lies a margin further in.
constexpr QPoint kOffset(-6, 32);
constexpr int kLeastWidth = 500;
/// Around the plate, room for its shadow.
constexpr int kShadowMargin = 16;

} // namespace

QPointer<MaterialSearchDialog> MaterialSearchDialog::m_instance;

MaterialSearchDialog::MaterialSearchDialog(QWidget* parent)
    : DialogBase(parent),
      m_results(new MaterialSearchResultWidget(this)),
      m_fade(new QPropertyAnimation(this, "windowOpacity", this))
{
    // The user goes on typing in the editor's search field.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(kLeastWidth);
    auto* plate = new QWidget(this);
    plate->setObjectName("contentWidget");
    plate->setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this,
                    "#contentWidget { background-color: @control; border-radius: 8px; border: 1px solid @line; }");
    auto* shadow = new QGraphicsDropShadowEffect(plate);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 180));
    plate->setGraphicsEffect(shadow);
    // Only the plate moves the window: the margin around it shows what lies below.
    Grip().SetHandle(plate);

    m_results->setFixedHeight(300);
    auto* hideButton = new PushButton(tr("隐藏搜索结果"), plate);
    hideButton->setObjectName("closeButton");
    hideButton->setFixedHeight(32);
    connect(hideButton, &QPushButton::clicked, this, &MaterialSearchDialog::playCloseAnimation);

    auto* column = new QVBoxLayout(plate);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(hideButton);
    column->addWidget(m_results);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    layout->addWidget(plate);

    m_fade->setDuration(kFadeMs);
    // Each step reaches the display as it is taken, not only with the window's next repaint.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [] { platform::SendWindowRequests(); });
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (IsClosing())
            hide();
    });
}

void MaterialSearchDialog::paintEvent(QPaintEvent* /*event*/) {}

void MaterialSearchDialog::showDialog(QWidget* parent, const QString& title, const QString& query)
{
    if (!m_instance)
        m_instance = new MaterialSearchDialog(parent);
    m_instance->setWindowTitle(title);
    m_instance->m_results->updateQueryContent(query);
    if (!m_instance->isVisible() || m_instance->IsClosing())
        m_instance->playShowAnimation();
}

void MaterialSearchDialog::hideDialog()
{
    if (m_instance)
        m_instance->playCloseAnimation();
}

bool MaterialSearchDialog::IsClosing() const
{
    return m_fade->endValue().toDouble() == 0.0;
}

void MaterialSearchDialog::playShowAnimation()
{
    if (parentWidget())
        move(parentWidget()->geometry().topLeft() + kOffset);
    setWindowOpacity(0.0);
    show();
    raise();
    FadeTo(1.0);
}

void MaterialSearchDialog::playCloseAnimation()
{
    FadeTo(0.0);
}

void MaterialSearchDialog::FadeTo(double opacity)
{
    m_fade->stop();
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}
