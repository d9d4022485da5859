// The final transaction of a sale on a real database: one table of sales to what it leaves (status,
// shift, movements, customer, order), concluding twice, a failure at each of its steps leaving
// nothing, and the sales whose money waits for a register posted once into an open one.

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/money/Checkpoint.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/venda/TConclusaoVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class ConclusaoVenda : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        saldoContaPix("100");
        caixa = turno("50");
        pagar(venda);
    }
    // The fixture's sale paid: 100,00, 60,00 in cash and 40,00 by PIX, still open.
    void pagar(int AVenda)
    {
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, ID_FORMAPAGTO = :F, TIPO_NF = 'PDV', OPERACAO = 'SAIDA', "
                                "VALORRECEBIDO = 100, VALORDINHEIRO = 60, VLR_PIX = 40, ID_CLIENTE = NULL WHERE CODIGO = :V"),
                 {{"C", caixa}, {"F", formaDebito}, {"V", AVenda}});
    }
    // Another sale as the fixture's: open, of 100,00 issued on 31/07/2025, paid.
    int outraVenda()
    {
        const int v = inserirVenda();
        executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 100, VALOR_PRODUTOS = 100, EMISSAO = '2025-07-31', "
                                "NUMERO_NOTAFISCAL = 321, ID_CLIENTE = 50, ID_VENDEDOR = 7 WHERE CODIGO = :V"),
                 {{"V", v}});
        pagar(v);
        return v;
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        PagamentoTeste::TearDown();
    }
    TConclusaoVenda conclusao(bool fiscal)
    {
        TConclusaoVenda c(dm);
        c.Registro.FNaturezaFiscal = QStringLiteral("NFCE");
        c.Registro.FTipoVendaFiscal = fiscal;
        c.Registro.FUsuario.ID = 7;
        c.Registro.FParametros.PlanoContas = {3, 3, 3};
        c.Registro.FParametros.Empresa.IDBancoPIX = 1;
        return c;
    }
    int pedido(const char* status)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, STATUS) VALUES (1, :S) RETURNING CODIGO"));
        q.param(QStringLiteral("S")).setString(QString::fromLatin1(status));
        q.execute();
        return q.field(0).asInteger();
    }
    // STATUS, NFE_TRANSMITIDO, ID_CAIXA, ID_CLIENTE, CLIENTE_CPFCNPJ of the sale; the order's
    // STATUS; the sale's cash movements and their sum; the bank rows; the PIX account's balance.
    QString estado(int idPedido)
    {
        return linhas(QStringLiteral("SELECT V.STATUS, V.NFE_TRANSMITIDO, IIF(V.ID_CAIXA = :C, 'TURNO', V.ID_CAIXA), "
                                     "V.ID_CLIENTE, V.CLIENTE_CPFCNPJ, (SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P), "
                                     "(SELECT COUNT(*) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO), "
                                     "(SELECT SUM(M.VLR_CREDITO) FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = V.CODIGO "
                                     "AND M.ID_CAIXA = V.ID_CAIXA), "
                                     "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO), "
                                     "(SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1) FROM VENDAS V WHERE V.CODIGO = :V"),
                      {{"C", caixa}, {"P", idPedido}, {"V", venda}})
            .join(u'\n');
    }

    int caixa = 0;
};

struct CasoFinal
{
    const char* nome;
    bool fiscal;
    const char* status;          // the sale's STATUS before
    const char* statusPedido;    // the linked order's, or nullptr for none
    bool turnoFechado;           // the sale's shift closed, another one open (the last case)
    int cliente;
    const char* documento;
    const char* esperado;        // estado() after; %T is the other shift
};

const CasoFinal kFinais[] = {
    {"NaoFiscal", false, "ABERTO", nullptr, false, 0, "", "FATURADO|NAO|TURNO||||2|100|1|140"},
    {"FiscalTransmitida", true, "TRANSMITIDO", nullptr, false, 0, "", "TRANSMITIDO|SIM|TURNO||||2|100|1|140"},
    {"Contingencia", true, "CONTIGENCIA", nullptr, false, 0, "", "CONTIGENCIA|OFFLINE|TURNO||||2|100|1|140"},
    {"ClienteIdentificado", false, "ABERTO", nullptr, false, 50, "52998224725",
     "FATURADO|NAO|TURNO|50|52998224725||2|100|1|140"},
    {"ClienteSemDocumento", false, "ABERTO", nullptr, false, 50, "", "FATURADO|NAO|TURNO||||2|100|1|140"},
    {"PedidoAberto", false, "ABERTO", "ABERTO", false, 0, "", "FATURADO|NAO|TURNO|||FATURADO|2|100|1|140"},
    {"PedidoCancelado", false, "ABERTO", "CANCELADO", false, 0, "", "FATURADO|NAO|TURNO|||CANCELADO|2|100|1|140"},
    {"TurnoFechado", true, "TRANSMITIDO", nullptr, true, 0, "", "TRANSMITIDO|SIM|%T||||2|100|1|140"},
};

} // namespace

