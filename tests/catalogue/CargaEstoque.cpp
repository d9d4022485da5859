// Load and interruption driver of the stock postings; built with the tests, never installed.
//
//     zavo_carga_estoque <database> movimentos <product> <K> [--semente N] [--etiqueta T]
//         K stock movements of one product through the stock service (negative stock allowed):
//         random exits and entries of 1 to 5 units, each committed on its own. Prints
//         "MOV <document> <E|S> <quantity>" for each committed movement, "FALHA <n> <message>"
//         for each refused one.
//     zavo_carga_estoque <database> nfce <company> <K> [--pausa-ms P]
//         K NFC-e numbers of one company; prints "NFCE <number>" or "DESISTIU <message>".
//     zavo_carga_estoque <database> movimento <product> <E|S> <quantity> [--transacao]
//         One movement (inside the connection's transaction with --transacao).
//     zavo_carga_estoque <database> cancelar-venda <sale> <origin>
//         The stock return of a whole sale; prints "CANCELADO 1" or "CANCELADO 0".
//     zavo_carga_estoque <database> balanco <company> fechar|estornar
//         Finalises the company's open stock count, or reverses its last closed one; prints
//         "BALANCO 1" when committed, "BALANCO 0" otherwise, and on its error output what it told.
//     zavo_carga_estoque <database> balanco <company> contar <reference> <quantity>
//         One entry of the company's open count for the product of that reference (step
//         "balanco.entrada": the count seen open, before its header is locked); prints
//         "CONTAGEM 1" when written, "CONTAGEM 0" when refused.
//     zavo_carga_estoque <database> balanco <company> novo
//         F2 of the count window, its question and dialog answered Yes (steps "balanco.novo.visto":
//         no open count seen, before the header is written; "balanco.novo": the header written,
//         before its commit); prints "NOVO <code>" with the company's
//         open count the window then holds (0 when none), and on its error output what it told.
//     zavo_carga_estoque <database> tabela <price table>
//         "Gerar Tabela" of the price table as its window runs it (every product of its company,
//         the question about the items already there answered Yes; steps "tabelapreco.travada",
//         ".item" after each item, ".gravar" before the commit); prints "TABELA <items>" with the
//         items the table holds afterwards.
//
// <database> is a file (embedded) or "host/port:path"; a server's password comes from the
// environment variable ZAVO_SENHA_BANCO. --parar-em <step> stops at that checkpoint of the
// postings: the program prints "PARADO <step>" and waits for a line on its input (killed there
// by the tests, or let go on with any line). Exit code 0 when the work ran, 1 on a failure to
// start, 2 on bad arguments.

#include <cstdio>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "catalogue/estoque/TEstoqueController.h"
#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"
#include "core/TClassificacaoErro.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "tests/support/DriverCarga.h"

