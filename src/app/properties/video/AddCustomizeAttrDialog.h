#pragma once

#include "clipmodel/CustomizeAttrManager.h"
#include "kit/DialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class U7ProcessPushButton;

/// Asks for a new custom attribute of a clip: its name, its type and its first value. Made for one use, window-modal.
class AddCustomizeAttrDialog : public DialogBase {
    Q_OBJECT

public:
    /// `takenNames` are the names that the clip has already: one of them cannot be confirmed.
    explicit AddCustomizeAttrDialog(QWidget* parent, QStringList takenNames = {});

    QString GetAttrName() const;
    CustomizeAttrManager::AttrType GetAttrType() const;
    bool GetDefaultBoolValue() const;
    /// "false" or "true" for a boolean, else the text as typed.
    QString GetDefaultValue() const;
    /// The options field split at "|", trimmed, without empty options.
    QStringList GetEnumOptions() const;
    QString GetEnumDefaultValue() const;

    /// The stored text of an enumeration: the selection, "||", and the options joined by "|".
    static QString EnumText(const QString& selection, const QStringList& options);
    /// The selection and the options of a stored enumeration text.
    static std::pair<QString, QStringList> ReadEnumText(const QString& text);

private:
    void refreshEnumDefaultCombo();
    void updateDefaultEditorByType();
    void updateConfirm();

    QStringList m_taken;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLabel* m_defaultLabel;
    QLineEdit* m_defaultText;
    QComboBox* m_defaultBool;
    QLabel* m_optionsLabel;
    QLineEdit* m_options;
    QLabel* m_enumDefaultLabel;
    QComboBox* m_enumDefault;
    U7ProcessPushButton* m_confirm;
};
