#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class RecordPanel;

/// The frame of a product-image agent tab: its settings column at the left, what they made in the middle and the
/// "生成历史" panel of the tab's record type at the right, which places its popup again whenever the tab is
/// resized. GUI thread.
class ImageAgentTab : public QWidget {
    Q_OBJECT

public:
    RecordPanel* records() const { return m_records; }

protected:
    explicit ImageAgentTab(QWidget* parent);

    /// Lays out the tab once its two columns exist; the settings column is 400 px wide.
    void LayOut(QWidget* settings, QWidget* results, const QString& recordType);
    void resizeEvent(QResizeEvent* event) override;

private:
    RecordPanel* m_records = nullptr;
};

/// The scrolling column of a tab's settings, filled by its owner: `column` lays out `content` inside the scroll
/// area, which fills the top of `layout`; what is added to `layout` after it stays below, out of the scroll.
struct SettingsColumn {
    QVBoxLayout* layout = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};

SettingsColumn MakeSettingsColumn(QWidget* owner);

/// The bold title of a setting.
QLabel* SectionLabel(const QString& text, QWidget* parent);
