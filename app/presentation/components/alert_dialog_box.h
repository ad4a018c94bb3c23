#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "app/presentation/components/restyle_once.h"

#include <optional>
#include <utility>
#include <vector>

class Navigator;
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
    // colour unless one is given. The last action, the one that confirms ("Annuler" then
    // "Confirmer"), is the default one: Enter presses it, unless the body holds a marked default
    // action of its own. A dialog of one action that a tap outside does not close is left with
    // Escape through it.
    QPushButton* addAction(const QString& text, const QString& objectName, const std::optional<QColor>& color = {});
    // Makes an action of this dialog the one Enter presses, wherever it stands in the row.
    void setDefaultAction(QPushButton* action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A dialog open while the theme changes takes the new theme's colours for its actions.
    void changeEvent(QEvent* event) override;

private:
    void markDefault(QPushButton* action);
    static void styleAction(QPushButton* action, const std::optional<QColor>& color);

    QVBoxLayout* m_layout;
    QHBoxLayout* m_actions;
    QPushButton* m_defaultAction = nullptr;
    bool m_defaultChosen = false;
    int m_actionCount = 0;
    std::vector<std::pair<QPushButton*, std::optional<QColor>>> m_actionColors; // the actions are children
    RestyleOnce m_restyle;
};

// Shows box as a dialog on navigator and gives true when `yes` is pressed; false for `no`, for any
// other way out, and without a navigator (the box is then deleted unshown).
QCoro::Task<bool> askYesOrNo(Navigator* navigator, AlertDialogBox* box, QPushButton* no, QPushButton* yes);
