#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QAbstractButton;
class QPushButton;
class QSlider;
class QWidget;
class SettingsTile;

// The controls the device and receipt settings of the account screen are made of. Each shows
// the value it is given and hands a change to its callback; none keeps a value of its own.
namespace settings_controls {

struct Choice {
    QString label;
    QVariant value;
};

// An entry with a switch at its end; mark is the short text of its leading square ("A5").
SettingsTile* switchTile(const QString& objectName, const QString& mark, const QString& title, const QString& subtitle,
                         bool checked, std::function<void(bool)> onChange);
// A drop-down list of choices showing the one whose value is current (none shown when no
// choice has it); picking one calls onChoose with its value.
QComboBox* choiceBox(const QString& objectName, const QList<Choice>& choices, const QVariant& current,
                     std::function<void(QVariant)> onChoose);
// An entry with a drop-down list at its end.
SettingsTile* listTile(const QString& objectName, const QString& mark, const QString& title, const QString& subtitle,
                       QComboBox* list);
// A heading, a slider from minimum to maximum in steps of 1 and, at its right, the value followed
// by unit. Each move updates the value shown and calls onChange.
QWidget* sliderRow(const QString& objectName, const QString& heading, int minimum, int maximum, int value,
                   const QString& unit, std::function<void(int)> onChange);
// The standard filled button; red for a removal. With an icon, the icon shows before the text.
QAbstractButton* actionButton(const QString& objectName, const QString& text, std::function<void()> onPressed,
                              std::optional<QColor> color = std::nullopt, const QIcon& icon = {});
// An information line in grey, wrapped.
QLabel* helpText(const QString& objectName, const QString& text);
// The box that names what is configured: a tinted frame with the label and the value.
QWidget* configuredBox(const QString& objectName, const QString& label, const QString& value);

struct PickEntry {
    QString title;
    QString subtitle; // none shown when empty
    QString value;
};

// A dialog listing the entries (objectName + "List") with an "Annuler" button
// (objectName + "Cancel"); a click on an entry closes it with that entry's value. Nothing when
// it is closed without a choice or the context is in no navigator.
QCoro::Task<std::optional<QString>> pickFromList(QWidget* context, const QString& objectName, const QString& title,
                                                 const QList<PickEntry>& entries);
// A dialog with the message, "Annuler" and a red confirming button (objectName + "Confirm",
// objectName + "Cancel"); true only for the confirming button.
QCoro::Task<bool> confirm(QWidget* context, const QString& objectName, const QString& title, const QString& message,
                          const QString& confirmText);

} // namespace settings_controls
