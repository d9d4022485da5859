#pragma once

// Where a port text stored in the settings leads. One reading for the receipt printer, the scale
// and the label printers:
//   "RAW:<queue>"        a raw job on that queue of the CUPS server the client settings name
//   "TCP:<host>[:<port>]" raw TCP (9100 when the port is left out)
//   "USB:<maker> <model>" the USB printer whose IEEE 1284 id gives that maker and model
//   "COMn", "LPTn"       /dev/ttyS<n-1> and /dev/lp<n-1>, so settings carried over still work
//   a terminal device    serial (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, a pseudo-terminal...),
//                        optionally followed by ":<baud>" ("/dev/ttyUSB0:115200")
//   any other path       written to; a regular file is appended to

#include <QList>
#include <QString>

// The folders the USB discovery and the short names resolve under; tests point them at a
// temporary tree.
struct DeviceRoots
{
    QString sysfs = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
    // Where a port may write printer files; empty: the data root's "Impressoras".
    QString files;
};

struct DevicePortAddress
{
    enum class Kind { CupsQueue, Tcp, Usb, Serial, File };

    Kind kind = Kind::File;
    // The text as stored, for messages.
    QString text;
    // Queue name, host name, USB maker and model, or device path.
    QString target;
    // TCP port.
    quint16 port = 0;
    // Serial speed given in the text; 0 when the text gives none.
    int baudRate = 0;

    // Serial and TCP ports answer; the others only take bytes.
    [[nodiscard]] bool twoWay() const { return kind == Kind::Serial || kind == Kind::Tcp; }
};

// Reads a port text. Raises DeviceError for an empty text, a TCP port outside 1..65535 and
// "COM0"/"LPT0". Only the paths' names are looked at (a symbolic link is followed to tell a
// terminal device); nothing is opened.
[[nodiscard]] DevicePortAddress parseDevicePort(const QString& texto, const DeviceRoots& raizes = {});

// Why a port text may not be used, or empty when it may. A port that names a file leads only to
// a device (under the device folder), to the printer-files folder, or to the sample files the
// port lists offer ("/tmp/etiqueta.txt", "/tmp/ecf.txt"); a relative path, a ".." part or any
// other place is refused, so a shared setting never writes a label stream into someone's files.
// Queues, network and USB printers, serial ports are not files and pass.
[[nodiscard]] QString devicePortRefusal(const QString& texto, const DeviceRoots& raizes = {});

// A USB printer seen by the usblp driver.
struct UsbPrinterInfo
{
    QString manufacturer;
    QString model;
    // "<dev>/usb/lpN".
    QString devicePath;
    // "USB:" + manufacturer + " " + model: what the settings store.
    [[nodiscard]] QString portText() const;
};

// The USB printers present, in device order, from the IEEE 1284 ids under the sysfs root.
[[nodiscard]] QList<UsbPrinterInfo> listUsbPrinters(const DeviceRoots& raizes = {});

// The device of "USB:<maker> <model>" (compared without regard to case or surrounding blanks).
// Raises DeviceError "Impressora USB não encontrada: <name>" when none matches.
[[nodiscard]] QString resolveUsbPrinter(const QString& nome, const DeviceRoots& raizes = {});