namespace {

using DriverCarga::linha;
using DriverCarga::opcao;

int movimentos(int produto, int k, quint32 semente, const QString& etiqueta)
{
    QRandomGenerator sorteio(semente);
    TEstoqueController estoque(dmConexao->DBConexao, true, true);
    for (int n = 1; n <= k; ++n) {
        TMovimentacaoEstoque m;
        m.ProdutoID = produto;
        const bool entrada = sorteio.bounded(2) == 0;
        m.TipoMovimento = entrada ? TTipoMovimento::tmEntrada : TTipoMovimento::tmSaida;
        m.SubtipoMovimento = entrada ? TSubtipoMovimento::stCompra : TSubtipoMovimento::stVenda;
        m.Quantidade = Currency(static_cast<int>(sorteio.bounded(1, 6)));
        m.Documento = QStringLiteral("CARGA-%1-%2").arg(etiqueta).arg(n);
        m.UsuarioID = 1;
        try {
            estoque.MovimentarEstoque(m);
            linha(QStringLiteral("MOV %1 %2 %3").arg(m.Documento, entrada ? QStringLiteral("E") : QStringLiteral("S"),
                                                      m.Quantidade.toXml(4)));
        } catch (const std::exception& e) {
            linha(QStringLiteral("FALHA %1 %2").arg(n).arg(TClassificacaoErro::Mensagem(e)));
        }
    }
    return 0;
}

int numeros(int empresa, int k)
{
    for (int n = 0; n < k; ++n) {
        try {
            linha(QStringLiteral("NFCE %1").arg(TUtilitarios::GetNumeroNFCe(empresa)));
        } catch (const std::exception& e) {
            linha(QStringLiteral("DESISTIU ") + TClassificacaoErro::Mensagem(e));
        }
    }
    return 0;
}

int movimento(int produto, const QString& tipo, const QString& quantidade, bool naTransacao)
{
    TEstoqueController estoque(dmConexao->DBConexao, true, true);
    TMovimentacaoEstoque m;
    m.ProdutoID = produto;
    const bool entrada = tipo == u"E";
    m.TipoMovimento = entrada ? TTipoMovimento::tmEntrada : TTipoMovimento::tmSaida;
    m.SubtipoMovimento = entrada ? TSubtipoMovimento::stCompra : TSubtipoMovimento::stVenda;
    m.Quantidade = Currency::fromText(quantidade);
    m.Documento = QStringLiteral("UNICO");
    m.UsuarioID = 1;
    if (naTransacao)
        dmConexao->IniciarTransacao();
    estoque.MovimentarEstoque(m);
    if (naTransacao)
        dmConexao->ConfirmarTransacao();
    linha(QStringLiteral("MOV UNICO %1 %2").arg(tipo, m.Quantidade.toXml(4)));
    return 0;
}

// The count's dialogs are never opened here: the posting runs as confirmed.
class SemJanela : public IBalancoJanela
{
public:
    bool EditarNovoBalanco(TNovoBalanco&) override { return false; }
    std::optional<Currency> PedirQuantidade() override { return quantidade; }
    std::optional<int> EscolherBalancoFechado(Connection&, int) override { return std::nullopt; }
    void Ocupado(bool) override {}
    void EstadoCarregado() override {}

