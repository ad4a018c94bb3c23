#pragma once

#include "app/data/models/record.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "support/private_cups_server.h"
#include "support/sell_screen_fixture.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// The selling screen of a seller who may print, on a manual clock, with a catalogue of one product
// (P-1) and no register session on the backend. The receipts it prints go to the raw queues of
// one private cupsd for the whole test program (startQueues in the suite's set-up): a ticket
// queue and an office queue, each on a loopback device the test reads.
class PrintingSellScreenFixture : public SellScreenFixture {
protected:
    static inline const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
    static inline const QString kCreate = kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");

    static void startQueues(const QString& ticketQueue, const QString& officeQueue);
    static void stopQueues();
    static TicketAndOfficeQueues& queues() { return *s_queues; }

    void SetUp() override;
    void TearDown() override;

    // Opens the main screen on its Sell tab once the catalogue is there.
    SellProductsScreen* open();
    SellProductsScreenState& state() { return screen->state(); }
    void settle();
    // One period of the pending-payment poll.
    void tick();
    int requestsTo(const QString& address) const;
    bool snackShows(const QString& text);

public:
    // The catalogue's product of that id ("Article " + id), sold by the unit, without picture.
    static rec::Json sellableProduct(const char* id);
    // The address of the backend's copy of a sale.
    static QString saleAddress(const QString& saleId);
    // The backend's copy of a sale of 5000: its last payment's status (none: no payment), fully
    // paid or not, what is left to pay.
    static QByteArray saleReply(const QString& saleId, std::optional<const char*> status, bool fullyPaid,
                                double remaining = 0);
    // A successful answer to a sale request, the sale recorded under salesId.
    static QByteArray createAnswer(const QString& salesId);
    static constexpr const char* kAnswerDate = "2024-03-05T09:30:00";

protected:

    // One unit of P-1 at 5000 sold with the type code, the backend recording it as salesId: "03"
    // as the first payment of a multi-payment sale (sent at once, 5000 handed over), "01" as a
    // mobile-money push.
    void sell(const QString& typeCode, const QString& salesId);

    SellProductsScreen* screen = nullptr;

private:
    static inline TicketAndOfficeQueues* s_queues = nullptr;
    std::chrono::milliseconds m_savedLimit{};
};
