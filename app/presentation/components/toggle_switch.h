#pragma once

#include <QAbstractButton>
#include <QColor>

// The on/off switch of the settings entries: a rounded track with a round thumb, in the brand
// colour when on. A click flips it (toggled tells the new value); a disabled switch is faded.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 24;

    explicit ToggleSwitch(const QString& objectName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
