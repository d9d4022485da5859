/*
 * Builds a receipt as a list of entries (text with tags, literal text, ready printer commands) and
 * turns it into bytes only at print time. Formatting calls add ESC/POS commands only for ESC/POS
 * models; for ppTexto they are dropped, and the output is encoded text with line feeds. Ativar
 * only checks the configured port. Each send opens its own connection with Config's time limit,
 * may ask the printer's status, writes, and finishes before the connection is dropped.
 */
#include "platform/devices/TFisPosPrinter.h"

#include "platform/devices/DeviceError.h"
#include "platform/money/Errors.h"

namespace {

const QString kZera = QStringLiteral("</zera>");
const QString kCondensadoLiga = QStringLiteral("<c>");
const QString kCondensadoDesliga = QStringLiteral("</c>");
const QString kCorteTotal = QStringLiteral("</corte_total>");

} // namespace

bool TFisPosPrinter::EhEscPos(TFisPosPrinterModelo modelo)
{
    return modelo != TFisPosPrinterModelo::ppTexto;
}

bool TFisPosPrinter::SuportaQRCode(TFisPosPrinterModelo modelo)
{
    return EhEscPos(modelo);
}

void TFisPosPrinter::Ativar()
{
    // A terminal with no receipt printer set says so, not that "a device port" is missing.
    if (Config.Porta.trimmed().isEmpty())
        throw DeviceError(QStringLiteral("Nenhuma impressora de cupom configurada neste terminal.\r\n"
                                         "Informe a porta da impressora (ESC/POS) nas configurações do terminal."));
    // Parses the port and, for USB, resolves the printer, without opening anything; only enviar
    // opens the device.
    const DevicePortAddress endereco = parseDevicePort(Config.Porta, Config.Raizes);
    if (endereco.kind == DevicePortAddress::Kind::Usb)
        (void)resolveUsbPrinter(endereco.target, Config.Raizes);
    FAtivo = true;
}

void TFisPosPrinter::Desativar()
{
    FAtivo = false;
}

void TFisPosPrinter::verificarAtivo() const
{
    if (!FAtivo)
        throw InvalidOperationError(QStringLiteral("A impressora não está ativa."));
}

void TFisPosPrinter::LimparBuffer()
{
    FBuffer.clear();
}

void TFisPosPrinter::AdicionarTexto(const QString& texto)
{
    // Tagged text is stored as written, and its tags are translated at print time with the Config
    // in force then.
    FBuffer.append({Entrada::Tipo::ComTags, texto, {}});
}

void TFisPosPrinter::AdicionarTextoLiteral(const QString& texto)
{
    FBuffer.append({Entrada::Tipo::Literal, texto, {}});
}

void TFisPosPrinter::adicionarComando(const QByteArray& comando)
{
    // For ppTexto the command is dropped, so bold, alignment, codes and images simply do not
    // appear.
    if (EhEscPos(Config.Modelo))
        FBuffer.append({Entrada::Tipo::Comando, {}, comando});
}

void TFisPosPrinter::Negrito(bool ligado)
{
    adicionarComando(EscPos::bold(ligado));
}

void TFisPosPrinter::Alinhamento(EscPos::Alignment alinhamento)
{
    adicionarComando(EscPos::align(alinhamento));
}

void TFisPosPrinter::Condensado(bool ligado)
{
    adicionarComando(EscPos::condensed(ligado));
}

void TFisPosPrinter::Expandido(bool ligado, bool alturaDupla)
{
    adicionarComando(EscPos::expanded(ligado, alturaDupla));
}

void TFisPosPrinter::QRCode(const QString& dados)
{
    if (SuportaQRCode(Config.Modelo))
        adicionarComando(EscPos::qrCode(dados.toUtf8(), Config.QRModelo, Config.QRTamanho, Config.QRNivel));
}

void TFisPosPrinter::CodigoBarras(EscPos::Barcode tipo, const QString& dados)
{
    adicionarComando(EscPos::barcode(tipo, dados, Config.BarrasComTexto));
}

