#pragma once

#include "app/services/printing/landi_line_text.h"
#include "platform/terminal_channel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

// The printer built into a handheld POS terminal, reached through the terminal channel. Decides
// whether that printer is to be used at all and sends it receipts as lists of lines. One instance
// for the process; a test builds its own on a channel it answers itself.
class LandiPrintService {
public:
    static LandiPrintService& instance();
    explicit LandiPrintService(std::shared_ptr<platform::TerminalChannel> channel);

    // The printer status the native side reports when the paper has run out.
    static constexpr int kNoPaperStatus = 117;

    // The channel's answers; a channel that nobody answers throws TerminalChannelError.
    QCoro::Task<bool> isAvailable();
    // Printable width in dots; nothing when the terminal does not say.
    QCoro::Task<std::optional<int>> printerWidth();
    QCoro::Task<int> getStatus();

    // The terminal's model from the device information kept at start-up; nothing when unknown.
    static std::optional<QString> currentDeviceModel();
    // The Landi models that print on an external Bluetooth printer (C20, C20 SE).
    static bool usesExternalPrinterOnly();
    // False on a PC without asking the channel; on a terminal, whether its built-in printer is
    // there, unless the model prints on an external Bluetooth printer that is configured.
    QCoro::Task<bool> canUseBuiltInPrinter();

    // Sends one receipt: {"config": {"printerType": "vector", ...config}, "data": [lines]}.
    // Without paper it shows "Pas de papier detecté" and gives false without printing; otherwise
    // the native side's reply. A failing print call throws to the caller.
    QCoro::Task<platform::TerminalChannel::Value> printReceipt(QPointer<QWidget> context, rec::Json config,
                                                                std::vector<LandiLineText> lines);
    // The message printReceipt sends.
    static rec::Json receiptMessage(const rec::Json& config, const std::vector<LandiLineText>& lines);

private:
    std::shared_ptr<platform::TerminalChannel> m_channel;
};
