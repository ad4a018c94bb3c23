/*
 * Keeps each sent write in an SQLite table, mirrored in memory, from just before its request
 * leaves until its outcome is known. The constructor prepares the tables and loads them; enter()
 * then adds a row, which holds the target back for its account. The sender's settle(), a look-up's
 * judge() and the merchant's decide() all end a write through remove(), which deletes the row
 * first, then the copy in memory, and only then tells the listeners. Claims and follow-ups have
 * tables of their own, so they outlive the write they came from. Deadlines are never stored: they
 * are worked out from the first send, the settle time and the outages counted so far.
 */
#include "app/data/writes/unsettled_writes.h"

#include "app/config/app_settings.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/sqlite/background_checkpoint.h"
#include "app/data/requests/backend_answers.h"
#include "app/data/sqlite/sqlite_database.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/data/writes/write_kinds.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "platform/private_folder.h"
#include "app/data/signed_in_session.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace {

// How long SQLite retries on a file locked by another connection before a statement fails. The
// statements here run on the UI thread, so a lock can hold it up for that long.
constexpr int kBusyTimeoutMs = 5000;

// Times are stored as ISO text in UTC with milliseconds, so that comparing two of them as text, as
// load() does when it purges claims, gives their order in time.
QDateTime utcNow()
{
    return currentLocalDateTime().toUTC();
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Marks a write that the merchant took as recorded but that leaves the device only on the
// backend's evidence.
constexpr const char* kKeptUndecided = "keptUndecided";

} // namespace

// The mark sits inside the identity, so it is saved with it and needs no column. The is_object()
// test comes first because value() throws on JSON that is not an object.
bool UnsettledWrite::keptUndecided() const
{
    return identity.is_object() && identity.value(kKeptUndecided, false) == true;
}

namespace {
// The pointer is held apart from instance() so that existing() can look at it without opening the
// file.
std::unique_ptr<UnsettledWrites>& processRecord()
{
    static std::unique_ptr<UnsettledWrites> record;
    return record;
}
} // namespace

UnsettledWrites& UnsettledWrites::instance()
{
    std::unique_ptr<UnsettledWrites>& record = processRecord();
    if (!record)
        record = std::make_unique<UnsettledWrites>(OfflineSalesQueueRepository::instance().databasePath());
    return *record;
}

UnsettledWrites* UnsettledWrites::existing()
{
    return processRecord().get();
}

UnsettledWrites* UnsettledWrites::opened()
{
    try {
        return &instance();
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
        return nullptr;
    }
}

