// Posting driver of the finance tests; built with the tests, never installed. Runs one named
// posting of company 1 by user 1 on a database (a server's, so that the test checks it through
// an attachment of its own) and stops just before its commit when asked, where the test kills it
// with SIGKILL by its process id.
//
//     zavo_postagem_financeira <database> transferencia <origin> <destination> <amount>
//         The transfer between two accounts. Prints "TRANSFERIDO" once committed, or
//         "RECUSADO <message>" when the origin does not hold the amount.
//     zavo_postagem_financeira <database> mover <safe> <register> <amount>
//         A withdrawal of cash out of the safe into the open register. Prints "MOVIDO" once
//         committed.
//     zavo_postagem_financeira <database> lancamento <account> <CREDITO|DEBITO> <amount> [--pendente]
//         One entry, effective unless --pendente. Prints "LANCADO <movement id>" once committed.
//     zavo_postagem_financeira <database> fechar-cofre <safe> <terminal>
//         The closing of the company's open safe. Prints the closing's message once committed.
//     zavo_postagem_financeira <database> lote-cartao <account> <amount> <card code>...
//         The batch settlement of those card rows into the account. Prints "LOTE <document>"
//         once committed, or "RECUSADO <message>".
//     zavo_postagem_financeira <database> baixa-pagar <title> <caixa|banco> <amount paid> [--complementar]
//         The settlement of a payable from register 1 or the title's bank account, paid today;
//         with --complementar the unpaid balance becomes a complementary title. Prints "BAIXADO"
//         once committed, or "RECUSADO <message>".
//     zavo_postagem_financeira <database> baixa-receber <title> <caixa|banco|nao> <amount received> [--complementar]
//         The receipt of a receivable into register 1, the title's bank account or nowhere,
//         received today; with --complementar what is still owed becomes a complementary title.
//         Prints "BAIXADO" once committed, or "RECUSADO <message>".
//     zavo_postagem_financeira <database> janela-receber <title> <baixar|estornar>
//         The receivable's settlement window on the title as its user drives it: opened, then
//         received in full into register 1 today ("Baixar"), or reversed ("Estornar", its question
//         answered yes). Prints "BAIXADO" / "ESTORNADO" once committed, or "RECUSADO", then
//         "MENSAGEM <text>" for each message the window showed.
//     zavo_postagem_financeira <database> janela-cartao <card code> estornar-lote
//         The card browser ("Controle de Cartão") as its user drives it: the lists read, the settled
//         row of that code chosen and "Estornar" on its batch, the question answered yes. Prints
//         "ESTORNADO" once committed, or "RECUSADO", then "MENSAGEM <text>" for each message shown.
//
// <database> and --parar-em <step> as DriverCarga.h says; the step before every commit is
// "postagem.confirmar". Later finance postings add a mode here and call the same hook.
// Exit code 0 when the work ran, 1 on a failure, 2 on bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "finance/banco/TPostagemBancaria.h"
#include "finance/cartao/TBaixaCartao.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/cofre/TPostagemMovimentacao.h"
#include "finance/pagar/TBaixaContaPagar.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/ui/MessagePresenter.h"
#include "tests/support/DriverCarga.h"

