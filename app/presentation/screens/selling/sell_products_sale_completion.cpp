// The last step of a sale on the selling screen: the active cart becomes one recorded sale
// (queued offline, or sent to the backend), then the screen starts the next sale while the
// receipt prints in the background.
#include "app/presentation/screens/selling/sell_products_screen_state.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/cash_sale_queue.h"
#include "app/presentation/screens/selling/offline_sales_uploader.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sale_request_normalizers.h"
#include "app/presentation/screens/selling/today_sales_cache.h"
#include "app/presentation/state/connectitivity_cubit.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>
#include <map>

namespace {

constexpr const char* kDefaultCartId = "active_cart";

QString genericError()
{
    return AppLocalizations::of().isFrench() ? QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.")
                                        : QStringLiteral("Something went wrong. Please try again.");
}

QString paymentInitialized()
{
    return AppLocalizations::of().isFrench() ? QStringLiteral("Paiement initialisé") : QStringLiteral("Payment initialized");
}

} // namespace

// ---- parts ------------------------------------------------------------------------------------

namespace {

// The part handed in, else the root registry's holder of that slot (none when not registered).
template <typename T>
T* partOr(T* given, const QWidget* owner, RootHolder slot)
{
    if (given)
        return given;
    RootRegistry* registry = RootRegistry::of(owner);
    if (!registry || !registry->isRegistered(slot))
        return nullptr;
    return &registry->get<T>();
}

} // namespace

PosOfflineCashSaleCubit* SellProductsScreenState::saleQueue() const
{
    return partOr(m_saleParts.queue, m_owner, RootHolder::posOfflineCashSaleCubit);
}

DoublePrintProvider* SellProductsScreenState::doublePrintHolder() const
{
    return partOr(m_saleParts.doublePrint, m_owner, RootHolder::doublePrintProvider);
}

ReceiptPrintService& SellProductsScreenState::receiptService() const
{
    return m_saleParts.receipts ? *m_saleParts.receipts : ReceiptPrintService::instance();
}

ConnectitivityCubit* SellProductsScreenState::saleConnectivity() const
{
    return partOr(m_saleParts.connectivity, m_owner, RootHolder::connectitivityCubit);
}

bool SellProductsScreenState::isOnline() const
{
    ConnectitivityCubit* connectivity = saleConnectivity();
    return !connectivity || connectivity->state();
}

void SellProductsScreenState::tell(const QString& text, MessageKind kind)
{
    if (!mounted())
        return;
    snackBar(m_owner, text, messageOptions(kind));
    emit messageShown(text, kind);
}

