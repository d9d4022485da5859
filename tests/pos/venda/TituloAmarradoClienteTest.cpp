// The instalments' customer is the sale's. In the store-credit dialog F3 writes the instalments of
// the sale's customer; a customer typed afterwards rewrites the sale and its instalments together,
// or is refused with nothing changed; and the conclusion, given the customer of the sale screen,
// never names the sale after anyone but the instalments' debtor; a cheque added later names the
// customer the sale names then.

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/venda/TConclusaoVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/pos/venda/TituloAmarradoTeste.h"

namespace {

struct CasoCliente
{
    const char* nome;
    int novo;
    // The second instalment already received at the office (as older versions allowed). The
    // first, the down payment, is always written paid by the counter and follows the sale.
    bool parcelaBaixada;
    bool aceito;
};

void PrintTo(const CasoCliente& c, std::ostream* os)
{
    *os << c.nome;
}

class TituloAmarradoCliente : public TituloAmarradoVenda<PagamentoTeste>
{
protected:
    void SetUp() override
    {
        TituloAmarradoVenda::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(60, 1, 'JOSE PEREIRA', '11144477735', 'SIM')"));
        definirFormaVenda(formaTres);
        dialogo.FIDVenda = venda;
        dialogo.FValorReceber = dinheiro("100");
        dialogo.AoExibir();
        dialogo.GerarParcelas();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", venda}}),
                  QStringLiteral("3"));
    }
    QString clientes() { return TituloAmarradoVenda::clientes(venda); }

    TFrmGeraParcelasPDVLogica dialogo{dm};
};

class TituloAmarradoClienteTroca : public TituloAmarradoCliente, public ::testing::WithParamInterface<CasoCliente>
{
};

TEST_P(TituloAmarradoClienteTroca, ACustomerTypedAfterTheInstalmentsRewritesThemOrIsRefused)
{
    const CasoCliente& c = GetParam();
    if (c.parcelaBaixada)
        segundaParcelaRecebida(venda);
    const QString antes = clientes();
    tela.clear();

    EXPECT_EQ(dialogo.DefinirCliente(c.novo), c.aceito);

    if (c.aceito) {
        EXPECT_EQ(clientes(), QStringLiteral("60/:60,60,60"));
        EXPECT_TRUE(tela.messages().isEmpty());
    } else {
        EXPECT_EQ(clientes(), antes);
        EXPECT_EQ(dialogo.mIDCliente, 50);
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_TRUE(tela.messages().last().text.contains(c.novo == 0 ? TRecebiveisVenda::MensagemClienteRetirado
                                                                     : TRecebiveisVenda::MensagemClienteBaixado))
            << tela.messages().last().text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, TituloAmarradoClienteTroca,
                         ::testing::Values(CasoCliente{"another_customer", 60, false, true},
                                           CasoCliente{"customer_cleared", 0, false, false},
                                           CasoCliente{"an_instalment_received", 60, true, false}),
                         [](const ::testing::TestParamInfo<CasoCliente>& p) { return std::string(p.param.nome); });

TEST_F(TituloAmarradoCliente, TheConclusionKeepsTheInstalmentsCustomer)
{
    // The dialog's customer changed after F3 and recorded with "Gravar".
    ASSERT_TRUE(dialogo.DefinirCliente(60));
    ASSERT_TRUE(dialogo.Gravar());
    saldoContaPix("100");
    const int caixa = turno("50");
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, TIPO_NF = 'PDV', OPERACAO = 'SAIDA', VALORRECEBIDO = 100, "
                            "VALORPRAZO = 100 WHERE CODIGO = :V"),
             {{"C", caixa}, {"V", venda}});

    // The sale screen still shows the customer identified before the payment.
    TConclusaoVenda conclusao(dm);
    conclusao.Registro.FNaturezaFiscal = QStringLiteral("NFCE");
    conclusao.Registro.FUsuario.ID = 7;
    conclusao.Registro.FParametros.PlanoContas = {3, 3, 3};
    EXPECT_EQ(conclusao.Finalizar(venda, caixa, 50, QStringLiteral("52998224725")), TConclusaoVenda::TFinal::Concluida);

    EXPECT_EQ(clientes(), QStringLiteral("60/11144477735:60,60,60"));
}

TEST_F(TituloAmarradoCliente, AChequeAddedAfterTheCustomerChangedNamesTheSalesCustomer)
{
    // The cheque dialog read the sale while its customer was still the first one.
    TFrmReceberChequePDVLogica cheques(dm);
    cheques.FIDVenda = venda;
    cheques.FValorReceber = dinheiro("10");
    cheques.AoExibir();
    ASSERT_TRUE(dialogo.DefinirCliente(60));
    // The instalments pay the sale's total: the cheque pays 10,00 more of it.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = TOTAL_NF + 10 WHERE CODIGO = :V"), {{"V", venda}});

    TChequeDigitado c;
    c.CHQ_BANCO = QStringLiteral("341");
    c.DOCUMENTO = QStringLiteral("000777");
    c.VENCIMENTO = QDate(2025, 8, 30);
    c.VALOR = dinheiro("10");
    ASSERT_TRUE(cheques.AdicionarCheque(c));

    EXPECT_EQ(clientes(), QStringLiteral("60/:60,60,60,60"));
}

} // namespace
