#pragma once

class QString;

/// Implemented by a tool page that a quick function of the start window sets going as soon as it is on show.
class QuickStartPage {
public:
    /// `videoFile` is what the user chose to work on; it is empty for a page that asks or records by itself.
    virtual void QuickStart(const QString& videoFile) = 0;

protected:
    ~QuickStartPage() = default;
};
