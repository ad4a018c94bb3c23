/*
 * Gives the benchmarks a folder, a sample sale as JSON and a small SQLite table to store it in.
 * The constructor sets up the file and prepares one statement, which insert() binds, steps and
 * resets on each call. Failures caught by check() print SQLite's message and abort, so callers get
 * no error value to handle.
 */
#include "benchmarks/support/durable_queue_insert.h"

#include <QDir>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// Lets SQLITE_DONE and SQLITE_ROW through too, because sqlite3_step reports success with them
// rather than with SQLITE_OK.
void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

} // namespace

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("MERCHANT_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

// Five lines of 2 at 3500 make the 35000 of Amount, so change these together. The product and sale
// ids are drawn afresh, so two calls with the same number still differ.
rec::Json realisticSale(int number)
{
    rec::Json lines = rec::Json::array();
    for (int line = 0; line < 5; ++line)
        lines.push_back({{"Productid", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                         {"Name", "Riz parfumé sac 5 kg " + std::to_string(line)},
                         {"Quantity", 2},
                         {"ProductAmount", 3500.0},
                         {"IsFromPos", true},
                         {"PromoPrice", nullptr},
                         {"WithConsigne", false}});
    // Pads with zeros to eight digits: 42 becomes 00000042.
    const std::string reference = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')).toStdString();
    return {{"transaction",
             {{"BeneficiaryId", "0b9d6c1e-5a43-4f57-9d0e-4c3b8f1e2a77"},
              {"Transactiontypecode", "03"},
              {"Amount", 35000.0},
              {"Reference", reference},
              {"Method", "Cash"},
              {"SalesId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
              {"Storagelocationid", "c2f1d0aa-8e7b-4d2c-b9a1-77f3e5d4c3b2"},
              {"SalesProducts", lines},
              {"TaxeCodes", rec::Json::array({"TVA18"})},
              {"IsGift", false},
              {"IsOffline", true},
              {"Referenceticket", reference}}},
            {"payment", rec::Json::object()},
            {"createdAt", "2024-03-01T14:05:09.123456"}};
}

BareQueueFile::BareQueueFile(const QString& path)
{
    const QByteArray file = path.toUtf8();
    check(sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), m_db);
    check(sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), m_db);
    // In WAL mode, FULL syncs the log at each commit; NORMAL would leave that to checkpoints, and
    // a power cut could lose the latest inserts.
    check(sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), m_db);
    // There is no IF NOT EXISTS: a path whose file already holds this table ends the program, so
    // each run needs a fresh file.
    check(sqlite3_exec(m_db,
                       "CREATE TABLE offline_sales_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "payload TEXT NOT NULL, created_at TEXT NOT NULL)",
                       nullptr, nullptr, nullptr),
          m_db);
    check(sqlite3_prepare_v2(m_db, "INSERT INTO offline_sales_queue (payload, created_at) VALUES (?1, ?2)", -1,
                             &m_insert, nullptr),
          m_db);
}

BareQueueFile::~BareQueueFile()
{
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
}

// No transaction is opened here, so each step commits on its own and pays for its own sync.
qint64 BareQueueFile::insert(const QByteArray& payload)
{
    sqlite3_bind_text(m_insert, 1, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_insert, 2, "2024-03-01T14:05:09.123", -1, SQLITE_STATIC);
    check(sqlite3_step(m_insert), m_db);
    // Makes the statement ready for the next call; binding to a stepped statement that was not
    // reset is refused.
    sqlite3_reset(m_insert);
    return sqlite3_last_insert_rowid(m_db);
}

} // namespace bench
