// Interruption driver of the NF-e payment tab's instalments; built with the tests, never
// installed. Runs as user <usuario> of company 1 (both must exist):
//
//     zavo_fiscal_carga <database> receber <usuario> <venda>
//         The sale's receivables, as the tab's "Gerar" makes them.
//     zavo_fiscal_carga <database> cartao <usuario> <venda> <forma> <bandeira> <nsu> [debito]
//         The sale's card receivables with that card form, brand (IDFIS) and NSU, credit unless
//         "debito", as the tab's "Parcelar" makes them.
//     zavo_fiscal_carga <database> item <usuario> <venda> <referencia>
//         The product of that reference added to the sale as the NF-e wizard adds it (the item,
//         its taxes and the sale's totals); prints "ITENS <items> <TOTAL_NF>" or "RECUSADO".
//
//     zavo_fiscal_carga <database> cancelarnfce <usuario> <venda>
//         The office's record of a registered NFC-e cancellation (reply 135, protocol "1", chart
//         line 9) and what follows it; prints "CANCELADA", "JA_CANCELADA" or "INEXISTENTE", then
//         "AGUARDANDO <text>" when something of it still waits. Steps "cancelamentonfce.venda" (the
//         record written, not committed), "cancelamentonfce.registrado" (committed, nothing after
//         it), "cancelamento.concluir.pedido", ".estoque", ".titulos" (written, not committed),
//         "cancelamento.concluir.gravado" (those committed, the money not begun) and
//         "aguardando.estorno.antes_commit" (the money written, not committed).
//     zavo_fiscal_carga <database> cancelarvenda <usuario> <venda> <terminal> [--mensagens]
//         "Cancelar" of the office's NFC-e list on a non-fiscal sale, its question answered yes;
//         prints "CANCELADA" or "RECUSADA", then, with --mensagens, "MENSAGEM <text>" for each
//         message shown. Steps "cancelamentonfce.venda", "cancelamento.concluir.pedido",
//         ".estoque", ".titulos" and "cancelamentonfce.receber" (its money written, not committed).
//
// The first two print "GERADAS <rows> <sum>" (the sale's rows of that kind and their sum afterwards), or
// "RECUSADO <message>". <database> and --parar-em <step> as DriverCarga.h says; the steps are
// "parcelasnfe.receber.linha" and "parcelasnfe.cartao.linha" (a row written, the set not
// committed), "cadnfe.item.gravado" (the item written, the totals not) and
// "cadnfe.totais.gravados" (both written, not committed). Exit code 0 when the work ran, 1 on a
// failure, 2 on bad arguments.
//
//     zavo_fiscal_carga <database> numerar <usuario> <venda> [<venda> ...]
//         Gives each sale its NF-e number; prints "NUMEROS <n> <n> ...".
//     zavo_fiscal_carga <database> transmitir <usuario> <venda> <ca.pem> <terminal> [offline] [--mensagens]
//         Transmits the saved sale as "F3 | Transmitir" does, with the services table of the data
//         root (ZAVO_HOME) and the authority's certificate authority in ca.pem (with "offline", as
//         a computer without internet: in contingency); prints
//         "TRANSMITIDA <result> <STATUS>|<NFE_SITUACAOCODIGO>|<NUMERO_NOTAFISCAL>", then, with
//         --mensagens, "MENSAGEM <text>" for each message shown. Its steps are
//         "transmissaonfe.numero", ".vez" (numbered and saved, the sale's turn not yet taken),
//         ".construida" (the document built under the turn, not yet written ahead), ".enviar",
//         ".autorizada", ".retorno" (the outcome written, not committed), ".caixa" (the closing and
//         its posting written, not committed) and ".gravado" (committed).
//     zavo_fiscal_carga <database> assistente <usuario> <venda> <ca.pem> <terminal> [offline] [--mensagens]
//         The same through the NF-e wizard's logic: the sale opened as "Alterar" opens it, then
//         "F3 | Transmitir" (an issued NF-e whose sale was not closed is finished). Its steps add
//         "transmissaonfe.status" (the draft read, its status not yet written).
//     zavo_fiscal_carga <database> concluir <usuario> <venda> <ca.pem> <terminal> [--mensagens]
//         "Concluir | F6" of the NF-e list on the sale; prints "CONCLUIDA <result> <state>" as above.
//     zavo_fiscal_carga <database> reenviarnfce <usuario> <venda> <terminal>
//         "Transmitir" of the office's NFC-e list on the sale's document (the back office's
//         engine set from the company, trusting the data root's certificate authority, the
//         services table of the data root); prints "REENVIADA <venda> <STATUS>|<code>|<number>",
//         then, with --mensagens, "MENSAGEM <text>" for each message shown.
//         A denial's steps are "resolucaonfce.venda", ".estoque", ".pagamentos" (the denial
//         written, not committed) and "resolucaonfce.denegada" (the denial committed, the sale's
//         money not yet reversed).
//     zavo_fiscal_carga <database> recuperarnfce <usuario> <venda> <terminal>
//         "F4 | Recuperar" of the office's NFC-e list on the sale's row as the driver reads it when
//         it starts; prints "RECUPERADA <venda> <SIM|NAO> <STATUS>|<code>|<number>" (SIM when the
//         document was recovered now), then, with --mensagens, "MENSAGEM <text>" for each message.
//         Its step "nfce.lista.travada" (the sale's turn taken, the row read in the state read, the
//         authority not yet asked) stops it with --parar-em.
//     zavo_fiscal_carga <database> cancelarlista <usuario> <venda> <terminal>
//         "F2 | Cancelar" of the office's NFC-e list on the sale (the back office's engine as for
//         "reenviarnfce", the justification typed, every question answered Yes); prints
//         "CANCELAR <venda> <STATUS>|<code>|<number>", then, with --mensagens, "MENSAGEM <text>" for
//         each message shown. Its steps are those of "cancelarnfce".
//     zavo_fiscal_carga <database> importar <usuario> <pedido> <terminal>
//         "F6 | Importar" of the NF-e wizard on terminal <terminal> with the order chosen and
//         confirmed; prints "IMPORTADO <venda> <items>" or "RECUSADO <message>". Steps
//         "cadnfe.pedido.travado" (the order locked, nothing written) and "cadnfe.pedido.importado"
//         (the draft, its items and totals written, not committed).

