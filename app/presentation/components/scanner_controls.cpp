#include "app/presentation/components/scanner_controls.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/scanner_icons.h"

#include <QVBoxLayout>

namespace {

QString tr2(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

} // namespace

ScannerErrorWidget::ScannerErrorWidget(CameraFrameSource::Failure failure, const QString& detail, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scannerErrorWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#scannerErrorWidget { background: black; } QLabel { color: white; }"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setPixmap(scannerIcon(ScannerGlyph::error, Qt::white, 30).pixmap(30, 30));
    icon->setAlignment(Qt::AlignCenter);
    auto* kind = new QLabel(title(failure));
    kind->setObjectName(QStringLiteral("scannerErrorTitle"));
    kind->setAlignment(Qt::AlignCenter);
    kind->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    auto* more = new QLabel(detail);
    more->setObjectName(QStringLiteral("scannerErrorDetail"));
    more->setAlignment(Qt::AlignCenter);
    more->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(kind);
    column->addWidget(more);
    column->addStretch(1);
}

QString ScannerErrorWidget::title(CameraFrameSource::Failure failure)
{
    switch (failure) {
    case CameraFrameSource::Failure::notReady:
        return tr2("Controlleur pas prêt", "Controller not ready");
    case CameraFrameSource::Failure::permissionDenied:
        return tr2("Permission refusée", "Permission denied");
    case CameraFrameSource::Failure::unsupported:
        return tr2("Le scan n'est pas supporté par ce appareil", "Scanning is unsupported on this device");
    default:
        return tr2("Erreur générale", "Generic Error");
    }
}

ScannedBarcodeLabel::ScannedBarcodeLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("scannedBarcodeLabel"));
    setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMaximumHeight(fontMetrics().lineSpacing() * 2 + 6);
    setText(tr2("Scannez quelque chose !", "Scan something !"));
}

void ScannedBarcodeLabel::showCode(const QString& code)
{
    setText(code.isEmpty() ? QStringLiteral("No display value.") : code);
}
