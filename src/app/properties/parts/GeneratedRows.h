#pragma once

#include "plugins/ParamDef.h"
#include "properties/parts/NamedRows.h"

#include <QWidget>

#include <functional>

class CaptionRow;

/// The controls of a plug-in's parameters, made from their definitions.
class GeneratedRows : public QWidget {
    Q_OBJECT

public:
    explicit GeneratedRows(const std::vector<ParamDef>& definitions, QWidget* parent = nullptr);

    /// The first row of that parameter; null when it has none.
    CaptionRow* RowOf(const std::string& name) const;
    /// The row of a point's second coordinate; null for a parameter of one row.
    CaptionRow* SecondRowOf(const std::string& name) const;
    /// The definitions that the rows were made from, with other values. Emits nothing.
    void UpdateUI(const std::vector<ParamDef>& definitions);

Q_SIGNALS:
    /// `commit` is false for the steps of a drag.
    void edited(const std::string& name, const std::string& value, bool commit);

private:
    CaptionRow* AddNumber(std::size_t index, std::size_t slot, const QString& caption);
    CaptionRow* AddSwitch(std::size_t index, const QString& caption);
    CaptionRow* AddColor(std::size_t index, const QString& caption);
    void Send(std::size_t index, std::size_t firstSlot, const std::vector<double>& values, bool commit);

    std::vector<ParamDef> m_definitions;
    std::vector<std::function<void()>> m_showers;
    NamedRows m_rows;
};
