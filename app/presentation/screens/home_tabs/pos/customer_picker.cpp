/*
 * Turns a button into a customer lookup: a click opens a popup, typing restarts a pause timer, and
 * its timeout starts a coroutine that asks the API. showResults keeps the customers in m_results
 * and their names in the list model in the same order, so a clicked row serves as an index. choose
 * emits the customer but leaves the button's text alone; that changes through setCustomer.
 */
#include "app/presentation/screens/home_tabs/pos/customer_picker.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/utils/log_channels.h"
#include "app/utils/unawaited.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

QString fullName(const CustomerModel& customer)
{
    return customer.firstname + QStringLiteral(" ") + customer.name;
}

QIcon personIcon(const QColor& color)
{
    QPixmap pixmap(QSize(36, 36));
    // A new pixmap has undefined pixels, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(12, 4, 12, 12));
    p.drawRoundedRect(QRectF(6, 19, 24, 13), 6, 6);
    return QIcon(pixmap);
}

} // namespace

CustomerPicker::CustomerPicker(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("customerPicker"));
    setFixedHeight(45);
    setMinimumWidth(180);
    setCursor(Qt::PointingHandCursor);
    setIcon(personIcon(QColor::fromRgba(0xFFDC5D2A)));
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px; border: 1px solid rgba(128, 128, 128, 90);"
                                 " border-radius: 10px; }"));
    connect(this, &QPushButton::clicked, this, &CustomerPicker::openMenu);

    // The button owns the frame, while Qt::Popup makes it a separate window that closes on a press
    // outside.
    m_menu = new QFrame(this, Qt::Popup);
    m_menu->setObjectName(QStringLiteral("customerPickerMenu"));
    m_menu->setMaximumHeight(350);
    m_menu->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(m_menu);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setClearButtonEnabled(true);
    m_model = new QStringListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("customerResults"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_noResult = new QLabel(QStringLiteral("Aucun résultat"));
    m_noResult->setObjectName(QStringLiteral("customerNoResult"));
    m_noResult->setStyleSheet(QStringLiteral("QLabel { color: #E53935; }"));
    m_noResult->setAlignment(Qt::AlignCenter);
    column->addWidget(m_search);
    column->addWidget(m_list, 1);
    column->addWidget(m_noResult);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    // start() on a running timer begins the pause again, so a burst of typing leads to one search.
    connect(m_search, &QLineEdit::textEdited, &m_pause, qOverload<>(&QTimer::start));
    connect(&m_pause, &QTimer::timeout, this, [this] { unawaited(search(m_search->text())); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    setCustomer(std::nullopt);
    showResults({});
}

void CustomerPicker::setCustomer(const std::optional<CustomerModel>& customer)
{
    setText(customer ? fullName(*customer) : AppLocalizations::of().choose(QStringLiteral("Client"), QStringLiteral("Customer")));
    QPalette shade = palette();
    shade.setColor(QPalette::ButtonText, customer ? palette().color(QPalette::WindowText) : palette().color(QPalette::PlaceholderText));
    setPalette(shade);
}

void CustomerPicker::openMenu()
{
    // The popup is as wide as the button but at least 280: a 180 wide button still gets a 280 wide
    // menu.
    m_menu->setFixedWidth(std::max(width(), 280));
    m_menu->resize(m_menu->width(), 300);
    m_menu->move(mapToGlobal(QPoint(0, height())));
    m_menu->show();
    m_search->setFocus();
}

QCoro::Task<> CustomerPicker::search(QString term)
{
    // The number rises before the empty check, so clearing the field also outdates a request under
    // way. If search 1 answers after search 2 has begun, 1 differs from 2 and its answer is
    // dropped.
    const int number = ++m_searchNumber;
    if (term.isEmpty()) {
        showResults({});
        co_return;
    }
    QPointer<CustomerPicker> self(this);
    std::optional<std::vector<CustomerModel>> answer;
    try {
        answer = co_await ApiRequests::searchCustomerByPhoneOrLoyaltyCard(term);
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Customer search error: ") + QString::fromUtf8(error.what()));
    }
    // The picker can be destroyed during the wait, so self is tested before m_searchNumber is
    // read. After an exception answer is still empty, and the search ends like one without
    // matches.
    if (!self || number != m_searchNumber)
        co_return;
    showResults(answer.value_or(std::vector<CustomerModel>{}));
}

void CustomerPicker::showResults(std::vector<CustomerModel> customers)
{
    m_results = std::move(customers);
    QStringList names;
    for (const CustomerModel& customer : m_results)
        names << fullName(customer);
    m_model->setStringList(names);
    m_noResult->setVisible(m_results.empty());
    m_list->setVisible(!m_results.empty());
}

void CustomerPicker::choose(int row)
{
    if (row < 0 || row >= int(m_results.size()))
        return;
    // A copy, so the customer stays valid if a slot of customerChosen causes m_results to be
    // replaced.
    const CustomerModel customer = m_results[size_t(row)];
    m_menu->hide();
    emit customerChosen(customer);
}