// ---- completing a sale ------------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::_makeSale(QString typeCode, QString method,
                                                 std::optional<DirectPaymentModel> payment, QString paymentRef)
{
    QPointer<SellProductsScreenState> self(this);
    // Only the mobile-money page hands a payment record; any other sale sends an empty one, never
    // the values an earlier customer's payment left behind.
    const DirectPaymentModel paymentRecord = payment.value_or(DirectPaymentModel{});
    // What the sale is made of, read once, now: while it is recorded the seller may pick the next
    // customer or press Sell again, and none of that may reach this sale's request or receipt.
    PosSaleType saleType = _saleType;
    const QString amountGiven = _amountGivenController;
    const QString loyaltyCard = _loyaltyCardController;
    const std::optional<CustomerModel> customer = _selectedCustomer;
    const QString customerNameTyped = _customerNameController;
    const std::optional<std::vector<TaxModel>> taxes = appliedTaxes;
    const QString receiptFooter = _receiptFooter;
    setState([this] { _isSubmitting = true; });
    const QDateTime attemptStart = QDateTime::currentDateTime();
    bool queued = false;
    try {
        PosCartManager* manager = _cartManager;
        if (!manager)
            throw std::runtime_error("no cart manager");
        PosCartNotifier& cart = manager->activeCart();
        const QString cartId = cart.id();
        const QPointer<PosCartNotifier> soldCart(&cart);
        const std::vector<SaleProduct> cartLines = cart.products();
        const double cartTotal = cart.bigTotal();
        // This cart's earlier sale got no answer and was not found: look it up again before
        // anything is sent, so that one tap never records the same sale twice.
        std::optional<TransactionResponseModel> recovered;
        if (_unansweredSale) {
            const UnansweredSale earlier = *_unansweredSale;
            recovered = co_await findUnansweredSale(earlier.typeCode, earlier.paymentRef, earlier.attempt);
            if (!self || !mounted())
                co_return;
            if (recovered) {
                // Finished as the sale that was sent: a multi-payment sale asks for its balance.
                typeCode = earlier.typeCode;
                method = earlier.method;
                paymentRef = earlier.paymentRef;
                saleType = earlier.saleType;
            } else {
                tell(AppLocalizations::of().isFrench()
                         ? QStringLiteral("La vente précédente de ce panier est toujours sans réponse : elle a peut-être "
                                          "été enregistrée. Vérifiez les ventes du jour avant de la vendre à nouveau.")
                         : QStringLiteral("This cart's earlier sale is still unanswered: it may have been recorded. "
                                          "Check today's sales before selling it again."),
                     MessageKind::failure);
                const bool again = co_await confirmSellingAgain();
                if (!self)
                    co_return;
                if (!again) {
                    setState([this] { _isSubmitting = false; });
                    co_return;
                }
            }
            forgetUnansweredSale();
        }
        std::vector<SaleProduct> requestLines = co_await _buildSalesProductsForApi(cartLines);
        if (!self || !mounted())
            co_return;
        DoublePrintProvider* doublePrintSetting = doublePrintHolder();
        const bool doublePrint = doublePrintSetting && doublePrintSetting->doubleImpression();

        CreateTransactionModel request;
        if (currentAuth) {
            request.beneficiaryId = currentAuth->beneficiaryId.value_or(QString());
            request.storageLocationId = currentAuth->storageLocationId.value_or(QString());
        }
        request.transactionTypeCode = typeCode;
        request.amount = saleType == PosSaleType::gift ? 0.0 : PaymentAmounts::carried(amountGiven, cartTotal);
        request.method = method;
        if (!paymentRef.isEmpty())
            request.paymentReference = paymentRef;
        if (!loyaltyCard.trimmed().isEmpty())
            request.loyaltyCardReference = loyaltyCard;
        if (customer)
            request.customerId = customer->customerid;
        request.salesProducts = cartLines;
        if (taxes)
            request.taxeCodes = TaxModel::codesOf(*taxes);
        request.isGift = saleType == PosSaleType::gift;
        setState([this, request] { _pendingTransaction = request; });

        CreateTransactionModel sent = _normalizeTransactionForApi(request.copyWith({.salesProducts = requestLines}));
        const DirectPaymentModel sentPayment = _normalizePaymentForApi(paymentRecord);

        std::optional<TransactionResponseModel> answer;
        const bool cashierSeller = _isCashierModeSeller();
        if (recovered) {
            answer = recovered;
            setState([this, answer] {
                _lastTransaction = answer;
                _lastReceipt.reset();
            });
        } else if (typeCode == QLatin1String("03") && saleType != PosSaleType::multiPayment && !cashierSeller) {
            queued = true;
            PosOfflineCashSaleCubit* queue = saleQueue();
            if (!queue)
                throw std::runtime_error("no offline sale queue");
            CashSaleQueue cashQueue(*queue, m_clock);
            try {
                TransactionResponseModel local = co_await cashQueue.enqueueCashOffline(sent, sentPayment);
                answer = local;
            } catch (const OfflinePersistFailed&) {
                if (self)
                    tell(AppLocalizations::of().choose(QString::fromUtf8(CashSaleQueue::notStoredMessage), QStringLiteral("The offline sale could not be saved on this device. Try again.")), MessageKind::failure);
                throw;
            }
            if (!self)
                co_return;
            setState([this, answer] {
                _lastTransaction = answer;
                _lastReceipt.reset();
            });
        } else if (cashierSeller && !isOnline()) {
            tell(AppLocalizations::of().choose(QString::fromUtf8(cashierOfflineMessage), QStringLiteral("A connection is required in cashier mode. The sale was not recorded.")), MessageKind::failure);
            setState([this] { _isSubmitting = false; });
            co_return;
        } else {
            // The guard around the request ends as the request's own time limit does: the backend
            // may hold the sale.
            std::optional<std::optional<TransactionResponseModel>> reply =
                co_await withTimeLimit(ApiRequests::createTransaction(sent, sentPayment), saleGuardLimit, m_clock);
            if (!self)
                co_return;
            answer = reply.value_or(std::nullopt);
            if (!answer) {
                // No answer is not a refusal: the backend may hold the sale.
                UnansweredSaleAttempt attempt{requestLines, cartTotal, attemptStart, signedInSellerNames()};
                std::optional<TransactionResponseModel> found = co_await findUnansweredSale(typeCode, paymentRef, attempt);
                if (!self)
                    co_return;
                if (!found) {
                    rememberUnansweredSale({.attempt = std::move(attempt),
                                            .cartLines = cartLines,
                                            .cartTotal = cartTotal,
                                            .typeCode = typeCode,
                                            .method = method,
                                            .paymentRef = paymentRef,
                                            .saleType = saleType});
                    tell(AppLocalizations::of().isFrench()
                             ? QStringLiteral("Aucune réponse du serveur : la vente a peut-être été enregistrée. "
                                              "Vérifiez les ventes du jour avant de payer à nouveau.")
                             : QStringLiteral("No answer from the server: the sale may have been recorded. "
                                              "Check today's sales before paying again."),
                         MessageKind::failure);
                    setState([this] { _isSubmitting = false; });
                    co_return;
                }
                answer = found;
            }
            if (!self)
                co_return;
            setState([this, answer] {
                _lastTransaction = answer;
                _lastReceipt.reset();
            });
        }

        if (!answer || !answer->isSuccess) {
            const QString message = answer && !answer->message.isEmpty() ? answer->message : genericError();
            tell(message, MessageKind::failure);
            setState([this] { _isSubmitting = false; });
            co_return;
        }
        if (!mounted())
            co_return;

        tell(typeCode == QLatin1String("01") ? paymentInitialized() : answer->message, MessageKind::success);
        if (typeCode == QLatin1String("01")) {
            const QString pendingId = answer->salesId;
            setState([this, pendingId] {
                _pendingSaleId = pendingId;
                _awaitingPayment = true;
            });
        }
        const double remaining = answer->saleHistoryDetail ? answer->saleHistoryDetail->remainingAmount.toDouble() : 0.0;
        if (saleType == PosSaleType::multiPayment && remaining > 0 && _multiPaymentMethod)
            _multiPaymentMethod(remaining, answer->salesId);

        co_await _creditPendingChange();
        if (!self)
            co_return;

        // This sale's receipt, from what the sale was made of.
        std::optional<QString> customerName = _buildCustomerDisplayName(customer);
        if (!customerName && !customerNameTyped.trimmed().isEmpty())
            customerName = customerNameTyped.trimmed();
        ReceiptSaleValues saleValues;
        saleValues.pendingSaleRequest = request;
        saleValues.amountText = amountGiven;
        saleValues.isGiftSale = saleType == PosSaleType::gift;
        saleValues.saleTotal = cartTotal;
        saleValues.saleTotalRounded = std::round(cartTotal);
        saleValues.loyaltyPointsEarned = _loyaltyPointsAdded;
        saleValues.loyaltyPointsCredited = _changeCreditedToCard;
        saleValues.selectedCustomer = customer;
        for (const SaleProduct& line : cartLines) {
            if (auto package = _cartPackageDetails.find(line.productId); package != _cartPackageDetails.end())
                saleValues.cartPackageDetails.insert(line.productId, package->second);
            if (auto service = _cartServicePackageDetails.find(line.productId); service != _cartServicePackageDetails.end())
                saleValues.cartServicePackageDetails.insert(line.productId, service->second);
        }
        saleValues.receiptFooter = receiptFooter;
        ReceiptPrintArgs printArgs;
        printArgs.answer = *answer;
        printArgs.amountDue = remaining;
        printArgs.receiptCustomerName = _resolveReceiptCustomerName(customer, *answer, customerName);
        ReceiptTicketData receipt = buildReceiptTicketData(saleValues, printArgs, receiptFooter);

        {
            // Only what this sale recorded leaves the cart: lines scanned or added while it was
            // being recorded belong to the next customer and stay.
            const QScopedValueRollback quietDisplay(_cartResetBySale, true);
            std::vector<SaleProduct> addedMeanwhile;
            if (soldCart) {
                soldCart->removeSoldLines(cartLines);
                addedMeanwhile = soldCart->products();
            }
            if (cartId != QLatin1String(kDefaultCartId)) {
                const bool wasActive = soldCart && soldCart == &manager->activeCart();
                manager->deleteCart(cartId);
                if (wasActive) {
                    manager->setDefaultAsActive();
                    manager->activeCart().setProducts(std::move(addedMeanwhile));
                }
            }
        }

        setState([this, customer] {
            // The customer sold to leaves, with their loyalty card and points; a customer picked
            // while the sale was recorded stays for the next sale, with their card.
            const bool sameCustomer = _selectedCustomer.has_value() == customer.has_value()
                                      && (!customer || _selectedCustomer->customerid == customer->customerid);
            if (sameCustomer) {
                _selectedCustomer.reset();
                _customerNameController.clear();
            }
            if (!_selectedCustomer) {
                _customerLoyaltyCard.reset();
                _customerLoyaltyPoints.reset();
            }
            _giftReasonController.clear();
            _loyaltyCardController.clear();
            _searchController.clear();
            _productSearchResults.clear();
            _selectedCategoryIndex = -1;
            _selectedCategoryCode.reset();
            _filteredProducts = ProductRows(posProducts.shared());
            _saleType = PosSaleType::normal;
            _loyaltyPointsAdded = 0;
            _changeCreditedToCard = false;
        });

        unawaited(_customerDisplay.showThankYou());
        unawaited([](Clock& clock, CustomerDisplayService& display) -> QCoro::Task<> {
            co_await clock.sleep(welcomeDelay);
            co_await display.showWelcome();
        }(m_clock, _customerDisplay));

        if (queued && isOnline()) {
            OfflineSalesUploader* uploader = m_saleParts.uploader;
            PosOfflineCashSaleCubit* queue = saleQueue();
            ConnectitivityCubit* connectivity = saleConnectivity();
            if (!uploader && queue && connectivity)
                uploader = &OfflineSalesUploader::shared(*queue, *connectivity);
            if (uploader)
                unawaited(uploader->_uploadOfflineSales());
        }
        if (typeCode != QLatin1String("01") && !queued) {
            const std::optional<SaleHistoryModel> detail = answer->saleHistoryDetail;
            const QString salesId = answer->salesId;
            unawaited([](std::optional<SaleHistoryModel> sale, QString id) -> QCoro::Task<> {
                TodaySalesCache cache;
                co_await cache._cacheSyncedSaleForToday(std::move(sale), std::move(id));
            }(detail, salesId));
        }
        if (typeCode != QLatin1String("01"))
            unawaited(printSaleReceipt(std::move(receipt), doublePrint));
    } catch (const OfflinePersistFailed&) {
        // The seller has been told that the sale was not kept; nothing to add over it.
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Sale error: %1\n").arg(QString::fromUtf8(error.what()));
        if (self)
            tell(genericError(), MessageKind::failure);
    }
    if (self)
        setState([this] { _isSubmitting = false; });
}

