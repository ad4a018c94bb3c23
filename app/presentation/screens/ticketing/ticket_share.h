#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/presentation/components/ticket_invitation.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <vector>

// The share card of a sold ticket: its QR code (brand-coloured round eyes, black dots), the
// ticket name, the event dates and the invitation with the map-search link of the place.
QImage ticketShareCard(const TicketOrderDetailItemModel& ticket, const QString& language);

// Writes one card per ticket as "<new UUID>.png" into the share folder (on a worker thread) and
// hands them to the share sheet with the subject "Tickets Tessaly" (where the system shows
// nothing for them, context tells where they are); gives the files. Throws when a card cannot be
// written.
QCoro::Task<QStringList> shareSoldTickets(std::vector<TicketOrderDetailItemModel> tickets, QString language, QPointer<QWidget> context);