TEST_F(ConclusaoVenda, EachSaleLeavesItsFinalState)
{
    for (const CasoFinal& caso : kFinais) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE ID_VENDA IS NOT NULL"));
        executar(QStringLiteral("DELETE FROM CONTA_CORRENTE_MOVIMENTO"));
        executar(QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = 100 WHERE CODIGO = 1"));
        const int idPedido = caso.statusPedido ? pedido(caso.statusPedido) : 0;
        // Each case's own sale; the document's marks as the NFC-e service writes them with each
        // state, through the program's moves.
        venda = outraVenda();
        const QString status = QString::fromLatin1(caso.status);
        SituacaoDeTeste::Levar(dm.DBConexao, venda,
                               {{QStringLiteral("STATUS"), status, {}},
                                {QStringLiteral("NFE_TRANSMITIDO"),
                                 status == u"TRANSMITIDO"   ? QVariant(QStringLiteral("SIM"))
                                 : status == u"CONTIGENCIA" ? QVariant(QStringLiteral("OFFLINE"))
                                                            : QVariant(),
                                 {}},
                                {QStringLiteral("ID_CAIXA"), caixa, {}},
                                {QStringLiteral("ID_PEDIDO"), idPedido ? QVariant(idPedido) : QVariant(), {}},
                                {QStringLiteral("ID_CLIENTE"), {}, {}},
                                {QStringLiteral("CLIENTE_CPFCNPJ"), {}, {}}});
        int aberto = caixa;
        if (caso.turnoFechado) {
            executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"), {{"C", caixa}});
            aberto = turno("0");
        }
        TConclusaoVenda c = conclusao(caso.fiscal);
        EXPECT_EQ(c.Finalizar(venda, aberto, caso.cliente, QString::fromLatin1(caso.documento)),
                  TConclusaoVenda::TFinal::Concluida);
        EXPECT_EQ(estado(idPedido), QString::fromLatin1(caso.esperado).replace(QStringLiteral("%T"), QString::number(aberto)));
        // Once concluded, a second call writes nothing.
        EXPECT_EQ(c.Finalizar(venda, aberto), TConclusaoVenda::TFinal::JaConcluida);
        EXPECT_EQ(estado(idPedido), QString::fromLatin1(caso.esperado).replace(QStringLiteral("%T"), QString::number(aberto)));
    }
    // The order left cancelled is logged; an unknown sale writes nothing.
    EXPECT_EQ(linhasArquivoSistema().filter(QStringLiteral("Acao:PDV_PEDIDO_NAO_ABERTO")).size(), 1);
    EXPECT_EQ(conclusao(false).Finalizar(venda + 1000, caixa), TConclusaoVenda::TFinal::Inexistente);
}

TEST_F(ConclusaoVenda, AFailureAtAnyStepLeavesTheSaleOpenAndUnposted)
{
    const int idPedido = pedido("ABERTO");
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = :P WHERE CODIGO = :V"), {{"P", idPedido}, {"V", venda}});
    const QString antes = estado(idPedido);
    ASSERT_EQ(antes, QStringLiteral("ABERTO||TURNO|||ABERTO|0||0|100"));
    for (const char* passo : {"pdv.postagem.linha", "pdv.postagem.banco", "pdv.final.antes_commit"}) {
        SCOPED_TRACE(passo);
        Checkpoint::setHandler([passo](const QString& p) {
            if (p == QString::fromLatin1(passo))
                throw std::runtime_error("falha simulada");
        });
        EXPECT_THROW((void)conclusao(false).Finalizar(venda, caixa, 50, QStringLiteral("52998224725")), std::runtime_error);
        Checkpoint::setHandler({});
        EXPECT_EQ(estado(idPedido), antes);
    }
    EXPECT_EQ(conclusao(false).Finalizar(venda, caixa, 50, QStringLiteral("52998224725")),
              TConclusaoVenda::TFinal::Concluida);
    EXPECT_EQ(estado(idPedido), QStringLiteral("FATURADO|NAO|TURNO|50|52998224725|FATURADO|2|100|1|140"));
}

