/*
 * Fills a tab with its icon, its label and its screen's name, centred in a column. It remembers
 * only which screen it belongs to, so on a language change it looks that screen up in freshly
 * built tab lists and takes the label from there.
 */
#include "app/presentation/screens/shell/tab_placeholder.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/styled_label.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolSide = 72;

// The result points into tabs, so it is valid only while that vector lives unchanged.
const MainTab* tabOf(TabScreen screen, const std::vector<MainTab>& tabs)
{
    for (const MainTab& tab : tabs)
        if (tab.screen == screen)
            return &tab;
    return nullptr;
}

} // namespace

TabPlaceholder::TabPlaceholder(const MainTab& tab, QWidget* parent)
    : QWidget(parent)
    , m_screen(tab.screen)
    , m_title(styledLabel(QStringLiteral("tabPlaceholderTitle"), 26, QFont::Bold, std::nullopt, tab.item.label))
{
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("tabPlaceholderSymbol"));
    symbol->setPixmap(shellIcon(tab.item.selectedIcon, appColor, kSymbolSide).pixmap(kSymbolSide, kSymbolSide));

    QLabel* name = styledLabel(QStringLiteral("tabPlaceholderScreen"), 14, QFont::Normal, std::nullopt, tabScreenName(tab.screen));
    name->setForegroundRole(QPalette::PlaceholderText);

    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch();
}

QString TabPlaceholder::title() const
{
    return m_title->text();
}

void TabPlaceholder::retranslate()
{
    // The label in the language now active: the tab lists of every module hold it.
    for (BeneficiaryType module : enumValues<BeneficiaryType>()) {
        // Both cashier values are tried because the cashier and sellProducts tabs never share a
        // list, and the create tab is always asked for so that it can be found too. The first
        // match is enough, as a screen listed for several modules has the same label in each.
        for (const bool cashier : {false, true}) {
            const std::vector<MainTab> tabs = mainTabs(module, {cashier, true});
            if (const MainTab* tab = tabOf(m_screen, tabs)) {
                m_title->setText(tab->item.label);
                return;
            }
        }
    }
}

void TabPlaceholder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
