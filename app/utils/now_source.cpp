/*
 * Keeps one replaceable clock function for the whole process; while it is empty, the system clock
 * answers.
 */
#include "app/utils/now_source.h"

namespace {

std::function<QDateTime()>& nowSource()
{
    static std::function<QDateTime()> source;
    return source;
}

} // namespace

QDateTime currentLocalDateTime()
{
    const auto& source = nowSource();
    return source ? source() : QDateTime::currentDateTime();
}

void setNowSource(std::function<QDateTime()> source)
{
    nowSource() = std::move(source);
}
