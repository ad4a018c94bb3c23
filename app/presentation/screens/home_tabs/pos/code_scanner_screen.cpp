/*
 * Shows camera frames, reads codes from them and acts on the first usable one. onFrame() refreshes
 * the preview, cuts out the scan window and decodes it on a pool thread; the result returns to the
 * GUI thread, where _handleBarcode() decides and _closeScanner() ends the page. Three flags steer
 * this: m_decoding while a picture is being read, m_busy while a code is handled, and m_closing
 * once the page is leaving, which is never undone. The page's members and widgets are touched on
 * the GUI thread alone.
 */
#include "app/presentation/screens/home_tabs/pos/code_scanner_screen.h"

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/scanner_controls.h"
#include "app/presentation/components/scanner_overlay.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/scanner/barcode_decoder.h"
#include "app/services/scanner/barcode_matching.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString tr2(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

// Where a picture of frameSize is drawn in a view of viewSize: scaled to fit, top centre.
QRectF fittedFrame(const QSizeF& frameSize, const QSizeF& viewSize)
{
    if (frameSize.isEmpty())
        return {};
    // The smaller ratio keeps the whole picture visible. A 1280x720 frame in a 400x600 view gives
    // min(0.3125, 0.833), so it is drawn 400x225 at the top; a 720x1280 frame is drawn 337.5x600,
    // starting at x = 31.25.
    const qreal scale = std::min(viewSize.width() / frameSize.width(), viewSize.height() / frameSize.height());
    const QSizeF shown = frameSize * scale;
    return QRectF(QPointF((viewSize.width() - shown.width()) / 2, 0), shown);
}

// The camera picture with the scan window drawn over it.
class CameraView final : public QWidget {
public:
    // The view keeps a reference, not a copy, so the image must outlive its painting. The page
    // passes its m_lastFrame, and a new frame shows after an assignment and update().
    explicit CameraView(const QImage& frame, QWidget* parent = nullptr) : QWidget(parent), m_frame(frame)
    {
        setObjectName(QStringLiteral("cameraView"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // The picture and the overlay are combined on a layer of their own, so the overlay's
        // painting does not act on the black background beneath.
        QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the layer is drawn to the widget.
            QPainter onLayer(&layer);
            onLayer.drawImage(fittedFrame(m_frame.size(), size()), m_frame);
            ScannerOverlay(ScannerOverlay::scanWindowFor(size()), 15).paint(onLayer, size());
        }
        painter.drawImage(0, 0, layer);
    }

private:
    const QImage& m_frame;
};

} // namespace

CodeScannerScreen::CodeScannerScreen(PosScanType scanType, QWidget* parent)
    : QWidget(parent), m_scanType(scanType), m_source(CameraFrameSource::create())
{
    setObjectName(QStringLiteral("codeScannerScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#codeScannerScreen { background: black; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(tr2("Scanner", "Scan"));
    title->setObjectName(QStringLiteral("codeScannerTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    CustomAppBarOptions options;
    options.title = title;
    options.isTransparent = true;
    column->addWidget(customAppBar(this, options));
    m_body = new QStackedWidget;
    // m_lastFrame is still null here, so the view paints plain black until the first frame
    // arrives.
    m_cameraView = new CameraView(m_lastFrame);
    m_body->addWidget(m_cameraView);
    column->addWidget(m_body, 1);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("scannerBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#scannerBottomBar { background: black; }"));
    bar->setFixedHeight(80);
    auto* row = new QHBoxLayout(bar);
    m_label = new ScannedBarcodeLabel;
    row->addWidget(m_label, 1);
    column->addWidget(bar);

    // Returning here leaves the signals unconnected, so a change of application state does not try
    // to start the source.
    if (!m_source->isAvailable()) {
        showFailure(CameraFrameSource::Failure::unsupported, {});
        return;
    }
    connect(m_source.get(), &CameraFrameSource::frameArrived, this, &CodeScannerScreen::onFrame);
    connect(m_source.get(), &CameraFrameSource::failed, this, &CodeScannerScreen::showFailure);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Without this check, returning to the application while the page is closing would start
        // the camera again.
        if (m_closing)
            return;
        if (state == Qt::ApplicationActive)
            m_source->start();
        else
            m_source->stop();
    });
    // Starting after the connections means that no early frame or failure is missed.
    m_source->start();
}

// This also stops the camera when the page is left without a code, a path that does not go through
// _closeScanner().
CodeScannerScreen::~CodeScannerScreen()
{
    if (m_source)
        m_source->stop();
}

QCoro::Task<std::optional<QString>> CodeScannerScreen::scan(QWidget* context, PosScanType scanType)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    // context is used before this wait only, as it may be gone when the page closes.
    const QVariant result = co_await navigator->push(new CodeScannerScreen(scanType));
    const QString code = result.toString();
    // A page closed after adding a product returns an empty QVariant, whose text is empty, and so
    // ends here as no code.
    if (code.isEmpty())
        co_return std::nullopt;
    co_return std::optional<QString>(code);
}

QRectF CodeScannerScreen::scanWindow() const
{
    return ScannerOverlay::scanWindowFor(m_cameraView->size());
}

