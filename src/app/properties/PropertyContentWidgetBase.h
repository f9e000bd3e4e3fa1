#pragma once

#include "properties/PropertyPageId.h"

#include <QWidget>

class QVBoxLayout;

/// A page that shows a column of controls in a scroll area, and reports its use each time it is shown.
class PropertyContentWidgetBase : public QWidget {
    Q_OBJECT

public:
    PropertyContentWidgetBase(PropertyPageId id, QWidget* parent);

    PropertyPageId PageId() const { return m_id; }
    /// Shows the present values of what the page edits.
    virtual void Refresh() {}

protected:
    /// Appends to the column.
    template <class Widget>
    Widget* Add(Widget* widget)
    {
        Append(widget);
        return widget;
    }
    /// Below the scroll area, where it always shows.
    void InsertExtraWidget(QWidget* widget);
    void ClearContent();
    void showEvent(QShowEvent* event) override;

private:
    void Append(QWidget* widget);

    PropertyPageId m_id;
    QVBoxLayout* m_column;
};
