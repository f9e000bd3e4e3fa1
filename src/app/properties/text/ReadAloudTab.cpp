/*
 * Describes the read-aloud tab to its host and calls the page's methods by name through Qt's
 * meta-object system, so it works on a plain QWidget and needs no page class.
 */
#include "properties/text/ReadAloudTab.h"

#include "shell/Features.h"

#include <QTextEdit>

namespace ReadAloudTab {

PropertyTabsHost::Tab Make(const char* title, std::function<QTextEdit*()> textBox)
{
    using enum PropertyPageId;
    return {.title = title,
            .pages = {Text_Read_Basic, Text_Read_Clone},
            .make =
                [textBox = std::move(textBox)](QWidget* parent) {
                    QWidget* page = Features::Pages<PropertyPageId>::Create(Text_Read_Basic, parent);
                    // The factory may give no page; the host's text box is fetched now, as the tab
                    // is built.
                    if (page)
                        QMetaObject::invokeMethod(page, "setTextWidget", Q_ARG(QTextEdit*, textBox()));
                    return page;
                },
            .followsPlayHead = false};
}

void Reset(QWidget* page)
{
    if (page)
        QMetaObject::invokeMethod(page, "ResetProperty");
}

} // namespace ReadAloudTab
