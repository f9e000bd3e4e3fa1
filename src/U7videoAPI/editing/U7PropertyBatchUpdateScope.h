#pragma once

#include "editing/U7Cutter.h"

/// Holds back previews and property notices, so that many edits refresh the panel and the monitor
/// once, when the outermost scope ends. Does nothing when given null.
class U7PropertyBatchUpdateScope {
public:
    explicit U7PropertyBatchUpdateScope(U7Cutter* cutter) : m_cutter(cutter)
    {
        if (m_cutter)
            m_cutter->BeginPropertyBatchUpdate();
    }
    ~U7PropertyBatchUpdateScope()
    {
        if (m_cutter)
            m_cutter->EndPropertyBatchUpdate();
    }
    U7PropertyBatchUpdateScope(const U7PropertyBatchUpdateScope&) = delete;
    U7PropertyBatchUpdateScope& operator=(const U7PropertyBatchUpdateScope&) = delete;

private:
    U7Cutter* const m_cutter;
};
