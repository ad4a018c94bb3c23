#pragma once

// What the benchmarks of the offline sale queue share: where their files go, a queued cash sale
// as the selling screen writes it, and the bare durable insert of one sale with the SQLite C API
// that the queue's own figures are measured against.

#include "app/data/models/record.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The folder named by MERCHANT_BENCH_DIR, else the system's temporary folder; put it on the disk
// the application will use for a meaningful figure.
QString benchFolder();

// A cash sale of five lines, as the selling screen queues it (about 1.6 KB of JSON).
rec::Json realisticSale(int number);

// A file holding the queue's table in write-ahead-log mode with full sync, written through one
// prepared insert: each insert is durable when it returns. Any SQLite failure ends the program.
class BareQueueFile {
public:
    explicit BareQueueFile(const QString& path);
    ~BareQueueFile();
    BareQueueFile(const BareQueueFile&) = delete;
    BareQueueFile& operator=(const BareQueueFile&) = delete;

    qint64 insert(const QByteArray& payload);

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
};

} // namespace bench
