// A store-credit sale an older version posted (its whole store credit in one 'PRAZO' movement,
// its 0-day instalment paid in cash at the counter, with no "ENTRADA A PRAZO" of its own),
// cancelled from either list, fiscal or not, with its register still open or closed since: its
// down payment goes back in cash once, the user is told where it comes from, and the drawers'
// readers agree. Its refund left waiting (the cancellation killed before its money's step) and
// finished by the office's "F9 | Lançar no Caixa", with or without a register: the user is told
// the same. Then the same cancellation killed at its steps and run again.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"

namespace {

class BalcaoGuardaCadaPagamentoCancelamento : public TodaVendaContada
{
protected:
    // A sale of 21,00 on store credit at 0/30 days (10,50 handed over in cash at the counter,
    // 10,50 in 30 days), rewritten as an older version posted it: the store credit whole as
    // 'PRAZO', no down payment movement. Its register stays open.
    int vendaAntiga(bool fiscal)
    {
        executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTODIAS WHERE CODIGO = :F"), {{"F", formaDuasParcelas}});
        for (const int dias : {0, 30})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                     {{"F", formaDuasParcelas}, {"D", dias}});
        abrirBalcao(fiscal);
        const int v = venderNoBalcao({{"A1", "2"}}, TPagamento::DuasParcelas);
        EXPECT_GT(v, 0);
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND TIPO_MOVIMENTO = 'ENTRADA A PRAZO'"),
                 {{"V", v}});
        executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET VLR_CREDITO = 21 WHERE ID_VENDA = :V AND ESPECIE = 'PRAZO'"),
                 {{"V", v}});
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VALOR_PAGO) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND "
                                               "QUITADO = 'SIM'"),
                                {{"V", v}}),
                  dinheiro("10.50"));
        balcao.reset();
        servicoBalcao.reset();
        return v;
    }

    // The sale's register closes; the user opens another one, empty. Its code.
    int fecharEAbrirOutro()
    {
        // The register's user as the users window keeps it: an opening reads the user's row.
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                                "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
        const int daVenda = caixaDaEmpresa(1);
        mensagens().answer(true); // "Confirma o fechamento do caixa ...?"
        EXPECT_EQ(FecharCaixaDoOperador(dm), daVenda);
        TfrmAberturaCaixaLogica abertura(dm);
        abertura.AoCriar();
        abertura.CarregarCaixasAbertos();
        mensagens().answer(true); // "Confirma a abertura do caixa...?"
        EXPECT_TRUE(abertura.AbrirCaixa());
        return abertura.IDCaixa();
    }

    // "kind:register:amount:reversed" of the cash the cancellation wrote for the sale.
    QStringList devolucoes(int venda)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT TRIM(TIPO_MOVIMENTO), ID_CAIXA, VLR_CREDITO - VLR_DEBITO, ESTORNADO "
                                             "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ESPECIE = 'DINHEIRO' "
                                             "AND TIPO_MOVIMENTO IN ('ESTORNO VENDA', 'ENTRADA A PRAZO') ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(venda);
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << QStringLiteral("%1:%2:%3:%4")
                     .arg(q.field(0).asString())
                     .arg(q.field(1).asInteger() == caixaDaVenda ? QStringLiteral("venda") : QStringLiteral("outro"))
                     .arg(reais(q.field(2).asCurrency()), q.field(3).asString().trimmed());
        return l;
    }

    static QString linha(const QStringList& linhas, const QString& inicio)
    {
        for (const QString& l : linhas)
            if (l.startsWith(inicio))
                return l;
        return {};
    }

    int caixaDaVenda = 0;
};

struct CasoCancelamentoAntigo
{
    const char* nome;
    TListaNFCe lista;
    bool fiscal;
    bool caixaFechado;
};

class BalcaoGuardaCadaPagamentoCancelamentoLista : public BalcaoGuardaCadaPagamentoCancelamento,
                                                   public testing::WithParamInterface<CasoCancelamentoAntigo>
{
};