QCoro::Task<std::optional<TransactionResponseModel>>
SellProductsScreenState::findUnansweredSale(QString typeCode, QString paymentRef, UnansweredSaleAttempt attempt)
{
    if (typeCode == QLatin1String("01")) {
        if (paymentRef.isEmpty())
            co_return std::nullopt;
        std::optional<TransactionResponseModel> found = co_await ApiRequests::searchSaleByReference(paymentRef);
        if (found && found->isSuccess && !found->salesId.isEmpty())
            co_return found;
        co_return std::nullopt;
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const std::optional<std::vector<SaleHistoryModel>> report = co_await ApiRequests::getSalesReport(today, today);
    if (!report)
        co_return std::nullopt;
    const std::vector<SaleHistoryModel> candidates = salesMatchingAttempt(*report, attempt);
    if (candidates.size() != 1) {
        qWarning().noquote() << QStringLiteral("Unanswered sale: %1 matching sales in today's report, none taken")
                                    .arg(candidates.size());
        co_return std::nullopt;
    }
    const SaleHistoryModel& sale = candidates.front();
    TransactionResponseModel answer;
    answer.isSuccess = true;
    answer.status = sale.statusCode;
    answer.message = AppLocalizations::of().isFrench() ? QStringLiteral("Vente enregistrée.")
                                                  : QStringLiteral("Sale recorded.");
    answer.transactionDate = sale.date;
    answer.reference = sale.reference;
    answer.salesId = sale.saleId;
    answer.saleHistoryDetail = sale;
    co_return answer;
}

void SellProductsScreenState::rememberUnansweredSale(UnansweredSale sale)
{
    forgetUnansweredSale();
    // Lines scanned for the next customer while the sale was on its way make another cart.
    if (!_cartManager || !sameSoldLines(_cartManager->activeCart().products(), sale.cartLines))
        return;
    _unansweredSale = std::move(sale);
    m_unansweredSaleWatch = connect(_cartManager, &PosCartManager::changed, this, [this] {
        if (_unansweredSale && _cartManager
            && (!sameSoldLines(_cartManager->activeCart().products(), _unansweredSale->cartLines)
                || std::abs(_cartManager->activeCart().bigTotal() - _unansweredSale->cartTotal) > 0.005))
            forgetUnansweredSale();
    });
}

void SellProductsScreenState::forgetUnansweredSale()
{
    _unansweredSale.reset();
    QObject::disconnect(m_unansweredSaleWatch);
}

QCoro::Task<bool> SellProductsScreenState::confirmSellingAgain()
{
    Navigator* navigator = m_owner ? Navigator::of(m_owner) : nullptr;
    if (!navigator)
        co_return false;
    const AppLocalizations& words = AppLocalizations::of();
    auto* box = new AlertDialogBox(words.choose(QStringLiteral("Vendre à nouveau ?"), QStringLiteral("Sell again?")),
                                   words.choose(QStringLiteral("La vente précédente de ce panier a peut-être été enregistrée : "
                                                               "la vendre à nouveau peut la compter deux fois. Vendre quand même ?"),
                                                QStringLiteral("This cart's earlier sale may have been recorded: selling it "
                                                               "again may count it twice. Sell anyway?")));
    box->setObjectName(QStringLiteral("sellAgainDialog"));
    QPushButton* no = box->addAction(words.choose(QStringLiteral("Non"), QStringLiteral("No")), QStringLiteral("sellAgainNo"));
    QPushButton* yes = box->addAction(words.choose(QStringLiteral("Vendre à nouveau"), QStringLiteral("Sell again")),
                                      QStringLiteral("sellAgainYes"));
    // Enter and the focus keep the safe choice: selling again is chosen knowingly.
    box->setDefaultAction(no);
    co_return co_await askYesOrNo(navigator, box, no, yes);
}

// ---- which sale of today is the unanswered one --------------------------------------------------
namespace {

constexpr double kSoldQuantityTolerance = 1e-6;

// Quantities by product id: the same product on two lines counts once, summed.
std::map<QString, double> soldQuantitiesOf(const std::vector<SaleProduct>& lines)
{
    std::map<QString, double> out;
    for (const SaleProduct& line : lines)
        out[line.productId.trimmed()] += line.quantity.toDouble();
    return out;
}

std::map<QString, double> soldQuantitiesOf(const std::vector<SoldProductModel>& lines)
{
    std::map<QString, double> out;
    for (const SoldProductModel& line : lines)
        out[line.productId.trimmed()] += line.quantity.toDouble();
    return out;
}

bool sameSoldQuantities(const std::map<QString, double>& a, const std::map<QString, double>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || std::abs(left->second - right->second) > kSoldQuantityTolerance)
            return false;
    }
    return true;
}

