#pragma once

// What a screen knows of the writes on the targets it shows, from the record of unsettled writes:
// which one is being checked on a target, and each one that settles there, whoever settled it (its
// own answer, the background checker's look-up, another screen, the merchant). The one place under
// the screens that listens to the record; a screen sending a write uses WriteAction, which holds
// one of these.
//
//   auto* follower = new WriteFollower(this, [](const QString& target) { return target.startsWith("terminal:"); });
//   connect(follower, &WriteFollower::settled, this, [this] { reloadList(); });
//   ... follower->on(TerminalSwitchWrite::target(id)) while drawing a row ...
//
// UI thread only.

#include "app/data/writes/unsettled_writes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class WriteFollower : public QObject {
    Q_OBJECT
public:
    using Follows = std::function<bool(const QString& target)>;

    // Follows the targets `follows` accepts in `record` (the process's record when none is given,
    // nothing when it cannot be opened), for as long as `owner` lives.
    WriteFollower(QObject* owner, Follows follows, UnsettledWrites* record = nullptr);

    // The write recorded on `target` for the account, if any.
    std::optional<UnsettledWrite> on(const QString& target) const;
    // The last write that settled done on `target` in this run, if any: a page built from data
    // read before it shows an older state and reads it again.
    std::optional<UnsettledWrite> lastDoneOn(const QString& target) const;
    // The moment after which the write, if nothing told what became of it, is the merchant's to
    // decide (what a notice says it is checked until).
    QDateTime settleDeadline(const UnsettledWrite& write) const;
    // The record followed; none when it could not be opened.
    UnsettledWrites* record() const { return m_record; }

signals:
    // A write on a followed target was entered, became unknown or settled.
    void changed(const QString& target);
    // A write on a followed target left the record with that outcome (done or notDone) and, when
    // known, what the backend holds.
    void settled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);

private:
    QPointer<UnsettledWrites> m_record;
    Follows m_follows;
};
