#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class Clock;
class PosOfflineCashSaleCubit;

// The sale could be kept neither in the offline queue nor in the legacy list; `diskFull` when
// the queue found no room left on the disk.
class OfflinePersistFailed : public std::runtime_error {
public:
    explicit OfflinePersistFailed(bool full = false) : std::runtime_error("OFFLINE_PERSIST_FAILED"), diskFull(full) {}
    bool diskFull;
};

// Keeps a sale paid at the counter on this computer until the uploader sends it: one record in
// the offline queue (the holder's SQLite store), else in the legacy preference list
// "offLineCashSales". A sale counts as kept only once one of them is seen to hold it: the queue's
// row is durable, or the legacy list or the re-read queue lists its sale id or reference.
class CashSaleQueue {
public:
    static constexpr std::chrono::milliseconds firstAttemptLimit{12000};
    static constexpr std::chrono::milliseconds secondAttemptLimit{4000};
    static constexpr std::chrono::milliseconds refreshLimit{4000};
    static constexpr const char* notStoredMessage =
        "La vente offline n'a pas pu etre sauvegardee localement. Reessayez.";
    static constexpr const char* storedMessage = "Vente effectuee avec succes";
    // The same on a till that is online (the sale was not meant to wait for a connection), and
    // when the disk has no room left; in French, then in English.
    static constexpr const char* notStoredOnlineMessage =
        "La vente n'a pas pu être enregistrée sur cet ordinateur : rien n'a été vendu, le panier est conservé. Réessayez.";
    static constexpr const char* notStoredOnlineMessageEn =
        "The sale could not be saved on this computer: nothing was sold, the cart is kept. Try again.";
    static constexpr const char* diskFullMessage =
        "Le disque de cet ordinateur est plein : rien n'a été vendu, le panier est conservé. Libérez de la place, puis "
        "réessayez.";
    static constexpr const char* diskFullMessageEn =
        "This computer's disk is full: nothing was sold, the cart is kept. Free some space, then try again.";

    // A uniform draw over 0..99 999 999.
    using Draw = std::function<std::uint32_t()>;

    CashSaleQueue(PosOfflineCashSaleCubit& holder, Clock& clock);

    // Queues the sale (request and payment as they would have been sent, and the total the seller
    // was shown) under a new sale id and offline reference, and gives the local answer. Throws
    // OfflinePersistFailed when no place holds it (the caller tells the seller notStoredMessage).
    QCoro::Task<TransactionResponseModel> enqueueCashOffline(CreateTransactionModel request, DirectPaymentModel payment,
                                                             double shownTotal);

    // The queued record: "transaction" (the request marked offline, with the sale id and the
    // offline reference), "payment" (its map) and "createdAt" (local time, no zone).
    static rec::Json buildRecord(const CreateTransactionModel& request, const DirectPaymentModel& payment,
                                 const QString& salesId, const QString& reference, const QDateTime& createdAt);
    // The local answer of a kept sale.
    static TransactionResponseModel localAnswer(const QString& salesId, const QString& reference);

    // 8 digits, none of the references of the queued records: up to 501 draws, then the next
    // free number counting up from the last draw.
    static QString _generateUniqueOfflineReference8(const std::vector<rec::Json>& queued, Draw draw = {});
    // Appends the record to "offLineCashSales" unless a record of the same sale id or reference
    // is there; every record already there is kept. Never throws.
    static QCoro::Task<> _backupOfflineSaleLegacy(rec::Json record);

    // The record belongs to the sale of this id or offline reference.
    static bool payloadMatches(const rec::Json& record, const QString& salesId, const QString& reference);

private:
    QCoro::Task<bool> existsInLegacy(QString salesId, QString reference);
    QCoro::Task<bool> existsInQueue(QString salesId, QString reference);
    QCoro::Task<bool> attempt(rec::Json record, bool waitForPersist, std::chrono::milliseconds limit);

    PosOfflineCashSaleCubit& m_holder;
    Clock& m_clock;
    bool m_diskFull = false; // an attempt found no room left on the disk
};