    std::optional<Currency> quantidade;
};

// F2 as the count window runs it: the question and the new count's dialog answered Yes.
class JanelaNovoBalanco : public IBalancoJanela
{
public:
    bool EditarNovoBalanco(TNovoBalanco& ADados) override
    {
        ADados.Tipo = QStringLiteral("BASICO");
        return true;
    }
    std::optional<Currency> PedirQuantidade() override { return std::nullopt; }
    std::optional<int> EscolherBalancoFechado(Connection&, int) override { return std::nullopt; }
    void Ocupado(bool) override {}
    void EstadoCarregado() override {}
};

int novoBalanco(int empresa);
int balanco(int empresa, const QString& acao);

// One entry of the open count, as the stockroom's window makes it: the count loaded, the
// product searched by its reference, the quantity typed.
int contar(int empresa, const QString& referencia, const QString& quantidade)
{
    SemJanela janela;
    janela.quantidade = Currency::tryFromText(quantidade);
    TBalancoEstoqueLogica logica(dmConexao->DBConexao, janela, empresa, 7, QStringLiteral("Carga"));
    logica.CarregarEstado();
    logica.Pesquisar(referencia);
    linha(QStringLiteral("CONTAGEM %1").arg(logica.AdicionarEntrada() ? 1 : 0));
    return 0;
}

// The price table's window without a screen: every question answered Yes, nothing shown.
class PresenterSim : public MessagePresenter
{
public:
    bool showDialog(const QString&, const QString&, const QString& texto, const QString&, const QString&) override
    {
        std::fputs((texto + u'\n').toUtf8().constData(), stderr);
        return true;
    }
    bool showStandardBox(StandardBox, const QString&, const QString& texto, StandardButtons) override
    {
        std::fputs((texto + u'\n').toUtf8().constData(), stderr);
        return true;
    }
    void openWaitBox(const QString&, const QString&) override {}
    void closeWaitBox() override {}
    void setWaitProgress(int, int) override {}
    void processEvents() override {}
};

class JanelaTabela : public ITabelaPrecoJanela
{
public:
    void Executando(bool) override {}
    void Progresso(int, int) override {}
    void ProcessarMensagens() override {}
};

// What the posting tells goes to the error output.
int balanco(int empresa, const QString& acao)
{
    if (acao == u"novo")
        return novoBalanco(empresa);
    PresenterSim presenter;
    MessagePresenter* anterior = MessagePresenter::install(&presenter);
    SemJanela janela;
    TBalancoEstoqueLogica logica(dmConexao->DBConexao, janela, empresa, 7, QStringLiteral("Carga"));
    logica.CarregarEstado();
    const bool ok = acao == u"fechar" ? logica.BalancoAberto() && logica.FinalizarConfirmado()
                                      : !logica.BalancoAberto() && logica.EstornarConfirmado();
    linha(QStringLiteral("BALANCO %1").arg(ok ? 1 : 0));
    MessagePresenter::install(anterior);
    return 0;
}

int novoBalanco(int empresa)
{
    PresenterSim presenter;
    MessagePresenter* anterior = MessagePresenter::install(&presenter);
    JanelaNovoBalanco janela;
    TBalancoEstoqueLogica logica(dmConexao->DBConexao, janela, empresa, 7, QStringLiteral("Carga"));
    logica.CarregarEstado();
    logica.NovoBalanco();
    linha(QStringLiteral("NOVO %1").arg(logica.BalancoAberto() ? logica.IDBalanco() : 0));
    MessagePresenter::install(anterior);
    return 0;
}

int tabela(int codigo)
{
    PresenterSim presenter;
    MessagePresenter* anterior = MessagePresenter::install(&presenter);
    EditBuffer cabecalho(dmConexao->DBConexao);
    cabecalho.setSql(QStringLiteral("SELECT * FROM TPRECO WHERE CODIGO = :C"));
    cabecalho.setTable(QStringLiteral("TPRECO"), QStringLiteral("CODIGO"));
    cabecalho.param(QStringLiteral("C")).setInteger(codigo);
    cabecalho.open();
    EditBuffer itens(dmConexao->DBConexao);
    itens.setSql(QStringLiteral("SELECT * FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO ORDER BY REFERENCIA"));
    itens.param(QStringLiteral("CODIGO")).setInteger(codigo);
    itens.open();
    JanelaTabela janela;
    TTabelaPrecoLogica logica(dmConexao->DBConexao, cabecalho, itens, janela);
    logica.GerarTabela(false, false);
    Query n(dmConexao->DBConexao, QStringLiteral("SELECT COUNT(*) FROM TPRECO_REFERENCIAS WHERE CODIGO = :C"));
    n.param(QStringLiteral("C")).setInteger(codigo);
    n.open();
    linha(QStringLiteral("TABELA %1").arg(n.field(0).asInteger()));
    MessagePresenter::install(anterior);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("uso: zavo_carga_estoque <banco> movimentos|nfce|movimento|cancelar-venda ...\n", stderr);
        return 2;
    }
    const int pausa = opcao(args, QStringLiteral("--pausa-ms")).toInt();
    if (!opcao(args, QStringLiteral("--pausa-ms")).isEmpty())
        TUtilitarios::DefinirPausaNumeroNFCe([pausa] { return pausa; });

    return DriverCarga::executar(args, [&args] {
        const QString modo = args.at(1);
        if (modo == u"movimentos" && args.size() >= 4) {
            const QString semente = opcao(args, QStringLiteral("--semente"));
            return movimentos(args.at(2).toInt(), args.at(3).toInt(),
                              semente.isEmpty() ? QRandomGenerator::global()->generate() : semente.toUInt(),
                              opcao(args, QStringLiteral("--etiqueta")));
        }
        if (modo == u"nfce" && args.size() >= 4)
            return numeros(args.at(2).toInt(), args.at(3).toInt());
        if (modo == u"movimento" && args.size() >= 5)
            return movimento(args.at(2).toInt(), args.at(3), args.at(4), args.contains(QStringLiteral("--transacao")));
        if (modo == u"cancelar-venda" && args.size() >= 4) {
            const bool ok = TUtilitarios::CancelarEstoqueVenda(args.at(2).toInt(), args.at(3), QStringLiteral("Carga"));
            linha(QStringLiteral("CANCELADO %1").arg(ok ? 1 : 0));
            return 0;
        }
        if (modo == u"balanco" && args.size() >= 6 && args.at(3) == u"contar")
            return contar(args.at(2).toInt(), args.at(4), args.at(5));
        if (modo == u"balanco" && args.size() >= 4)
            return balanco(args.at(2).toInt(), args.at(3));
        if (modo == u"tabela" && args.size() >= 3)
            return tabela(args.at(2).toInt());
        std::fputs("argumentos inválidos\n", stderr);
        return 2;
    });
}
