// The device helpers of TUtilitarios: the receipt printer's model, the internet check and the
// receipt preview with the company header.

#include "core/TUtilitarios.h"
#include "core/VerificacaoInternet.h"

#include <exception>

#include "core/IVisualizadorRecibo.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitariosInterno.h"
#include "nfe/model/codes/TabelaConversao.h"
#include "platform/money/Format.h"
#include "platform/net/TcpProbe.h"
#include "platform/paths/DataRoot.h"

namespace {

// Well-known and always answering on port 80; config.ini may name another.
constexpr const char* HostInternetPadrao = "www.google.com";
constexpr int PortaInternetPadrao = 80;
constexpr int LimiteInternetMs = 1000;

} // namespace

// Matches the lowered name against `nomes` and returns the model at the same index of `modelos`,
// so the two lists must keep the same length and order; "PPEscVox" becomes "ppescvox", index 5,
// ppEscVox.
TFisPosPrinterModelo TUtilitarios::StrToModeloPosPrinter(const QString& aModelo)
{
    using M = TFisPosPrinterModelo;
    // Index 0 holds the empty name, paired with ppTexto just like "pptexto" at index 1.
    static const QStringList nomes = {
        QString(),                     QStringLiteral("pptexto"),      QStringLiteral("ppescposepson"),
        QStringLiteral("ppescbematech"), QStringLiteral("ppescdaruma"), QStringLiteral("ppescvox"),
        QStringLiteral("ppescdiebold"), QStringLiteral("ppescepsonp2"), QStringLiteral("ppcustompos"),
    };
    static const QList<M> modelos = {M::ppTexto,     M::ppTexto,  M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma,
                                     M::ppEscVox,    M::ppEscDiebold, M::ppEscEpsonP2, M::ppCustomPos};
    bool ok = false;
    return StrToValorEnumerado(ok, aModelo.toLower(), nomes, modelos);
}

namespace {

// The host and port of config.ini's internet check, and whether a connection to them opens;
// `causa` says why not.
bool ProbarInternet(QString& hostPorta, QString& causa)
{
    // The defaults are set before the read, and each key then overwrites its own variable in turn:
    // if the read fails after the host, the configured host stays with the default port.
    QString host = QString::fromLatin1(HostInternetPadrao);
    int porta = PortaInternetPadrao;
    QString servidorDns;
    try {
        const TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
        host = ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), host)
                   .toString()
                   .trimmed();
        porta = ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), porta).toInt();
        // An empty VerificarInternetDNS is handed to TcpProbe as an empty server name.
        servidorDns = ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetDNS"), QString())
                          .toString()
                          .trimmed();
    } catch (const std::exception&) {
        // An unreadable config.ini leaves the default host.
    }
    hostPorta = host + u':' + QString::number(porta);
    // Without this range test the cast below would wrap: 70000 would become 70000 − 65536 = 4464
    // and probe the wrong port. Port 0 is refused as well.
    if (porta <= 0 || porta > 65535) {
        causa = QStringLiteral("porta inválida");
        return false;
    }
    // One second for the name and the connection together: the check never holds the sale longer.
    return TcpProbe::canConnect(host, static_cast<quint16>(porta), LimiteInternetMs, servidorDns, &causa);
}

} // namespace

// Runs the same probe as Conectado, but drops the host and the cause and logs nothing, so a
// failure is silent.
bool TUtilitarios::CheckInternet()
{
    QString hostPorta;
    QString causa;
    return ProbarInternet(hostPorta, causa);
}

// Only a failed probe writes a warning under FISCAL/SEM_INTERNET, tagged with `AServico`, the
// host:port and the probe's cause; a success logs nothing.
bool VerificacaoInternet::Conectado(const QString& AServico)
{
    QString hostPorta;
    QString causa;
    if (ProbarInternet(hostPorta, causa))
        return true;
    try {
        // Logged as user 0 when no user session exists.
        TGerenciadorLog::LogarSistema(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0, QStringLiteral("FISCAL"), AServico,
                                      QStringLiteral("SEM_INTERNET"),
                                      Format(u"Verificação de internet falhou - Host: %s - Causa: %s", {hostPorta, causa}),
                                      TNivelLog::nlWarn);
    } catch (const std::exception&) {
        // Never raises: the check's answer stands without its log line.
    }
    return false;
}

void TUtilitarios::PDVVisualizar(const QStringList& aTexto)
{
    // With no viewer registered, the preview raises rather than silently dropping the receipt.
    IVisualizadorRecibo* visualizador = VisualizadorRecibo();
    if (!visualizador)
        throw InvalidOperationError(QStringLiteral("Visualização do cupom não disponível: o módulo de ponto de "
                                                   "venda não foi carregado."));
    // Without a company session, a default TDadosTerminal is used, and its model name goes through
    // StrToModeloPosPrinter like any other.
    const TDadosTerminal terminal = SessaoEmpresa ? SessaoEmpresa->TerminalAtual() : TDadosTerminal();
    visualizador->Visualizar(aTexto, StrToModeloPosPrinter(terminal.MODELOESCPOS), terminal.PORTAESCPOS);
}

void TUtilitarios::ImprimirDiversos(const QString& aTitulo, const QString& aTexto)
{
    const TDadosEmpresa empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa() : TDadosEmpresa();
    // The layout is: blank, company name, CNPJ/IE, address, blank, title, two blanks, the whole
    // text as one entry, then two single-space lines. Empty address parts keep their separators,
    // e.g. "Rua A -  - Cidade - UF".
    const QStringList linhas = {
        QString(),
        empresa.RAZAO_SOCIAL,
        QStringLiteral("CNPJ: ") + empresa.CNPJ + QStringLiteral(" - IE: ") + empresa.INSC_ESTADUAL,
        QStringList{empresa.END_ENDERECO, empresa.END_BAIRRO, empresa.END_CIDADE, empresa.END_UF}.join(
            QStringLiteral(" - ")),
        QString(),
        aTitulo,
        QString(),
        QString(),
        aTexto,
        QStringLiteral(" "),
        QStringLiteral(" "),
    };
    PDVVisualizar(linhas);
}