TEST_P(BalcaoGuardaCadaPagamentoCancelamentoLista, AnOlderSalesDownPaymentGoesBackInCashOnce)
{
    const CasoCancelamentoAntigo& c = GetParam();
    montarLojaDoMes();
    caixaDaVenda = caixaDaEmpresa(1);
    const int v = vendaAntiga(c.fiscal);
    const QString calculadoAntes = linha(figuras(1, caixaDaVenda).Fechamento, QStringLiteral("Saldo Calculado="));
    ASSERT_FALSE(calculadoAntes.isEmpty());
    const int caixaAgora = c.caixaFechado ? fecharEAbrirOutro() : caixaDaVenda;
    ASSERT_GT(caixaAgora, 0);

    mensagens().clear();
    ASSERT_TRUE(cancelarNaLista(c.lista, v));
    const QString dito = mensagens().messages().isEmpty() ? QString() : mensagens().messages().last().text;
    if (c.caixaFechado) {
        // The closed register never counted it: it leaves the register open now, which closes so.
        EXPECT_EQ(devolucoes(v), QStringList{QStringLiteral("ESTORNO VENDA:outro:-10,50:NAO")});
        EXPECT_TRUE(dito.contains(QStringLiteral("O estorno de R$ 10,50 em dinheiro, recebidos num caixa já fechado, "
                                                 "saiu do caixa %1.")
                                      .arg(caixaAgora)))
            << dito.toStdString();
        EXPECT_EQ(linha(figuras(1, caixaAgora).Fechamento, QStringLiteral("Saldo Calculado=")),
                  QStringLiteral("Saldo Calculado=-10,50"));
    } else {
        // The drawer holds it uncounted: written there as the cash it was, out of force with the
        // sale, so the drawer's count stays and balances once it is handed back.
        EXPECT_EQ(devolucoes(v), QStringList{QStringLiteral("ENTRADA A PRAZO:venda:10,50:SIM")});
        EXPECT_TRUE(dito.contains(QStringLiteral("A entrada de R$ 10,50, paga em dinheiro com a venda, está na gaveta "
                                                 "do caixa %1: devolva-a ao cliente.")
                                      .arg(caixaDaVenda)))
            << dito.toStdString();
        EXPECT_EQ(linha(figuras(1, caixaDaVenda).Fechamento, QStringLiteral("Saldo Calculado=")), calculadoAntes);
        // Nothing of the sale stays in force in its register.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                                               "WHERE ID_VENDA = :V AND ESTORNADO = 'NAO'"),
                                {{"V", v}}),
                  Currency());
    }
    // Nothing the cancellation owes is left.
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(v), Currency());
    // Once: a second cancellation hands nothing back; its money's step, reached again (as a
    // finishing run after a kill reaches it), writes nothing either.
    const QStringList depois = devolucoes(v);
    const QString saldoDepois = linha(figuras(1, caixaAgora).Fechamento, QStringLiteral("Saldo Calculado="));
    EXPECT_FALSE(cancelarNaLista(c.lista, v));
    EXPECT_EQ(devolucoes(v), depois);
    TCancelamentoFinanceiroVenda::Aplicar(v, caixaAgora);
    EXPECT_EQ(devolucoes(v), depois);
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(v), Currency());
    EXPECT_EQ(linha(figuras(1, caixaAgora).Fechamento, QStringLiteral("Saldo Calculado=")), saldoDepois);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoCancelamentoLista,
    testing::Values(CasoCancelamentoAntigo{"CaixaNFCeCaixaAberto", TListaNFCe::Caixa, true, false},
                    CasoCancelamentoAntigo{"CaixaNFCeCaixaFechado", TListaNFCe::Caixa, true, true},
                    CasoCancelamentoAntigo{"EscritorioNFCeCaixaAberto", TListaNFCe::Escritorio, true, false},
                    CasoCancelamentoAntigo{"EscritorioNFCeCaixaFechado", TListaNFCe::Escritorio, true, true},
                    CasoCancelamentoAntigo{"EscritorioNaoFiscalCaixaAberto", TListaNFCe::Escritorio, false, false},
                    CasoCancelamentoAntigo{"CaixaNaoFiscalCaixaFechado", TListaNFCe::Caixa, false, true}),
    [](const testing::TestParamInfo<CasoCancelamentoAntigo>& p) { return std::string(p.param.nome); });

struct CasoAguardandoAntigo
{
    const char* nome;
    // Who presses "F9 | Lançar no Caixa": the sale's register's user (7), or an office user
    // with no register open.
    int usuario;
};

