#pragma once

// A product, package or customer creation goes through the record of unsettled writes: a second
// identical creation would make the item twice, so while one whose reply was lost is being
// checked, no screen sends another of the same item. The target is what a second creation would
// duplicate: "product:new:<name>", "package:new:<label>", "customer:new:<phone digits>" (names in
// lower case, trimmed).
//
// Before the creation is sent, its list is read and the records that already are such an item are
// kept (by id); should the reply be lost, the item is looked for in a fresh list among the records
// that were not such an item before (see CreationLookUp): a product by its name and reference, a
// package by its label, a customer by phone and name. The record judges what a look-up finds:
// nothing found before the settle time is "not yet".

#include "app/data/writes/write_outcome.h"
#include "app/data/writes/unsettled_writes.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace CatalogueCreation {

// What identifies the item sent.
struct Sent {
    QString kind;      // UnsettledKind::productCreation, packageCreation or customerCreation
    QString name;      // the product's name, the package's label, the customer's family name
    QString reference; // the product's reference (empty for the others)
    QString phone;     // the customer's phone as sent (empty for the others)
    // The ids of the listed records that already were such an item before it was sent; none when
    // that list did not come (then a record found cannot be told from an earlier one).
    std::optional<QSet<QString>> matchingBefore;

    static Sent product(const QString& name, const QString& reference);
    static Sent package(const QString& label);
    static Sent customer(const QString& name, const QString& phone);

    // The record's target of the creation.
    QString target() const;

    rec::Json toIdentity() const;
    static Sent fromIdentity(const QString& kind, const rec::Json& identity);
};

// Reads the item's list and keeps in sent the ids of the records that already are such an item.
QCoro::Task<Sent> withListBefore(Sent sent);
// Looks the item up in a fresh list: found with the new record, absent, or no answer.
QCoro::Task<WriteLookUp<rec::Json>> lookUp(Sent sent);

// What became of a creation asked for.
struct Result {
    WriteOutcome outcome = WriteOutcome::unknown;
    std::optional<rec::Json> reply;        // the backend's answer, when it answered
    std::optional<UnsettledWrite> earlier; // nothing sent: that creation of the item is recorded
    std::optional<UnsettledWrite> write;   // sent, and still being checked
};

// The creation request, telling a refusal (absent) from no answer (unknown).
using Request = std::function<QCoro::Task<WriteLookUp<rec::Json>>()>;
// Whether an answer is a success.
using Succeeded = std::function<bool(const rec::Json&)>;

// Lists the items, enters the creation in the record, sends it, and settles it by its answer;
// without one, looks it up at once and lets the record judge. Sends nothing while a creation of
// the same item is recorded (earlier), or when the record cannot be written (notDone, no reply).
QCoro::Task<Result> send(Sent sent, Request request, Succeeded succeeded);

} // namespace CatalogueCreation
