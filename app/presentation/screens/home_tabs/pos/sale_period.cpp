/*
 * Works out the date range of a sales period and builds the chips that select it. apply changes
 * the caller's two dates in place according to the filter, then cuts both to midnight. The chip's
 * style sheet and fitBoldText share the same font size and padding constants, so the measured
 * width follows the drawn one.
 */
#include "app/presentation/screens/home_tabs/pos/sale_period.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/utils/locale_format.h"

#include <QFontMetrics>
#include <QPushButton>

namespace SalePeriod {

const char* filterName(AllSales::SaleFilter filter)
{
    switch (filter) {
    case AllSales::SaleFilter::today: return "today";
    case AllSales::SaleFilter::thisWeek: return "thisWeek";
    case AllSales::SaleFilter::thisMonth: return "thisMonth";
    case AllSales::SaleFilter::custom: return "custom";
    }
    // Reached only by a value outside the four enumerators.
    return "today";
}

QString filterLabel(AllSales::SaleFilter filter)
{
    const AppLocalizations& l = AppLocalizations::of();
    switch (filter) {
    case AllSales::SaleFilter::today: return l.choose(QStringLiteral("Aujourd'hui"), QStringLiteral("Today"));
    case AllSales::SaleFilter::thisWeek: return l.choose(QStringLiteral("Cette semaine"), QStringLiteral("This week"));
    case AllSales::SaleFilter::thisMonth: return l.choose(QStringLiteral("Ce mois"), QStringLiteral("This month"));
    case AllSales::SaleFilter::custom: return l.choose(QStringLiteral("Personnalisé"), QStringLiteral("Custom"));
    }
    return {};
}

QDateTime startOfDay(const QDateTime& moment)
{
    // The day is the one moment itself shows, and the result is midnight of that day in local
    // time.
    return QDateTime(moment.date(), QTime(0, 0));
}

QString shortDate(const QDateTime& moment)
{
    return LocaleFormat::date(moment, QStringLiteral("yMd"));
}

namespace {

// A chip's text, its padding and its border; the selected chip's text is bold, so every chip is
// kept wide enough for its bold text.
constexpr int kChipFontPixels = 13;
constexpr int kChipPadding = 16;

// The first arg fills both uses of %1. The height is at least 20 + 2 * 6 padding + 2 * 1 border =
// 34, above twice the radius, 32.
QString chipStyle()
{
    // min-height keeps the chip at least twice its corner radius tall, or the corners stay square.
    return QStringLiteral("QPushButton { border: 1px solid rgba(127,127,127,90); border-radius: 16px; padding: 6px %2px;"
                          " min-height: 20px; font-size: %3px; background: transparent; }"
                          "QPushButton:checked { background: %1; color: white; font-weight: 700; border-color: %1; }")
        .arg(appColor.name())
        .arg(kChipPadding)
        .arg(kChipFontPixels);
}

} // namespace

void fitBoldText(QPushButton* chip)
{
    // The size and weight are set by hand to match the checked style, whatever font the chip
    // reports now. A text 60 wide in bold gives 60 + 32 padding + 2 for the borders + 4 extra =
    // 98.
    QFont bold = chip->font();
    bold.setPixelSize(kChipFontPixels);
    bold.setBold(true);
    chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chip->text()) + 2 * kChipPadding + 2 + 4);
}

QString dateFieldStyle()
{
    return QStringLiteral("QPushButton { border: 1px solid rgba(127,127,127,110); border-radius: 8px; padding: 8px 12px;"
                          " text-align: left; font-size: 13px; background: transparent; }");
}


void apply(Filter filter, const QDateTime& now, QDateTime& start, QDateTime& end)
{
    switch (filter) {
    case Filter::today:
        start = startOfDay(now);
        end = now;
        break;
    case Filter::thisWeek:
        // dayOfWeek() is 1 on Monday, so a Wednesday (3) goes back 2 days. The time of day is
        // still that of now and is removed after the switch.
        start = now.addDays(-(now.date().dayOfWeek() - 1));
        end = now;
        break;
    case Filter::thisMonth:
        start = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
        end = now;
        break;
    // start and end are read as well as written here, so the caller must pass in the dates chosen
    // earlier.
    case Filter::custom: break;
    }
    start = startOfDay(start);
    // end becomes the midnight that opens the last day, so it names that day and not the current
    // moment.
    end = startOfDay(end);
}

// The chip has no parent and no text yet; the caller places it, sets its text and then fits the
// width.
QPushButton* chip(const QString& objectName)
{
    auto* chip = new QPushButton;
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(chipStyle());
    return chip;
}

} // namespace SalePeriod
