#pragma once

#include "app/services/printing/windows_raw_printer_service.h"
#include "platform/bluetooth_printer_connector.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <vector>

class Clock;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;

// A printer drawn in color, side × side.
QIcon printerIcon(const QColor& color, int side);

// A selectable printer-type card ("Ticket" / "A4 / A5"): a framed two-line label, brand-coloured
// while selected.
class PTypeCard : public QPushButton {
    Q_OBJECT
public:
    PTypeCard(const QString& objectName, const QString& text, QWidget* parent = nullptr);
    void setSelected(bool selected);
};

// A coloured information box: an icon-free framed text, blue for information, orange for a
// warning.
class InfoBox : public QLabel {
    Q_OBJECT
public:
    enum class Kind { information, warning };
    InfoBox(const QString& objectName, Kind kind, QWidget* parent = nullptr);
};

// The printer set-up wizard offered when a sale finds no printer: an installed Windows printer
// with its type ("ticket" or "a4"), or a Bluetooth printer found by a classic search (14 s), a
// BLE search (14 s) and, when both found nothing, the background discovery (12 s). Closes its
// route with true once a printer is stored, false for "Configurer plus tard".
class PrinterSetupWizardSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds classicSearchLimit{14000};
    static constexpr std::chrono::milliseconds bleSearchLimit{14000};
    static constexpr std::chrono::milliseconds fallbackLimit{12000};

    struct FoundDevice {
        QString name;
        QString address;
        bool bleOnly = false;
    };

    PrinterSetupWizardSheet(std::shared_ptr<platform::BluetoothPrinterConnector> access, Clock& clock,
                            WindowsRawPrinterService windows = WindowsRawPrinterService(), QWidget* parent = nullptr);
    ~PrinterSetupWizardSheet() override;

    QCoro::Task<> _loadWinPrinters();
    QCoro::Task<> _saveWinPrinter();
    QCoro::Task<> _startBtScan();
    QCoro::Task<> _selectBtDevice(platform::BluetoothPrinterDevice device);

    const QStringList& windowsPrinters() const { return m_printers; }
    QString printerType() const { return m_type; }
    void setPrinterType(const QString& type);
    void choosePrinter(const QString& name);
    std::vector<FoundDevice> foundDevices() const;
    bool isSearching() const { return m_searching; }
    // The height that shows all of it without scrolling.
    int wantedHeight() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The sheet's surface under all of it, its way out included.
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void retranslate();
    void refresh();
    void addDevice(const platform::BluetoothPrinterDevice& device, bool isBle);
    void cancelFallback();
    void close(bool stored);
    QCoro::Task<> fallbackDiscovery();

    std::shared_ptr<platform::BluetoothPrinterConnector> m_access;
    Clock& m_clock;
    WindowsRawPrinterService m_windows;
    QStringList m_printers;
    std::optional<QString> m_chosen;
    QString m_type = QStringLiteral("ticket");
    bool m_loading = false;
    bool m_listed = false; // the listing started by the first showing
    bool m_saving = false;
    bool m_searching = false;
    std::vector<platform::BluetoothPrinterDevice> m_found;
    QSet<QString> m_classicAddresses;
    QSet<QString> m_bleAddresses;
    QMetaObject::Connection m_fallback;

    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    InfoBox* m_mandatory = nullptr;
    QLabel* m_selectLabel = nullptr;
    QStackedWidget* m_printerArea = nullptr;
    InfoBox* m_noPrinter = nullptr;
    QComboBox* m_printerBox = nullptr;
    QLabel* m_typeLabel = nullptr;
    PTypeCard* m_ticketCard = nullptr;
    PTypeCard* m_a4Card = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reload = nullptr;
    QLabel* m_orBluetooth = nullptr;
    QLabel* m_btLabel = nullptr;
    QPushButton* m_search = nullptr;
    QListView* m_deviceList = nullptr;
    QStandardItemModel* m_devices = nullptr;
    InfoBox* m_btHint = nullptr;
    QPushButton* m_later = nullptr;
    QWidget* m_content = nullptr; // what scrolls
};
