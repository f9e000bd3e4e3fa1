/*
 * Joins the four tabs in one frame and leads the inspiration tab's two signals to the
 * product-picture tab, which is filled first and then brought to the front.
 */
#include "ai/image/agent/PictureAgent2Widget.h"

#include "ai/image/agent/ImageGeneratorWidget.h"
#include "ai/image/agent/ImageSuiteWidget.h"
#include "ai/image/agent/ImageTranslateWidget.h"
#include "ai/image/agent/InspireSquareWidget.h"
#include "home/HomeNavigation.h"
#include "shell/Features.h"

PictureAgent2Widget::PictureAgent2Widget(QWidget* parent)
    : PageAIWidgetBase(parent),
      m_inspiration(new InspireSquareWidget),
      m_generator(new ImageGeneratorWidget),
      m_suites(new ImageSuiteWidget),
      m_translation(new ImageTranslateWidget)
{
    // The order of these calls is the order in which the tabs are added.
    AddSubPage(tr("灵感广场"), m_inspiration);
    AddSubPage(tr("商品图片"), m_generator);
    AddSubPage(tr("商品套图"), m_suites);
    AddSubPage(tr("图片翻译"), m_translation);
    connect(m_inspiration, &InspireSquareWidget::openTemplate, this, &PictureAgent2Widget::openPictureTemplate);
    connect(m_inspiration, &InspireSquareWidget::generatePicture, this,
            &PictureAgent2Widget::generatePictureFromPrompt);
}

void PictureAgent2Widget::openPictureTemplate(const QString& templateDir)
{
    if (!templateDir.isEmpty())
        m_generator->openPictureTemplate(templateDir);
    // Outside the check on purpose of the empty name: without a template the tab's settings stay
    // as they are and it is only shown.
    SwitchToSubPage(m_generator);
}

void PictureAgent2Widget::generatePictureFromPrompt(const QString& prompt)
{
    m_generator->generatePictureFromPrompt(prompt);
    SwitchToSubPage(m_generator);
}

void RegisterImageAgentPages()
{
    // Each call of the function given here makes a new page under the parent it is handed.
    Features::Pages<HomePage>::Register(HomePage::ProductImages,
                                        [](QWidget* parent) { return new PictureAgent2Widget(parent); });
}