namespace {

const QString kPasso = QStringLiteral("postagem.confirmar");

int mover(const QStringList& args)
{
    TPostagemMovimentacao postagem(dmConexao->DBConexao);
    postagem.DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    TDadosMovimentacao d;
    d.TipoOrigem = TTipoOrigem::toCofre;
    d.IdOrigem = args.at(2).toInt();
    d.Destino = {TTipoOrigem::toCaixa, args.at(3).toInt(), QString()};
    d.IdEmpresa = 1;
    d.IdUsuario = 1;
    d.Valor = Currency::fromText(args.at(4));
    d.Especie = QStringLiteral("DINHEIRO");
    d.Data = Clock::today();
    d.Documento = QStringLiteral("DRIVER");
    d.Historico = QStringLiteral("SANGRIA DE COFRE #%1").arg(d.IdOrigem);
    postagem.Executar(d);
    DriverCarga::linha(QStringLiteral("MOVIDO"));
    return 0;
}

int transferencia(TPostagemBancaria& postagem, const QStringList& args)
{
    TDadosTransferencia d;
    d.EMPRESA = 1;
    d.ID_USUARIO = 1;
    d.DATA = Clock::today();
    d.ORIGEM = args.at(2).toInt();
    d.DESTINO = args.at(3).toInt();
    d.DescricaoOrigem = QStringLiteral("CONTA %1").arg(d.ORIGEM);
    d.DescricaoDestino = QStringLiteral("CONTA %1").arg(d.DESTINO);
    d.VALOR = Currency::fromText(args.at(4));
    d.HISTORICO = QStringLiteral("Transferência entre contas");
    d.DOCUMENTO = QStringLiteral("TRANSF") + QString::number(QCoreApplication::applicationPid());
    try {
        postagem.Transferir(d);
    } catch (const TSaldoInsuficiente& e) {
        DriverCarga::linha(QStringLiteral("RECUSADO ") + e.mensagem());
        return 0;
    }
    DriverCarga::linha(QStringLiteral("TRANSFERIDO"));
    return 0;
}

int lancamento(TPostagemBancaria& postagem, const QStringList& args)
{
    TMovimentoBancario m;
    m.EMPRESA = 1;
    m.ID_USUARIO = 1;
    m.DATA = Clock::today();
    m.CTA_CORRENTE = args.at(2).toInt();
    m.DC = args.at(3);
    (m.DC == u"CREDITO" ? m.VLR_CREDITO : m.VLR_DEBITO) = Currency::fromText(args.at(4));
    m.HISTORICO = QStringLiteral("Lançamento do driver");
    m.EFETIVADO = args.contains(QStringLiteral("--pendente")) ? QStringLiteral("NAO") : QStringLiteral("SIM");
    DriverCarga::linha(QStringLiteral("LANCADO %1").arg(postagem.Lancar(m)));
    return 0;
}

int fecharCofre(const QStringList& args)
{
    TPostagemCofre postagem(dmConexao->DBConexao);
    postagem.DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    const TFechamentoCofre r = postagem.Fechar(args.at(2).toInt(), 1, 1, args.at(3));
    DriverCarga::linha(QString(r.Mensagem).replace(u'\r', u' '));
    return 0;
}

int loteCartao(const QStringList& args)
{
    TOrigemBaixaCartao origem;
    origem.EMPRESA = 1;
    origem.ID_USUARIO = 1;
    origem.NOME_TERMINAL = QStringLiteral("DRIVER");
    TBaixaCartao baixa(dmConexao->DBConexao, origem);
    baixa.DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    TBaixaLoteCartao lote;
    lote.CONTACAIXA = args.at(2).toInt();
    lote.ValorBanco = Currency::fromText(args.at(3));
    lote.DATA_PAGTO = Clock::today();
    for (const QString& codigo : args.mid(4)) {
        if (codigo.startsWith(u'-'))
            break;
        lote.Codigos.push_back(codigo.toInt());
    }
    try {
        DriverCarga::linha(QStringLiteral("LOTE ") + baixa.BaixarLote(lote).Documento);
    } catch (const TErroCartao& e) {
        DriverCarga::linha(QStringLiteral("RECUSADO ") + e.mensagem());
    }
    return 0;
}

// Every message a window showed, in order; questions are answered yes.
class MensagensDaJanela final : public MessagePresenter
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

    QStringList textos;
};

int janelaReceber(const QStringList& args)
{
    TSessaoEmpresa empresa;
    empresa.DefinirEmpresaAtiva(1);
    MensagensDaJanela tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    TFrmCtaReceberBaixasLogica janela(dmConexao->DBConexao, 1, 1, 1, QStringLiteral("CX01"));
    janela.Baixa().DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    bool gravou = false;
    const bool baixar = args.at(3) == u"baixar";
    if (janela.Abrir(args.at(2).toInt())) {
        if (baixar) {
            janela.IniciarBaixa();
            janela.VALOR_PAGO = janela.VALOR;
            TCampoBaixa foco = TCampoBaixa::Nenhum;
            gravou = janela.Baixar(foco);
        } else {
            gravou = janela.Estornar();
        }
    }
    MessagePresenter::install(anterior);
    DriverCarga::linha(!gravou ? QStringLiteral("RECUSADO") : baixar ? QStringLiteral("BAIXADO") : QStringLiteral("ESTORNADO"));
    // Without the user's name the message service puts before a text.
    for (const QString& texto : tela.textos)
        DriverCarga::linha(QStringLiteral("MENSAGEM ") + texto.section(QStringLiteral(", \r\n"), -1));
    return 0;
}

int janelaCartao(const QStringList& args)
{
    TSessaoEmpresa empresa;
    empresa.DefinirEmpresaAtiva(1);
    TSessaoUsuario usuario;
    usuario.IniciarSessao(1, QStringLiteral("ADMIN"), QString());
    MensagensDaJanela tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    TOrigemBaixaCartao origem;
    origem.EMPRESA = 1;
    origem.ID_USUARIO = 1;
    origem.NOME_TERMINAL = QStringLiteral("CX02");
    TFrmControleCartaoLogica janela(dmConexao->DBConexao, origem);
    janela.Postagem().DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    janela.AtualizarCartoes();
    const bool gravou = janela.EstornarLote(janela.Quitados().rowOfKey(args.at(2).toInt()));
    MessagePresenter::install(anterior);
    DriverCarga::linha(gravou ? QStringLiteral("ESTORNADO") : QStringLiteral("RECUSADO"));
    for (const QString& texto : tela.textos)
        DriverCarga::linha(QStringLiteral("MENSAGEM ") + texto.section(QStringLiteral(", \r\n"), -1));
    return 0;
}