#include <cstdio>
#include <cstring>

#include <QGuiApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "tests/support/DriverCarga.h"

namespace {

// The sale's rows in `tabela` and their sum.
QString linhas(const char* tabela, int venda)
{
    Query q(dmConexao->DBConexao, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(VALOR), 0) FROM %1 WHERE IDVENDA = :V")
                                      .arg(QString::fromLatin1(tabela)));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    return QStringLiteral("%1 %2").arg(q.field(0).asInteger()).arg(q.field(1).asCurrency().toXml(2));
}

// Every message the run showed, in order; questions are answered Yes.
class MensagensDoDriver final : public MessagePresenter
{
public:
    bool showDialog(const QString&, const QString&, const QString& text, const QString&, const QString&) override
    {
        textos << text;
        return true;
    }
    bool showStandardBox(StandardBox, const QString&, const QString& text, StandardButtons) override
    {
        textos << text;
        return true;
    }
    void openWaitBox(const QString&, const QString&) override {}
    void closeWaitBox() override {}
    void setWaitProgress(int, int) override {}
    void processEvents() override {}

    // With --mensagens, "MENSAGEM <text>" for each message shown, without the user's name the
    // message service puts before it.
    void Imprimir(const QStringList& args) const
    {
        if (args.contains(QStringLiteral("--mensagens")))
            for (const QString& texto : textos)
                DriverCarga::linha(QStringLiteral("MENSAGEM ") + texto.section(QStringLiteral(", \r\n"), -1));
    }

    QStringList textos;
};

} // namespace

