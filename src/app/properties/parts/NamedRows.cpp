/*
 * Keeps each row and its control under one name through QPointer, which turns null by itself when
 * the widget is destroyed.
 */
#include "properties/parts/NamedRows.h"

#include "properties/parts/PropertyRow.h"

// A name added again replaces its earlier entry.
void NamedRows::Add(const QString& name, CaptionRow* row, QWidget* control)
{
    m_rows.insert(name, {row, control});
}

CaptionRow* NamedRows::Row(const QString& name) const
{
    const auto found = m_rows.constFind(name);
    return found == m_rows.cend() ? nullptr : found->row.data();
}

QWidget* NamedRows::Control(const QString& name) const
{
    const auto found = m_rows.constFind(name);
    return found == m_rows.cend() ? nullptr : found->control.data();
}
