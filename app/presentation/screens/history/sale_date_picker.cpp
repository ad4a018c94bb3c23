/*
 * Asks the user for one day between two limits and hands it back asynchronously. pick first looks
 * at the shared picker function; when that is empty, it builds a calendar dialog, shows it through
 * the Navigator found from the context widget and waits for its route to close. The buttons close
 * that route, and the value carried with the close becomes the result.
 */
#include "app/presentation/screens/history/sale_date_picker.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

namespace {

QCoro::Task<std::optional<QDate>> calendarDialog(QWidget* context, QDate initial, QDate first, QDate last,
                                                 std::optional<QLocale> locale)
{
    Navigator* navigator = Navigator::of(context);
    // With no navigator there is nowhere to show the dialog, so the caller gets the same answer as
    // for a dismissal.
    if (!navigator)
        co_return std::nullopt;
    const AppLocalizations& l = AppLocalizations::of();
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("saleDatePickerCalendar"));
    calendar->setLocale(locale.value_or(QLocale(l.isFrench() ? QLocale::French : QLocale::English)));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // A start day outside the limits moves to the nearest one. The limits must be in order, first
    // no later than last, as std::clamp requires.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setMinimumSize(340, 260);
    auto* box = new AlertDialogBox(std::nullopt, calendar);
    box->setObjectName(QStringLiteral("saleDatePicker"));
    QPushButton* cancel = box->addAction(Texts::cancel(),
                                         QStringLiteral("saleDatePickerCancel"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("saleDatePickerOk"), appColor);
    // The box is also the connection's context, so the handler goes with it. The navigator is
    // looked up again at the click rather than kept from the opening.
    QObject::connect(cancel, &QPushButton::clicked, box, [box] {
        if (Navigator* owner = Navigator::of(box))
            owner->popRoute(box);
    });
    QObject::connect(ok, &QPushButton::clicked, box, [box, calendar] {
        if (Navigator* owner = Navigator::of(box))
            owner->popRoute(box, calendar->selectedDate());
    });
    const QVariant chosen = co_await navigator->showModal(box, RouteKind::dialog);
    // Only OK sends a date along; a close without a value means that no day was chosen.
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toDate();
}

} // namespace

namespace SaleDatePicker {

Picker& picker()
{
    // One instance for the whole program, empty at first. It is returned by reference so that a
    // caller can replace it, and it stays replaced until it is set empty again.
    static Picker current;
    return current;
}

QCoro::Task<std::optional<QDate>> pick(QWidget* context, QDate initial, QDate first, QDate last, std::optional<QLocale> locale)
{
    // A picker put in place takes no locale, so that argument matters only to the calendar dialog.
    if (picker())
        co_return co_await picker()(context, initial, first, last);
    co_return co_await calendarDialog(context, initial, first, last, std::move(locale));
}

} // namespace SaleDatePicker