// The sale's state as the transmission left it.
QString estadoVenda(int venda)
{
    Query q(dmConexao->DBConexao,
            QStringLiteral("SELECT STATUS, NFE_SITUACAOCODIGO, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    return QStringLiteral("%1|%2|%3").arg(q.field(0).asString().trimmed(), q.field(1).asString().trimmed(),
                                          q.field(2).asString().trimmed());
}

int numerar(const QStringList& args)
{
    TSessaoEmpresa empresa;
    empresa.DefinirEmpresaAtiva(1);
    TdmNFe modulo;
    QStringList numeros;
    for (const QString& venda : args.mid(3)) {
        // The sales end where the options (--parar-em) begin.
        if (venda.startsWith(QStringLiteral("--")))
            break;
        TTransmissaoNFe t(*dmConexao, modulo, venda.toInt());
        t.RecarregarVenda(venda.toInt());
        numeros << QString::number(t.Venda().NUMERO_NOTAFISCAL);
    }
    DriverCarga::linha(QStringLiteral("NUMEROS ") + numeros.join(u' '));
    return 0;
}

// The driver's sessions: company 1 on terminal ATerminal, user <usuario> logged in.
struct Sessoes
{
    Sessoes(const QStringList& args, const QString& ATerminal)
    {
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(ATerminal);
        usuario.IniciarSessao(args.at(2).toInt(), QStringLiteral("OPERADOR %1").arg(args.at(2)), QString());
    }
    TSessaoUsuario usuario;
    TSessaoEmpresa empresa;
};

// "transmitir" (the transmission alone), "assistente" (the wizard's F3) and "concluir" (the
// list's F6).
int transmitir(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(5));
    dmConexao->NomeTerminal = args.at(5);
    TdmNFe modulo;
    TFisNFe& nfe = modulo.FisNFe1();
    nfe.Configuracoes().WebServices().setArquivoCA(args.at(4));
    nfe.Configuracoes().WebServices().setParams({});
    nfe.CarregarTabelaServicos(false);
    nfe.Configuracoes().WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
    const QString modo = args.at(1);
    const int venda = args.at(3).toInt();
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    const bool internet = !args.contains(QStringLiteral("offline"));
    int fim = 0;
    if (modo == u"assistente") {
        TFrmCadNFeLogica assistente(dmConexao->DBConexao);
        assistente.AbrirNFe(venda);
        assistente.VerificarInternet = [internet] { return internet; };
        fim = static_cast<int>(assistente.Transmitir());
    } else {
        TTransmissaoNFe t(*dmConexao, modulo, venda);
        t.VerificarInternet = [internet] { return internet; };
        fim = static_cast<int>(modo == u"concluir" ? t.Concluir() : t.Executar());
    }
    MessagePresenter::install(anterior);
    DriverCarga::linha(QStringLiteral("%1 %2 %3")
                           .arg(modo == u"concluir" ? QStringLiteral("CONCLUIDA") : QStringLiteral("TRANSMITIDA"))
                           .arg(fim)
                           .arg(estadoVenda(venda)));
    tela.Imprimir(args);
    return 0;
}

int importar(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(4));
    dmConexao->NomeTerminal = args.at(4);
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    TFrmCadNFeLogica nfe(dmConexao->DBConexao);
    nfe.NovaNFe();
    if (nfe.ImportarPedido(args.at(3).toInt())) {
        Query q(dmConexao->DBConexao, QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(nfe.Venda());
        q.open();
        DriverCarga::linha(QStringLiteral("IMPORTADO %1 %2").arg(nfe.Venda()).arg(q.field(0).asInteger()));
    } else {
        // The message without the user's name the message service puts before it.
        DriverCarga::linha(QStringLiteral("RECUSADO ")
                           + tela.textos.value(tela.textos.size() - 1).section(QStringLiteral(", \r\n"), -1));
    }
    MessagePresenter::install(anterior);
    return 0;
}

int cancelarVenda(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(4));
    dmConexao->NomeTerminal = args.at(4);
    TdmNFe modulo;
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    TOperacoesNFCe lista(modulo, TListaNFCe::Escritorio);
    const std::optional<TVendaNFCe> venda = TVendaNFCe::Ler(args.at(3).toInt());
    const bool cancelada = venda && lista.CancelarVendaPDV(*venda);
    MessagePresenter::install(anterior);
    DriverCarga::linha(cancelada ? QStringLiteral("CANCELADA") : QStringLiteral("RECUSADA"));
    tela.Imprimir(args);
    return 0;
}