TEST_F(ConclusaoVenda, WaitingSalesArePostedOnceIntoAnOpenRegister)
{
    // The fixture's sale concluded on a non-fiscal terminal, an open sale with a stored payment,
    // and an NFC-e of another terminal on the same shift, all of the session's user.
    const auto levar = [this](int v, const SituacaoDeTeste::TColunas& colunas) { SituacaoDeTeste::Levar(dm.DBConexao, v, colunas); };
    levar(venda, {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                  {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                  {QStringLiteral("ID_USUARIO"), 7, {}},
                  {QStringLiteral("VALORRECEBIDO"), 80, {}},
                  {QStringLiteral("VALORDINHEIRO"), 80, {}},
                  {QStringLiteral("VLR_PIX"), 0, {}}});
    const int aberta = inserirVenda();
    const int outra = inserirVenda();
    executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = 'PDV', OPERACAO = 'SAIDA', ID_USUARIO = 7, VALORRECEBIDO = 10, "
                            "VALORDINHEIRO = 10, ID_CAIXA = :C WHERE CODIGO = :V"),
             {{"C", caixa}, {"V", aberta}});
    levar(outra, {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                  {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}},
                  {QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                  {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                  {QStringLiteral("NOME_TERMINAL"), QStringLiteral("CAIXA-02"), {}},
                  {QStringLiteral("ID_USUARIO"), 7, {}},
                  {QStringLiteral("VALORRECEBIDO"), 5, {}},
                  {QStringLiteral("VLR_PIX"), 5, {}},
                  {QStringLiteral("ID_CAIXA"), caixa, {}}});
    const QString sql = QStringLiteral("SELECT ID_VENDA, ESPECIE, VLR_CREDITO, HISTORICO FROM CAIXA_MOVIMENTO "
                                       "WHERE ID_VENDA IS NOT NULL ORDER BY CODIGO");

    // The closing's recovery: the register's own waiting sales, into it, each by its origin.
    TVendasAguardandoCaixa aguardando(dm);
    EXPECT_EQ(aguardando.LancarDoCaixa(caixa).Lancadas, (QList<int>{venda, outra}));
    EXPECT_EQ(linhas(sql),
              (QStringList{QStringLiteral("%1|DINHEIRO|80|ORIGEM: PDV | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: "
                                          "A VISTA").arg(venda),
                           QStringLiteral("%1|PIX|5|RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 0").arg(outra)}));
    // Nothing left: a second pass posts nothing; the open sale never gets a row.
    EXPECT_TRUE(aguardando.LancarDoCaixa(caixa).Lancadas.isEmpty());
    EXPECT_TRUE(aguardando.LancarDoUsuario(7, caixa).Lancadas.isEmpty());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", aberta}}), 0);
    EXPECT_EQ(linhasArquivoSistema().filter(QStringLiteral("[WARN]")).filter(QStringLiteral("Acao:PDV_POSTAGEM_RECUPERADA")).size(), 2);

    // A concluded sale of a shift closed since waits: the closed shift takes nothing, the user's
    // register opened now takes it.
    const int tardia = inserirVenda();
    levar(tardia, {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                   {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                   {QStringLiteral("TIPO_NF"), QStringLiteral("PDV"), {}},
                   {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                   {QStringLiteral("ID_USUARIO"), 7, {}},
                   {QStringLiteral("EMISSAO"), {}, QStringLiteral("DATE '2025-07-31'")},
                   {QStringLiteral("VALORRECEBIDO"), 9, {}},
                   {QStringLiteral("VALORDINHEIRO"), 9, {}},
                   {QStringLiteral("ID_CAIXA"), caixa, {}}});
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"), {{"C", caixa}});
    EXPECT_TRUE(aguardando.LancarDoCaixa(caixa).Lancadas.isEmpty());
    const int novo = turno("0");
    EXPECT_EQ(aguardando.LancarDoUsuario(7, novo).Lancadas, QList<int>{tardia});
    EXPECT_EQ(linhas(QStringLiteral("SELECT V.ID_CAIXA, M.ID_CAIXA, M.VLR_CREDITO FROM VENDAS V JOIN CAIXA_MOVIMENTO M "
                                    "ON M.ID_VENDA = V.CODIGO WHERE V.CODIGO = :V"),
                     {{"V", tardia}}),
              QStringList{QStringLiteral("%1|%1|9").arg(novo)});
}
