#pragma once

#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_delegate.h"

// The sales figures of one ticket type, painted by StatsTicketDelegate inside a list view: the
// name (two lines at most), "Quantité vendue : n", "Quantité restante : n" and the pill "Voir".
// A click on the row or on its pill opens the type's details (the view's clicked signal).
class StatsTicketTile {
public:
    static constexpr int kHeight = 82;
    static constexpr int kSpacing = 10;

    static QString soldText(const StatisticsTicketModel& ticket, const QString& language);
    static QString remainingText(const StatisticsTicketModel& ticket, const QString& language);
    // Where the pill is in a row's rectangle.
    static QRect showRect(const QRect& row, const QFont& font, const QString& language);

    static void paint(QPainter& painter, const QRect& rect, const StatisticsTicketModel& ticket, const QPalette& palette,
                      const QFont& font, bool hovered);
};

class StatisticsTicketListModel : public RecordListModel<StatisticsTicketModel> {
public:
    explicit StatisticsTicketListModel(QObject* parent = nullptr);
};

using StatsTicketDelegate = TileDelegate<StatsTicketTile, StatisticsTicketModel>;