void TFisPosPrinter::Imagem(const MonoBitmap& imagem)
{
    adicionarComando(EscPos::rasterImage(imagem));
}

void TFisPosPrinter::Avancar(int linhas)
{
    // On a text-only printer feeding is done with plain line feeds: Avancar(3) adds three LF
    // bytes.
    if (EhEscPos(Config.Modelo))
        adicionarComando(EscPos::feedLines(linhas));
    else if (linhas > 0)
        FBuffer.append({Entrada::Tipo::Comando, {}, QByteArray(linhas, '\n')});
}

QByteArray TFisPosPrinter::texto(const QString& texto) const
{
    return encodeForPrinter(texto, Config.PaginaCodigo);
}

QByteArray TFisPosPrinter::zerar() const
{
    if (!EhEscPos(Config.Modelo))
        return {};
    // The table selected here is the same one encodeForPrinter encodes text with, so the printer
    // reads the bytes with the right characters.
    QByteArray b = EscPos::initialize() + EscPos::selectCodeTable(escPosCodePageNumber(Config.PaginaCodigo));
    if (Config.EspacoLinhas > 0)
        b += EscPos::lineSpacing(Config.EspacoLinhas);
    return b;
}

QByteArray TFisPosPrinter::cortarTotal() const
{
    // A text printer cannot cut, so </corte_total> becomes only the blank lines between receipts,
    // and a negative count gives none.
    if (!EhEscPos(Config.Modelo))
        return QByteArray(std::max(0, Config.LinhasEntreCupons), '\n');
    QByteArray b;
    if (Config.LinhasEntreCupons > 0)
        b += EscPos::feedLines(Config.LinhasEntreCupons);
    if (Config.Corte)
        b += EscPos::cut(false);
    return b;
}

QByteArray TFisPosPrinter::traduzir(const QString& entrada) const
{
    QByteArray saida;
    qsizetype inicio = 0;
    qsizetype i = 0;
    while (i < entrada.size()) {
        if (entrada[i] != u'<') {
            ++i;
            continue;
        }
        QByteArray comando;
        qsizetype tamanho = 0;
        // Checks each tag, ignoring case, at this '<'. A '<' that starts none of them, as in
        // "a<b", stays part of the text.
        for (const QString* marca : {&kZera, &kCondensadoLiga, &kCondensadoDesliga, &kCorteTotal}) {
            if (QStringView(entrada).mid(i).startsWith(*marca, Qt::CaseInsensitive)) {
                tamanho = marca->size();
                if (marca == &kZera)
                    comando = zerar();
                else if (marca == &kCondensadoLiga)
                    comando = EhEscPos(Config.Modelo) ? EscPos::condensed(true) : QByteArray();
                else if (marca == &kCondensadoDesliga)
                    comando = EhEscPos(Config.Modelo) ? EscPos::condensed(false) : QByteArray();
                else
                    comando = cortarTotal();
                break;
            }
        }
        if (tamanho == 0) {
            ++i;
            continue;
        }
        // Text up to the tag is encoded and the tag itself is removed. For ESC/POS, "A<c>B" gives
        // A, the condense-on command, then B; for ppTexto it gives just A and B.
        saida += texto(entrada.mid(inicio, i - inicio));
        // IgnorarTags drops only the command; the tag text is still removed.
        if (!Config.IgnorarTags)
            saida += comando;
        i += tamanho;
        inicio = i;
    }
    saida += texto(entrada.mid(inicio));
    return saida;
}

QByteArray TFisPosPrinter::BytesDoBuffer() const
{
    QByteArray saida;
    for (const Entrada& e : FBuffer) {
        switch (e.tipo) {
        case Entrada::Tipo::ComTags:
            saida += traduzir(e.texto);
            break;
        case Entrada::Tipo::Literal:
            saida += texto(e.texto);
            break;
        case Entrada::Tipo::Comando:
            saida += e.comando;
            break;
        }
    }
    return saida;
}