class BalcaoGuardaCadaPagamentoCancelamentoAguardando : public BalcaoGuardaCadaPagamentoCancelamento,
                                                        public testing::WithParamInterface<CasoAguardandoAntigo>
{
protected:
    int aguardando(int venda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                            {{"V", venda}});
    }
    QString textos()
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : mensagens().messages())
            t << c.text;
        return t.join(QStringLiteral(" | "));
    }
    // "F9 | Lançar no Caixa" of the office's NFC-e list on the sale's row, its question answered
    // Yes when `pergunta`.
    bool lancarNoCaixa(int venda, bool pergunta)
    {
        TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
        lista.MostrarSituacao = [](const QString&) {};
        const std::optional<TVendaNFCe> linhaVenda = TVendaNFCe::Ler(venda);
        EXPECT_TRUE(linhaVenda);
        if (!linhaVenda)
            return false;
        if (pergunta)
            mensagens().answer(true);
        return lista.LancarNoCaixa(*linhaVenda);
    }
};

// The older sale's cancellation killed once its record, stock, order and titles committed, before
// its money's step: the refund waits, nothing of the down payment written. "F9 | Lançar no
// Caixa" finishes it, by the register's user or by an office user with none open: the message
// names the down payment to hand back, its amount and drawer, once, and the drawer's count stays.
TEST_P(BalcaoGuardaCadaPagamentoCancelamentoAguardando, TheWaitingRefundTellsTheDownPaymentToHandBack)
{
    const CasoAguardandoAntigo& c = GetParam();
    montarLojaDoMes();
    caixaDaVenda = caixaDaEmpresa(1);
    const int v = vendaAntiga(true);
    const QString calculadoAntes = linha(figuras(1, caixaDaVenda).Fechamento, QStringLiteral("Saldo Calculado="));
    ASSERT_FALSE(calculadoAntes.isEmpty());

    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    {
        const QString passo = QString::fromLatin1(TCancelamentoRegistrado::PassoConcluido);
        ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                              {QStringLiteral("cancelarnfce"), QStringLiteral("7"), QString::number(v),
                               QStringLiteral("--parar-em"), passo});
        const bool parou = driver.esperarParada(passo);
        driver.matar();
        dm.DBConexao.open(params);
        ASSERT_TRUE(parou);
    }
    ASSERT_EQ(aguardando(v), 1);
    EXPECT_TRUE(devolucoes(v).isEmpty()) << devolucoes(v).join(u' ').toStdString();

    if (c.usuario != 7) {
        inserirUsuario(c.usuario, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
        usuario.EncerrarSessao();
        usuario.IniciarSessao(c.usuario, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    }
    const bool comCaixa = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE EMPRESA = 1 AND STATUS = 'ABERTO' "
                                                      "AND ID_USUARIO = :U"),
                                       {{"U", c.usuario}})
        > 0;
    ASSERT_EQ(comCaixa, c.usuario == 7);

    mensagens().clear();
    ASSERT_TRUE(lancarNoCaixa(v, true)) << textos().toStdString();
    const QString dito = mensagens().messages().isEmpty() ? QString() : mensagens().messages().last().text;
    const QString inicio = comCaixa ? QStringLiteral("Estorno da venda %1 lançado no caixa %2.").arg(v).arg(caixaDaVenda)
                                    : QStringLiteral("Estorno da venda %1 concluído: nenhum dinheiro a devolver de um "
                                                     "caixa.")
                                          .arg(v);
    EXPECT_TRUE(dito.contains(inicio)) << dito.toStdString();
    // The hand-back line, with the amount and the drawer that holds it, once.
    EXPECT_EQ(dito.count(QStringLiteral("A entrada de R$ 10,50, paga em dinheiro com a venda, está na gaveta do "
                                        "caixa %1: devolva-a ao cliente.")
                             .arg(caixaDaVenda)),
              1)
        << dito.toStdString();
    EXPECT_EQ(dito.count(QStringLiteral("A entrada de R$")), 1) << dito.toStdString();
    // What stopped counting in the sale's register is its store credit, 21,00, the down payment
    // inside it once: never 31,50.
    if (comCaixa) {
        EXPECT_TRUE(dito.contains(QStringLiteral("R$ 21,00 recebidos no caixa %1 deixaram de contar nele.").arg(caixaDaVenda)))
            << dito.toStdString();
    }
    EXPECT_FALSE(dito.contains(QStringLiteral("31,50"))) << dito.toStdString();
    EXPECT_EQ(aguardando(v), 0);

    // As the cancellation finished at once writes it: the down payment in its register, out of
    // force with the sale; no cash left another register; nothing of the sale counts there.
    EXPECT_EQ(devolucoes(v), QStringList{QStringLiteral("ENTRADA A PRAZO:venda:10,50:SIM")});
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                                           "WHERE ID_VENDA = :V AND ESTORNADO = 'NAO'"),
                            {{"V", v}}),
              Currency());
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(v), Currency());
    if (c.usuario != 7) {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    }
    // The register's user's closing counts what it counted before.
    EXPECT_EQ(linha(figuras(1, caixaDaVenda).Fechamento, QStringLiteral("Saldo Calculado=")), calculadoAntes);

    // Pressed again, the key finds nothing waiting and writes nothing.
    const QStringList depois = devolucoes(v);
    mensagens().clear();
    EXPECT_FALSE(lancarNoCaixa(v, false));
    EXPECT_TRUE(textos().contains(QStringLiteral("não aguarda caixa"))) << textos().toStdString();
    EXPECT_EQ(devolucoes(v), depois);
}

