#pragma once

// The label printer: its language, port and settings, and the label being collected. Texts and
// barcodes are placed in the unit chosen (millimetres or dots; the left margin is added to every
// horizontal position), then Imprimir sends the label in the model's language, n times.
//
//     TFisETQ etq;
//     etq.Modelo = TFisETQModelo::etqZPLII;
//     etq.Porta = QStringLiteral("TCP:192.168.0.100:9100");
//     etq.Ativar();                                    // opens the port: a dead printer fails here
//     etq.ImprimirTexto(TFisETQOrientacao::orNormal, "0", 1, 1, 5, 2, "CAFÉ");
//     etq.ImprimirBarras(TFisETQOrientacao::orNormal, 2, 1, 12, 2, "7891234567895", 8, true);
//     etq.Imprimir(3);
//     etq.Desativar();
//
// I/O runs on the caller's thread, bounded by the time-out. Failures are DeviceError.

#include <memory>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "platform/devices/DeviceConnection.h"
#include "platform/devices/labels/LabelLanguage.h"
#include "platform/devices/labels/LabelSettings.h"

class TFisETQ
{
public:
    TFisETQ();
    ~TFisETQ();
    TFisETQ(const TFisETQ&) = delete;
    TFisETQ& operator=(const TFisETQ&) = delete;

    TFisETQModelo Modelo = TFisETQModelo::etqNenhum;
    QString Porta;
    TFisETQDPI DPI = TFisETQDPI::dpi203;
    TFisETQBackFeed BackFeed = TFisETQBackFeed::bfNone;
    TFisETQOrigem Origem = TFisETQOrigem::ogNone;
    TFisETQPaginaCodigo PaginaDeCodigo = TFisETQPaginaCodigo::pceNone;
    TFisETQUnidade Unidade = TFisETQUnidade::etqMilimetros;
    // In the unit; added to every horizontal position.
    double MargemEsquerda = 0;
    bool LimparMemoria = true;
    // Heat; below 0 leaves the printer's.
    int Temperatura = 10;
    // −1: the printer's own speed.
    int Velocidade = -1;
    // The label's size in the unit; 0 leaves the printer's. PPLA measures rows from the label's
    // bottom edge and needs the height.
    double LarguraEtiqueta = 0;
    double AlturaEtiqueta = 0;
    // The gap between labels in the unit (EPL2, PPLB, TSPL); 0 leaves the printer's own.
    double EspacamentoEtiqueta = 0;
    int TempoLimite = 5000;
    DeviceRoots Raizes;

    // Opens the port (TCP connection, serial or device open, CUPS queue looked up). Raises
    // DeviceError, and InvalidOperationError for etqNenhum.
    void Ativar();
    // Closes the port and drops the collected label.
    void Desativar();
    [[nodiscard]] bool Ativo() const { return FAtivo; }

    void ImprimirTexto(TFisETQOrientacao orientacao, const QString& fonte, int multiplicadorH, int multiplicadorV,
                       double vertical, double horizontal, const QString& texto, int subFonte = 0,
                       bool imprimirReverso = false);
    // EAN-13 (13 digits with a right check digit, or 12 to which it is added). Any other value
    // prints as text at the barcode's place: a label never carries an invalid symbol. Bar widths
    // are in dots; the height in the unit.
    void ImprimirBarras(TFisETQOrientacao orientacao, int barraLarga, int barraFina, double vertical,
                        double horizontal, const QString& texto, double alturaCodBarras, bool exibeCodigo = true);
    // Sends the collected label `copias` times and empties it once the port took every byte.
    void Imprimir(int copias = 1);

    // The stream Imprimir would send now.
    [[nodiscard]] QByteArray Comandos(int copias = 1) const;

    // "USB:<maker> <model>" of every USB printer found.
    [[nodiscard]] QStringList PortasUSB() const;
    // "RAW:<queue>" of every queue of the CUPS server.
    [[nodiscard]] static QStringList FilasRaw();

private:
    [[nodiscard]] int pontos(double valor) const;
    [[nodiscard]] LabelSetup configuracao() const;
    [[nodiscard]] DevicePortOptions opcoes() const;

    std::unique_ptr<DeviceConnection> FConexao;
    std::unique_ptr<LabelLanguage> FLinguagem;
    QByteArray FElementos;
    bool FAtivo = false;
};
