#pragma once

#include "app/services/printing/document_printer.h"
#include "app/services/printing/paged_document.h"
#include "platform/bluetooth_printer_connector.h"
#include "platform/raw_spooler.h"
#include "platform/terminal_channel.h"
#include "support/manual_clock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QThread>
#include <QStringList>

#include <chrono>
#include <optional>

// Stand-ins for the printing facilities of the OS, each recording what reached it and answering
// as the test tells it.

// The spooler: records every raw job.
class RecordingSpooler final : public platform::RawSpooler {
public:
    struct Job {
        QString printer;
        QString document;
        QByteArray bytes;
    };
    QList<Job> jobs;
    JobResult answer{true, 0};
    QStringList printers = {QStringLiteral("POS-58"), QStringLiteral("Office")};
    QThread* listedOn = nullptr; // the thread of the last listPrinters()

    JobResult printRaw(const QString& printerName, const QString& documentName, const QByteArray& bytes) override
    {
        jobs << Job{printerName, documentName, bytes};
        return answer;
    }
    QStringList listPrinters() override
    {
        listedOn = QThread::currentThread();
        return printers;
    }
    QString defaultPrinterName() override { return printers.value(1); }
};

// The Bluetooth connector of a handheld terminal, whose printer takes the ticket or not. With a
// clock, connecting takes 5 s on it.
class FakeBluetoothConnector final : public platform::BluetoothPrinterConnector {
public:
    bool works = false;
    ManualClock* clock = nullptr;
    QList<platform::BluetoothPrinterDevice> connected;
    QList<QByteArray> sent;
    int disconnects = 0;

    QCoro::Task<bool> connect(platform::BluetoothPrinterDevice device, bool lowEnergy) override
    {
        if (clock)
            co_await clock->sleep(std::chrono::seconds(5));
        if (lowEnergy)
            co_return false;
        connected << device;
        co_return works;
    }
    QCoro::Task<bool> send(QByteArray bytes) override
    {
        sent << bytes;
        co_return works;
    }
    QCoro::Task<bool> disconnect() override
    {
        ++disconnects;
        co_return works;
    }
};

// The native side of a handheld terminal: answers each method with a set reply, after a set
// delay on the test's clock; a method without a reply fails as an unanswered channel does.
class FakeTerminalChannel final : public platform::TerminalChannel {
public:
    explicit FakeTerminalChannel(ManualClock& clock) : m_clock(clock) {}

    struct Call {
        QString method;
        Value arguments;
        std::chrono::milliseconds at;
    };
    QMap<QString, Value> replies;
    QMap<QString, std::chrono::milliseconds> delays;
    QList<Call> calls; // answered or failed, with the time of the answer

    QCoro::Task<Value> invokeMethod(QString method, Value arguments) override
    {
        if (delays.contains(method))
            co_await m_clock.sleep(delays.value(method));
        calls << Call{method, arguments, m_clock.now()};
        if (!replies.contains(method))
            throw platform::TerminalChannelError("No implementation found for method " + method.toStdString());
        co_return replies.value(method);
    }

    QStringList methods() const
    {
        QStringList names;
        for (const Call& call : calls)
            names << call.method;
        return names;
    }

private:
    ManualClock& m_clock;
};

// The OS printing service: lists its printers and records the documents printed.
class FakeDocumentPrinter final : public DocumentPrinter {
public:
    struct Printed {
        QString printer;
        int pages;
        QString job;
        bool raster; // pages made of images
    };
    QStringList printers = {QStringLiteral("HP LaserJet"), QStringLiteral("Office")};
    std::optional<QString> failure;
    QList<Printed> printed;

    QStringList printerNames() override { return printers; }
    std::optional<QString> print(const QString& printerName, const PagedDocument& document, const QString& jobName) override
    {
        if (failure)
            return failure;
        printed << Printed{printerName, document.pageCount(), jobName,
                           dynamic_cast<const ImagePagesDocument*>(&document) != nullptr};
        return std::nullopt;
    }
};