bool soldBySeller(const SaleHistoryModel& sale, const QStringList& sellerNames)
{
    const QString seller = sale.sellerName.value_or(QString()).trimmed();
    if (seller.isEmpty() || sellerNames.isEmpty())
        return true; // the report does not say
    return sellerNames.contains(seller, Qt::CaseInsensitive);
}

} // namespace

std::vector<SaleHistoryModel> salesMatchingAttempt(const std::vector<SaleHistoryModel>& report,
                                                   const UnansweredSaleAttempt& attempt)
{
    const std::map<QString, double> sent = soldQuantitiesOf(attempt.lines);
    const QDateTime earliest = attempt.since.addSecs(-1);
    std::vector<SaleHistoryModel> out;
    for (const SaleHistoryModel& sale : report) {
        const std::optional<QDateTime> date = rec::parseIsoDate(sale.date);
        if (!date || *date < earliest || std::abs(sale.totalAmount.toDouble() - attempt.total) > 0.005)
            continue;
        if (sale.salesProducts.empty() || !sameSoldQuantities(soldQuantitiesOf(sale.salesProducts), sent))
            continue;
        if (soldBySeller(sale, attempt.sellerNames))
            out.push_back(sale);
    }
    return out;
}

bool sameSoldLines(const std::vector<SaleProduct>& a, const std::vector<SaleProduct>& b)
{
    return sameSoldQuantities(soldQuantitiesOf(a), soldQuantitiesOf(b));
}

