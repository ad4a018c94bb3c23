/*
 * Connects a screen's rebuild callback to the scanner presence signal. The connection ends with
 * whichever goes first: the screen, as its context object, or this object, through the destructor.
 * The lambda owns the callback and captures nothing of this object.
 */
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include "app/services/scanner/barcode_scanner_presence_service.h"

#include <QPointer>
#include <QWidget>

RichKeyboardAwareMixin::RichKeyboardAwareMixin(QWidget* screen, std::function<void()> rebuild)
{
    QPointer<QWidget> mounted = screen;
    m_listener = QObject::connect(&BarcodeScannerPresenceService::instance(), &BarcodeScannerPresenceService::changed, screen,
                                  [mounted, rebuild = std::move(rebuild)] {
                                      if (mounted && rebuild)
                                          rebuild();
                                  });
}

RichKeyboardAwareMixin::~RichKeyboardAwareMixin()
{
    QObject::disconnect(m_listener);
}
