/*
 * Lets the user pick a customer from a button that opens a search panel inside the same window.
 * Results come from two sources: the full list, loaded when the panel opens and filtered at each
 * edit, and a backend search sent once typing pauses. Both end in showResults, which merges them
 * into m_results; the rows of the visible list are indexes into it. A choice closes the panel and
 * emits customerChosen, while the button's own text changes only through setCustomer. The
 * application-wide event filter is installed on opening and removed on closing.
 */
#include "app/presentation/screens/selling/customer_picker.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/customer_requests.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/log_channels.h"
#include "app/utils/unawaited.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWindowMargin = 8;

QString fullName(const CustomerModel& customer)
{
    return customer.firstname + QStringLiteral(" ") + customer.name;
}

QIcon personIcon(const QColor& color)
{
    QPixmap pixmap(QSize(36, 36));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(12, 4, 12, 12));
    p.drawRoundedRect(QRectF(6, 19, 24, 13), 6, 6);
    return QIcon(pixmap);
}

// Lower case without accents, so that "eloi" finds "Éloi".
QString folded(const QString& text)
{
    // Form D splits an accented letter into its base and a combining mark: "É" becomes "E" and an
    // accent, the accent is dropped and "e" remains. Letters that do not decompose, such as "œ",
    // stay as they are.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c.toLower();
    return plain;
}

// Makes phone numbers comparable whatever their separators: "06 12-34" gives "061234".
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

// Two empty ids do not count as the same customer, so records without an id are all kept in the
// merged list.
bool sameCustomer(const CustomerModel& a, const CustomerModel& b)
{
    return !a.customerid.isEmpty() && a.customerid == b.customerid;
}

} // namespace

// Names, in either order, and card references are compared folded and by substring. A blank term
// matches no one, as every text contains the empty string.
bool CustomerPicker::matches(const CustomerModel& customer, const QString& term)
{
    const QString wanted = folded(term.simplified());
    if (wanted.isEmpty())
        return false;
    if (folded(fullName(customer)).contains(wanted) || folded(customer.name + QStringLiteral(" ") + customer.firstname).contains(wanted))
        return true;
    // A phone typed with or without its spaces; two digits at least, so that a name with one
    // digit does not list every customer.
    const QString digits = digitsOf(term);
    // The size test lets through only terms made of digits and spaces. "06 12" has 5 characters
    // less 1 space and 4 digits, so it is compared with the phones; "+33 6" has 4 characters
    // besides the space but 3 digits, so it is not.
    if (digits.size() >= 2 && digits.size() == wanted.size() - wanted.count(QLatin1Char(' '))) {
        if (digitsOf(customer.tel1).contains(digits) || (customer.tel2 && digitsOf(*customer.tel2).contains(digits)))
            return true;
    }
    return std::any_of(customer.loyaltyCardAssignment.begin(), customer.loyaltyCardAssignment.end(),
                       [&](const LoyaltyCardAssignment& card) { return folded(card.loyaltycard.reference).contains(wanted); });
}

