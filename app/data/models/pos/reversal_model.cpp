/*
 * Reads a reversal from a backend map and writes it back under the same eight keys, so the result
 * of toMap can be given to fromMap. Only the amount is read as a number; the status and both dates
 * stay text and are not interpreted here. The fields are listed by hand in the reader, the writer,
 * the hash and the text form, so a new field has to be added in all four, while the defaulted ==
 * takes it in by itself.
 */
#include "app/data/models/pos/reversal_model.h"

ReversalModel ReversalModel::fromMap(const rec::Json& m)
{
    ReversalModel r;
    r.beneficiaryReversalId = rec::text(rec::at(m, "beneficiaryReversalId"));
    r.beneficiaryId = rec::text(rec::at(m, "beneficiaryId"));
    r.beneficiaryNumber = rec::text(rec::at(m, "beneficiaryNumber"));
    r.beneficiaryName = rec::text(rec::at(m, "beneficiaryName"));
    r.reversalAmount = rec::unsignedAmount(rec::at(m, "reversalAmount"));
    r.reversalstatus = rec::text(rec::at(m, "reversalstatus"));
    r.date = rec::text(rec::at(m, "date"));
    r.dateRevesal = rec::text(rec::at(m, "dateRevesal"));
    return r;
}

rec::Json ReversalModel::toMap() const
{
    rec::Json m = rec::Json::object();
    m["beneficiaryReversalId"] = rec::json(beneficiaryReversalId);
    m["beneficiaryId"] = rec::json(beneficiaryId);
    m["beneficiaryNumber"] = rec::json(beneficiaryNumber);
    m["beneficiaryName"] = rec::json(beneficiaryName);
    m["reversalAmount"] = rec::json(reversalAmount);
    m["reversalstatus"] = rec::json(reversalstatus);
    m["date"] = rec::json(date);
    m["dateRevesal"] = rec::json(dateRevesal);
    return m;
}

QString ReversalModel::toJson() const
{
    return rec::dump(toMap());
}

size_t ReversalModel::hashCode() const
{
    // Covers the same fields as ==. A field missing here would only cause more collisions, but
    // hashing something that == ignores would let equal reversals hash differently.
    return rec::hashAll(beneficiaryReversalId, beneficiaryId, beneficiaryNumber, beneficiaryName, reversalAmount,
                        reversalstatus, date, dateRevesal);
}

QString ReversalModel::toString() const
{
    return rec::TextForm("ReversalModel")
        .field("beneficiaryReversalId", beneficiaryReversalId)
        .field("beneficiaryId", beneficiaryId)
        .field("beneficiaryNumber", beneficiaryNumber)
        .field("beneficiaryName", beneficiaryName)
        .field("reversalAmount", reversalAmount)
        .field("reversalstatus", reversalstatus)
        .field("date", date)
        .field("dateRevesal", dateRevesal)
        .str();
}
