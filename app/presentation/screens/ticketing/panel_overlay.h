#pragma once

#include <QWidget>

// A panel over a screen: a black backdrop at 50 % over the whole screen and, at its bottom, a
// panel two thirds of the screen high with rounded top corners, in the theme's window colour.
// It follows the screen's size while shown.
class PanelOverlay : public QWidget {
    Q_OBJECT
public:
    PanelOverlay(const QString& objectName, QWidget* screen);
    QWidget* panel() const { return m_panel; }
    void showOver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QWidget* m_panel;
};
