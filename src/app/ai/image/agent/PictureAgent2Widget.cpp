#include "ai/image/agent/PictureAgent2Widget.h"

#include "ai/image/agent/ImageGeneratorWidget.h"
#include "ai/image/agent/ImageTranslateWidget.h"
#include "home/HomeNavigation.h"
#include "shell/Features.h"

PictureAgent2Widget::PictureAgent2Widget(QWidget* parent)
    : PageAIWidgetBase(parent), m_generator(new ImageGeneratorWidget), m_translation(new ImageTranslateWidget)
{
    AddSubPage(tr("商品图片"), m_generator);
    AddSubPage(tr("图片翻译"), m_translation);
}

void PictureAgent2Widget::generatePictureFromPrompt(const QString& prompt)
{
    m_generator->generatePictureFromPrompt(prompt);
    SwitchToSubPage(m_generator);
}

void RegisterImageAgentPages()
{
    Features::Pages<HomePage>::Register(HomePage::ProductImages,
                                        [](QWidget* parent) { return new PictureAgent2Widget(parent); });
}
