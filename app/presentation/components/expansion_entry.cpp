/*
 * Stacks a header tile over a body that is shown or hidden as a whole. The header's tap, like any
 * outside caller, goes through setExpanded, which keeps the flag, the body's visibility, the
 * chevron and the signal in step.
 */
#include "app/presentation/components/expansion_entry.h"

#include "app/presentation/custom_painters/account_icons.h"

#include <QLabel>
#include <QTransform>
#include <QVBoxLayout>

ExpansionEntry::ExpansionEntry(const QString& objectName, SettingsTile::Options header, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // Replaces any tap action and trailing widget the caller put in the options.
    header.onTap = [this] { setExpanded(!m_expanded); };
    header.trailing = new QLabel;
    header.trailing->setObjectName(QStringLiteral("expansionChevron"));
    m_header = new SettingsTile(objectName + QStringLiteral("Header"), header);
    m_body = new QWidget;
    m_body->setObjectName(objectName + QStringLiteral("Body"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(20, 0, 0, 4);
    m_bodyLayout->setSpacing(0);
    // Hidden explicitly to match m_expanded; otherwise it would appear together with its parent.
    m_body->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);
    updateChevron();
}

void ExpansionEntry::setExpanded(bool expanded)
{
    // No signal without a real change; listeners are told last, when the entry is already in its
    // new state.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    updateChevron();
    emit expansionChanged(expanded);
}

void ExpansionEntry::updateChevron()
{
    // The cast holds because the constructor made the trailing widget a QLabel.
    auto* label = static_cast<QLabel*>(m_header->trailing());
    QPixmap arrow = accountIcon(AccountIcon::chevronDown, QColor(0x80, 0x80, 0x80), SettingsTile::kChevronSize)
                        .pixmap(SettingsTile::kChevronSize, SettingsTile::kChevronSize);
    if (m_expanded)
        arrow = arrow.transformed(QTransform().rotate(180));
    label->setPixmap(arrow);
}
