#include "properties/text/DecoratedLetterPropertyWidget.h"

#include "properties/text/DecoratedLetterPropertySub.h"
#include "properties/text/ReadAloudTab.h"
#include "shell/Features.h"

using enum PropertyPageId;

namespace {

constexpr int kLetterTab = 0;
constexpr int kReadTab = 1;

std::vector<PropertyTabsHost::Tab> Tabs(const DecoratedLetterPropertyWidget* host)
{
    return {{.title = QT_TRANSLATE_NOOP("DecoratedLetterPropertyWidget", "文本"),
             .pages = {DecoratedLetter},
             .make = [](QWidget* parent) { return new DecoratedLetterPropertySub(parent); },
             .madeWithHost = true,
             .openedById = false},
            ReadAloudTab::Make(QT_TRANSLATE_NOOP("DecoratedLetterPropertyWidget", "朗读"),
                               [host] { return host->LetterPage()->textEdit(); })};
}

} // namespace

DecoratedLetterPropertyWidget::DecoratedLetterPropertyWidget(QWidget* parent)
    : PropertyTabsHost(Tabs(this), parent), m_letter(qobject_cast<DecoratedLetterPropertySub*>(PageOf(kLetterTab)))
{
}

void DecoratedLetterPropertyWidget::ResetUI()
{
    PropertyTabsHost::ResetUI();
    ReadAloudTab::Reset(PageOf(kReadTab));
}

void RegisterDecoratedLetterPages()
{
    Features::Pages<PropertyWidgetType>::Register(PropertyWidgetType::Widget_DecoratedLetter, [](QWidget* parent) {
        return new DecoratedLetterPropertyWidget(parent);
    });
    Features::Pages<PropertyPageId>::Register(DecoratedLetter,
                                              [](QWidget* parent) { return new DecoratedLetterPropertySub(parent); });
}