UnsettledWrites::UnsettledWrites(const QString& databasePath, QObject* parent)
    : QObject(parent), m_checkpoint(std::make_unique<BackgroundCheckpoint>(databasePath))
{
    // SQLite takes an empty file name as a temporary database that is deleted on closing, which
    // would lose the record without an error.
    if (databasePath.isEmpty())
        throw std::runtime_error("no file is known for the record of unsettled writes");
    // SQLite creates a missing file but not a missing folder, so the folder has to be there before
    // the open.
    platform::makePrivateFolder(QFileInfo(databasePath).absolutePath());
    SqliteDatabase db = SqliteDatabase::open(databasePath, SqliteDatabase::Mode::ReadWriteCreate);
    // Set before the other statements so that the set-up below already waits for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    // With WAL and synchronous NORMAL a commit survives the end of the process, but a power cut
    // can undo it until a checkpoint has synced it. This is why a sender waits for durable() after
    // enter().
    db.exec("PRAGMA journal_mode = WAL");
    // Each change is synced by a checkpoint on a worker thread (durable()), not on this one.
    db.exec("PRAGMA synchronous = NORMAL");
    m_checkpoint->follow(db);
    // AUTOINCREMENT keeps an id from being given out twice, even once its row is gone. Say write 7
    // settles and leaves a follow-up under id 7: without it, the next write could be 7 again and
    // its follow-up would replace the first one.
    db.exec("CREATE TABLE IF NOT EXISTS unsettled_writes ("
            "id INTEGER PRIMARY KEY AUTOINCREMENT, "
            "kind TEXT NOT NULL, "
            "target TEXT NOT NULL, "
            "identity TEXT NOT NULL, "
            "account TEXT NOT NULL, "
            "first_sent TEXT NOT NULL)");
    // The time the backend could not be reached since the first send (a column added later: a
    // file of an earlier version gets it, 0 for the writes it holds).
    bool hasUnansweredColumn = false;
    {
        // Column 1 of table_info is the column's name.
        SqliteStatement columns = db.prepare("PRAGMA table_info(unsettled_writes)");
        while (columns.step())
            hasUnansweredColumn = hasUnansweredColumn || columns.columnText(1) == "unanswered_ms";
    }
    // The CREATE TABLE above does not name this column, so a new file gets it here too. SQLite
    // refuses to add a column that exists, hence the check, and a NOT NULL column can only be
    // added with a default that is not null.
    if (!hasUnansweredColumn)
        db.exec("ALTER TABLE unsettled_writes ADD COLUMN unanswered_ms INTEGER NOT NULL DEFAULT 0");
    db.exec("CREATE TABLE IF NOT EXISTS unsettled_write_claims ("
            "kind TEXT NOT NULL, record_id TEXT NOT NULL, claimed_at TEXT NOT NULL, "
            "PRIMARY KEY (kind, record_id))");
    // The id is the write's own, given by keepFollowUp(), so this table does not number its rows
    // itself.
    db.exec("CREATE TABLE IF NOT EXISTS unsettled_write_follow_ups ("
            "id INTEGER PRIMARY KEY, kind TEXT NOT NULL, identity TEXT NOT NULL, record TEXT NOT NULL, "
            "account TEXT NOT NULL)");
    m_db = std::make_unique<SqliteDatabase>(std::move(db));
    load();
    // A write's settle time counts only the time the backend could answer.
    BackendAnswers& answers = BackendAnswers::instance();
    m_unreachableSince = answers.unreachableSince(); // opened during an outage
    // Only the start is noted here. While the outage lasts, outageSince() works out its length on
    // demand; countOutage() adds it to the writes when it ends.
    connect(&answers, &BackendAnswers::becameUnreachable, this, [this] { m_unreachableSince = utcNow(); });
    connect(&answers, &BackendAnswers::reachableAgain, this, &UnsettledWrites::countOutage);
}

UnsettledWrites::~UnsettledWrites() = default;

QFuture<void> UnsettledWrites::durable() const
{
    return m_checkpoint->durable();
}

// Reads the rows of every account, since the account can change while the program runs; the
// readers filter by it. The order by id puts the oldest write first, which on() and all() rely on.
// inFlight keeps its default, false, because no request of this run belongs to these rows.
void UnsettledWrites::load()
{
    SqliteStatement select =
        m_db->prepare("SELECT id, kind, target, identity, account, first_sent, unanswered_ms FROM unsettled_writes ORDER BY id");
    while (select.step()) {
        UnsettledWrite write;
        write.id = select.columnInt(0);
        write.kind = QString::fromUtf8(select.columnText(1));
        write.target = QString::fromUtf8(select.columnText(2));
        // A row this program wrote is JSON; one that no longer reads keeps its place (it still
        // holds its target back) with an empty identity, so its look-up finds nothing to match
        // and it settles as not done once its settle time has passed.
        write.identity = rec::Json::parse(select.columnText(3).toStdString(), nullptr, false);
        // With exceptions turned off, parse() returns a discarded value for text that is not JSON.
        if (write.identity.is_discarded()) {
            qCWarning(appLog) << "An unsettled write's identity does not read:" << write.kind << write.target;
            write.identity = rec::Json::object();
        }
        write.account = QString::fromUtf8(select.columnText(4));
        write.firstSent = QDateTime::fromString(QString::fromUtf8(select.columnText(5)), Qt::ISODateWithMs);
        // Without a readable first send the settle time starts afresh, so the write is not taken
        // as not done too early. The new time is not written back.
        if (!write.firstSent.isValid())
            write.firstSent = utcNow();
        // A negative value would bring the deadline forward.
        write.unansweredMs = std::max<qint64>(0, select.columnInt(6));
        m_writes.push_back(std::move(write));
    }
    // Claims older than a day can no longer be mistaken for a write being looked up.
    m_db->prepare("DELETE FROM unsettled_write_claims WHERE claimed_at < ?1")
        .bind(1, utf8(utcNow().addDays(-1).toString(Qt::ISODateWithMs)))
        .run();
    SqliteStatement claims = m_db->prepare("SELECT kind, record_id FROM unsettled_write_claims");
    while (claims.step())
        m_claims.insert(QString::fromUtf8(claims.columnText(0)) + QChar(0x1f) + QString::fromUtf8(claims.columnText(1)));
    SqliteStatement followUps = m_db->prepare("SELECT id, kind, identity, record, account FROM unsettled_write_follow_ups ORDER BY id");
    while (followUps.step()) {
        FollowUp followUp;
        followUp.id = followUps.columnInt(0);
        followUp.kind = QString::fromUtf8(followUps.columnText(1));
        followUp.identity = rec::Json::parse(followUps.columnText(2).toStdString(), nullptr, false);
        followUp.record = rec::Json::parse(followUps.columnText(3).toStdString(), nullptr, false);
        if (followUp.identity.is_discarded() || followUp.record.is_discarded())
            continue; // a row that does not read shows nothing
        // FollowUp has no account field, so the account is held beside it, by the same id, for
        // followUps() to filter on.
        m_followUpAccounts.insert(followUp.id, QString::fromUtf8(followUps.columnText(4)));
        m_followUps.push_back(std::move(followUp));
    }
}

