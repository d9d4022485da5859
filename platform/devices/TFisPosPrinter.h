#pragma once

// The counter's receipt printer: its model (command language), its port, and a buffer of
// text and commands printed as one job. Text may carry the four tags the point of sale uses:
// "</zera>" (reset and select the code page), "<c>" and "</c>" (condensed on and off) and
// "</corte_total>" (feed the lines between receipts and cut). Any other "<...>" is text.
//
//     TFisPosPrinter p;
//     p.Config.Modelo = TFisPosPrinterModelo::ppEscPosEpson;
//     p.Config.Porta = QStringLiteral("TCP:192.168.0.50");
//     p.Ativar();
//     p.LimparBuffer();
//     p.AdicionarTexto(QStringLiteral("</zera><c>") + texto + QStringLiteral("</c>"));
//     p.AdicionarTexto(QStringLiteral("</corte_total></zera>"));
//     p.Imprimir();
//     p.Desativar();
//
// Each job opens the port, sends every byte and closes it before returning; I/O runs on the
// caller's thread, bounded by the time-out. Failures are DeviceError.

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/devices/DeviceConnection.h"
#include "platform/devices/EscPosCommands.h"
#include "platform/devices/MonoBitmap.h"
#include "platform/devices/PosCodePage.h"
#include "platform/devices/TFisPosPrinterModelo.h"

struct TFisPosPrinterConfig
{
    TFisPosPrinterModelo Modelo = TFisPosPrinterModelo::ppTexto;
    QString Porta;
    // Speed, framing and RTS/CTS of a serial port; the speed only when the port text has none.
    SerialSettings Serial;
    // Milliseconds for one job or command, opening to closing.
    int TempoLimite = 3000;
    // Characters per line in the normal font: callers lay their lines out by it.
    int Colunas = 48;
    // Extra line spacing in dots; 0 keeps the printer's default.
    int EspacoLinhas = 0;
    // Lines the caller may hold before printing (kept for the layouts; the job is sent whole).
    int LinhasRetidas = 0;
    // Lines fed by "</corte_total>" before the cut, so the last printed line passes the cutter.
    int LinhasEntreCupons = 0;
    // RTS/CTS flow control on serial ports.
    bool ControlePorta = false;
    // "</corte_total>" and Cortar() cut; off, they only feed.
    bool Corte = true;
    // Tags are removed without effect instead of translated.
    bool IgnorarTags = false;
    // Asks the printer's state (DLE EOT) before each job on two-way ports.
    bool VerificarImpressora = false;
    TFisPaginaCodigo PaginaCodigo = TFisPaginaCodigo::pc1252;
    // QR code model (1 or 2), module size in dots and error level 0..3 (L, M, Q, H).
    int QRModelo = 2;
    int QRTamanho = 4;
    int QRNivel = 0;
    // Human-readable text below barcodes.
    bool BarrasComTexto = false;
    // Sysfs and /dev roots for "USB:" ports.
    DeviceRoots Raizes;
};

class TFisPosPrinter
{
public:
    TFisPosPrinterConfig Config;

    // Reads the port text (and finds a USB printer) so that a bad setting shows up at once.
    // Raises DeviceError.
    void Ativar();
    void Desativar();
    [[nodiscard]] bool Ativo() const { return FAtivo; }

    // Whether the model prints a QR code by itself; otherwise the caller prints its text.
    [[nodiscard]] static bool SuportaQRCode(TFisPosPrinterModelo modelo);
    [[nodiscard]] static bool EhEscPos(TFisPosPrinterModelo modelo);

    // The buffer, printed once by Imprimir.
    void LimparBuffer();
    // Text with tags.
    void AdicionarTexto(const QString& texto);
    // Text printed as it stands: a "<...>" in it is characters.
    void AdicionarTextoLiteral(const QString& texto);
    // Typed commands; nothing for ppTexto (and no QR code for a model without one).
    void Negrito(bool ligado);
    void Alinhamento(EscPos::Alignment alinhamento);
    void Condensado(bool ligado);
    void Expandido(bool ligado, bool alturaDupla = false);
    void QRCode(const QString& dados);
    void CodigoBarras(EscPos::Barcode tipo, const QString& dados);
    void Imagem(const MonoBitmap& imagem);
    void Avancar(int linhas);
    [[nodiscard]] bool BufferVazio() const { return FBuffer.isEmpty(); }

    // Sends the whole buffer as one job and empties it once the port took every byte.
    // Raises DeviceError (the buffer is kept) or InvalidOperationError when not active.
    void Imprimir();
    // Immediate jobs: opens drawer 1 or 2 (pin 2 or 5, 50/500 ms), cuts, feeds n lines.
    // ppTexto has no drawer nor cutter: nothing is sent.
    void AbrirGaveta(int gaveta = 1);
    void Cortar(bool parcial = false);
    void PularLinhas(int linhas);

    // The bytes Imprimir would send now (for the printouts' own tests).
    [[nodiscard]] QByteArray BytesDoBuffer() const;

private:
    struct Entrada
    {
        enum class Tipo { ComTags, Literal, Comando } tipo = Tipo::Literal;
        QString texto;
        QByteArray comando;
    };

    [[nodiscard]] QByteArray traduzir(const QString& texto) const;
    [[nodiscard]] QByteArray texto(const QString& texto) const;
    [[nodiscard]] QByteArray zerar() const;
    [[nodiscard]] QByteArray cortarTotal() const;
    void adicionarComando(const QByteArray& comando);
    void verificarAtivo() const;
    void enviar(const QByteArray& dados);
    void verificarEstado(DeviceConnection& conexao);

    QList<Entrada> FBuffer;
    bool FAtivo = false;
};
