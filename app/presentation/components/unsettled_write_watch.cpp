#include "app/presentation/components/unsettled_write_watch.h"

#include "app/data/writes/late_change_credit.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QWidget>

#include <exception>

namespace {

// The watch that started the checker last; it stops it when it goes.
const UnsettledWriteWatch* checkerRunner = nullptr;

} // namespace

UnsettledWriteWatch::UnsettledWriteWatch(QWidget* host, UnsettledWriteChecker* checker)
    : QObject(host), m_host(host)
{
    try {
        watch(checker ? *checker : UnsettledWriteChecker::instance());
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
    }
}

UnsettledWriteWatch::~UnsettledWriteWatch()
{
    if (checkerRunner != this)
        return;
    checkerRunner = nullptr;
    if (m_checker)
        m_checker->stop();
}

void UnsettledWriteWatch::watch(UnsettledWriteChecker& checker)
{
    m_checker = &checker;
    checkerRunner = this;
    checker.start();
    connect(&checker, &UnsettledWriteChecker::settledByLookUp, this, [this](const UnsettledWrite& write, WriteOutcome outcome) {
        if (m_host)
            snackBar(m_host, settledWriteMessage(write, outcome));
    });
    if (auto* lateCredit = checker.findChild<LateChangeCredit*>()) {
        connect(lateCredit, &LateChangeCredit::told, this, [this](const QString& text, MessageKind kind) {
            if (m_host)
                snackBar(m_host, text, messageOptions(kind));
        });
    }
    // Past its settle time the merchant decides, once; the target is released either way.
    connect(&checker, &UnsettledWriteChecker::undecided, this, &UnsettledWriteWatch::ask);
    for (const UnsettledWrite& write : checker.undecidedWrites())
        ask(write);
    // What became of a write could not be noted on this device: it stays to be checked.
    connect(&checker.record(), &UnsettledWrites::notKept, this, [this](const UnsettledWrite& write, bool diskFull) {
        if (m_host)
            snackBar(m_host, notKeptWriteMessage(write, diskFull), messageOptions(MessageKind::failure));
    });
}

void UnsettledWriteWatch::ask(const UnsettledWrite& write)
{
    if (m_host)
        unawaited(askAboutUndecidedWrite(m_host, write));
}
