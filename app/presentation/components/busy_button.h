#pragma once

#include <QStackedWidget>
#include <QString>

#include <functional>

class CustomButton;

// A full-width CustomButton that, while its request runs, is replaced by a disabled one showing
// the small wave loader. The tappable button carries objectName, the busy one objectName + "Busy".
// In a dialog or sheet it is the default action: Enter there presses it.
class BusyButton : public QStackedWidget {
    Q_OBJECT
public:
    BusyButton(const QString& objectName, std::function<void()> onPressed, int height, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setBusy(bool busy);
    bool isBusy() const;
    CustomButton* button() const { return m_button; }

private:
    CustomButton* m_button;
    CustomButton* m_busy;
};