QStringList signedInSellerNames()
{
    QStringList names;
    if (!currentAuth)
        return names;
    const QString first = currentAuth->firstName.value_or(QString()).trimmed();
    const QString last = currentAuth->lastName.value_or(QString()).trimmed();
    const QString login = currentAuth->login.value_or(QString()).trimmed();
    for (const QString& name : {first, login, (first + QLatin1Char(' ') + last).trimmed()}) {
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

// ---- background receipt -----------------------------------------------------------------------

QCoro::Task<> SellProductsScreenState::printSaleReceipt(ReceiptTicketData data, bool doublePrint)
{
    QPointer<SellProductsScreenState> self(this);
    bool printed = false;
    try {
        auto tellRecorded = [self](const QString& text) {
            if (self)
                self->tell(text, MessageKind::success);
        };
        if (_blockPrintForCashierModeSeller(tellRecorded, QStringLiteral("Vente enregistrée."))) {
            emit saleReceiptFinished(false);
            co_return;
        }
        if (_offerPrinterSetupIfNeeded) {
            co_await _offerPrinterSetupIfNeeded();
            if (!self)
                co_return;
        }
        ReceiptPrintService& service = receiptService();
        auto onNotConfigured = [self, sheetReceipt = data] {
            if (!self)
                return;
            self->tell(AppLocalizations::of().choose(QString::fromUtf8(noPrinterMessage), QStringLiteral("No Windows printer is set up. Set one up before printing.")), MessageKind::standard);
            self->setState([s = self.data(), &sheetReceipt] {
                s->_lastReceipt = sheetReceipt;
                s->_showPrinterSheet = true;
            });
        };
        printed = co_await service.printReceipt(m_owner, std::move(data), doublePrint, onNotConfigured);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Print error (background): " << error.what();
    }
    if (self)
        emit saleReceiptFinished(printed);
}

// ---- customer display and status --------------------------------------------------------------

std::optional<QString> SellProductsScreenState::_buildCustomerDisplayName(const std::optional<CustomerModel>& customer)
{
    if (!customer)
        return std::nullopt;
    const QString name = (customer->firstname.trimmed() + QLatin1Char(' ') + customer->name.trimmed()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void SellProductsScreenState::_updateCustomerDisplay(const PosCartNotifier& cart)
{
    std::map<QString, rec::Number> quantities;
    for (const SaleProduct& line : cart.products())
        quantities[line.productId] = line.quantity;
    if (_cartResetBySale) {
        // The sale's thank-you frame follows; the welcome comes after it.
    } else if (!cart.products().empty()) {
        for (const SaleProduct& line : cart.products()) {
            auto shown = _displayedQuantities.find(line.productId);
            const double before = shown == _displayedQuantities.end() ? 0.0 : shown->second.toDouble();
            if (line.quantity.toDouble() > before) {
                const double unit = line.promoPrice ? *line.promoPrice : line.productAmount;
                unawaited(_customerDisplay.showAddedItemDetails(line.name, int(std::lround(line.quantity.toDouble())), unit));
                break;
            }
        }
    } else if (_selectedCustomer) {
        unawaited(_customerDisplay.showWelcomeWithCustomer(_selectedCustomer->firstname));
    } else {
        unawaited(_customerDisplay.showWelcome());
    }
    _displayedQuantities = std::move(quantities);
}

QString SellProductsScreenState::_saleStatusSignature(const std::optional<SaleHistoryModel>& sale)
{
    if (!sale)
        return QStringLiteral("null");
    const QString status = sale->beneficiaryTransactions.empty() ? QString()
                                                                 : sale->beneficiaryTransactions.back().transactionstatus;
    return status + QLatin1Char('|') + (sale->isFullyPaid ? QStringLiteral("true") : QStringLiteral("false"))
        + QLatin1Char('|') + sale->remainingAmount.toString();
}
