// An NF-e the authority authorised is closed as it was authorised, whatever the office did to its
// instalments afterwards in the receivables window. The wizard's "F3 | Transmitir" of a draft
// imported from a sales order and paid in the store's two instalments runs in the driver, killed
// with SIGKILL once the authority's answer is stored and before the closing commits: the NF-e is
// in force, so the receivables window lists its instalments and its "Editar" changes an open one
// (a due date put off at the customer's request, an instalment moved after the next one). The
// office's "Concluir | F6" of the NF-e list must then close it, the order billed once, the titles
// left as the office wrote them: the authorised document says what was generated when it was
// sent, and the title's later due date is the office's business, not a difference between the
// document and the sale's goods, total or payment.

#include <QPointer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Query.h"
#include "tests/fiscal/emissao/FechamentoNFeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"

namespace {

constexpr int AbaTransmitida = 1;

// The instalment edited in the receivables window and how many days its due date is put off.
struct CasoTituloEditado
{
    const char* nome;
    int parcela;
    int dias;
};

void PrintTo(const CasoTituloEditado& c, std::ostream* os)
{
    *os << c.nome;
}

class RegistroDaSefazFechamentoTituloEditado : public FechamentoNFeTeste,
                                               public ::testing::WithParamInterface<CasoTituloEditado>
{
protected:
    // The draft of a new order on the store's two instalments, sent by the wizard's
    // "F3 | Transmitir" in the driver and killed once the answer is stored, before the closing
    // commits; the sale's CODIGO (the order in p).
    int autorizadaSemFechamento(int& p)
    {
        relogio.set(QDateTime::currentDateTime());
        autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
        const int v = rascunhoDoPedido(QStringLiteral("FPCREDITOLOJA"), p);
        const ConnectionParams params = banco.banco().params();
        const QString passo = QStringLiteral("transmissaonfe.caixa");
        dm.DBConexao.close(); // the driver attaches to the embedded file alone
        ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                              {QStringLiteral("assistente"), QStringLiteral("7"), QString::number(v),
                               TestPki::instance().caPem(), QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens"),
                               QStringLiteral("--parar-em"), passo});
        const bool parado = driver.esperarParada(passo);
        if (parado)
            driver.matar();
        else
            ADD_FAILURE() << driver.terminar().join(u'\n').toStdString();
        dm.DBConexao.open(params);
        return parado ? v : 0;
    }
    // The instalment's CODIGO.
    int titulo(int v, int parcela)
    {
        return valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = :P"),
                            {{"V", v}, {"P", parcela}});
    }
    // The receivables window's open list of the sale's customer holds the title (its "Editar"
    // reaches it).
    bool listadoNoReceber(int codigo)
    {
        Query q(dm.DBConexao, TFrmContaReceberLogica::SqlAbertos());
        q.param(QStringLiteral("EMPRESA")).setInteger(1);
        q.param(QStringLiteral("IDCLIENTE")).setInteger(cliente());
        for (q.open(); !q.eof(); q.next())
            if (q.field(QStringLiteral("CODIGO")).asInteger() == codigo)
                return true;
        return false;
    }
};

TEST_P(RegistroDaSefazFechamentoTituloEditado, ConcluirDepoisDoVencimentoAlteradoNoReceber)
{
    const CasoTituloEditado& caso = GetParam();
    int p = 0;
    const int v = autorizadaSemFechamento(p);
    if (v == 0)
        return;
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    ASSERT_EQ(doNumero(numero).size(), 1) << "the authority authorised it before the kill";
    ASSERT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero));

    // In the office, the customer asks for a later due date: "Editar" of the receivables window.
    const int t = titulo(v, caso.parcela);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(listadoNoReceber(t)) << "the NF-e is in force: its instalment is offered in the receivables window";
    {
        TFrmIncluirCtaReceberLogica edicao(dm.DBConexao, 1);
        tela.clear();
        ASSERT_TRUE(edicao.Editar(t)) << mostradas().join(u'\n').toStdString();
        edicao.VENCIMENTO = edicao.VENCIMENTO.addDays(caso.dias);
        ASSERT_EQ(edicao.Salvar(), TCampoEntradaReceber::Nenhum) << mostradas().join(u'\n').toStdString();
    }

    // "Concluir | F6" of the NF-e list, the key the row names.
    entrarComoGerente();
    QPointer<TFrmNotaFiscal> l = lista(AbaTransmitida, v);
    ASSERT_TRUE(l);
    EXPECT_TRUE(pendencia(*l).contains(QStringLiteral("Concluir | F6"))) << pendencia(*l).toStdString();
    ASSERT_TRUE(l->pnConcluir->isEnabled());
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F6);
    l->close();
    entrarComoAna();
    const QString ditas = mostradas().join(u'\n');

    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero)) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("valores diferentes"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("Cancele"))) << ditas.toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(vendasDoPedido(p), 1);
}

INSTANTIATE_TEST_SUITE_P(
    TitulosEditados, RegistroDaSefazFechamentoTituloEditado,
    ::testing::Values(CasoTituloEditado{"SegundaParcelaAdiada", 2, 10},
                      // Put off past the second: the instalments no longer come in the order sent.
                      CasoTituloEditado{"PrimeiraParcelaDepoisDaSegunda", 1, 45}),
    [](const ::testing::TestParamInfo<CasoTituloEditado>& caso) { return std::string(caso.param.nome); });

} // namespace
