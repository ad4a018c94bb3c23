/*
 * Decides whether a receipt goes to the terminal's built-in printer and sends it through the
 * terminal channel. The choice combines the device type, the model name and the preferred
 * Bluetooth address, and asks the channel last. Printing first queries the status, stops when the
 * paper is out, and otherwise sends one message with the settings and the lines. The coroutines
 * copy the channel pointer before they wait, so the channel outlives the wait even if the service
 * does not.
 */
#include "app/services/printing/landi_print_service.h"

#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/print_notice.h"
#include "app/utils/globals.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// The first key that holds a non-null value decides the result. If that value is blank after
// trimming, the answer is nothing and the later keys are not tried.
std::optional<QString> deviceInfoText(const QVariantMap& info, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QVariant value = info.value(QString::fromLatin1(key));
        if (value.isValid() && !value.isNull()) {
            const QString text = value.toString().trimmed();
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
    }
    return std::nullopt;
}

} // namespace

LandiPrintService& LandiPrintService::instance()
{
    // Built on the first call and shared from then on, together with its channel.
    static LandiPrintService service(platform::createTerminalChannel());
    return service;
}

LandiPrintService::LandiPrintService(std::shared_ptr<platform::TerminalChannel> channel) : m_channel(std::move(channel))
{
}

QCoro::Task<bool> LandiPrintService::isAvailable()
{
    const auto channel = m_channel;
    const auto reply = co_await channel->invokeMethod(QStringLiteral("isPrinterAvailable"));
    co_return reply.is_boolean() && reply.get<bool>();
}

QCoro::Task<std::optional<int>> LandiPrintService::printerWidth()
{
    const auto channel = m_channel;
    const auto reply = co_await channel->invokeMethod(QStringLiteral("getPrinterWidth"));
    // A reply that is not a number means the width is unknown; a fractional one is cut to whole
    // dots.
    if (!reply.is_number())
        co_return std::nullopt;
    co_return int(reply.get<double>());
}

QCoro::Task<int> LandiPrintService::getStatus()
{
    const auto channel = m_channel;
    const auto reply = co_await channel->invokeMethod(QStringLiteral("getPrinterStatus"));
    // A reply that is not a number counts as 0, which differs from kNoPaperStatus and so does not
    // stop printReceipt().
    co_return reply.is_number() ? int(reply.get<double>()) : 0;
}

std::optional<QString> LandiPrintService::currentDeviceModel()
{
    if (!currentDeviceInfo)
        return std::nullopt;
    return deviceInfoText(*currentDeviceInfo, {"model", "DEVICE_MODEL", "product"});
}

bool LandiPrintService::usesExternalPrinterOnly()
{
    if (currentDeviceType != DeviceType::landi)
        return false;
    static const QRegularExpression kNotLetterOrDigit(QStringLiteral("[^a-z0-9]"));
    // Lower-casing has to come first, because the pattern also removes capitals. "C20 SE" and
    // "c20-se" both become "c20se"; an unknown model becomes an empty text and matches neither
    // name.
    const QString model = currentDeviceModel().value_or(QString()).toLower().remove(kNotLetterOrDigit);
    return model == QStringLiteral("c20") || model == QStringLiteral("c20se");
}

QCoro::Task<bool> LandiPrintService::canUseBuiltInPrinter()
{
    if (currentDeviceType == DeviceType::generic)
        co_return false;
    // Such a model gives up the built-in printer only when a Bluetooth address is stored. Without
    // one it falls through to the channel's answer, like the other terminals.
    if (usesExternalPrinterOnly()) {
        const QString model = currentDeviceModel().value_or(QStringLiteral("unknown"));
        const auto address = co_await BluetoothPrinterService::getPreferredPrinterAddress();
        if (address && !address->isEmpty()) {
            qInfo().noquote() << "LandiPrintService: model " + model + " uses configured external Bluetooth printer";
            co_return false;
        }
        qInfo().noquote() << "LandiPrintService: model " + model
                                 + " detected without configured Bluetooth printer, preserving built-in printer behavior";
    }
    co_return co_await isAvailable();
}

rec::Json LandiPrintService::receiptMessage(const rec::Json& config, const std::vector<LandiLineText>& lines)
{
    rec::Json settings = rec::Json::object();
    settings["printerType"] = "vector";
    // Copied after the default, so a printerType in the caller's config replaces "vector".
    for (const auto& [key, value] : config.items())
        settings[key] = value;
    rec::Json message = rec::Json::object();
    message["config"] = settings;
    message["data"] = rec::json(lines);
    return message;
}

QCoro::Task<platform::TerminalChannel::Value> LandiPrintService::printReceipt(QPointer<QWidget> context,
                                                                             rec::Json config,
                                                                             std::vector<LandiLineText> lines)
{
    const auto channel = m_channel;
    // The message is complete before the first wait, and the code after the wait uses locals and
    // parameters rather than members.
    const rec::Json message = receiptMessage(config, lines);
    try {
        const int status = co_await getStatus();
        if (status == kNoPaperStatus) {
            print_notice::show(context, QStringLiteral("Pas de papier detecté"));
            co_return rec::Json(false);
        }
    } catch (const std::exception& error) {
        // A failed status query does not block the receipt. The print call stands outside the try
        // block, so its own failure reaches the caller.
        qWarning().noquote() << "LandiPrintService.printReceipt: getStatus() error: " + QString::fromUtf8(error.what())
                                    + " — proceeding";
    }
    co_return co_await channel->invokeMethod(QStringLiteral("printLandiReceipt"), message);
}
