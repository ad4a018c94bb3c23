/*
 * Turns the state of a kept list into one of three stacked pages: loader, error view, or the list
 * under its notice line. keptListView() makes the choice and also sets the notice and the error
 * view, and both keptListPage() and the widget's showList() go through it. The empty text depends
 * on the notice, so it is written after the notice has been set, and again when the language
 * changes.
 */
#include "app/presentation/components/kept_list_page.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/state/kept_list.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Used as indexes into the stack, so the order must be that in which the constructor adds the
// pages.
enum Page { loadingPage, errorPage, listPage };

} // namespace

KeptListPage::KeptListPage(const QString& names, QWidget* content, OwnerRef<ConnectivityCubit> connectivity, std::function<void()> retry,
                           EmptyTexts texts, QWidget* parent)
    : QWidget(parent)
    , m_texts(std::move(texts))
    , m_stack(new QStackedLayout(this))
    , m_error(new CustomErrorWidget(std::move(connectivity), std::move(retry)))
    , m_notice(new StaleNotice(names + QStringLiteral("Notice")))
    , m_empty(styledLabel(names + QStringLiteral("Empty"), 18, QFont::Bold))
    , m_content(content)
{
    setObjectName(names + QStringLiteral("Page"));
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(loader(), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(m_error);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_notice);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The empty text and the content have the same stretch and showList() shows just one of them,
    // so that one fills the space under the notice.
    column->addWidget(m_empty, 1);
    column->addWidget(m_content, 1);
    m_stack->addWidget(list);
    m_stack->setCurrentIndex(loadingPage);
    retranslate();
}

KeptListView keptListView(const KeptListState& state, StaleNotice* notice, CustomErrorWidget* error)
{
    switch (state.body()) {
    case KeptListState::Body::loading:
        // The notice is reset on this path and the next, so a stale mark from an earlier state
        // does not outlast it.
        notice->setFresh();
        return KeptListView::loading;
    case KeptListState::Body::failed:
        notice->setFresh();
        // A failed state that carries no failure is passed on as ReadFailure::none.
        error->setFailure(state.failure().value_or(ReadFailure::none));
        return KeptListView::error;
    case KeptListState::Body::list:
        break;
    }
    notice->showFor(state);
    return KeptListView::list;
}

int keptListPage(const KeptListState& state, StaleNotice* notice, CustomErrorWidget* error, int loadingPage, int errorPage,
                 int listPage)
{
    // This call updates the notice and the error view as well as choosing, so the function is more
    // than a lookup of page numbers.
    switch (keptListView(state, notice, error)) {
    case KeptListView::loading:
        return loadingPage;
    case KeptListView::error:
        return errorPage;
    case KeptListView::list:
        break;
    }
    return listPage;
}

void KeptListPage::showList(const KeptListState& state, bool empty)
{
    switch (keptListView(state, m_notice, m_error)) {
    case KeptListView::loading:
        m_shown = loading;
        m_stack->setCurrentIndex(loadingPage);
        return;
    case KeptListView::error:
        m_shown = error;
        m_stack->setCurrentIndex(errorPage);
        return;
    case KeptListView::list:
        break;
    }
    // The parameter hides the enumerator of the same name, hence the qualified
    // KeptListPage::empty.
    m_shown = empty ? KeptListPage::empty : content;
    // Has to follow keptListView(), which has just updated the notice that the text is chosen by.
    retranslate();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    m_stack->setCurrentIndex(listPage);
}

void KeptListPage::retranslate()
{
    m_empty->setText(m_notice->isStale() ? m_texts.unread() : m_texts.none());
}

void KeptListPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
