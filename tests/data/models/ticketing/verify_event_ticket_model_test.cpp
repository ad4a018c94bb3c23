/*
 * Checks the two ends of a ticket check at the door: the body sent for a scanned reference and the
 * answer that comes back. The body is built from the reference and an optional session, and
 * missing session values become empty text. The answer works the other way, keeping missing
 * figures as empty optionals and writing them as null. Both are read back from their own text and
 * refuse values of the wrong kind.
 */
#include "app/data/models/ticketing/scan_ticket_response_model.h"
#include "app/data/models/ticketing/verify_event_ticket_model.h"

#include <gtest/gtest.h>

using rec::Json;

TEST(VerifyEventTicketModel, CheckInBodyCarriesEmptyTextForWhatTheSessionLacks)
{
    const ResultModel terminal = ResultModel::fromMap(Json::parse(R"({"terminalId": "T-7", "login": "awa"})"));
    const ResultModel noTerminal = ResultModel::fromMap(Json::parse(R"({"login": "awa"})"));
    struct Case {
        const char* name;
        // Empty when nobody is signed in, which differs from a session that merely has no terminal
        // id.
        std::optional<ResultModel> session;
        const char* body;
    };
    const Case cases[] = {
        {"full session", terminal, R"({"Reference":"TSL-QR-0001","TerminalId":"T-7","Merchand":"awa"})"},
        {"no terminal id", noTerminal, R"({"Reference":"TSL-QR-0001","TerminalId":"","Merchand":"awa"})"},
        {"signed out", std::nullopt, R"({"Reference":"TSL-QR-0001","TerminalId":"","Merchand":""})"},
    };
    for (const Case& c : cases) {
        // With a login but no terminal the body holds "" and "awa"; with no session both are "".
        // The three keys are present in each case, so the receiver sees one shape.
        const VerifyEventTicketModel checkIn = VerifyEventTicketModel::forSession("TSL-QR-0001", c.session);
        EXPECT_EQ(checkIn.toJson(), QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(VerifyEventTicketModel::fromJson(checkIn.toJson()), checkIn) << c.name;
    }
    EXPECT_EQ(VerifyEventTicketModel::forSession("R-1", terminal).toString(),
              QStringLiteral("VerifyEventTicket(reference: R-1, TerminalId: T-7, Merchand: awa)"));
    EXPECT_THROW((void)VerifyEventTicketModel::fromJson(QStringLiteral(R"({"Reference": 5})")), rec::TypeError);
}

TEST(ScanTicketResponseModel, OptionalFiguresStayAbsentAndWrongKindsFail)
{
    const ScanTicketResponseModel refused =
        ScanTicketResponseModel::fromJson(QStringLiteral(R"({"success": false, "message": "Ticket déjà utilisé"})"));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "Ticket déjà utilisé");
    // One present value would make the whole expression true, so false means that the four are all
    // absent. For an optional this tests presence, so a stored zero would count too.
    EXPECT_FALSE(refused.sellingPrice || refused.ticket || refused.firstValidationDate || refused.validationCount);
    EXPECT_EQ(refused.toJson(),
              QStringLiteral(R"({"success":false,"message":"Ticket déjà utilisé","sellingPrice":null,)"
                             R"("ticket":null,"firstValidationDate":null,"validationCount":null})"));

    // validationCount is given as 2.0 on purpose: a whole real is accepted as an integer and is
    // written back as 2.
    const Json full = Json::parse(R"({"success": true, "message": "Ticket valide", "sellingPrice": 5000,
        "ticket": "VIP", "firstValidationDate": "2024-06-01T20:10:00", "validationCount": 2.0})");
    const ScanTicketResponseModel accepted = ScanTicketResponseModel::fromMap(full);
    EXPECT_EQ(accepted.validationCount, 2);
    // The price keeps its kind, hence "sellingPrice: 5000" and not 5000.0 in the text form below.
    EXPECT_TRUE(accepted.sellingPrice->isInteger());
    EXPECT_EQ(ScanTicketResponseModel::fromJson(accepted.toJson()), accepted);
    EXPECT_EQ(accepted.toMap()["validationCount"], Json(2));
    EXPECT_EQ(accepted.toString(), QStringLiteral("ScanTicketResponseModel(success: true, message: Ticket valide, "
                                                  "sellingPrice: 5000, ticket: VIP, firstValidationDate: "
                                                  "2024-06-01T20:10:00, validationCount: 2)"));

    // A quoted "2" is refused even though 2.0 is accepted: the reader tolerates another kind of
    // number, not another kind of value.
    const char* bad[] = {
        R"({"validationCount": "2"})",
        R"({"sellingPrice": "5000"})",
        R"({"success": 1})",
        R"({"ticket": 3})",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)ScanTicketResponseModel::fromJson(QString::fromUtf8(text)), rec::TypeError) << text;
    // Text that cannot be parsed gives the format error, while the well-formed objects above give
    // the type error.
    EXPECT_THROW((void)ScanTicketResponseModel::fromJson(QStringLiteral("not json")), rec::FormatError);
}
