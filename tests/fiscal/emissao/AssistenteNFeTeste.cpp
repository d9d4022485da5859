/*
 * Test fixture methods for the NF-e wizard tests. SetUp runs the transmission fixture's set-up,
 * installs the posting of a waiting NF-e at a register's opening, and seeds an NCM, the customer's
 * CFOP and a beer product whose id goes to cerveja. TearDown uninstalls that posting before the
 * base tear-down. The helpers write drafts through TFrmCadNFeLogica, open a register through its
 * opening logic, insert sales orders, and count rows, ledger documents and calls to the simulated
 * authority. vezLivre probes a sale's send turn from a second attachment by trying its row lock.
 */
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"

#include <gtest/gtest.h>

#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TPagamentoNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/TDateTime.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"

void AssistenteNFeTeste::SetUp()
{
    TransmissaoNFeTeste::SetUp();
    // As the program installs it at start-up: a register's opening posts a waiting NF-e by the
    // NF-e's own posting.
    TVendasAguardandoCaixa::DefinirLancamentoNFe(TPagamentoNFe::LancarNoCaixa);
    // What the wizard's logic takes besides the shop: the product's NCM, the customer's CFOP.
    dm.NomeTerminal = QStringLiteral("CAIXA-01");
    executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJAS')"));
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = 5102 WHERE CODIGO = :C"), {{"C", cliente()}});
    // The product is valid in-state (5102) and out-of-state (6102), and its id is what rascunho
    // and pedido add.
    cerveja = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("CERV1")},
                       {QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA")},
                       {QStringLiteral("ID_CST_ICMS"), 0},
                       {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                       {QStringLiteral("CFOP_FORA_ESTADO"), 6102},
                       {QStringLiteral("ID_CST_PIS"), 49},
                       {QStringLiteral("ID_CST_COFINS"), 49},
                       {QStringLiteral("ESTOQUESALDO"), moeda("100")},
                       {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
}

void AssistenteNFeTeste::TearDown()
{
    TVendasAguardandoCaixa::DefinirLancamentoNFe({});
    TransmissaoNFeTeste::TearDown();
}

int AssistenteNFeTeste::rascunho(const QString& tipo, int quantidade)
{
    // The wizard's steps in their required order: a new NF-e, the customer and then
    // ClienteAlterado, the payment form looked up by tipo, the header, the product, the quantity
    // of item 0, and the save. Each step's shown messages go to its failure output.
    TFrmCadNFeLogica l(dm.DBConexao);
    l.NovaNFe();
    l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), cliente());
    l.ClienteAlterado();
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(tipo));
    EXPECT_TRUE(l.ProximoCabecalho()) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(l.AdicionarProduto(QStringLiteral("CERV1"), cerveja, QStringLiteral("CERVEJA")));
    EXPECT_TRUE(l.AlterarItem(0, QStringLiteral("QUANTIDADE"), quantidade)) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
    return l.Venda();
}

AssistenteNFeTeste::Fim AssistenteNFeTeste::transmitirRascunho(int v)
{
    // The Yes answer is queued only when the sale is neither validated nor transmitted, the case
    // in which the transmission asks the question.
    if (coluna(v, QStringLiteral("NFE_VALIDADO")) != u"SIM" && coluna(v, QStringLiteral("STATUS")) != u"TRANSMITIDO")
        tela.answer(true);
    return transmitir(v);
}

int AssistenteNFeTeste::abrirCaixa()
{
    // The session's operator exists, as a login needs him to: the opening reads his row.
    garantirUsuarioDaSessao();
    // AoCriar and CarregarCaixasAbertos run before the type and origin are chosen, and the queued
    // Yes confirms the opening question.
    TfrmAberturaCaixaLogica logica(dm);
    logica.AoCriar();
    logica.CarregarCaixasAbertos();
    logica.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Banco);
    logica.OrigemID = contaPix;
    logica.SaldoInicialTexto = QStringLiteral("0,00");
    tela.answer(true);
    EXPECT_TRUE(logica.AbrirCaixa()) << mostradas().join(u'\n').toStdString();
    return logica.IDCaixa();
}

int AssistenteNFeTeste::movimentos(int v, int caixaId)
{
    return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ID_CAIXA = :C"),
                        {{"V", v}, {"C", caixaId}});
}

int AssistenteNFeTeste::pedido(int quantidade)
{
    // The order header is inserted with CODIGO returned as its key, followed by one item line of
    // the beer.
    const int p = inserir(QStringLiteral("PEDIDOS"),
                          {{QStringLiteral("EMPRESA"), 1},
                           {QStringLiteral("CLIENTE"), cliente()},
                           {QStringLiteral("FORMAPAGTO"), formaDinheiro()},
                           {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                           {QStringLiteral("TIPO"), QStringLiteral("VENDA")},
                           {QStringLiteral("VLR_TOTAL"), moeda("20")},
                           {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}},
                          QStringLiteral("CODIGO"))
                      .toInt();
    inserir(QStringLiteral("PEDIDOS_ITENS"), {{QStringLiteral("CODIGO"), p},
                                               {QStringLiteral("ITEM"), 1},
                                               {QStringLiteral("EMPRESA"), 1},
                                               {QStringLiteral("ID_PRODUTO"), cerveja},
                                               {QStringLiteral("REFERENCIA"), QStringLiteral("CERV1")},
                                               {QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA")},
                                               {QStringLiteral("QTDE"), quantidade},
                                               {QStringLiteral("VLR_UNIT"), moeda("10")}});
    return p;
}

QString AssistenteNFeTeste::situacaoDoPedido(int p)
{
    return primeiroCampo(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", p}}).asString().trimmed();
}

int AssistenteNFeTeste::vendasDoPedido(int p)
{
    return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = :P"), {{"P", p}});
}

int AssistenteNFeTeste::documentosDoPedido(int p)
{
    // Each of the order's sale keys is matched, trimmed, against every authority document, so a
    // key found twice counts twice.
    int n = 0;
    Query q(dm.DBConexao, QStringLiteral("SELECT NFE_CHAVEACESSO FROM VENDAS WHERE ID_PEDIDO = :P"));
    q.param(QStringLiteral("P")).setInteger(p);
    for (q.open(); !q.eof(); q.next())
        for (const A::TDocumento& d : autoridade->documentos())
            n += d.chave == q.field(0).asString().trimmed() ? 1 : 0;
    return n;
}

int AssistenteNFeTeste::consultas()
{
    return sefaz().contagem(QStringLiteral("NfeConsultaProtocolo"));
}

int AssistenteNFeTeste::envios()
{
    return sefaz().contagem(QStringLiteral("NFeAutorizacao"));
}

bool AssistenteNFeTeste::vezLivre(Connection& AOutra, int v)
{
    Transaction t(AOutra);
    t.start();
    // This no-op update (TERMINAL = TERMINAL) takes the row lock of sale v's send turn. If another
    // attachment holds the lock, execute throws after the lock timeout and the result is false. If
    // no row exists, nothing is locked and the result is true. The rollback always releases the
    // lock, so the probe leaves nothing behind.
    Query q(AOutra, QStringLiteral("UPDATE NFE_ENVIO_EM_CURSO SET TERMINAL = TERMINAL WHERE ID_VENDA = :V"));
    q.setTransaction(&t);
    q.param(QStringLiteral("V")).setInteger(v);
    bool livre = true;
    try {
        q.execute();
    } catch (const std::exception&) {
        livre = false;
    }
    t.rollback();
    return livre;
}
