#pragma once

// The small vocabularies shared across the application. The text form of a value is
// "EnumName.valueName" (enumText); enumName gives the value's name alone.

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace enum_detail {
// Splits the stringised value list of MERCHANT_ENUM ("a, b, c") once.
QStringList splitNames(const char* list);
} // namespace enum_detail

template <typename E>
struct EnumInfo; // specialised by MERCHANT_ENUM

#define MERCHANT_ENUM(Name, ...)                                                          \
    enum class Name { __VA_ARGS__ };                                                      \
    template <>                                                                           \
    struct EnumInfo<Name> {                                                               \
        static constexpr const char* typeName = #Name;                                    \
        static const QStringList& names()                                                 \
        {                                                                                 \
            static const QStringList list = enum_detail::splitNames(#__VA_ARGS__);        \
            return list;                                                                  \
        }                                                                                 \
    };

template <typename E>
QString enumName(E value)
{
    return EnumInfo<E>::names().value(int(value));
}

template <typename E>
QString enumText(E value)
{
    return QString::fromLatin1(EnumInfo<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The value with this exact name, if any.
template <typename E>
std::optional<E> enumFromName(const QString& name)
{
    const int index = EnumInfo<E>::names().indexOf(name);
    return index < 0 ? std::nullopt : std::optional<E>(E(index));
}

template <typename E>
QList<E> enumValues()
{
    QList<E> values;
    for (int i = 0; i < EnumInfo<E>::names().size(); ++i)
        values << E(i);
    return values;
}

MERCHANT_ENUM(SaleDisplayStatus, notSynced, canceled, pendingCashIn, paymentPending, failed, credit, validated)
MERCHANT_ENUM(DeviceType, generic, landi, wiseeasy, zcs)
MERCHANT_ENUM(TpeRole, Caissier, Manager, Admin, Waiter, Kitchen, Vendeur)
MERCHANT_ENUM(PosScanType, product, fidelityCard)
MERCHANT_ENUM(LineTextAlign, left, center, right)
MERCHANT_ENUM(LineTextType, text, lineBreak, drawLine)
MERCHANT_ENUM(PosSaleType, normal, multiPayment, credit, gift, fidelityCard)
MERCHANT_ENUM(CardPaymentContext, ticket, sale)
MERCHANT_ENUM(PoSSortProductBy, name, sellingPrice, costPrice, quantity)
MERCHANT_ENUM(PosPaymentMethod, cash, gift, mobileMoney, card, other, fidelityCard)
MERCHANT_ENUM(TicketPaymentMethod, cash, mobileMoney, card)
MERCHANT_ENUM(PaidMode, cash, wallet, cardOrMobileMoney)
MERCHANT_ENUM(BeneficiaryType, restaurant, event, shopping, pos, gaz)
MERCHANT_ENUM(SortProductBy, name, price, status)
MERCHANT_ENUM(OrderStatus, pending, inProgress, ready, history)
MERCHANT_ENUM(ScreenSize, XS, S, M, L, XL)

// The merchant category code of a module kind, compared as text with the session's
// beneficiaryCatCode ("01" and "1" are two different codes): restaurant "01", event "300",
// shopping the empty text, pos "1", gaz "400".
QString beneficiaryCategoryCode(BeneficiaryType type);

// The integer code the backend exchanges under "PaidMode".
int paidModeValue(PaidMode mode);
// The first mode whose code is `code`; throws std::invalid_argument("Invalid value: <code>") otherwise.
PaidMode paidModeFromValue(qint64 code);
