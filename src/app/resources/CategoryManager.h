#pragma once

#include "resources/PageManagerUI.h"
#include "shell/PageType.h"

/// A category with its tabs: the panel's own pages, and those that other folders have registered.
class CategoryManager : public PageManagerUI {
    Q_OBJECT
public:
    CategoryManager(PageType category, QWidget* parent);

    void retranslateUi() override;

protected:
    QWidget* GetPageUI(PageSubType type) override;

private:
    PageType m_category;
};
