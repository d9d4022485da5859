// No window waits while a transaction holds its locks. The stock return is refused by the
// database inside a sale's cancellation (the office's list on a non-fiscal sale) and inside a
// denial (the office's list sending an off-line NFC-e the authority denies): its message, "Erro ao
// cancelar estoque", comes once the transaction has rolled back, nothing of it written, and while
// it is on the screen another terminal writes the sale and its sales order at once, with no wait.
// On the shop's server.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/TestServer.h"

namespace {

class VoltaComoVeioEstoque : public BalcaoNFCe
{
protected:
    // The shop on a copy on the server; false without one.
    bool noServidor(const char* arquivo)
    {
        prepararBalcao();
        FServidor = levarAoServidor(QString::fromLatin1(arquivo));
        return FServidor.has_value();
    }
    // A guard of the shop's own refuses every return to stock (a product frozen for a count).
    void estoqueRecusado()
    {
        executar(QStringLiteral("CREATE TRIGGER TESTE_ESTOQUE_RECUSADO FOR MOV_ESTOQUE ACTIVE BEFORE INSERT POSITION 10 AS\n"
                                "BEGIN\n"
                                "  IF (NEW.TIPO_MOVIMENTO = 'E') THEN\n"
                                "    EXCEPTION ZAVO_ERRO 'Produto em contagem de estoque.';\n"
                                "END"));
    }
    // While the stock's message is on the screen, another terminal (a lock wait of one second)
    // writes the sale and its order; what it met, "gravou" when both were written.
    void outroTerminalEnquantoNaTela(int AVenda, int APedido)
    {
        apresentador.whileShown([this, AVenda, APedido](const RecordingPresenter::Call& c) {
            if (!c.text.contains(QStringLiteral("Erro ao cancelar estoque: ")))
                return;
            ConnectionParams p = *FServidor;
            p.lockTimeoutSeconds = 1;
            Connection outro;
            outro.open(p);
            try {
                Query venda(outro, QStringLiteral("UPDATE VENDAS SET DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE CODIGO = :V"));
                venda.param(QStringLiteral("V")).setInteger(AVenda);
                venda.execute();
                Query pedido(outro, QStringLiteral("UPDATE PEDIDOS SET OBSERVACAO = 'Conferido no escritório' "
                                                   "WHERE CODIGO = :P"));
                pedido.param(QStringLiteral("P")).setInteger(APedido);
                pedido.execute();
                outroTerminal << QStringLiteral("gravou %1 %2").arg(venda.rowsAffected()).arg(pedido.rowsAffected());
            } catch (const std::exception& e) {
                outroTerminal << QString::fromUtf8(e.what());
            }
            outro.close();
        });
    }
    void pedido(int ACodigo, const char* AStatus)
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                                "VALUES (:C, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', :S, 21)"),
                 {{"C", ACodigo}, {"S", QString::fromLatin1(AStatus)}});
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                                "VLR_DESCONTO, VLR_TOTAL) VALUES (:C, 1, 1, :R, 2, 10.5, 0, 0, 21)"),
                 {{"C", ACodigo}, {"R", QString::fromLatin1(Referencia)}});
    }
    // The sale's stock returns, its state and its order's state.
    QString estado(int AVenda, int APedido)
    {
        return QStringLiteral("%1 devoluções, %2, pedido %3")
            .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :V AND TIPO_MOVIMENTO = 'E'"),
                              {{"V", AVenda}}))
            .arg(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) FROM VENDAS WHERE CODIGO = :V"),
                       {{"V", AVenda}}))
            .arg(valor(QStringLiteral("SELECT TRIM(STATUS) FROM PEDIDOS WHERE CODIGO = :P"), {{"P", APedido}}));
    }

    // The one-way messages shown, in order, without the user's name they start with.
    QStringList mostradas() const
    {
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        QStringList t;
        for (const RecordingPresenter::Call& c : apresentador.messages())
            if (c.buttons == u"OK")
                t << (c.text.startsWith(prefixo) ? c.text.mid(prefixo.size()) : c.text);
        return t;
    }

    RecordingPresenter apresentador;
    std::optional<ConnectionParams> FServidor;
    QStringList outroTerminal;
};

TEST_F(VoltaComoVeioEstoque, ServidorCancelamentoMostraOErroDepoisDaTransacao)
{
    ASSERT_TRUE(noServidor("volta-como-veio-cancelamento.fdb")) << TestServer::motivo().toStdString();
    // A non-fiscal sale of the counter that billed order 800, concluded in force.
    pedido(800, "FATURADO");
    const int v = inserirVenda();
    // Rung up while open, then concluded through the program's moves.
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 800, TOTAL_NF = 21 WHERE CODIGO = :V"), {{"V", v}});
    inserirItem(v, 1, simples, {{"QUANTIDADE", moeda("2")}});
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("TIPO_NF"), QStringLiteral("PDV"), {}},
                            {QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
    estoqueRecusado();
    outroTerminalEnquantoNaTela(v, 800);

    TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
    apresentador.answer(true);  // "Deseja cancelar a venda ...?"
    EXPECT_FALSE(lista.CancelarVendaPDV(*TVendaNFCe::Ler(v)));

    const QStringList textos = mostradas();
    ASSERT_EQ(textos.size(), 2) << textos.join(u'|').toStdString();
    EXPECT_EQ(textos.at(0), QStringLiteral("Erro ao cancelar estoque: Produto em contagem de estoque."));
    EXPECT_EQ(textos.at(1), QStringLiteral("Erro ao cancelar venda: Erro ao cancelar estoque."));
    EXPECT_EQ(outroTerminal, QStringList{QStringLiteral("gravou 1 1")});
    EXPECT_EQ(estado(v, 800), QStringLiteral("0 devoluções, SAIDA/FATURADO, pedido FATURADO"));
}

TEST_F(VoltaComoVeioEstoque, ServidorDenegacaoMostraOErroDepoisDaTransacao)
{
    ASSERT_TRUE(noServidor("volta-como-veio-denegacao.fdb")) << TestServer::motivo().toStdString();
    modulo().SetCertificados();
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    // Order 801 imported at the counter (F12) and concluded off-line.
    pedido(801, "ABERTO");
    int v = 0;
    {
        Tela caixa(dm);
        caixa.logica.Dialogos.PedidoProcurar = [] { return 801; };
        apresentador.answer(true);  // the order's summary: import it
        ASSERT_TRUE(caixa.logica.ImportarPedido()) << mensagens(apresentador).toStdString();
        v = caixa.logica.VendaID();
        TTelaVendaTeste::ApontarInternet(0);
        EXPECT_TRUE(caixa.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
        apontarInternet();
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA")) << mensagens(apresentador).toStdString();
    const QString antes = estado(v, 801);
    estoqueRecusado();
    outroTerminalEnquantoNaTela(v, 801);

    // The office's "Transmitir": the authority denies the document; the denial's stock return is
    // refused.
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    apresentador.clear();
    TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
    try {
        (void)lista.Reenviar(*TVendaNFCe::Ler(v));
    } catch (const std::exception&) {
        // Told to the user as the engine's message.
    }

    EXPECT_TRUE(mostradas().join(u'|').contains(QStringLiteral("Erro ao cancelar estoque: Produto em contagem de estoque.")))
        << mostradas().join(u'|').toStdString();
    EXPECT_EQ(outroTerminal, QStringList{QStringLiteral("gravou 1 1")});
    // Nothing of the denial was kept: the sale, its order and its stock as they were.
    EXPECT_EQ(estado(v, 801), antes);
}

} // namespace
