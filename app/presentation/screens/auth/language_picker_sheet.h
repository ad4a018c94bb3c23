#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The bottom sheet of the welcome screen's language choice: a white panel with rounded top
// corners and a grey handle, one row per language (large flag, label in bold for the current
// one, a check mark in the brand colour for the current one). Tapping a row hands its code to
// onChosen.
class LanguagePickerSheet : public QWidget {
    Q_OBJECT
public:
    LanguagePickerSheet(const QString& currentCode, std::function<void(const QString&)> onChosen, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
