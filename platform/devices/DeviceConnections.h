#pragma once

// The connections behind openDevicePort, one per kind of port. Private to platform/devices.

#include <QSerialPort>

#include "platform/devices/DeviceConnection.h"

struct _http_s;

// A file descriptor written with poll() against the deadline: TCP, files, FIFOs, printer nodes.
class FdDeviceConnection : public DeviceConnection
{
public:
    ~FdDeviceConnection() override;
    void write(const QByteArray& dados) override;
    QByteArray read(int maximo, int ms) override;
    void discardInput() override;
    void finish() override;

protected:
    FdDeviceConnection(DevicePortAddress endereco, int ms) : DeviceConnection(std::move(endereco), ms) {}
    // After the last write: waits until the other side has everything (TCP: acknowledged).
    virtual void aguardarEntrega() {}

    int FDescritor = -1;
};

class TcpDeviceConnection final : public FdDeviceConnection
{
public:
    TcpDeviceConnection(DevicePortAddress endereco, int ms);

protected:
    void aguardarEntrega() override;
};

class FileDeviceConnection final : public FdDeviceConnection
{
public:
    // `caminho`: the file or device node (a USB printer's resolved node).
    FileDeviceConnection(DevicePortAddress endereco, const QString& caminho, bool podeCriar, int ms);
};

class SerialDeviceConnection final : public DeviceConnection
{
public:
    SerialDeviceConnection(DevicePortAddress endereco, const SerialSettings& serial, int ms);
    ~SerialDeviceConnection() override;
    void write(const QByteArray& dados) override;
    QByteArray read(int maximo, int ms) override;
    void discardInput() override;
    void finish() override;

private:
    void aguardarSaida();

    QSerialPort FPorta;
};

class CupsDeviceConnection final : public DeviceConnection
{
public:
    CupsDeviceConnection(DevicePortAddress endereco, const QString& titulo, int ms);
    ~CupsDeviceConnection() override;
    void write(const QByteArray& dados) override;
    QByteArray read(int maximo, int ms) override;
    void discardInput() override {}
    void finish() override;

private:
    static int continuar(_http_s* http, void* dados);
    void cancelar();

    _http_s* FHttp = nullptr;
    int FTrabalho = 0;
    bool FDocumentoAberto = false;
};