// Only the body changes page; the app bar and the bottom bar stay in place.
void CodeScannerScreen::showFailure(CameraFrameSource::Failure failure, const QString& detail)
{
    auto* panel = new ScannerErrorWidget(failure, detail);
    m_body->addWidget(panel);
    m_body->setCurrentWidget(panel);
}

void CodeScannerScreen::onFrame(const QImage& frame)
{
    m_lastFrame = frame;
    m_cameraView->update();
    // The preview has already been updated, so it keeps moving during a decode. Frames arriving
    // meanwhile are shown but not queued for reading.
    if (m_busy || m_closing || m_decoding)
        return;
    // Only the part of the picture under the scan window is read.
    const QRectF shown = fittedFrame(frame.size(), m_cameraView->size());
    if (shown.isEmpty())
        return;
    const qreal scale = shown.width() / frame.width();
    const QRectF window = scanWindow().translated(-shown.topLeft());
    // This maps the window from view to frame pixels. At scale 0.3125 with the picture at the
    // origin, a window at (100, 50) sized 200x100 becomes a crop at (320, 160) sized 640x320.
    // toAlignedRect() rounds outwards and the window may reach past the picture, hence the
    // intersection.
    const QRect crop = QRectF(window.topLeft() / scale, window.size() / scale).toAlignedRect().intersected(frame.rect());
    if (crop.isEmpty())
        return;
    m_decoding = true;
    QPointer<CodeScannerScreen> self = this;
    // The worker gets its own copy of the crop, independent of later frames. It carries self along
    // without dereferencing it, because the page may be destroyed on the GUI thread at any moment.
    QThreadPool::globalInstance()->start([self, picture = frame.copy(crop)] {
        const std::optional<QString> code = BarcodeDecoder::decode(picture);
        // qApp as the target brings the result back to the GUI thread and exists even if the page
        // has gone; only there is self checked and used.
        QMetaObject::invokeMethod(qApp, [self, code] {
            if (!self)
                return;
            // The flag is cleared whether or not a code was found, otherwise reading would stop
            // after the first picture without one.
            self->m_decoding = false;
            if (code)
                self->_handleBarcode(code->trimmed());
        });
    });
}

void CodeScannerScreen::_handleBarcode(const QString& code)
{
    // onFrame() made the same check, but the page may have begun closing while the picture was
    // being decoded.
    if (m_busy || m_closing)
        return;
    m_busy = true;
    m_label->showCode(code);
    if (code.isEmpty()) {
        qCInfo(appLog).noquote() << QStringLiteral("Code-barres non valide ou de type non supporté");
        // Each path that keeps the page open must clear m_busy, or later frames would no longer be
        // read.
        m_busy = false;
        return;
    }
    // Other scan types need no catalogue: the code itself is the page's result.
    if (m_scanType != PosScanType::product) {
        _closeScanner(code);
        return;
    }
    if (posProducts.empty()) {
        m_busy = false;
        return;
    }
    const std::optional<ProductModel> product = BarcodeMatching::findProduct(posProducts, code);
    if (!product) {
        snackBar(this, tr2("Aucun produit trouvé.", "No products found."));
        CustomAudioHandler::instance().play(QStringLiteral("beep"));
        m_busy = false;
        return;
    }
    RootRegistry* registry = RootRegistry::of(this);
    if (registry && registry->isRegistered(RootHolder::posCartManager)) {
        PosCartNotifier& cart = registry->get<PosCartManager>().activeCart();
        const auto& lines = cart.products();
        // The cart line is matched by product id, not by the scanned text.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const SaleProduct& l) { return l.productId == product->productId; });
        if (line == lines.end()) {
            SaleProduct added = PosSellProductSteps::lineOf(*product);
            // A discount price of 750 becomes the line's amount, while 0 keeps the one set by
            // lineOf().
            if (product->discountPrice.toDouble() > 0)
                added.productAmount = product->discountPrice.toDouble();
            cart.addProduct(added);
            SnackBarOptions brand;
            brand.bgColor = QColor(0xDC, 0x5D, 0x2A);
            brand.textColor = Qt::white;
            snackBar(this, tr2("Produit ajouté au panier", "Product added to cart"), brand);
        } else {
            // The iterator distance is the line's index: the third line gives 2, and its quantity
            // goes up by one.
            cart.updateProduct(int(line - lines.begin()), line->quantity + rec::Number(1));
            snackBar(this, tr2("Quantité mise à jour", "Quantity updated"));
        }
    }
    _closeScanner();
}

void CodeScannerScreen::_closeScanner(const std::optional<QString>& result)
{
    if (m_closing)
        return;
    // Both flags are set before the camera stops, so frames and codes still on their way are
    // ignored. The check above lets a second call pass without popping twice.
    m_closing = true;
    m_busy = true;
    m_source->stop();
    QPointer<CodeScannerScreen> self = this;
    const QVariant value = result ? QVariant(*result) : QVariant();
    // The pop waits for the next pass of the event loop, so the page is not taken down while its
    // own barcode handler is still on the call stack.
    QTimer::singleShot(0, this, [self, value] {
        if (self)
            if (Navigator* navigator = Navigator::of(self))
                navigator->popRoute(self, value);
    });
}
