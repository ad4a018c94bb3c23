/*
 * Builds the reply as a JSON object and returns it dumped as UTF-8 bytes.
 */
#include "support/sale_answers.h"

#include "app/data/models/record.h"

#include <QDateTime>

QByteArray recordedSaleAnswer(const QString& salesId, const QString& reference, const QString& date)
{
    rec::Json answer = rec::Json::object();
    answer["message"] = "Vente effectuee";
    answer["status"] = "01";
    answer["isSuccess"] = true;
    // Without a date the bytes change with the clock, so pass one when comparing whole answers.
    answer["transactionDate"] =
        rec::toStd(date.isEmpty() ? QDateTime::currentDateTime().toString(Qt::ISODateWithMs) : date);
    answer["reference"] = rec::toStd(reference);
    answer["resteTransaction"] = 0;
    answer["salesId"] = rec::toStd(salesId);
    return rec::dumpUtf8(answer);
}
