/*
 * Adds the blank, loading and error pages to a stack. On an empty stack they get the indexes 0, 1
 * and 2, so callers should add their own pages afterwards.
 */
#include "app/presentation/components/request_state_pages.h"

#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/loader.h"

#include <QStackedLayout>
#include <QVBoxLayout>

void addRequestStatePages(QStackedLayout* stack, OwnerRef<ConnectivityCubit> connectivity, std::function<void()> retry)
{
    stack->addWidget(new QWidget);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(loader(), 0, Qt::AlignCenter);
    stack->addWidget(loading);
    stack->addWidget(new CustomErrorWidget(std::move(connectivity), std::move(retry)));
}