QString UnsettledWrites::account() const
{
    // An account that was set wins even when it is an empty string; only an unset one falls
    // through to the session.
    if (m_account)
        return *m_account;
    if (!signedInRecord())
        return {};
    // The shop's account: every user of one shop sees the shop's writes.
    return signedInRecord()->beneficiaryAccountId.value_or(signedInRecord()->beneficiaryId.value_or(signedInRecord()->login.value_or(QString())));
}

void UnsettledWrites::setAccount(std::optional<QString> account)
{
    m_account = std::move(account);
}

// The row is inserted before the write is added in memory, so when the insert throws, neither
// holds the write and its target stays free.
std::optional<qint64> UnsettledWrites::enter(const QString& kind, const QString& target, rec::Json identity, bool alongside)
{
    // Looks only at the current account's writes. With `alongside` two writes can share a target,
    // and on() then gives the older one until it settles.
    if (!alongside && on(target))
        return std::nullopt;
    UnsettledWrite write;
    write.kind = kind;
    write.target = target;
    write.identity = std::move(identity);
    write.account = account();
    write.firstSent = utcNow();
    write.inFlight = true;
    // unanswered_ms is left out and takes its default, 0.
    m_db->prepare("INSERT INTO unsettled_writes (kind, target, identity, account, first_sent) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, utf8(write.kind))
        .bind(2, utf8(write.target))
        .bind(3, QByteArray::fromStdString(write.identity.dump()))
        .bind(4, utf8(write.account))
        .bind(5, utf8(write.firstSent.toString(Qt::ISODateWithMs)))
        .run();
    // Has to be read before anything else is inserted on this connection, or it would name another
    // row.
    write.id = m_db->lastInsertRowId();
    m_writes.push_back(write);
    // Sent once the write is in memory, so a listener that calls on(target) finds it.
    emit changed(target);
    return write.id;
}

// The iterator holds only until m_writes next grows or shrinks, which a listener to a signal can
// also cause; look the write up again after an emit.
std::vector<UnsettledWrite>::iterator UnsettledWrites::locate(qint64 id)
{
    return std::find_if(m_writes.begin(), m_writes.end(), [id](const UnsettledWrite& w) { return w.id == id; });
}

// An id no longer held counts as removed: the write was settled before, and a second settling
// sends no second signal.
bool UnsettledWrites::remove(qint64 id, WriteOutcome outcome, const rec::Json& record, SettledBy by)
{
    const auto it = locate(id);
    if (it == m_writes.end())
        return true;
    try {
        m_db->prepare("DELETE FROM unsettled_writes WHERE id = ?1").bind(1, id).run();
    } catch (const std::exception& error) {
        keepUnsettled(*it, outcome, by, error);
        if (by != SettledBy::merchant)
            return false;
        // The merchant's answer stands for this run; the file still holds the write, looked up
        // again at the next start.
    }
    // Located afresh because keepUnsettled() sends signals, and a listener that enters a write can
    // move the elements. Copied because the signals below still need the write after the erase.
    const UnsettledWrite write = *locate(id);
    m_writes.erase(locate(id));
    if (outcome == WriteOutcome::done)
        m_lastDone.insert(write.target, write);
    // Sent after the erase, so a listener finds the target free unless another write was recorded
    // on it.
    emit changed(write.target);
    emit settled(write, outcome, record);
    return true;
}

void UnsettledWrites::keepUnsettled(UnsettledWrite& write, WriteOutcome outcome, SettledBy by, const std::exception& error)
{
    qCWarning(appLog) << "What became of a write could not be kept on this device; it stays to be checked:" << write.kind
                      << error.what();
    write.inFlight = false;
    // Done: what follows it was taken by its sender, or kept by the look-up that found it; it is
    // not followed up a second time when a look-up finds it again.
    const bool followUpKept = std::any_of(m_followUps.begin(), m_followUps.end(),
                                          [&write](const FollowUp& followUp) { return followUp.id == write.id; });
    if (outcome == WriteOutcome::done && write.identity.is_object() && (by == SettledBy::sender || followUpKept))
        write.identity["followUp"] = false;
    // A copy, because a listener to the first signal may change m_writes and leave the reference
    // dangling before the second.
    const UnsettledWrite kept = write;
    emit changed(kept.target);
    emit notKept(kept, isDiskFull(error));
}

// Accepts unknown as well, so a sender can pass on whatever outcome it read from the reply.
void UnsettledWrites::settle(qint64 id, WriteOutcome outcome, const rec::Json& record)
{
    if (outcome == WriteOutcome::unknown) {
        markUnknown(id);
        return;
    }
    remove(id, outcome, record, SettledBy::sender);
}

// Acts only on a write in flight, so a repeated call sends no second signal. The file has no
// in-flight column, so there is nothing to write to it.
void UnsettledWrites::markUnknown(qint64 id)
{
    const auto it = locate(id);
    if (it == m_writes.end() || !it->inFlight)
        return;
    it->inFlight = false;
    emit changed(it->target);
}

// The change is made on a copy and taken into memory only after the UPDATE, so a throw leaves file
// and memory as they were. A key already present is overwritten; an id no longer held is ignored.
void UnsettledWrites::learn(qint64 id, const char* key, const rec::Json& value)
{
    const auto it = locate(id);
    if (it == m_writes.end())
        return;
    rec::Json identity = it->identity.is_object() ? it->identity : rec::Json::object();
    identity[key] = value;
    m_db->prepare("UPDATE unsettled_writes SET identity = ?2 WHERE id = ?1")
        .bind(1, id)
        .bind(2, QByteArray::fromStdString(identity.dump()))
        .run();
    it->identity = std::move(identity);
}

WriteOutcome UnsettledWrites::judge(qint64 id, WriteOutcome lookedUp, const rec::Json& record)
{
    const auto it = locate(id);
    // The write was settled while the look-up ran, so the answer is passed back and changes
    // nothing.
    if (it == m_writes.end())
        return lookedUp;
    switch (lookedUp) {
    case WriteOutcome::done:
        // When the row could not be deleted the write is still recorded, so the caller is told
        // unknown, not done.
        return remove(id, WriteOutcome::done, record, SettledBy::lookUp) ? WriteOutcome::done : WriteOutcome::unknown;
    case WriteOutcome::notDone:
        // Finding nothing proves nothing while a slow backend may still record the write. With a
        // settle time of 300 s and no outage, an absent write is unknown at 299 s and not done
        // from 300 s on.
        if (isPastSettleTime(*it))
            return remove(id, WriteOutcome::notDone, record, SettledBy::lookUp) ? WriteOutcome::notDone : WriteOutcome::unknown;
        return WriteOutcome::unknown;
    case WriteOutcome::unknown:
        break;
    }
    return WriteOutcome::unknown;
}

void UnsettledWrites::decide(qint64 id, WriteOutcome outcome)
{
    const auto it = locate(id);
    if (outcome == WriteOutcome::unknown || it == m_writes.end())
        return;
    const WriteKind* kind = WriteKinds::find(it->kind);
    // Tested before the look-alike, so that a write of such a kind is not settled done by one. A
    // kind that find() does not know is treated as an ordinary one.
    if (outcome == WriteOutcome::done && kind && kind->leavesOnlyOnEvidence) {
        keepUndecided(*it);
        return;
    }
    // Copied, because remove() erases the element that `it` points to.
    if (outcome == WriteOutcome::done && it->lookAlike) {
        // The merchant tells it is the record found: it is this write's from now on.
        const UnsettledWrite write = *it;
        // The claim and the follow-up come before the removal: if either throws, the write is
        // still recorded. keepUnsettled(), reached when the row cannot be deleted, also has to
        // find the follow-up already kept.
        WriteKinds::claim(*this, write.kind, *write.lookAlike);
        WriteKinds::keepFollowUp(*this, write, *write.lookAlike);
        remove(id, outcome, *write.lookAlike, SettledBy::merchant);
        return;
    }
    remove(id, outcome, rec::Json(), SettledBy::merchant);
}

// A later look-alike replaces the earlier one.
void UnsettledWrites::noteLookAlike(qint64 id, const rec::Json& record)
{
    const auto it = locate(id);
    if (it != m_writes.end())
        it->lookAlike = record;
}

// Unlike learn(), this changes memory first, so the merchant's answer stands for this run even if
// the file cannot be written. The write stays recorded and goes on holding its target back.
void UnsettledWrites::keepUndecided(UnsettledWrite& write)
{
    if (write.keptUndecided())
        return;
    if (!write.identity.is_object())
        write.identity = rec::Json::object();
    write.identity[kKeptUndecided] = true;
    try {
        m_db->prepare("UPDATE unsettled_writes SET identity = ?2 WHERE id = ?1")
            .bind(1, write.id)
            .bind(2, QByteArray::fromStdString(write.identity.dump()))
            .run();
    } catch (const std::exception& error) {
        // Kept in memory: after a restart the merchant may be asked once more.
        qCWarning(appLog) << "The merchant's answer about a write could not be kept on this device:" << error.what();
    }
    emit changed(write.target);
}

// The part of the running outage that falls after `moment`, in milliseconds. With an outage since
// 12:00, a moment of 12:02 and the time now 12:05, it counts from the later of the two: 180000.
// The floor of 0 covers a clock that was set back.
qint64 UnsettledWrites::outageSince(const QDateTime& moment) const
{
    if (!m_unreachableSince)
        return 0;
    const QDateTime from = std::max(*m_unreachableSince, moment);
    return std::max<qint64>(0, from.msecsTo(utcNow()));
}

// Moves the ended outage from the running figure into each write's own total, whatever its
// account. settleDeadline() adds both figures, so the start is cleared last: outageSince() needs
// it in the loop, and leaving it set would count the same time twice.
void UnsettledWrites::countOutage()
{
    if (!m_unreachableSince)
        return;
    for (UnsettledWrite& write : m_writes) {
        const qint64 outage = outageSince(write.firstSent);
        // The write was entered as the outage ended, or the clock went back: there is nothing to
        // add.
        if (outage <= 0)
            continue;
        write.unansweredMs += outage;
        try {
            m_db->prepare("UPDATE unsettled_writes SET unanswered_ms = ?2 WHERE id = ?1").bind(1, write.id).bind(2, write.unansweredMs).run();
        } catch (const std::exception& error) {
            // Kept in memory: after a restart the write's settle time may end that much sooner.
            qCWarning(appLog) << "The time the backend could not be reached was not kept for a write:" << error.what();
        }
    }
    m_unreachableSince.reset();
}

// Claiming a record again renews its time. Old claims are purged only in load(), so within one run
// a claim holds for as long as the program stays open.
void UnsettledWrites::claim(const QString& kind, const QString& recordId)
{
    // An empty id names no record; once claimed, it would make every record of that kind without
    // an id look taken.
    if (recordId.isEmpty())
        return;
    m_db->prepare("INSERT OR REPLACE INTO unsettled_write_claims (kind, record_id, claimed_at) VALUES (?1, ?2, ?3)")
        .bind(1, utf8(kind))
        .bind(2, utf8(recordId))
        .bind(3, utf8(utcNow().toString(Qt::ISODateWithMs)))
        .run();
    m_claims.insert(kind + QChar(0x1f) + recordId);
}

// The separator keeps kind and id apart: without it, "ab" with "c" and "a" with "bc" would be the
// same key. Claims are not tied to an account.
bool UnsettledWrites::isClaimed(const QString& kind, const QString& recordId) const
{
    return m_claims.contains(kind + QChar(0x1f) + recordId);
}

// Goes to a table of its own, so it stays after remove() has deleted the write. The file is
// written first; if that throws, nothing is added in memory and no signal is sent.
void UnsettledWrites::keepFollowUp(const UnsettledWrite& write, const rec::Json& record)
{
    m_db->prepare("INSERT OR REPLACE INTO unsettled_write_follow_ups (id, kind, identity, record, account) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, write.id)
        .bind(2, utf8(write.kind))
        .bind(3, QByteArray::fromStdString(write.identity.dump()))
        .bind(4, QByteArray::fromStdString(record.dump()))
        .bind(5, utf8(write.account))
        .run();
    m_followUps.push_back(FollowUp{write.id, write.kind, write.identity, record});
    m_followUpAccounts.insert(write.id, write.account);
    emit followUpKept(write.id);
}

// Gives copies, so a caller may call followedUp() while going through them.
std::vector<UnsettledWrites::FollowUp> UnsettledWrites::followUps() const
{
    const QString mine = account();
    std::vector<FollowUp> mineOnly;
    for (const FollowUp& followUp : m_followUps) {
        if (m_followUpAccounts.value(followUp.id) == mine)
            mineOnly.push_back(followUp);
    }
    return mineOnly;
}

// A second call for the same id does nothing.
void UnsettledWrites::followedUp(qint64 id)
{
    const auto it = std::find_if(m_followUps.begin(), m_followUps.end(), [id](const FollowUp& f) { return f.id == id; });
    if (it == m_followUps.end())
        return;
    m_db->prepare("DELETE FROM unsettled_write_follow_ups WHERE id = ?1").bind(1, id).run();
    m_followUps.erase(it);
    m_followUpAccounts.remove(id);
}

// The table is keyed by target alone, and a target such as "payout" is the same for every account,
// so the account is checked here. remove() fills it, and it starts empty in each run.
std::optional<UnsettledWrite> UnsettledWrites::lastDoneOn(const QString& target) const
{
    const auto it = m_lastDone.constFind(target);
    if (it == m_lastDone.cend() || it->account != account())
        return std::nullopt;
    return *it;
}

// Not filtered by account, unlike on() and all(): whoever holds an id gets its write even after
// the account has changed.
std::optional<UnsettledWrite> UnsettledWrites::find(qint64 id) const
{
    const auto it = std::find_if(m_writes.begin(), m_writes.end(), [id](const UnsettledWrite& w) { return w.id == id; });
    if (it == m_writes.end())
        return std::nullopt;
    return *it;
}

std::optional<UnsettledWrite> UnsettledWrites::on(const QString& target) const
{
    const QString mine = account();
    for (const UnsettledWrite& write : m_writes) {
        if (write.target == target && write.account == mine)
            return write;
    }
    return std::nullopt;
}

std::vector<UnsettledWrite> UnsettledWrites::all() const
{
    const QString mine = account();
    std::vector<UnsettledWrite> writes;
    std::copy_if(m_writes.begin(), m_writes.end(), std::back_inserter(writes),
                 [&mine](const UnsettledWrite& w) { return w.account == mine; });
    return writes;
}

// Read at each call and not stored with a write, so another settle time also moves the deadline of
// writes already recorded.
std::chrono::seconds UnsettledWrites::settleTime() const
{
    if (m_settleTime)
        return *m_settleTime;
    return AppSettings::current().writeSettleTime.value_or(defaultSettleTime);
}

void UnsettledWrites::setSettleTime(std::optional<std::chrono::seconds> time)
{
    m_settleTime = time;
}

// For a first send at 12:00:00, 300 s to settle, 60000 ms of ended outages and 20 s of one still
// running, this gives 12:06:20. While an outage runs the deadline moves on with the clock, so a
// write not yet past it does not pass it.
QDateTime UnsettledWrites::settleDeadline(const UnsettledWrite& write) const
{
    // The write as the record holds it now (a copy taken earlier may lack the latest outage).
    const auto held = std::find_if(m_writes.begin(), m_writes.end(), [&write](const UnsettledWrite& w) { return w.id == write.id; });
    // A write that has left the record is judged by the copy's own figure.
    const qint64 unanswered = held != m_writes.end() ? held->unansweredMs : write.unansweredMs;
    return write.firstSent.addSecs(settleTime().count()).addMSecs(unanswered + outageSince(write.firstSent));
}

// The account and settle time that were set stay as they are, and no signal is sent.
void UnsettledWrites::removeAll()
{
    m_db->exec("DELETE FROM unsettled_writes");
    m_db->exec("DELETE FROM unsettled_write_claims");
    m_db->exec("DELETE FROM unsettled_write_follow_ups");
    m_writes.clear();
    m_claims.clear();
    m_followUps.clear();
    m_followUpAccounts.clear();
    m_lastDone.clear();
    m_unreachableSince.reset();
}

// The deadline itself already counts as past.
bool UnsettledWrites::isPastSettleTime(const UnsettledWrite& write) const
{
    return utcNow() >= settleDeadline(write);
}