CustomerPicker::CustomerPicker(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("customerPicker"));
    setFixedHeight(45);
    setMinimumWidth(180);
    setCursor(Qt::PointingHandCursor);
    setIcon(personIcon(QColor::fromRgba(0xFFDC5D2A)));
    // The border shows the field at rest; the theme's ring replaces it under the keyboard focus.
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px; border-color: rgba(128, 128, 128, 90);"
                                 " border-width: 1px; border-radius: 10px; }"
                                 "QPushButton:focus { border-width: 2px; border-color: palette(window-text); }"));
    connect(this, &QPushButton::clicked, this, &CustomerPicker::openMenu);

    // The panel starts as a child of the button; openMenu moves it to the window.
    m_menu = new QFrame(this);
    m_menu->setObjectName(QStringLiteral("customerPickerMenu"));
    m_menu->setProperty("card", true);
    m_menu->setAttribute(Qt::WA_StyledBackground);
    m_menu->hide();
    auto* column = new QVBoxLayout(m_menu);
    column->setContentsMargins(10, 10, 10, 10);
    m_search = new QLineEdit;
    // A loyalty card's code may be scanned here to find its customer.
    WedgeScanRouter::markScanField(m_search);
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(38);
    // This filter turns Enter and the arrow keys into list actions while the focus stays in the
    // search field.
    m_search->installEventFilter(this);
    m_model = new QStringListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("customerResults"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setCursor(Qt::PointingHandCursor);
    m_noResult = new QLabel(Texts::noResult());
    m_noResult->setObjectName(QStringLiteral("customerNoResult"));
    // A search that found no one is an answer, not a fault: in the muted colour of a hint.
    m_noResult->setForegroundRole(QPalette::PlaceholderText);
    m_noResult->setAlignment(Qt::AlignCenter);
    column->addWidget(m_search);
    column->addWidget(m_list, 1);
    column->addWidget(m_noResult);
    // With the list hidden this spacer takes the free height and the search field stays at the
    // top.
    column->addStretch(0);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    // Emitted for the user's edits, not for setText. Local matches are refreshed at once, while
    // each edit restarts the single-shot timer, so the backend is asked once per pause and not per
    // key.
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        filterLocally();
        m_pause.start();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Cleared by its button or by code: nothing is listed any more.
        if (text.isEmpty()) {
            // Deleting the last character also passes through textEdited, which has just started
            // the timer; without this stop a search for nothing would follow.
            m_pause.stop();
            filterLocally();
        }
    });
    connect(&m_pause, &QTimer::timeout, this, [this] { unawaited(search(m_search->text())); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    setCustomer(std::nullopt);
    showResults();
}

CustomerPicker::~CustomerPicker()
{
    // qApp is null when the application object has already been destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    // The panel lives in the window while open: it goes with its field.
    if (m_menu && m_menu->parent() != this)
        delete m_menu.data();
}

// Only changes what the button shows and emits nothing, so it can be called from a customerChosen
// handler without a loop. Without a customer the caption takes the placeholder colour.
void CustomerPicker::setCustomer(const std::optional<CustomerModel>& customer)
{
    setText(customer ? fullName(*customer) : Texts::customer());
    QPalette shade = palette();
    shade.setColor(QPalette::ButtonText, customer ? palette().color(QPalette::WindowText) : palette().color(QPalette::PlaceholderText));
    setPalette(shade);
}

void CustomerPicker::openMenu()
{
    if (!m_menu)
        return;
    QWidget* host = window();
    // As a child of the button the panel would be clipped to its 45 pixels of height. The window
    // is looked up at each opening, in case the field has moved to another one.
    if (m_menu->parentWidget() != host)
        m_menu->setParent(host);
    placeMenu();
    m_menu->show();
    m_menu->raise();
    m_search->setFocus(Qt::PopupFocusReason);
    // Needed to see presses anywhere in the window and the window's resizes. Qt keeps a single
    // entry per filter object, so opening twice does not double it.
    qApp->installEventFilter(this);
    // Neither a list being loaded nor one already loaded is requested again.
    if (m_listState == ListState::notLoaded)
        unawaited(loadCustomers());
}

// Also called when the panel was not open, from hideEvent for instance. The filter and the pending
// Enter are therefore cleared before the early return; otherwise a late answer could choose a
// customer after the panel closed.
void CustomerPicker::closeMenu()
{
    qApp->removeEventFilter(this);
    m_chooseWhenFound = false;
    if (!m_menu || !m_menu->isVisible())
        return;
    // The window's focus, which it keeps while another window is active.
    const bool hadFocus = m_menu->isAncestorOf(m_menu->window()->focusWidget());
    m_menu->hide();
    if (hadFocus && isVisible())
        setFocus(Qt::PopupFocusReason);
}

// Works in the window's coordinates and keeps kWindowMargin free on each side. It runs at opening
// and again when the window is resized.
void CustomerPicker::placeMenu()
{
    QWidget* host = m_menu->parentWidget();
    const QRect room = host->rect().adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    const int width = std::min(std::max(this->width(), kMenuMinimumWidth), room.width());
    const QPoint fieldTop = mapTo(host, QPoint(0, 0));
    const int below = room.bottom() - (fieldTop.y() + height());
    const int above = fieldTop.y() - room.top();
    const int wanted = std::max(kMenuMaximumHeight, m_menu->minimumSizeHint().height());
    // Under the field when it fits there or when there is no more room above it.
    const bool under = below >= std::min(wanted, 220) || below >= above;
    const int height = std::max(0, std::min(kMenuMaximumHeight, under ? below : above));
    // The inner max keeps the upper bound from falling under the lower one, for which std::clamp
    // is undefined. In a window 400 wide a panel of 300 starts at 392 - 300 = 92 at most.
    const int x = std::clamp(fieldTop.x(), room.left(), std::max(room.left(), room.right() + 1 - width));
    const int y = under ? fieldTop.y() + this->height() + 2 : fieldTop.y() - 2 - height;
    m_menu->setGeometry(x, y, width, height);
}

QCoro::Task<> CustomerPicker::loadCustomers()
{
    // Set before the wait, so that reopening the panel meanwhile does not send a second request.
    m_listState = ListState::loading;
    QPointer<CustomerPicker> self(this);
    std::optional<std::vector<CustomerModel>> answer;
    try {
        answer = co_await CustomerRequests::getCustomers();
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Customer list error: ") + QString::fromUtf8(error.what()));
    }
    // The field may have been destroyed during the wait; no member may be touched before this
    // test.
    if (!self)
        co_return;
    // Without an answer the list is asked again when the panel opens next.
    m_listState = answer ? ListState::loaded : ListState::notLoaded;
    m_allCustomers = answer.value_or(std::vector<CustomerModel>{});
    // Applies the list to whatever was typed while it was loading.
    filterLocally();
}

void CustomerPicker::filterLocally()
{
    const QString term = m_search->text();
    m_localMatches.clear();
    for (const CustomerModel& customer : m_allCustomers)
        if (matches(customer, term))
            m_localMatches.push_back(customer);
    showResults();
}

// term is a copy, as the text in the field may change while the answer is awaited.
QCoro::Task<> CustomerPicker::search(QString term)
{
    // Numbers each search so that only the latest may deliver. If "ma" is search 1 and "mar"
    // search 2, a late answer to 1 finds the counter at 2 and is dropped. An empty term raises the
    // counter too and so discards a search still under way.
    const int number = ++m_searchNumber;
    if (term.isEmpty()) {
        m_searching = false;
        m_backendMatches.clear();
        m_backendTerm.clear();
        showResults();
        co_return;
    }
    m_searching = true;
    QPointer<CustomerPicker> self(this);
    std::optional<std::vector<CustomerModel>> answer;
    try {
        answer = co_await CustomerRequests::searchCustomerByPhoneOrLoyaltyCard(term);
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Customer search error: ") + QString::fromUtf8(error.what()));
    }
    if (!self || number != m_searchNumber)
        co_return;
    m_searching = false;
    // A failed search counts as one without finds, so the local matches remain listed.
    m_backendMatches = answer.value_or(std::vector<CustomerModel>{});
    m_backendTerm = term;
    showResults();
}

// Rebuilds the list from the current text, the local matches and the backend's finds. It also
// settles an Enter pressed before anything was listed, so it must run after each change of those.
void CustomerPicker::showResults()
{
    const QString term = m_search ? m_search->text() : QString();
    // The highlighted customer stays highlighted when a later answer adds others.
    const int highlighted = m_list->currentIndex().row();
    // Taken before m_results is replaced, because the row refers to the old results. The id finds
    // the customer again even if its row has changed.
    const QString keptId = highlighted >= 0 && highlighted < int(m_results.size()) ? m_results[size_t(highlighted)].customerid : QString();
    m_results.clear();
    if (!term.isEmpty()) {
        m_results = m_localMatches;
        // The backend's finds answer a text typed before: they join only while it still stands.
        if (m_backendTerm == term)
            for (const CustomerModel& found : m_backendMatches)
                if (std::none_of(m_results.begin(), m_results.end(), [&](const CustomerModel& c) { return sameCustomer(c, found); }))
                    m_results.push_back(found);
    }
    QStringList names;
    for (const CustomerModel& customer : m_results)
        names << fullName(customer);
    // Names go in the order of m_results, since choose takes a row as an index into it. Replacing
    // the strings resets the model and loses the current row, which is set again below.
    m_model->setStringList(names);
    if (!m_results.empty()) {
        const auto kept = std::find_if(m_results.begin(), m_results.end(),
                                       [&](const CustomerModel& c) { return !keptId.isEmpty() && c.customerid == keptId; });
        // If the kept customer is gone or had no id, the first row is highlighted, so Enter has a
        // row to take.
        m_list->setCurrentIndex(m_model->index(kept == m_results.end() ? 0 : int(kept - m_results.begin()), 0));
    }
    // Said once the typed text was searched (here and by the backend) and nothing came; nothing
    // is said before anything is typed.
    m_noResult->setVisible(m_results.empty() && !term.isEmpty() && !m_searching && !m_pause.isActive());
    m_list->setVisible(!m_results.empty());
    // An earlier Enter is carried out with the first find. If the search ended with none, the
    // branch below drops the request, so that later typing does not choose by itself.
    if (m_chooseWhenFound && !m_results.empty() && !m_pause.isActive()) {
        m_chooseWhenFound = false;
        choose(0);
    } else if (m_chooseWhenFound && !m_searching && !m_pause.isActive()) {
        m_chooseWhenFound = false;
    }
}

void CustomerPicker::choose(int row)
{
    if (row < 0 || row >= int(m_results.size()))
        return;
    // A copy, because closing the panel and the signal's receivers run before it is last used and
    // may lead to m_results being rebuilt. The panel closes first, so receivers find the focus
    // already given back.
    const CustomerModel customer = m_results[size_t(row)];
    closeMenu();
    emit customerChosen(customer);
}

void CustomerPicker::chooseHighlighted()
{
    if (!m_results.empty()) {
        const QModelIndex current = m_list->currentIndex();
        choose(current.isValid() ? current.row() : 0);
        return;
    }
    if (m_search->text().isEmpty())
        return;
    // Nothing listed yet for what was typed: look it up now and take the first find.
    m_chooseWhenFound = true;
    // Skips the rest of the typing pause. If the search is already under way, the flag alone is
    // enough: showResults acts on it when the answer comes.
    if (m_pause.isActive()) {
        m_pause.stop();
        unawaited(search(m_search->text()));
    }
}

void CustomerPicker::moveHighlight(int step)
{
    if (m_results.empty())
        return;
    // Stops at both ends without wrapping. With no current row (-1), Down gives 0 and Up gives -2,
    // which is raised to 0.
    const int row = std::clamp(m_list->currentIndex().row() + step, 0, int(m_results.size()) - 1);
    m_list->setCurrentIndex(m_model->index(row, 0));
}

// While the panel is open, the search field's events reach this method through the application's
// filter before the field's own. Returning true ends the delivery there, so a handled key acts
// once.
bool CustomerPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseHighlighted();
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    const bool open = m_menu && m_menu->isVisible();
    auto* widget = qobject_cast<QWidget*>(watched);
    // The panel is a child of the window and not of this button, so its widgets are recognised
    // through m_menu.
    const bool inside = widget && m_menu && (widget == m_menu || m_menu->isAncestorOf(widget));
    if (open && event->type() == QEvent::KeyPress && inside && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeMenu();
        return true;
    }
    if (open && event->type() == QEvent::Resize && watched == m_menu->parentWidget())
        placeMenu();
    // A press elsewhere closes the panel and still goes where it was made.
    if (open && event->type() == QEvent::MouseButtonPress && widget && !inside && widget != this && widget->window() == window())
        closeMenu();
    return QPushButton::eventFilter(watched, event);
}

void CustomerPicker::hideEvent(QHideEvent* event)
{
    // Hiding the field does not hide the panel, which belongs to the window once opened, so it is
    // closed here.
    closeMenu();
    QPushButton::hideEvent(event);
}
