#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class CaptionRow;

/// The rows of a page or of a section, by the names of their controls, so that a page finds a row again without
/// searching its widgets. Owns nothing; a row that is gone is null. GUI thread.
class NamedRows {
public:
    void Add(const QString& name, CaptionRow* row, QWidget* control);
    /// Null when no row of that name was made, or when it is gone.
    CaptionRow* Row(const QString& name) const;
    QWidget* Control(const QString& name) const;
    template <class Widget>
    Widget* ControlAs(const QString& name) const
    {
        return qobject_cast<Widget*>(Control(name));
    }
    void Clear() { m_rows.clear(); }

private:
    struct Named {
        QPointer<CaptionRow> row;
        QPointer<QWidget> control;
    };

    QHash<QString, Named> m_rows;
};