int reenviarNFCe(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(4));
    dmConexao->NomeTerminal = args.at(4);
    TdmNFe modulo;
    modulo.SetCertificados();
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    const int venda = args.at(3).toInt();
    TOperacoesNFCe lista(modulo, TListaNFCe::Escritorio);
    try {
        (void)lista.Reenviar(*TVendaNFCe::Ler(venda));
    } catch (const std::exception& e) {
        // The authority's refusal is told as the engine's message; the row says what stands.
        tela.textos << QString::fromUtf8(e.what());
    }
    MessagePresenter::install(anterior);
    DriverCarga::linha(QStringLiteral("REENVIADA %1 %2").arg(venda).arg(estadoVenda(venda)));
    tela.Imprimir(args);
    return 0;
}

int recuperarNFCe(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(4));
    dmConexao->NomeTerminal = args.at(4);
    TdmNFe modulo;
    modulo.SetCertificados();
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    const int venda = args.at(3).toInt();
    TOperacoesNFCe lista(modulo, TListaNFCe::Escritorio);
    bool recuperada = false;
    try {
        recuperada = lista.RecuperarNFCe(*TVendaNFCe::Ler(venda));
    } catch (const std::exception& e) {
        tela.textos << QString::fromUtf8(e.what());
    }
    MessagePresenter::install(anterior);
    DriverCarga::linha(QStringLiteral("RECUPERADA %1 %2 %3")
                           .arg(venda)
                           .arg(recuperada ? QStringLiteral("SIM") : QStringLiteral("NAO"))
                           .arg(estadoVenda(venda)));
    tela.Imprimir(args);
    return 0;
}

int cancelarPelaLista(const QStringList& args)
{
    const Sessoes sessoes(args, args.at(4));
    dmConexao->NomeTerminal = args.at(4);
    TdmNFe modulo;
    modulo.SetCertificados();
    MensagensDoDriver tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    const int venda = args.at(3).toInt();
    TOperacoesNFCe lista(modulo, TListaNFCe::Escritorio);
    lista.PedirJustificativa = [](const TVendaNFCe&) {
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };
    try {
        (void)lista.Cancelar(*TVendaNFCe::Ler(venda));
    } catch (const std::exception& e) {
        // The authority's refusal is told as the engine's message; the row says what stands.
        tela.textos << QString::fromUtf8(e.what());
    }
    MessagePresenter::install(anterior);
    DriverCarga::linha(QStringLiteral("CANCELAR %1 %2").arg(venda).arg(estadoVenda(venda)));
    tela.Imprimir(args);
    return 0;
}

