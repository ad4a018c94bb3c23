/*
 * Collects the key presses of a keyboard-mode scanner into one code and hands it to the selling
 * screen. eventFilter() sees key presses application-wide, _handleHardwareKey() keeps those made
 * at the focused widget while isReading() holds, and _onBarcodeKey() adds each character to
 * m_buffer. An end key or the idle wait then leads to _flushBarcodeBuffer(), which checks the code
 * and passes it on. Codes from WedgeScanRouter skip the buffer and go straight to the handoff.
 */
#include "app/presentation/screens/selling/sell_barcode_input.h"

#include "app/presentation/components/text_input.h"
#include "app/presentation/navigation/navigator.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWidget>

SellBarcodeInput::SellBarcodeInput(QWidget* screen, Clock& clock, Handoff handoff)
    : QObject(screen), m_screen(screen), m_clock(clock), m_handoff(std::move(handoff))
{
    qApp->installEventFilter(this);
    // Routed scans pass the same _isLikelyBarcode() check and trimming as typed ones, so the
    // handoff gets equal codes by either path.
    WedgeScanRouter::addDestination(this, [this] { return acceptsScan(); }, [this](const QString& code) {
        if (m_handoff && _isLikelyBarcode(code))
            m_handoff(code.trimmed());
    });
}

SellBarcodeInput::~SellBarcodeInput()
{
    qApp->removeEventFilter(this);
}

QString SellBarcodeInput::_scanKeyMap(int key, Qt::KeyboardModifiers modifiers)
{
    return WedgeScanRouter::scanCharacter(key, modifiers);
}

bool SellBarcodeInput::_isLikelyBarcode(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9\\-\\./ ]+$"));
    const QString trimmed = text.trimmed();
    // The trimmed length counts: "AB-1" passes with 4 characters, " 123 " fails with 3, and
    // "12_45" fails on the underscore.
    return trimmed.size() > 3 && pattern.match(trimmed).hasMatch();
}

namespace {

constexpr const char* kCoverProperty = "coversSellScreen";

} // namespace

void SellBarcodeInput::markCover(QWidget* panel)
{
    panel->setProperty(kCoverProperty, true);
}

bool SellBarcodeInput::isReading() const
{
    return acceptsScan() && !isTextInput(QApplication::focusWidget());
}

bool SellBarcodeInput::acceptsScan() const
{
    QWidget* screen = m_screen;
    if (!screen || !screen->isVisible() || !screen->window()->isActiveWindow())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // The panels of its own that cover it after a sale (the printer sheet, the sale's status).
    for (const QWidget* child : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->property(kCoverProperty).toBool())
            return false;
    const Navigator* navigator = Navigator::of(screen);
    if (navigator) {
        const QWidget* page = navigator->currentPage();
        if (navigator->isModalOnTop() || !page || !(page == screen || page->isAncestorOf(screen)))
            return false;
    }
    return true;
}

bool SellBarcodeInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return _handleHardwareKey(watched, static_cast<QKeyEvent*>(event));
    return false;
}

bool SellBarcodeInput::_handleHardwareKey(QObject* watched, QKeyEvent* event)
{
    // A key press travels from the focused widget up to its parents while nobody takes it: it is
    // read once, at its first widget.
    if (!watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    // With no focused widget only a window counts, since the key then arrives there.
    if (focused ? target != focused : !target->isWindow())
        return false;
    return isReading() && _onBarcodeKey(event);
}

bool SellBarcodeInput::_onBarcodeKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
        _noteBarcodeKeystroke();
        // Read before the flush empties the buffer; read after it, this would always be false and
        // the end key would go on to the focused control.
        const bool endsBurst = !m_buffer.isEmpty();
        _flushBarcodeBuffer();
        return endsBurst;
    }
    const QString character = _scanKeyMap(key, event->modifiers());
    if (character.isEmpty())
        return false;
    _noteBarcodeKeystroke();
    // A blank that would open a code is trimmed away at the end: it stays the control's (Space
    // presses the focused button).
    const bool leadingBlank = m_buffer.isEmpty() && character == QStringLiteral(" ");
    m_buffer += character;
    // Each key raises m_burst and starts a wait of its own. After three quick keys numbered 1, 2
    // and 3, the waits of 1 and 2 find 3 and do nothing; only the third flushes.
    unawaited(idleWait(this, ++m_burst));
    return !leadingBlank;
}

QCoro::Task<> SellBarcodeInput::idleWait(QPointer<SellBarcodeInput> self, quint64 burst)
{
    co_await self->m_clock.sleep(kIdle);
    if (self && self->m_burst == burst)
        self->_flushBarcodeBuffer();
}

void SellBarcodeInput::_noteBarcodeKeystroke()
{
    BarcodeScannerPresenceService::instance().noteHardwareKeystroke();
}

void SellBarcodeInput::_flushBarcodeBuffer()
{
    ++m_burst; // the pending idle wait, if any, ends doing nothing
    const QString code = m_buffer.trimmed();
    // Emptied before the check and the handoff, so a refused code leaves nothing behind for the
    // next one.
    m_buffer.clear();
    if (code.isEmpty() || !_isLikelyBarcode(code))
        return;
    if (m_handoff)
        m_handoff(code);
}
