// A customer's balance in the customer register ("Saldo a Receber") is what the customer still
// owes: the open amount of the open titles. The titles come from two issued NF-e of the wizard
// paid in store-credit instalments; one is received with a discount in the settlement window,
// and the first sale's open instalments are cancelled as a cancelled sale cancels them.

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "platform/db/EditBuffer.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class TodaVendaContadaSaldo : public VendasFiscaisTeste
{
protected:
    void SetUp() override
    {
        montarAssistente();
        cerveja = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("7891")},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA")},
                           {QStringLiteral("PRC_VENDA"), moeda("30")},
                           {QStringLiteral("ESTOQUESALDO"), moeda("10")}});
        prazo = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
        for (int dias : {0, 30, 60})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"), {{"F", prazo}, {"D", dias}});
    }

    // An NF-e of one beer (30,00) to the shop's customer in three store-credit instalments of
    // 10,00, written by the wizard's payment tab; the sale's CODIGO.
    int vendaEmParcelas()
    {
        TFrmCadNFeLogica l(dm.DBConexao);
        l.NovaNFe();
        l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), cliente());
        l.ClienteAlterado();
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), prazo);
        EXPECT_TRUE(l.ProximoCabecalho());
        EXPECT_TRUE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
        (void)l.ConfigurarAbaPagamento();
        const TResultadoGeracao r = l.Parcelas().GerarContasReceber(l.Venda());
        EXPECT_TRUE(r.Gerou) << r.Mensagem.toStdString();
        // Issued (authorised), then closed as the transmission closes it, through SPNFE_PROCESSAR;
        // only then are its titles received (a draft's titles wait for the sale).
        SituacaoDeTeste::Levar(dm.DBConexao, l.Venda(),
                               {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                                {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}}});
        TTransicaoVenda::Escrever(dm.DBConexao, l.Venda(), TTransicaoVenda::TOperacao::FechamentoNFe,
                                  {{QStringLiteral("STATUS"), QStringLiteral("FECHADO"), {}}}, [&] {
                                      executar(QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, :V, 'FECHAR')"),
                                               {{"V", l.Venda()}});
                                  });
        return l.Venda();
    }
    // "Saldo a Receber" of the customer register's history for the shop's customer.
    QString saldo()
    {
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        return TFrmCadClientesLogica::Rotulos(clientes.Totais()).Saldo;
    }

    int cerveja = 0;
    int prazo = 0;
};

TEST_F(TodaVendaContadaSaldo, CustomerBalanceIsTheOpenAmountOfOpenTitles)
{
    const int primeira = vendaEmParcelas();
    vendaEmParcelas();
    EXPECT_EQ(saldo(), QStringLiteral("Saldo a Receber: R$ 60,00"));

    // The first instalment of the first sale received with 10 % off: 9,00 paid, nothing owed.
    const int titulo = valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = 1"),
                             {{"V", primeira}})
                           .toInt();
    TFrmCtaReceberBaixasLogica baixa(dm.DBConexao, 1, 7, caixa(), QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(baixa.Abrir(titulo));
    baixa.IniciarBaixa();
    baixa.DESCONTO = QStringLiteral("10");
    baixa.CalcularValoresBaixa();
    EXPECT_EQ(baixa.VALOR_PAGO, QStringLiteral("9,00"));
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    ASSERT_TRUE(baixa.Baixar(foco)) << tela.messages().last().text.toStdString();
    EXPECT_EQ(saldo(), QStringLiteral("Saldo a Receber: R$ 50,00"));

    // The first sale cancelled: its open instalments are cancelled, the received one stays.
    TUtilitarios::CencelaParcela(primeira);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO, ',') FROM (SELECT QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                   "ORDER BY PARCELA)"),
                    {{"V", primeira}}),
              QStringLiteral("SIM,CENCELADO,CENCELADO"));
    EXPECT_EQ(saldo(), QStringLiteral("Saldo a Receber: R$ 30,00"));
}

} // namespace