// The settlement of a payable (P = TBaixaContaPagar) or a receivable (TBaixaContaReceber).
template <class P>
int baixa(const QStringList& args)
{
    // The complementary title is written for the session's company.
    TSessaoEmpresa empresa;
    empresa.DefinirEmpresaAtiva(1);
    P postagem(dmConexao->DBConexao);
    postagem.DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
    TOperacaoBaixa op;
    op.CODIGO = args.at(2).toInt();
    op.EMPRESA = 1;
    op.ID_USUARIO = 1;
    op.PAR_CAIXAID = 1;
    op.CAIXA_BANCO = args.at(3) == u"banco" ? 1 : args.at(3) == u"nao" ? 2 : 0;
    op.TERMINAL = QStringLiteral("CX01");
    TEdicaoBaixa edicao;
    edicao.VALOR_PAGO = Currency::fromText(args.at(4));
    edicao.DATA_PAGTO = Clock::today();
    edicao.BANCO_CAIXA = args.at(3).toUpper();
    if (op.CAIXA_BANCO == 1)
        edicao.CONTA_CREDITO = 1;
    try {
        postagem.Baixar(op, edicao, args.contains(QStringLiteral("--complementar")));
    } catch (const TErroBaixa& e) {
        DriverCarga::linha(QStringLiteral("RECUSADO ") + e.mensagem());
        return 0;
    }
    DriverCarga::linha(QStringLiteral("BAIXADO"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString modo = args.value(1);
    if (modo == u"janela-receber") {
        if (args.size() < 4) {
            std::fputs("uso: zavo_postagem_financeira <banco> janela-receber <titulo> <baixar|estornar>\n", stderr);
            return 2;
        }
        return DriverCarga::executar(args, [&args] { return janelaReceber(args); });
    }
    if (modo == u"janela-cartao") {
        if (args.size() < 4 || args.at(3) != u"estornar-lote") {
            std::fputs("uso: zavo_postagem_financeira <banco> janela-cartao <codigo> estornar-lote\n", stderr);
            return 2;
        }
        return DriverCarga::executar(args, [&args] { return janelaCartao(args); });
    }
    if (modo == u"mover") {
        if (args.size() < 5) {
            std::fputs("uso: zavo_postagem_financeira <banco> mover <cofre> <caixa> <valor>\n", stderr);
            return 2;
        }
        return DriverCarga::executar(args, [&args] { return mover(args); });
    }
    const int minimo = modo == u"fechar-cofre" ? 4 : 5;
    if (args.size() < minimo || (modo != u"transferencia" && modo != u"lancamento" && modo != u"fechar-cofre" &&
                                 modo != u"lote-cartao" && modo != u"baixa-pagar" &&
                                 modo != u"baixa-receber")) {
        std::fputs("uso: zavo_postagem_financeira <banco> transferencia <origem> <destino> <valor>\n"
                   "     zavo_postagem_financeira <banco> lancamento <conta> <CREDITO|DEBITO> <valor> [--pendente]\n"
                   "     zavo_postagem_financeira <banco> fechar-cofre <cofre> <terminal>\n"
                   "     zavo_postagem_financeira <banco> lote-cartao <conta> <valor> <codigo>...\n"
                   "     zavo_postagem_financeira <banco> baixa-pagar <titulo> <caixa|banco> <valor pago> [--complementar]\n"
                   "     zavo_postagem_financeira <banco> baixa-receber <titulo> <caixa|banco|nao> <valor> [--complementar]\n",
                   stderr);
        return 2;
    }
    return DriverCarga::executar(args, [&args, &modo] {
        if (modo == u"fechar-cofre")
            return fecharCofre(args);
        if (modo == u"lote-cartao")
            return loteCartao(args);
        if (modo == u"baixa-pagar")
            return baixa<TBaixaContaPagar>(args);
        if (modo == u"baixa-receber")
            return baixa<TBaixaContaReceber>(args);
        TPostagemBancaria postagem(dmConexao->DBConexao);
        postagem.DefinirAntesDeConfirmar([] { Checkpoint::reach(kPasso); });
        return modo == u"transferencia" ? transferencia(postagem, args) : lancamento(postagem, args);
    });
}