void TFisPosPrinter::verificarEstado(DeviceConnection& conexao)
{
    // A printer that never answers may not speak the status request over this port: it prints.
    // Each question waits at most half the time left, so the job keeps time to be sent.
    const auto perguntar = [&conexao](EscPos::StatusQuery consulta, char& resposta) {
        conexao.discardInput();
        conexao.write(EscPos::statusRequest(consulta));
        // With 2000 ms left, the first question waits at most 1000 ms, and the next waits at most
        // half of whatever then remains.
        const QByteArray r = conexao.read(1, conexao.remainingMs() / 2);
        if (r.isEmpty())
            return false;
        resposta = r.back();
        return true;
    };
    char estado = 0;
    if (!perguntar(EscPos::StatusQuery::Printer, estado))
        return;
    // An offline printer is asked for the cause. A cover or paper cause gets its own message; any
    // other cause, or no answer, gets the general off-line message.
    if (EscPos::isOffline(estado)) {
        char causa = 0;
        if (perguntar(EscPos::StatusQuery::OfflineCause, causa)) {
            if (EscPos::isCoverOpen(causa))
                throw DeviceError(QStringLiteral("Tampa da impressora aberta"));
            if (EscPos::isPaperEndStop(causa))
                throw DeviceError(QStringLiteral("Impressora sem papel"));
        }
        throw DeviceError(QStringLiteral("Impressora off-line"));
    }
    char papel = 0;
    // The paper sensor is asked only after the printer said it is online, and no answer to it is
    // not an error.
    if (perguntar(EscPos::StatusQuery::PaperSensor, papel) && EscPos::isPaperOut(papel))
        throw DeviceError(QStringLiteral("Impressora sem papel"));
}

void TFisPosPrinter::enviar(const QByteArray& dados)
{
    DevicePortOptions opcoes;
    opcoes.timeoutMs = Config.TempoLimite;
    opcoes.serial = Config.Serial;
    opcoes.serial.hardwareFlowControl = Config.ControlePorta;
    opcoes.roots = Config.Raizes;
    opcoes.jobTitle = QStringLiteral("Zavo - cupom");
    std::unique_ptr<DeviceConnection> conexao = openDevicePort(Config.Porta, opcoes);
    // The status is asked only when VerificarImpressora is set, on an ESC/POS model, and over a
    // port that can carry the answer.
    if (Config.VerificarImpressora && EhEscPos(Config.Modelo) && conexao->address().twoWay())
        verificarEstado(*conexao);
    conexao->write(dados);
    // finish waits for the bytes to leave before the connection is dropped at the end of this
    // method.
    conexao->finish();
}

void TFisPosPrinter::Imprimir()
{
    verificarAtivo();
    const QByteArray dados = BytesDoBuffer();
    // An empty result sends nothing and leaves the buffer as it is.
    if (dados.isEmpty())
        return;
    enviar(dados);
    // The buffer is cleared only after enviar returns; if enviar exits by an exception, the
    // receipt stays buffered for another Imprimir.
    FBuffer.clear();
}

void TFisPosPrinter::AbrirGaveta(int gaveta)
{
    verificarAtivo();
    // ppTexto has no drawer command, so nothing is sent.
    if (EhEscPos(Config.Modelo))
        enviar(EscPos::drawerPulse(gaveta));
}

void TFisPosPrinter::Cortar(bool parcial)
{
    verificarAtivo();
    if (EhEscPos(Config.Modelo) && Config.Corte)
        enviar(EscPos::cut(parcial));
}

void TFisPosPrinter::PularLinhas(int linhas)
{
    verificarAtivo();
    if (linhas <= 0)
        return;
    // Unlike Avancar, this bypasses the buffer and sends at once on a connection of its own.
    enviar(EhEscPos(Config.Modelo) ? EscPos::feedLines(linhas) : QByteArray(linhas, '\n'));
}
