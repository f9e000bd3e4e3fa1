#pragma once

#include "properties/PropertyTabsHost.h"

class DecoratedLetterPropertySub;

/// The host of decorated letters: its tabs "文本" (their page, made with the host) and, where the build has it, "朗读"
/// (the reading aloud of the words), offered for one clip and made when first shown. The host edits nothing itself,
/// and opens no page of its own by id; unbinding lets go of every clip. Made by the property panel, on the GUI thread.
class DecoratedLetterPropertyWidget : public PropertyTabsHost {
    Q_OBJECT

public:
    explicit DecoratedLetterPropertyWidget(QWidget* parent = nullptr);

    /// The pages' controls, and the reading page when it is built.
    void ResetUI() override;

    /// Never null.
    DecoratedLetterPropertySub* LetterPage() const { return m_letter; }

private:
    DecoratedLetterPropertySub* m_letter = nullptr;
};

/// Gives the property panel the host and page of decorated letters. Once, before the panel makes its first host.
void RegisterDecoratedLetterPages();
