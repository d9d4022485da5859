/*
 * Builds a label as printer command bytes in the language chosen by Modelo and sends it through a
 * device port. Ativar clears the old state, takes the language and opens the port. ImprimirTexto
 * and ImprimirBarras turn positions into dots with pontos and append each element's bytes to
 * FElementos. Imprimir wraps those bytes in the setup and end commands and writes them, then gives
 * the connection up, so the next Imprimir opens the port again. configuracao is rebuilt from the
 * public settings on every call, so a setting changed mid-label applies only to the elements added
 * after the change.
 */
#include "platform/devices/labels/TFisETQ.h"

#include <algorithm>

#include "platform/devices/DeviceError.h"
#include "platform/devices/labels/Ean13.h"

TFisETQ::TFisETQ() = default;
TFisETQ::~TFisETQ() = default;

// In dots the value is only rounded to the nearest integer (2.5 gives 3); any other unit goes
// through millimetresToDots at the chosen DPI.
int TFisETQ::pontos(double valor) const
{
    if (Unidade == TFisETQUnidade::etqDots)
        return static_cast<int>(std::lround(valor));
    return millimetresToDots(valor, dotsPerInch(DPI));
}

LabelSetup TFisETQ::configuracao() const
{
    LabelSetup s;
    s.dpi = dotsPerInch(DPI);
    // A size or gap of zero or less becomes 0 dots, which leaves the printer's own setting.
    s.widthDots = LarguraEtiqueta > 0 ? pontos(LarguraEtiqueta) : 0;
    s.heightDots = AlturaEtiqueta > 0 ? pontos(AlturaEtiqueta) : 0;
    s.gapDots = EspacamentoEtiqueta > 0 ? pontos(EspacamentoEtiqueta) : 0;
    s.clearMemory = LimparMemoria;
    s.backFeed = BackFeed;
    s.origin = Origem;
    s.codePage = PaginaDeCodigo;
    s.temperature = Temperatura;
    s.speed = Velocidade;
    return s;
}

DevicePortOptions TFisETQ::opcoes() const
{
    DevicePortOptions o;
    o.timeoutMs = TempoLimite;
    o.jobTitle = QStringLiteral("Zavo - etiquetas");
    o.roots = Raizes;
    return o;
}

void TFisETQ::Ativar()
{
    // Desativar runs first, so a second call drops the old connection and any collected label.
    // FAtivo turns true only after the port opens, so a throw leaves the printer inactive.
    Desativar();
    FLinguagem = LabelLanguage::forModel(Modelo);
    if (!FLinguagem)
        throw InvalidOperationError(QStringLiteral("Modelo de impressora de etiquetas não definido."));
    // The layout is shared by every terminal: openDevicePort refuses a port changed to a file
    // elsewhere, whatever its settings window let through.
    FConexao = openDevicePort(Porta, opcoes());
    FAtivo = true;
}

void TFisETQ::Desativar()
{
    FConexao.reset();
    FElementos.clear();
    FAtivo = false;
}

void TFisETQ::ImprimirTexto(TFisETQOrientacao orientacao, const QString& fonte, int multiplicadorH,
                            int multiplicadorV, double vertical, double horizontal, const QString& texto,
                            int subFonte, bool imprimirReverso)
{
    if (!FLinguagem)
        throw InvalidOperationError(QStringLiteral("A impressora de etiquetas não está ativa."));
    LabelText t;
    t.orientation = orientacao;
    t.font = fonte;
    t.horizontalMultiplier = multiplicadorH;
    t.verticalMultiplier = multiplicadorV;
    // The margin is added in the unit before converting: in millimetres, horizontal 5 with margin
    // 2 gives pontos(7).
    t.x = pontos(horizontal + MargemEsquerda);
    t.y = pontos(vertical);
    t.text = texto;
    t.subFont = subFonte;
    t.reversed = imprimirReverso;
    FElementos += FLinguagem->text(configuracao(), t);
}

void TFisETQ::ImprimirBarras(TFisETQOrientacao orientacao, int barraLarga, int barraFina, double vertical,
                             double horizontal, const QString& texto, double alturaCodBarras, bool exibeCodigo)
{
    if (!FLinguagem)
        throw InvalidOperationError(QStringLiteral("A impressora de etiquetas não está ativa."));
    const std::optional<QString> digitos = normalizeEan13(texto);
    // A value normalizeEan13 rejects is printed as text at the same place, in the language's
    // default font at 1×1.
    if (!digitos) {
        ImprimirTexto(orientacao, FLinguagem->defaultFont(), 1, 1, vertical, horizontal, texto);
        return;
    }
    LabelBarcode b;
    b.orientation = orientacao;
    b.wideBar = barraLarga;
    b.narrowBar = barraFina;
    b.x = pontos(horizontal + MargemEsquerda);
    b.y = pontos(vertical);
    b.digits = *digitos;
    // The height goes through pontos, while the bar widths pass on as dots.
    b.heightDots = pontos(alturaCodBarras);
    b.humanReadable = exibeCodigo;
    FElementos += FLinguagem->barcode(configuracao(), b);
}

QByteArray TFisETQ::Comandos(int copias) const
{
    if (!FLinguagem)
        return {};
    const LabelSetup s = configuracao();
    return FLinguagem->setup(s) + FElementos + FLinguagem->end(s, copias);
}

void TFisETQ::Imprimir(int copias)
{
    if (!FAtivo)
        throw InvalidOperationError(QStringLiteral("A impressora de etiquetas não está ativa."));
    // The previous Imprimir moved the connection out, so the port is opened again here.
    if (!FConexao)
        FConexao = openDevicePort(Porta, opcoes());
    FConexao->setDeadline(TempoLimite);
    FConexao->write(Comandos(copias));
    // One job per connection: a CUPS job ends here, and the next label opens the port again.
    std::unique_ptr<DeviceConnection> conexao = std::move(FConexao);
    // The connection is taken out before finish, so FConexao is empty even when finish throws.
    // FElementos is cleared only after finish returns, so a failed job keeps the label for another
    // Imprimir.
    conexao->finish();
    FElementos.clear();
}

QStringList TFisETQ::PortasUSB() const
{
    QStringList portas;
    for (const UsbPrinterInfo& p : listUsbPrinters(Raizes))
        portas.append(p.portText());
    return portas;
}

QStringList TFisETQ::FilasRaw()
{
    QStringList portas;
    for (const QString& fila : listCupsQueues())
        portas.append(QStringLiteral("RAW:") + fila);
    return portas;
}
