#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The surface of a dialog: an optional title, the body, and a row of text actions at the end.
// Open it with Navigator::showModal(box, RouteKind::dialog).
class AlertDialogBox : public QWidget {
    Q_OBJECT
public:
    AlertDialogBox(const std::optional<QString>& title, QWidget* body, QWidget* parent = nullptr);
    // A body of one text.
    AlertDialogBox(const std::optional<QString>& title, const QString& message, QWidget* parent = nullptr);

    // Adds a text action after the ones already there; its colour is the theme's primary
    // colour unless one is given. The first action is the default one: Enter presses it.
    QPushButton* addAction(const QString& text, const QString& objectName, const std::optional<QColor>& color = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QHBoxLayout* m_actions;
    QPushButton* m_defaultAction = nullptr;
};
