#pragma once

#include <QWidget>

class FontListPopup;
class QPushButton;

/// The font chooser of the text pages: a button with the current family that opens the list of fonts.
class U7FontComboBox : public QWidget {
    Q_OBJECT

public:
    explicit U7FontComboBox(QWidget* parent = nullptr);

    /// Empty in the mixed state.
    QString currentFont() const { return m_font; }
    /// Emits `fontChanged` when that is another family.
    void setCurrentFont(const QString& family);
    /// Stands for several fonts that differ. Emits nothing.
    void setMixed();
    /// Takes the first installed family when there is no current one. Emits nothing.
    void refreshFontList();

Q_SIGNALS:
    /// A family was set, or picked from the list. A pick always tells, even of the family shown: what the chooser
    /// shows may be left from other text, and the pick is meant for the text now being edited.
    void fontChanged(const QString& fontFamily);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void onButtonClicked();
    void onFontPicked(const QString& family);

    QPushButton* m_button;
    /// Made when it is first opened.
    FontListPopup* m_popup = nullptr;
    QString m_font;
};
