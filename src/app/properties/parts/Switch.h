#pragma once

#include <QCheckBox>

#include <optional>

class CaptionRow;

/// An on/off switch at the right end of a row. A click turns a mixed one on.
class Switch : public QCheckBox {
public:
    explicit Switch(CaptionRow* row);

    /// No value is the mixed state.
    void ShowValue(std::optional<double> on);

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};
