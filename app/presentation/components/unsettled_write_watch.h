#pragma once

// What the merchant is told of the writes no form is waiting for, wherever they are: while a
// watch lives, the background checker looks up every write left unknown (by this session, an
// earlier one or an earlier run); what a look-up settled, what became of a change credited late
// and what the device could not note (a full disk) are told over its host, and a write nothing
// could tell (past its settle time, or a look-alike of another till's) is asked about once, the
// safe answer being the default (unsettled_write_prompts.h). The shell installs one; no screen
// listens to the record or the checker itself.
//
//   new UnsettledWriteWatch(this);   // in the main screen, for as long as it lives
//
// The latest watch made owns the checker's run: an earlier one going later does not stop it.
//
// UI thread only.

#include <QObject>
#include <QPointer>

class QWidget;
class UnsettledWriteChecker;
struct UnsettledWrite;

class UnsettledWriteWatch : public QObject {
    Q_OBJECT
public:
    // Starts `checker` (the process's when none is given) and tells over `host`; nothing when the
    // record of unsettled writes cannot be opened (logged).
    explicit UnsettledWriteWatch(QWidget* host, UnsettledWriteChecker* checker = nullptr);
    ~UnsettledWriteWatch() override;

private:
    void watch(UnsettledWriteChecker& checker);
    void ask(const UnsettledWrite& write);

    QPointer<QWidget> m_host;
    QPointer<UnsettledWriteChecker> m_checker;
};
