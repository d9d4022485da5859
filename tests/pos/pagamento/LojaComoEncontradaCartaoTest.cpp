// A card method without "Prazos" as a new shop finds it: the counter's refusal names the method
// and the field to fill, and writes no instalment.

#include <gtest/gtest.h>

#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "tests/pos/pagamento/PagamentoTeste.h"

namespace {

class LojaComoEncontradaMensagensCartao : public PagamentoTeste
{
};

TEST_F(LojaComoEncontradaMensagensCartao, ACardMethodWithoutTermsIsNamedWithItsField)
{
    const int semPrazos = forma("VISA CREDITO", "FPCARTAOCREDITO", {});
    TFrmGerarParcelaCartaoLogica d(dm);
    d.FIDVenda = venda;
    d.FValorReceber = dinheiro("100");
    d.FTipo = QStringLiteral("CREDITO");
    d.AoExibir();
    d.IDFormaPagto = semPrazos;
    d.NSU = QStringLiteral("4242");
    EXPECT_FALSE(d.Parcelar());
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().text,
              QStringLiteral(" Quantidades de parcelas abaixo de 1. Não é possivel prosseguir.\r\n\r\n"
                             "Verique o cadastro da forma de pagamento, no campo \"PRAZOS\" \r\n"
                             "Forma de pagamento sem prazos: VISA CREDITO (código %1).")
                  .arg(semPrazos));
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO")), QStringList{QStringLiteral("0")});
}

} // namespace
