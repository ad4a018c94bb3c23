#include "support/page_result.h"

#include "app/presentation/navigation/navigator.h"

QCoro::Task<> awaitPageResult(Navigator* navigator, QWidget* page, std::optional<QVariant>* result,
                              std::weak_ptr<const void> owner)
{
    // Named first: GCC 12 may destroy an awaited temporary twice when it is assigned directly.
    QVariant popped = co_await navigator->push(page);
    if (owner.lock())
        *result = std::move(popped);
}
