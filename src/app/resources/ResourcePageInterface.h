#pragma once

/// The second base of a page of the resource panel, through which its host reaches it.
class ResourcePageInterface {
public:
    virtual ~ResourcePageInterface() = default;
    /// Forgets what was typed and chosen in the page.
    virtual void clearPage() {}
    virtual void retranslateUi() {}
};