INSTANTIATE_TEST_SUITE_P(
    QuemLanca, BalcaoGuardaCadaPagamentoCancelamentoAguardando,
    testing::Values(CasoAguardandoAntigo{"UsuarioDoCaixaDaVenda", 7},
                    CasoAguardandoAntigo{"EscritorioSemCaixa", 8}),
    [](const testing::TestParamInfo<CasoAguardandoAntigo>& p) { return std::string(p.param.nome); });

struct CasoMorteAntiga
{
    const char* nome;
    const char* passo;
    bool caixaFechado;
    // The next run's line: the cancellation recorded now, or found recorded and finished.
    const char* saida;
};

class BalcaoGuardaCadaPagamentoCancelamentoMorto : public BalcaoGuardaCadaPagamentoCancelamento,
                                                   public testing::WithParamInterface<CasoMorteAntiga>
{
};

// Killed at a step of the authority's cancellation being recorded and finished: nothing of the
// down payment's cash is written before its commit, and the next run writes it once.
TEST_P(BalcaoGuardaCadaPagamentoCancelamentoMorto, KilledAtAStepTheDownPaymentGoesBackOnce)
{
    const CasoMorteAntiga& c = GetParam();
    montarLojaDoMes();
    caixaDaVenda = caixaDaEmpresa(1);
    const int v = vendaAntiga(true);
    if (c.caixaFechado) {
        ASSERT_GT(fecharEAbrirOutro(), 0);
    }
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                        {QStringLiteral("cancelarnfce"), QStringLiteral("7"), QString::number(v)},
                        QString::fromLatin1(c.passo),
                        [&] {
                            dm.DBConexao.open(params);
                            EXPECT_TRUE(devolucoes(v).isEmpty()) << devolucoes(v).join(u' ').toStdString();
                            dm.DBConexao.close();
                        },
                        QString::fromLatin1(c.saida));
    dm.DBConexao.open(params);
    EXPECT_EQ(devolucoes(v), QStringList{c.caixaFechado ? QStringLiteral("ESTORNO VENDA:outro:-10,50:NAO")
                                                        : QStringLiteral("ENTRADA A PRAZO:venda:10,50:SIM")});
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(v), Currency());
    // The money's step reached once more after the run that finished it: nothing written twice.
    TCancelamentoFinanceiroVenda::Aplicar(v);
    EXPECT_EQ(devolucoes(v), QStringList{c.caixaFechado ? QStringLiteral("ESTORNO VENDA:outro:-10,50:NAO")
                                                        : QStringLiteral("ENTRADA A PRAZO:venda:10,50:SIM")});
    EXPECT_EQ(TCancelamentoFinanceiroVenda::EstornoEmDinheiro(v), Currency());
}

INSTANTIATE_TEST_SUITE_P(
    Passos, BalcaoGuardaCadaPagamentoCancelamentoMorto,
    testing::Values(
        CasoMorteAntiga{"RegistroCaixaAberto", TCancelamentoVendaNFCe::PassoVenda, false, "CANCELADA"},
        CasoMorteAntiga{"TitulosCaixaAberto", TCancelamentoRegistrado::PassoTitulos, false, "JA_CANCELADA"},
        CasoMorteAntiga{"DinheiroCaixaAberto", "aguardando.estorno.antes_commit", false, "JA_CANCELADA"},
        CasoMorteAntiga{"TitulosCaixaFechado", TCancelamentoRegistrado::PassoTitulos, true, "JA_CANCELADA"},
        CasoMorteAntiga{"DinheiroCaixaFechado", "aguardando.estorno.antes_commit", true, "JA_CANCELADA"}),
    [](const testing::TestParamInfo<CasoMorteAntiga>& p) { return std::string(p.param.nome); });

} // namespace
