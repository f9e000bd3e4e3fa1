/*
 * Turns a list of parameter definitions into rows: numbers, switches, colour buttons or bare
 * captions. Each control gets a function in m_showers that reads its value from m_definitions by
 * index, and UpdateUI replaces the definitions and runs them all. User edits go through Send,
 * which emits the parameter's whole value as text and leaves m_definitions as it was. The
 * constructor shows no values; the first UpdateUI does.
 */
#include "properties/parts/GeneratedRows.h"

#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/parts/PropertyRow.h"
#include "properties/parts/Switch.h"
#include "shell/U7Controller.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>

namespace {

/// Ends the object name of a point's second row.
const QString kSecondRow = QStringLiteral(".y");

/// What the row is called in the interface's language: the manifest's "name-cn" in Chinese, where it gives one, and
/// its "name" otherwise, as the plug-in's author wrote it.
QString Caption(const ParamDef& definition, bool english)
{
    if (!definition.nameCn.isEmpty() && !english)
        return definition.nameCn;
    return QString::fromStdString(definition.name);
}

} // namespace

GeneratedRows::GeneratedRows(const std::vector<ParamDef>& definitions, QWidget* parent)
    : QWidget(parent), m_definitions(definitions)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    for (std::size_t index = 0; index < definitions.size(); ++index) {
        const ParamDef& definition = definitions[index];
        const QString name = QString::fromStdString(definition.name);
        const QString caption = Caption(definition, english);
        CaptionRow* row = nullptr;
        switch (definition.type) {
        // Goes on to the next definition, so a hidden parameter has no row, while the indexes of
        // those after it still match m_definitions.
        case ParamType::HiddenInt: continue;
        case ParamType::NoValue: row = new CaptionRow(caption); break;
        case ParamType::Bool: row = AddSwitch(index, caption); break;
        case ParamType::Color:
        case ParamType::Color3: row = AddColor(index, caption); break;
        default: row = AddNumber(index, 0, caption);
        }
        row->setObjectName(name);
        m_rows.Add(name, row, row);
        column->addWidget(row);
        // A parameter with two values is a point: the row above edits slot 0, and this one,
        // without a caption, edits slot 1.
        if (LayoutOf(definition.type).valueSlots == 2) {
            CaptionRow* second = AddNumber(index, 1, {});
            second->setObjectName(name + kSecondRow);
            m_rows.Add(name + kSecondRow, second, second);
            column->addWidget(second);
        }
    }
}

CaptionRow* GeneratedRows::RowOf(const std::string& name) const
{
    return m_rows.Row(QString::fromStdString(name));
}

CaptionRow* GeneratedRows::SecondRowOf(const std::string& name) const
{
    return m_rows.Row(QString::fromStdString(name) + kSecondRow);
}

void GeneratedRows::UpdateUI(const std::vector<ParamDef>& definitions)
{
    // The showers index into the list, so one of another length is ignored. Only the count is
    // compared: the caller must keep the order and the types.
    if (definitions.size() != m_definitions.size())
        return;
    m_definitions = definitions;
    for (const auto& show : m_showers)
        show();
}

void GeneratedRows::Send(std::size_t index, std::size_t firstSlot, const std::vector<double>& values, bool commit)
{
    // Works on a copy, so the stored values change only through UpdateUI. The other slots keep
    // their last known values: when the Y of a point (0.2, 0.5) is set to 0.7, the text is made
    // from 0.2 and 0.7.
    ParamDef changed = m_definitions[index];
    for (std::size_t i = 0; i < values.size(); ++i)
        changed.Set(firstSlot + i, values[i]);
    Q_EMIT edited(changed.name, changed.ValueText(), commit);
}

CaptionRow* GeneratedRows::AddNumber(std::size_t index, std::size_t slot, const QString& caption)
{
    const ParamDef& definition = m_definitions[index];
    const ParamLayout layout = LayoutOf(definition.type);
    NumberRange range = NumberRange::Unbounded(layout.integral ? 0 : 2);
    if (layout.usedSlots > layout.valueSlots) {
        // The bounds follow the values, as one minimum and maximum pair for each value. A single
        // number has them in slots 1 and 2; a point has them in 2 and 3 for X, and in 4 and 5 for
        // Y. They are read once, here, so UpdateUI does not change a row's range.
        const std::size_t bounds = layout.valueSlots + 2 * slot;
        range = {definition.values[bounds], definition.values[bounds + 1], range.decimals};
        // Two decimals are too coarse for a narrow range: 0 to 0.5 gets four, while 0 to 1 keeps
        // two.
        if (!layout.integral && range.maximum - range.minimum < 1)
            range.decimals = 4;
    }
    auto* row = new PropertyRow(caption, range, layout.valueSlots == 1 ? "" : slot == 0 ? "X" : "Y");
    connect(row, &PropertyRow::edited, this,
            [=, this](double value, bool commit) { Send(index, slot, {value}, commit); });
    // Captures the index rather than a reference to the definition, since UpdateUI assigns the
    // whole vector anew.
    m_showers.push_back([=, this] { row->ShowValue(m_definitions[index].values[slot]); });
    return row;
}

CaptionRow* GeneratedRows::AddSwitch(std::size_t index, const QString& caption)
{
    auto* row = new CaptionRow(caption);
    auto* box = new Switch(row);
    // clicked comes from the user and not from a state set in code, so showing a value sends
    // nothing back. A click has no drag steps and is a commit at once.
    connect(box, &QCheckBox::clicked, this, [=, this](bool on) { Send(index, 0, {on ? 1.0 : 0.0}, true); });
    m_showers.push_back([=, this] { box->ShowValue(m_definitions[index].values[0]); });
    return row;
}

CaptionRow* GeneratedRows::AddColor(std::size_t index, const QString& caption)
{
    auto* row = new CaptionRow(caption);
    auto* button = new U7FixedPushButton(row);
    button->setObjectName("color_btn");
    button->setFixedSize(80, 20);
    row->Row()->addStretch();
    row->Row()->addWidget(button);
    const bool hasAlpha = m_definitions[index].type == ParamType::Color;
    // Reads the definition when called, so the dialog and the button both start from the latest
    // values. Channels are clamped because QColor::fromRgbF accepts 0 to 1 here.
    const auto current = [=, this] {
        const auto channel = [&](std::size_t slot) { return std::clamp(m_definitions[index].Float(slot), 0.0f, 1.0f); };
        return QColor::fromRgbF(channel(0), channel(1), channel(2), hasAlpha ? channel(3) : 1);
    };
    connect(button, &QPushButton::clicked, this, [=, this] {
        const QColor color = Prompts::Color(window(), tr("选择颜色"), current(), hasAlpha);
        std::vector<double> channels{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
        // Without alpha the fourth channel is cut off, so that Send does not write to a slot that
        // is not a colour value.
        channels.resize(hasAlpha ? 4 : 3);
        // An invalid colour means that none was chosen, and nothing is sent.
        if (color.isValid())
            Send(index, 0, channels, true);
    });
    m_showers.push_back([=] {
        // name() gives only red, green and blue, so the button shows a translucent colour as
        // opaque. The sheet is compared first to spare a restyling when the colour is the same.
        const QString sheet = "background: " + current().name() + "; border: none; border-radius: 4px;";
        if (sheet != button->styleSheet())
            Theme::SetStyle(button, sheet);
    });
    return row;
}
