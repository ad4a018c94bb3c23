#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QWidget;
class WriteAction;

// The point of sale's pause switch, shared by the account screen and its pause dialog. The
// backend's switch is a toggle without a body: a second one sent before the first is settled
// would undo it. It goes through the write pipeline: one runs at a time, and one whose outcome is
// unknown holds the switch (drawn neither active nor paused) until a look-up, whoever made it,
// reads the point of sale's state; a press meanwhile sends nothing, says until when it is checked
// and looks it up. Messages show on `screen`, which holds the switch's write.
class PosSwitch : public QObject {
    Q_OBJECT
public:
    explicit PosSwitch(QWidget* screen);

    // A switch of this screen is being sent (or looked up at once).
    bool isBusy() const { return m_sending; }
    // A switch whose outcome is not known yet holds the point of sale.
    bool isUnverified() const;

    // Switches, or, while a switch is held, looks it up (past its settle time the merchant says
    // whether it was made). Nothing while busy.
    void press();

signals:
    void busyChanged(bool busy);
    // The backend holds the switch: its answer, or a look-up, says so.
    void switched();
    // A switch began or stopped holding the point of sale.
    void heldChanged();

private:
    QCoro::Task<> send();

    QPointer<QWidget> m_screen;
    WriteAction* m_write;
    bool m_sending = false;
};
