#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

// What goes with a shared ticket: the invitation and the map-search link of the event's place.

// "<map service>/maps/search/?api=1&query=<lat>,<long>".
QString ticketMapLink(const TicketOrderDetailItemModel& ticket);

// "Salut, utilises ce code QR pour participer à l'événement.\nAdresse (Localisation): ", which
// the map link follows.
QString ticketInvitationLead(const QString& language);

// Draws the pictures and writes each as "<new UUID>.png" into the share folder, both on a worker
// thread; gives the files in order. Throws when a picture cannot be written.
QCoro::Task<QStringList> saveSharePictures(std::function<std::vector<QImage>()> draw);
