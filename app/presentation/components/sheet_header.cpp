/*
 * Assembles the row from an optional picture, a wrapping title and a painted close button, and
 * returns it without a parent, so the caller must place it or own it.
 */
#include "app/presentation/components/sheet_header.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/presentation/components/painted_icons.h"

QWidget* sheetHeader(const QIcon& icon, const QString& titleName, const QString& title, int titleSize,
                     const QString& closeName, std::function<void()> onClose)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // With a null icon no label is added, so the title starts at the left edge without the 10
    // pixel gap.
    if (!icon.isNull()) {
        auto* picture = new QLabel;
        picture->setPixmap(icon.pixmap(24, 24));
        layout->addWidget(picture, 0, Qt::AlignTop);
    }
    QLabel* label = styledLabel(titleName, titleSize, QFont::Bold, {}, title);
    label->setWordWrap(true);
    // Two lines plus 4 pixels: a line spacing of 20 gives at most 44.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 4);
    layout->addWidget(label, 1);
    auto* close = new QToolButton;
    close->setObjectName(closeName);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(Texts::close());
    close->setIcon(iconFromPainter(20, [color = QColor(128, 128, 128)](QPainter& p, const QRectF& b) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF x = b.adjusted(4, 4, -4, -4);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    }));
    // The row is the connection's context, so the callback cannot run after it is gone. The test
    // is needed because calling an empty std::function throws.
    QObject::connect(close, &QToolButton::clicked, row, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    layout->addWidget(close, 0, Qt::AlignTop);
    return row;
}
