/*
 * Builds one row of the settings lists as a button: the constructor lays out a leading square, a
 * column of two labels and a trailing widget in a single horizontal layout. The labels hold the
 * texts themselves, so the getters read them back and the setters write straight into them. Enter
 * and leave events set m_hovered and ask for a repaint, which paintEvent turns into a tint when
 * the tile has something to run.
 */
#include "app/presentation/components/settings_tile.h"

#include "app/presentation/components/rounded_icon_square.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* chevron()
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("tileChevron"));
    label->setPixmap(shellIcon(ShellIcon::chevronRight, QColor(0x80, 0x80, 0x80), SettingsTile::kChevronSize)
                         .pixmap(SettingsTile::kChevronSize, SettingsTile::kChevronSize));
    return label;
}

} // namespace

SettingsTile::SettingsTile(const QString& objectName, const Options& options, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An entry without onTap keeps the normal cursor and connects nothing to clicked here, which
    // is also what paintEvent counts.
    if (options.onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, options.onTap);
    }

    auto* leading = new RoundedIconSquare({.icon = options.icon,
                                           .text = options.iconText,
                                           .iconColor = options.iconColor,
                                           .squareColor = options.containerColor});
    m_title = styledLabel(QStringLiteral("tileTitle"), 13, QFont::Medium, std::nullopt, options.title);
    m_title->setWordWrap(true);
    m_subtitle = styledLabel(QStringLiteral("tileSubtitle"), options.subtitlePixelSize, QFont::Normal, QColor(0x8A, 0x8A, 0x8A),
                             options.subtitle);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!options.subtitle.isEmpty());
    // These children let the mouse through so that a press on them lands on the button itself. The
    // trailing control is left out and gets its own mouse events first.
    for (QWidget* passive : std::initializer_list<QWidget*>{leading, m_title, m_subtitle})
        passive->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(options.horizontalPadding, 6, options.horizontalPadding, 6);
    row->setSpacing(12);
    row->addWidget(leading);
    // The stretch gives the texts all spare width and so holds the trailing control at the right
    // edge.
    row->addLayout(texts, 1);
    if (!options.noTrailing)
        setTrailing(options.trailing ? options.trailing : chevron());
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// The new widget must differ from the current one, which is deleted first; deletion also takes it
// out of the layout. Null leaves the tile with no trailing control. The cast relies on the
// constructor having installed its QHBoxLayout before calling this.
void SettingsTile::setTrailing(QWidget* trailing)
{
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        static_cast<QHBoxLayout*>(layout())->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    // Connections made from outside count too, so a tile without onTap still tints once other code
    // listens to clicked.
    if (!m_hovered || !isEnabled() || receivers(SIGNAL(clicked(bool))) == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor hover = palette().color(QPalette::WindowText);
    hover.setAlpha(14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SettingsTile* tile(const QString& objectName, const SettingsTile::Options& options)
{
    return new SettingsTile(objectName, options);
}
