/*
 * Builds the page that shows one sale through a replaceable factory. create() hands the sale to
 * whatever factory() holds, which at first is a plain page with the sale's reference and a back
 * button.
 */
#include "app/presentation/screens/other_screens/pos/sale_details_route.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* standInDetailsPage(const SaleHistoryModel& sale)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("saleDetailsScreen"));
    page->setAutoFillBackground(true);
    auto* back = new QPushButton(AppLocalizations::of().choose(QStringLiteral("Retour"), QStringLiteral("Back")));
    back->setObjectName(QStringLiteral("saleDetailsBackButton"));
    // The page is the connection's context, so the handler goes with it, and the page pops itself
    // without a result.
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        if (Navigator* navigator = Navigator::of(page))
            navigator->popRoute(page);
    });
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(styledLabel(QStringLiteral("saleDetailsReference"), 20, QFont::Bold, std::nullopt,
                                  QStringLiteral("Ref: ") + sale.reference),
                      0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

} // namespace

namespace SaleDetailsRoute {

// The reference is to one static object, so assigning to it changes every later create().
Factory& factory()
{
    static Factory current = standInDetailsPage;
    return current;
}

QWidget* create(const SaleHistoryModel& sale)
{
    // An empty std::function would throw when called, so it falls back to the plain page.
    const Factory& make = factory();
    return make ? make(sale) : standInDetailsPage(sale);
}

} // namespace SaleDetailsRoute
