/*
 * Puts a management list together with its search field, refresh button and notice. The
 * constructor makes the parts, and fillScreen() places them in the screen, with this stacked
 * widget filling the space under them. From then on showBody() picks the loader, the empty page,
 * the list or the error view. The refresh button, the error view and the pull gesture all run the
 * same reload callback.
 */
#include "app/presentation/screens/catalogue/catalogue_list_page.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/state/kept_list.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The equal stretches above and below keep the symbol and its text at mid-height.
QWidget* emptyState(const QString& objectName, ManagementIcon symbol)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* icon = new QLabel;
    icon->setPixmap(iconFromPainter(96, [symbol](QPainter& p, const QRectF& box) {
                        ManagementTile::paintSymbol(p, symbol, box, QColor(150, 150, 150));
                    }).pixmap(96, 96));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(styledLabel(objectName + QStringLiteral("Text"), 16, QFont::Medium, QColor(Qt::gray),
                                  QStringLiteral("No display value.")),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

CatalogueListPage::CatalogueListPage(const QString& names, ManagementIcon emptySymbol, QWidget* list,
                                     OwnerRef<ConnectivityCubit> connectivity, std::function<void()> reload, QWidget* parent)
    : QStackedWidget(parent)
    , m_search(new QLineEdit)
    , m_refresh(appBarAction(names + QStringLiteral("Refresh"), QString(), paintedIcon(PaintedIcon::refresh, PosProductTile::kAccent, 24)))
    , m_notice(new StaleNotice(names + QStringLiteral("Notice")))
    , m_error(new CustomErrorWidget(std::move(connectivity), reload))
{
    // fillScreen() relies on this four-letter ending.
    setObjectName(names + QStringLiteral("Body"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    // The pages go in by ascending Page value so that index and enum stay equal; another order
    // would append or shift some of them. The first one in becomes current, so the loader shows
    // until showBody() is called.
    insertWidget(loadingPage, loading);
    insertWidget(emptyPage, emptyState(names + QStringLiteral("Empty"), emptySymbol));
    insertWidget(listPage, list);
    insertWidget(errorPage, m_error);
    connect(m_refresh, &QToolButton::clicked, this, [reload] { reload(); });
    // Comes last because it moves reload away; the error view and the button took their copies
    // before.
    new PullToRefresh({list}, std::move(reload), this);

    m_search->setObjectName(names + QStringLiteral("Search"));
    m_search->setPlaceholderText(Texts::search());
    m_search->setMinimumHeight(44);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128,128,128,0.45); border-radius: 22px;"
                                           " padding: 0 12px; font-size: 15px; }"));
    m_search->addAction(paintedIcon(PaintedIcon::search, PosProductTile::kAccent, 20), QLineEdit::LeadingPosition);
    m_search->installEventFilter(this);
}

// Call it once, on a screen that has no layout yet. The search field, the refresh button and the
// notice have no parent before this.
void CatalogueListPage::fillScreen(QWidget* screen, const QString& title, QList<QWidget*> extraActions)
{
    CustomAppBarOptions bar;
    // Cuts "Body" off again: "productsBody" gives "products", and the title is named
    // "productsTitle".
    bar.title = styledLabel(objectName().chopped(4) + QStringLiteral("Title"), 18, QFont::Bold, std::nullopt,
                            title);
    bar.actions = QList<QWidget*>{m_refresh} + extraActions;
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(screen, bar));
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 12);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    auto* noticeRow = new QVBoxLayout;
    noticeRow->setContentsMargins(16, 0, 16, 0);
    noticeRow->addWidget(m_notice);
    column->addLayout(noticeRow);
    column->addWidget(this, 1);
}

// Loading wins over empty, so a list still being read is not announced as holding nothing.
void CatalogueListPage::showBody(bool loading, bool empty)
{
    setCurrentIndex(loading ? loadingPage : empty ? emptyPage : listPage);
}

// empty only chooses the page offered as the normal one; keptListPage() settles from the state
// which page is shown.
void CatalogueListPage::showBody(const KeptListState& state, bool empty)
{
    setCurrentIndex(keptListPage(state, m_notice, m_error, loadingPage, errorPage, empty ? emptyPage : listPage));
}

bool CatalogueListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::MouseButtonPress) {
        // Focus comes first, as the input method serves the widget that has it.
        m_search->setFocus(Qt::MouseFocusReason);
        QGuiApplication::inputMethod()->show();
    }
    // The base returns false, so the press still reaches the field and places the cursor.
    return QStackedWidget::eventFilter(watched, event);
}
