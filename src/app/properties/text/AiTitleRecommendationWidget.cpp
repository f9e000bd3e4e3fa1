#include "properties/text/AiTitleRecommendationWidget.h"

#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7TextEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr char kButtonStyle[] = "QPushButton { background-color:@accent; border-radius:4px; font-size:12px; "
                                "color:@text; }";

QWidget* TitleBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName("widgetTitle");
    bar->setMinimumHeight(52);
    Theme::SetStyle(bar, "#widgetTitle { border-bottom:1px solid @line; }");
    auto* row = new QHBoxLayout(bar);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(12, 0, 12, 0);
    auto* title = new QLabel(AiTitleRecommendationWidget::tr("画面描述"), bar);
    title->setObjectName("labelTitle");
    title->setMinimumSize(120, 48);
    Theme::SetStyle(title, "color:@text;");
    row->addWidget(title);
    row->addItem(new QSpacerItem(740, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return bar;
}

} // namespace

AiTitleRecommendationWidget::AiTitleRecommendationWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("aiTitleRecommendationWidget");
    resize(275, 500);
    setMaximumHeight(500);
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(TitleBar(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    Theme::SetStyle(scroll, "QWidget{border:none;background:transparent}");
    auto* contents = new QWidget;
    contents->setObjectName("scrollAreaWidgetContents");
    contents->setGeometry(0, 0, 273, 315);
    auto* outer = new QVBoxLayout(contents);
    outer->setObjectName("verticalLayout_3");
    outer->setSpacing(0);
    outer->setContentsMargins(0, outer->contentsMargins().top(), 0, outer->contentsMargins().bottom());
    auto* inner = new QVBoxLayout;
    inner->setObjectName("verticalLayout_2");
    inner->setContentsMargins(10, inner->contentsMargins().top(), 10, inner->contentsMargins().bottom());
    m_textEdit = new U7TextEdit(contents);
    m_textEdit->setObjectName("textEdit");
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_textEdit->setMaximumHeight(300);
    m_textEdit->setPlaceholderText(tr("添加灵感描述"));
    inner->addWidget(m_textEdit);
    outer->addLayout(inner);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scroll->setWidget(contents);
    column->addWidget(scroll);

    auto* generateRow = new QHBoxLayout;
    generateRow->setObjectName("horizontalLayout_Generate");
    generateRow->setSpacing(15);
    generateRow->setContentsMargins(0, 100, 10, 0);
    generateRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_generate = new QPushButton(tr("开始生成"), this);
    m_generate->setObjectName("generateButton");
    m_generate->setMinimumSize(80, 30);
    Theme::SetStyle(m_generate, kButtonStyle);
    generateRow->addWidget(m_generate);
    column->addLayout(generateRow);

    connect(m_generate, &QPushButton::pressed, this, &AiTitleRecommendationWidget::onGenerateTitleButton);
}

void AiTitleRecommendationWidget::onGenerateTitleButton()
{
    m_inspiration = m_textEdit->toPlainText();
    // The login dialog runs an event loop of its own, in which the panel may go.
    const QPointer self(this);
    U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
    if (self)
        Q_EMIT onGenerateTitleFinished();
}