int main(int argc, char** argv)
{
    // The DANFE is drawn with fonts: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The transmission dates documents by the computer's clock and labels them with the shop's
    // offset (-03:00, below): the computer runs on the shop's time, as a shop's does, whatever
    // the zone of the machine that runs the tests. The NFC-e list's resend writes times in the
    // zone of the computer whose counter issued the document (the tests' process): it keeps it.
    if (!(argc > 2 && (std::strcmp(argv[2], "reenviarnfce") == 0 || std::strcmp(argv[2], "recuperarnfce") == 0
                       || std::strcmp(argv[2], "cancelarlista") == 0)))
        qputenv("TZ", "<-03>3");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString modo = args.value(1);
    if (modo == u"numerar" && args.size() >= 4)
        return DriverCarga::executar(args, [&args] { return numerar(args); });
    if ((modo == u"transmitir" || modo == u"assistente" || modo == u"concluir") && args.size() >= 6)
        return DriverCarga::executar(args, [&args] { return transmitir(args); });
    if (modo == u"importar" && args.size() >= 5)
        return DriverCarga::executar(args, [&args] { return importar(args); });
    if (modo == u"reenviarnfce" && args.size() >= 5)
        return DriverCarga::executar(args, [&args] { return reenviarNFCe(args); });
    if (modo == u"cancelarvenda" && args.size() >= 5)
        return DriverCarga::executar(args, [&args] { return cancelarVenda(args); });
    if (modo == u"recuperarnfce" && args.size() >= 5)
        return DriverCarga::executar(args, [&args] { return recuperarNFCe(args); });
    if (modo == u"cancelarlista" && args.size() >= 5)
        return DriverCarga::executar(args, [&args] { return cancelarPelaLista(args); });
    const bool valido = modo == u"receber" || modo == u"cancelarnfce" ? args.size() >= 4
                        : modo == u"item"                             ? args.size() >= 5
                        : modo == u"cartao"                           ? args.size() >= 7
                                                                      : false;
    if (!valido) {
        std::fputs("uso: zavo_fiscal_carga <banco> receber <usuario> <venda>\n"
                   "     zavo_fiscal_carga <banco> numerar <usuario> <venda> [<venda> ...]\n"
                   "     zavo_fiscal_carga <banco> transmitir <usuario> <venda> <ca.pem> <terminal> [offline] [--mensagens]\n"
                   "     zavo_fiscal_carga <banco> assistente <usuario> <venda> <ca.pem> <terminal> [offline] [--mensagens]\n"
                   "     zavo_fiscal_carga <banco> concluir <usuario> <venda> <ca.pem> <terminal> [--mensagens]\n"
                   "     zavo_fiscal_carga <banco> importar <usuario> <pedido> <terminal>\n"
                   "     zavo_fiscal_carga <banco> reenviarnfce <usuario> <venda> <terminal>\n"
                   "     zavo_fiscal_carga <banco> recuperarnfce <usuario> <venda> <terminal>\n"
                   "     zavo_fiscal_carga <banco> cancelarlista <usuario> <venda> <terminal>\n"
                   "     zavo_fiscal_carga <banco> cartao <usuario> <venda> <forma> <bandeira> <nsu> [debito]\n"
                   "     zavo_fiscal_carga <banco> item <usuario> <venda> <referencia>\n"
                   "     zavo_fiscal_carga <banco> cancelarnfce <usuario> <venda>\n"
                   "     zavo_fiscal_carga <banco> cancelarvenda <usuario> <venda> <terminal> [--mensagens]\n",
                   stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args, &modo] {
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        usuario.IniciarSessao(args.at(2).toInt(), QStringLiteral("OPERADOR %1").arg(args.at(2)), QString());
        const int codigo = args.at(3).toInt();
        if (modo == u"item") {
            TFrmCadNFeLogica nfe(dmConexao->DBConexao);
            nfe.AbrirNFe(codigo);
            if (!nfe.AdicionarProduto(args.at(4), 0, args.at(4))) {
                DriverCarga::linha(QStringLiteral("RECUSADO"));
                return 0;
            }
            Query q(dmConexao->DBConexao, QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V), "
                                                         "TOTAL_NF FROM VENDAS WHERE CODIGO = :V"));
            q.param(QStringLiteral("V")).setInteger(codigo);
            q.open();
            DriverCarga::linha(QStringLiteral("ITENS %1 %2").arg(q.field(0).asInteger()).arg(q.field(1).asCurrency().toXml(2)));
            return 0;
        }
        if (modo == u"cancelarnfce") {
            TDadosCancelamento d;
            d.IDVenda = codigo;
            d.Data = TDateTime::agora();
            d.Motivo = QStringLiteral("Evento registrado e vinculado a NFC-e");
            d.CodigoRetorno = 135;
            d.Protocolo = QStringLiteral("1");
            d.PlanoContas = 9;
            TCancelamentoRegistrado::TFinal final;
            const TResultadoCancelamento r = TCancelamentoVendaNFCe::Aplicar(d, &final);
            DriverCarga::linha(r == TResultadoCancelamento::Cancelada     ? QStringLiteral("CANCELADA")
                               : r == TResultadoCancelamento::JaCancelada ? QStringLiteral("JA_CANCELADA")
                                                                          : QStringLiteral("INEXISTENTE"));
            if (final.Aguardando)
                DriverCarga::linha(QStringLiteral("AGUARDANDO ") + final.Texto);
            return 0;
        }
        TParcelasNFe parcelas(dmConexao->DBConexao);
        const bool receber = modo == u"receber";
        const TResultadoGeracao r =
            receber ? parcelas.GerarContasReceber(codigo)
                    : parcelas.GerarParcelasCartao(codigo, {args.at(4).toInt(), args.at(5).toInt(), args.at(6),
                                                           args.value(7) == u"debito"});
        DriverCarga::linha(r.Gerou ? QStringLiteral("GERADAS ") +
                                         linhas(receber ? "FIN_CTARECEBER" : "FIN_CARTAO", codigo)
                                   : QStringLiteral("RECUSADO ") + r.Mensagem);
        return 0;
    });
}
